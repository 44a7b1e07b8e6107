#pragma once
#include "NetSetup.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The database set-up wizard: page 1 chooses the engine, page 2 the PostgreSQL server, page 3
// the role of this machine. Every way out (finish, cancel, closing the window) ends it; the
// new settings take effect at the next start.
class Tnetsetdlg : public QDialog {
    Q_OBJECT
public:
    enum class Ending { None, Configured, Cancelled };

    explicit Tnetsetdlg(TIniIo &ini, QWidget *parent = nullptr, const QString &database = QStringLiteral("dbdat"));

    Ending ending() const { return ending_; }
    int currentPage() const;            // 0, 1 or 2

public slots:
    // Page 1.
    void RadioButton1Click();   // SQLite-----单机版
    void RadioButton2Click();   // PostgreSQL------单机版/网络版
    void BitBtn1Click();        // 完成
    void BitBtn2Click();        // 取消
    // Page 2.
    void RadioButton6Click();   // 系统集成安全设置
    void RadioButton7Click();   // 使用用户名与密码
    void Button1Click();        // 上一步
    void BitBtn7Click();        // 下一步
    void BitBtn8Click();        // 取消
    // Page 3.
    void Button2Click();        // 上一步
    void BitBtn5Click();        // 完成
    void BitBtn6Click();        // 取消

    void reject() override;             // Esc cancels

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showPage(int index);
    void cancel();
    void end(Ending how);
    void setBusy(bool busy);
    void securityChanged();
    QWidget *buildPage1();
    QWidget *buildPage2();
    QWidget *buildPage3();

    NetSetup setup_;
    Ending ending_ = Ending::None;
    QStackedWidget *pages_ = nullptr;
    // Page 1.
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    // Page 2.
    QComboBox *ComboBox1 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QRadioButton *RadioButton7 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *BitBtn7 = nullptr;
    QPushButton *BitBtn8 = nullptr;
    // Page 3.
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn6 = nullptr;
};
