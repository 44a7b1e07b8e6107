#pragma once
#include <QHash>
#include <QMainWindow>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class MainBackView;

// The main window: menu, tool bars, F1-F10, status bar, background, permissions.
// Reads G() for the operator and the shared objects. Closing it asks the exit question, runs
// BackupOnExit and ends the program through Desktop::current().quitProgram().
//
// Every command is a menu item (a QAction named like N_RentBook). Which items an operator may
// use is set once when the window is shown, from the operator's row of 用户管理. Tool buttons,
// pop-up entries and function keys never act on their own: they go through ClickMenuItem,
// which runs the menu item when it is enabled and otherwise refuses with a warning.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Show steps: permissions, status panel, background picture, caption.
    void FormShow();
    // On every activation: offers each overdue list once per run (start-up mode).
    void FormActivate();
    // Enables each gated menu item from the operator's permissions (none when the row is missing).
    void ApplyPermissions();

    // The menu item of that objectName, or nullptr.
    QAction *menuItem(const QString &name) const;
    // The route of tool buttons, pop-up entries and F-keys: runs the item or warns
    // "当前用户无此操作权限！".
    void ClickMenuItem(const QString &name);
    // The picture file shown as background; empty while the built-in picture is shown.
    QString backgroundFile() const;
    // Shows a picture file as background. False with *error when it cannot be read.
    bool LoadBackground(const QString &path, QString *error = nullptr);

    // Opens a screen or runs a command for a menu item. A command without an entry says that
    // the function is not available yet. Later screens are wired by adding one entry here.
    using Handler = std::function<void()>;
    void setHandler(const QString &menuName, Handler handler) { handlers_.insert(menuName, std::move(handler)); }
    // The overdue lists (N_BookOut, N_MagazineOut) called with mode 0 at start-up, 1 from the menu.
    using OverdueList = std::function<void(int mode)>;
    void setOverdueList(const QString &menuName, OverdueList list) { overdueLists_.insert(menuName, std::move(list)); }

public slots:
    void N_IniBackImageClick();
    void N_DIYBackImageClick();
    void N_DataSetClick();
    void N_IntroduceOfUseClick();
    void N_VisitUsClick();
    void N_UpdateClick();
    void N_AboutClick();
    void N_QuitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool FormCloseQuery();
    void RunCommand(const QString &name);
    void wireCommands();
    void buildMenu();
    void buildTopToolBar();
    void buildCentralArea();
    void buildStatusBar();
    void buildShortcuts();
    QMenu *addMenu(QMenu *parent, const char *name, const QString &caption, const QString &icon = {});
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QString &icon = {});
    QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &caption, const QIcon &icon,
                               const QString &menuName);
    QMenu *addPopup(const char *name, const QList<std::pair<const char *, const char *>> &entries,
                    const QStringList &captions);
    void loadStartBackground();

    QHash<QString, QAction *> items_;
    QHash<QString, Handler> handlers_;
    QHash<QString, OverdueList> overdueLists_;
    QToolBar *TopToolBar = nullptr;
    QWidget *LeftCoolBar = nullptr;
    QToolBar *LeftToolBar = nullptr;
    MainBackView *MainBack = nullptr;
    QLabel *operatorPanel_ = nullptr;
    QLabel *databasePanel_ = nullptr;
    QLabel *datePanel_ = nullptr;
    bool closeConfirmed_ = false;
};
