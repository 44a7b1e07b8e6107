#pragma once
#include "CurrentClock.h"
#include "Startup.h"
#include "Clock.h"
#include "MessageSink.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// The login screen: it owns the shared objects of the run (through Startup) for the whole run,
// stays hidden behind the main window after a successful login, and asks the exit question
// when it is closed.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    // Creation steps (data folder, set.ini, connection); see Startup::create.
    Startup::Created FormCreate(const QString &appDir);
    // Show steps (upgrade, parameters, sweeps, user list, prefill); false after a failure that
    // was reported. Runs before the window first appears.
    bool FormShow();

    Startup &startup() { return *startup_; }
    // The window opened by a successful login; TfrmMain unless a test gives another.
    void setMainWindowFactory(std::function<QWidget *()> factory) { mainFactory_ = std::move(factory); }
    QWidget *mainWindow() const { return main_; }
    bool defaultHintShown() const { return defaultHintShown_; }

    // The banner picture: an open book on the program's colours.
    static QPixmap bannerPicture(int size);

public slots:
    void RzDialogButtons1ClickOk();       // 登录
    void RzDialogButtons1ClickCancel();   // 退出

    void reject() override;             // Esc: as 退出

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool FormCloseQuery();
    void endProgram();
    void openMainWindow();

    CurrentClock clock_;
    CurrentMessageSink sink_;
    std::unique_ptr<Startup> startup_;
    QGroupBox *RzGroupBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *bannerCaption_ = nullptr;
    QComboBox *UserNameList = nullptr;
    QLineEdit *PasEdit = nullptr;
    QLabel *IniLoginInfor = nullptr;
    QDialogButtonBox *RzDialogButtons1 = nullptr;

    std::function<QWidget *()> mainFactory_;
    QPointer<QWidget> main_;
    bool defaultHintShown_ = false;
    bool ending_ = false;
    QPoint dragOffset_;
    bool dragging_ = false;
};
