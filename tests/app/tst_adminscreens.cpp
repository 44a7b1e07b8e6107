/*
 * Drives the administration screens and the main window's menu wiring, once for each engine row
 * added by addEngineRows. Each test builds a Fixture, which opens an AppDb from the given set.ini
 * text, points G() at its folder and ini, and installs a scripted desktop. The test then
 * constructs a screen on f.db() and calls its click handlers directly rather than clicking.
 * Messages go to the fixture's sink: the tests script yes/no replies through its answers list and
 * read back its log. Most screens are also passed to grab under a name once their state is set.
 */
#include "AppDb.h"
#include "Commands.h"
#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Password.h"
#include "Permissions.h"
#include "ScreenDriver.h"
#include "TIniIo.h"
#include "CurrentDb.h"
#include "TestDb.h"
#include "TfrmChangePas.h"
#include "TfrmClearData.h"
#include "TfrmCreateNum.h"
#include "TfrmMain.h"
#include "TfrmRentCardPrintInforSet.h"
#include "TfrmSysParameterSet.h"
#include "TfrmUserSet.h"
#include "UserAccounts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

using namespace ScreenDriver;

// A current database, a set.ini, G() on both, and a scripted sink and desktop.
struct Fixture : AppDb {
    // Answers folder and file dialogs from nextFolder and nextFile and counts restarts; it is
    // current only while the Fixture lives.
    ScriptedDesktop desktop;

    // The ini text sets ISFIRSTRUN and BACKUPONEXIT to 0 and leaves BACKUPPATH blank;
    // parameterScreen later reads BACKUPONEXIT back as true, so only the screen can have written
    // it.
    Fixture() : AppDb("[KP]\nISFIRSTRUN=0\nDATAOBJECT=ACCESS\n[SYSPARAMETER]\nBACKUPONEXIT=0\nBACKUPPATH=\n[UPDATE]\n")
    {
        // AppDir gets a trailing separator while BackupPath does not; parameterScreen compares the
        // path field with BackupPath exactly as it is set here.
        G().AppDir = current.folder() + QLatin1Char('/');
        G().IniPath = current.iniPath();
        G().BackupPath = current.folder();
        // The built-in user is the operator, with the password the password screen accepts as the
        // old one; this user shows all 50 permission boxes ticked in the user screen.
        G().OperatorName = QStringLiteral("超级用户");
        G().OperatorPassword = QStringLiteral("62938");
        // Installed in the constructor and cleared in the destructor, so no test leaves a pointer
        // to a destroyed desktop behind.
        Desktop::setCurrent(&desktop);
    }
    ~Fixture() { Desktop::setCurrent(nullptr); }
};

} // namespace

// initTestCase_data adds the engine rows, so every slot runs once per row, and init checks the
// row's engine with SKIP_UNLESS_ENGINE before each test.
class tst_adminscreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    // Sets one application font with CJK glyphs before any screen is built, so the grabs and size
    // hints use it rather than the machine's default font.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10)); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void userScreenPagesComeFromThePermissionTable();
    void userScreenStates();
    void userScreenAddsAndShowsPermissions();
    void clearedUserSettingClosesTheMenuAtNextLogin();
    void userScreenDeletes();
    void passwordScreen();
    void parameterScreen();
    void numberingScreen();
    void cardScreen();
    void clearingScreen();
    void mainWindowOpensTheScreens();
};

// Checks the user screen's fixed layout: button captions with their accelerator markers, masked
// password fields, the two group boxes, and a permission tab widget built from PermissionPages and
// PermissionFunctions.
void tst_adminscreens::userScreenPagesComeFromThePermissionTable()
{
    Fixture f;
    TfrmUserSet s(f.db());
    QCOMPARE(s.windowTitle(), QStringLiteral("用户设置"));
    const QList<std::pair<const char *, const char *>> buttons = {
        {"AddButton", "添加用户(&A)"}, {"EditButton", "修改选中(&E)"}, {"DelButton", "删除选中(&D)"},
        {"PostButton", "保存数据(&S)"}, {"CancelButton", "取消操作(&C)"}, {"RzBitBtn1", "退出当前操作(&Q)"}};
    // The caption is decoded from UTF-8 because the pairs hold plain char literals.
    for (const auto &[name, caption] : buttons) QCOMPARE(child<QPushButton>(&s, name)->text(), QString::fromUtf8(caption));
    QCOMPARE(child<QLineEdit>(&s, "UserPas")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(&s, "PasOK")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QGroupBox>(&s, "PowerGroup")->title(), QStringLiteral("用户权限"));
    QCOMPARE(child<QGroupBox>(&s, "ListGroup")->title(), QStringLiteral("用户列表"));
    QVERIFY(child<QTableView>(child<QGroupBox>(&s, "ListGroup"), "UserList"));

    // Six pages in menu order; each holds the check boxes of its page, captioned as listed.
    auto *pages = child<QTabWidget>(child<QWidget>(&s, "PowerGroup"), "PageControl");
    // The page count is checked separately, so a page added to or dropped from PermissionPages
    // fails here as well as in the caption comparison.
    QCOMPARE(pages->count(), 6);
    int boxes = 0;
    for (int p = 0; p < pages->count(); ++p) {
        QCOMPARE(pages->tabText(p), PermissionPages().at(p));
        QStringList expected, shown;
        // Expected captions are gathered in PermissionFunctions order for this page. findChildren
        // must return the boxes in that same order, or the lists compare unequal even when they
        // hold the same captions.
        for (const PermissionFunction &fn : PermissionFunctions())
            if (fn.page == PermissionPages().at(p)) expected << fn.caption;
        for (QCheckBox *b : pages->widget(p)->findChildren<QCheckBox *>()) shown << b->text();
        QCOMPARE(shown, expected);
        boxes += int(shown.size());
    }
    // The boxes on all six pages total 50, the same count a fully ticked user reports in the other
    // tests.
    QCOMPARE(boxes, 50);
    // permissionBox takes a key that need not equal the box text; here the key is shorter than the
    // caption it returns.
    QCOMPARE(s.permissionBox(QStringLiteral("Marc数据导入"))->text(), QStringLiteral("图书Marc数据导入"));

    // The size is at least 780x480. The first page is grabbed as it opens, and pages 1 to 5 are
    // grabbed under the names page2 to page6.
    s.resize(s.sizeHint().expandedTo(QSize(780, 480)));
    grab(&s, QStringLiteral("TfrmUserSet"));
    for (int p = 1; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        grab(&s, QStringLiteral("TfrmUserSet-page%1").arg(p + 1));
    }
}

// Walks the user screen through Browse, Adding and Editing and checks which of the ten widgets are
// enabled in each mode.
void tst_adminscreens::userScreenStates()
{
    Fixture f;
    TfrmUserSet s(f.db());
    auto *name = child<QLineEdit>(&s, "UserName");
    auto *pas = child<QLineEdit>(&s, "UserPas");
    auto *ok = child<QLineEdit>(&s, "PasOK");
    auto *power = child<QGroupBox>(&s, "PowerGroup");
    auto *list = child<QGroupBox>(&s, "ListGroup");
    auto *pages = child<QTabWidget>(&s, "PageControl");
    // Flag order: name, password, confirmation, permission group and user list, then the Add,
    // Edit, Delete, Post and Cancel buttons.
    auto states = [&]() {
        return QList<bool>{name->isEnabled(), pas->isEnabled(), ok->isEnabled(), power->isEnabled(), list->isEnabled(),
                           child<QPushButton>(&s, "AddButton")->isEnabled(), child<QPushButton>(&s, "EditButton")->isEnabled(),
                           child<QPushButton>(&s, "DelButton")->isEnabled(), child<QPushButton>(&s, "PostButton")->isEnabled(),
                           child<QPushButton>(&s, "CancelButton")->isEnabled()};
    };
    // In Browse, only the list and the Add, Edit and Delete buttons are usable, and the screen
    // opens showing the built-in user.
    const QList<bool> browse{false, false, false, false, true, true, true, true, false, false};
    QCOMPARE(s.mode(), TfrmUserSet::Mode::Browse);
    QCOMPARE(states(), browse);
    QCOMPARE(name->text(), QStringLiteral("超级用户"));

    // A later page is selected first, to show that Add returns to the first permission page.
    pages->setCurrentIndex(3);
    s.AddButtonClick();
    QCOMPARE(states(), (QList<bool>{true, true, true, true, false, false, false, false, true, true}));
    QCOMPARE(pages->currentIndex(), 0);
    // Adding clears the name, and Cancel restores the selected user's name.
    QVERIFY(name->text().isEmpty());
    s.CancelButtonClick();
    QCOMPARE(states(), browse);
    QCOMPARE(name->text(), QStringLiteral("超级用户"));

    // Editing an existing user leaves the password alone.
    s.EditButtonClick();
    QCOMPARE(s.mode(), TfrmUserSet::Mode::Editing);
    // Editing differs from Adding only in the two password fields, which stay disabled.
    QCOMPARE(states(), (QList<bool>{true, false, false, true, false, false, false, false, true, true}));
    s.CancelButtonClick();
    // Cancel shows no message in either mode.
    QVERIFY(f.sink.log.isEmpty());
}

// Adds a user through the screen, including one refused save. It then checks the stored row and
// password, the boxes shown for each user, and the refusal of a rename onto a taken name.
void tst_adminscreens::userScreenAddsAndShowsPermissions()
{
    Fixture f;
    TfrmUserSet s(f.db());
    s.AddButtonClick();
    // A new user starts with every box ticked.
    QCOMPARE(s.tickedPermissions().size(), 50);
    typeText(child<QLineEdit>(&s, "UserName"), QStringLiteral("借阅员"));
    typeText(child<QLineEdit>(&s, "UserPas"), QStringLiteral("pw"));
    // A refused save keeps the screen in editing with the text typed.
    s.PostButtonClick();
    // With the password typed but its confirmation empty, Post refuses and names the missing
    // confirmation.
    QCOMPARE(f.sink.last(), QStringLiteral("请输入确认密码！"));
    QCOMPARE(s.mode(), TfrmUserSet::Mode::Adding);
    typeText(child<QLineEdit>(&s, "PasOK"), QStringLiteral("pw"));
    // Unticking three of the 50 boxes leaves 47, which is checked after the save.
    for (const QString &c : {QStringLiteral("用户设置"), QStringLiteral("数据清理"), QStringLiteral("Excel读者数据导入")})
        s.permissionBox(c)->setChecked(false);
    s.resize(780, 480);
    grab(&s, QStringLiteral("TfrmUserSet-adding"));
    // Cleared so that the empty-log check below covers only the second save.
    f.sink.clear();
    s.PostButtonClick();
    QVERIFY(f.sink.log.isEmpty());
    QCOMPARE(s.mode(), TfrmUserSet::Mode::Browse);
    // The new row is looked up by name; after a successful save the screen selects it.
    const int id = f.db().scalar(QStringLiteral("select ID from 用户管理 where 用户名=?"), {QStringLiteral("借阅员")}).toInt();
    QCOMPARE(s.currentId(), id);
    QCOMPARE(s.tickedPermissions().size(), 47);
    // The column is not compared with the typed text. Only Password::verify is asked whether the
    // stored value accepts it.
    QVERIFY(Password::verify(f.db().scalar(QStringLiteral("select 密码 from 用户管理 where ID=?"), {id}).toString(),
                             QStringLiteral("pw")));

    // Selecting another user shows that user's boxes.
    const int super = f.db().scalar(QStringLiteral("select ID from 用户管理 where 用户名=?"), {QStringLiteral("超级用户")}).toInt();
    // Switching users reloads the boxes each time: 50 ticked for the built-in user, and the saved
    // choices for the new user.
    s.selectUser(super);
    QCOMPARE(s.tickedPermissions().size(), 50);
    QCOMPARE(child<QLineEdit>(&s, "UserName")->text(), QStringLiteral("超级用户"));
    s.selectUser(id);
    QVERIFY(!s.permissionBox(QStringLiteral("数据清理"))->isChecked());
    QVERIFY(s.permissionBox(QStringLiteral("数据备份"))->isChecked());

    // Renaming onto a taken name is refused on the screen too; the screen stays in editing.
    s.EditButtonClick();
    // The name is set directly; the duplicate check runs only at Post.
    child<QLineEdit>(&s, "UserName")->setText(QStringLiteral("超级用户"));
    s.PostButtonClick();
    QCOMPARE(f.sink.last(), QStringLiteral("当前输入的用户名已存在，请为用户设置其他用户名！"));
    QCOMPARE(s.mode(), TfrmUserSet::Mode::Editing);
    s.CancelButtonClick();
    // Cancel brings back the stored name, which shows that the refused rename left the row
    // untouched.
    QCOMPARE(child<QLineEdit>(&s, "UserName")->text(), QStringLiteral("借阅员"));
}

// A user saved without the user-settings permission finds the admin menu item disabled and refused
// when clicked, while the parameter and password items stay enabled.
void tst_adminscreens::clearedUserSettingClosesTheMenuAtNextLogin()
{
    Fixture f;
    {
        TfrmUserSet s(f.db());
        s.AddButtonClick();
        child<QLineEdit>(&s, "UserName")->setText(QStringLiteral("值班员"));
        child<QLineEdit>(&s, "UserPas")->setText(QStringLiteral("1"));
        child<QLineEdit>(&s, "PasOK")->setText(QStringLiteral("1"));
        s.permissionBox(QStringLiteral("用户设置"))->setChecked(false);
        s.PostButtonClick();
        QCOMPARE(s.mode(), TfrmUserSet::Mode::Browse);
    }
    // The permission is read back from the database, so the menu check below rests on stored data.
    QVERIFY(!LoadPermissions(f.db(), QStringLiteral("值班员")).contains(QStringLiteral("用户设置")));
    // The operator is switched to the new user before ApplyPermissions runs.
    G().OperatorName = QStringLiteral("值班员");
    TfrmMain w;
    w.ApplyPermissions();
    QVERIFY(!w.menuItem(QStringLiteral("N_admin"))->isEnabled());
    QVERIFY(w.menuItem(QStringLiteral("N_Sysparameter"))->isEnabled());
    // The password screen is open to everyone.
    QVERIFY(w.menuItem(QStringLiteral("N_ChangePas"))->isEnabled());
    // Clicking the disabled item still yields the no-permission message rather than opening the
    // screen.
    w.ClickMenuItem(QStringLiteral("N_admin"));
    QCOMPARE(f.sink.last(), QStringLiteral("当前用户无此操作权限！"));
}

// A declined confirmation keeps both rows. An accepted one removes the selected user and shows the
// remaining one. The last user is refused without a question.
void tst_adminscreens::userScreenDeletes()
{
    Fixture f;
    // Added with an empty permission list, so the table holds exactly two users.
    UserAccounts(f.db(), f.sink).addUser(QStringLiteral("甲"), QStringLiteral("a"), QStringLiteral("a"), {});
    TfrmUserSet s(f.db());
    s.selectUser(f.db().scalar(QStringLiteral("select ID from 用户管理 where 用户名=?"), {QStringLiteral("甲")}).toInt());
    // Only the first question is scripted as no; the second delete finds no scripted answer left
    // and goes ahead.
    f.sink.answers = {false};
    s.DelButtonClick();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("是否确定要删除当前选中的用户信息？")});
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 用户管理")).toInt(), 2);
    s.DelButtonClick();
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 用户管理")).toInt(), 1);
    QCOMPARE(child<QLineEdit>(&s, "UserName")->text(), QStringLiteral("超级用户"));
    f.sink.clear();
    // With one user left, the screen refuses outright and shows no confirmation question.
    s.DelButtonClick();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("不能删除最后一个用户！")});
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 用户管理")).toInt(), 1);
}

// Changes the operator's password. A confirmation that differs keeps the dialog open, and a
// matching pair closes it and updates G().OperatorPassword.
void tst_adminscreens::passwordScreen()
{
    Fixture f;
    TfrmChangePas s(f.db());
    QCOMPARE(s.windowTitle(), QStringLiteral("修改当前登录用户的密码"));
    QCOMPARE(child<QPushButton>(&s, "RzBitBtn1")->text(), QStringLiteral("确定修改(&S)"));
    QCOMPARE(child<QPushButton>(&s, "RzBitBtn2")->text(), QStringLiteral("取消退出(&Q)"));
    for (const char *n : {"inipas", "newpas", "repas"}) QCOMPARE(child<QLineEdit>(&s, n)->echoMode(), QLineEdit::Password);
    grab(&s, QStringLiteral("TfrmChangePas"));
    // Shown so that isVisible can reveal the dialog closing on success.
    s.show();
    typeText(child<QLineEdit>(&s, "inipas"), QStringLiteral("62938"));
    typeText(child<QLineEdit>(&s, "newpas"), QStringLiteral("新密码"));
    // The trailing space alone makes the two entries differ, so the check compares untrimmed text.
    typeText(child<QLineEdit>(&s, "repas"), QStringLiteral("新密码 "));
    s.RzBitBtn1Click();
    QCOMPARE(f.sink.last(), QStringLiteral("当前输入新密码与确认密码不一致，请检查输入是否有误！"));
    QVERIFY(s.isVisible());
    child<QLineEdit>(&s, "repas")->setText(QStringLiteral("新密码"));
    s.RzBitBtn1Click();
    QCOMPARE(f.sink.last(), QStringLiteral("密码修改成功！请牢记您的新密码！"));
    QVERIFY(!s.isVisible());
    QCOMPARE(G().OperatorPassword, QStringLiteral("新密码"));
}

// Opens the parameter screen on a database with no SysParameter row. It checks the defaults, the
// path field following the check box, folder picking, and saving to the table, the ini and G().
void tst_adminscreens::parameterScreen()
{
    Fixture f;
    TfrmSysParameterSet s(f.db(), f.ini);
    QCOMPARE(s.windowTitle(), QStringLiteral("系统参数设置"));
    // The row was missing: it is created, the exit backup is switched on, the path field enabled.
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from SysParameter")).toInt(), 1);
    auto *check = child<QCheckBox>(&s, "BackUpOnExitCheck");
    auto *path = child<QLineEdit>(&s, "BackupPath");
    QVERIFY(check->isChecked());
    QVERIFY(f.ini.ReadBoolKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("BACKUPONEXIT")));
    QCOMPARE(path->text(), G().BackupPath);
    // The path field is enabled while the exit backup is on but read-only; it changes only through
    // the folder button.
    QVERIFY(path->isEnabled() && path->isReadOnly());
    QVERIFY(child<QCheckBox>(&s, "R_Auto")->isChecked());
    // Defaults shown: reader number length 4 with auto numbering on, and 100 rows per page. The
    // book length is limited to 0..50.
    QCOMPARE(child<QSpinBox>(&s, "R_Length")->value(), 4);
    QCOMPARE(child<QSpinBox>(&s, "B_Length")->minimum(), 0);
    QCOMPARE(child<QSpinBox>(&s, "B_Length")->maximum(), 50);
    QCOMPARE(child<QSpinBox>(&s, "Pagesize")->value(), 100);
    QCOMPARE(child<QCheckBox>(&s, "B_Auto")->text(), QStringLiteral("启用系统自动编号规则为新添图书编号  编号长度："));
    QCOMPARE(child<QPushButton>(&s, "RzBitBtn1")->text(), QStringLiteral("保存退出(&S)"));
    grab(&s, QStringLiteral("TfrmSysParameterSet"));

    // Each click toggles the check box, and the path field's enabled state follows it.
    check->click();
    QVERIFY(!path->isEnabled());
    check->click();
    QVERIFY(path->isEnabled());
    const QString chosen = f.current.folder() + QStringLiteral("/备份");
    QVERIFY(QDir().mkpath(chosen));
    // The folder is created first; the scripted desktop then answers the next folder dialog with
    // it.
    f.desktop.nextFolder = chosen;
    child<QToolButton>(&s, "BackupPathButton")->click();
    // The field shows the chosen folder with native separators, so on Windows the slashes come
    // back as backslashes.
    QCOMPARE(path->text(), QDir::toNativeSeparators(chosen));

    // A page size of 0 and a book length of 7 are saved as given.
    child<QSpinBox>(&s, "Pagesize")->setValue(0);
    child<QSpinBox>(&s, "B_Length")->setValue(7);
    child<QCheckBox>(&s, "AutoMagazineOutTimeWarn")->setChecked(false);
    // Shown so that closing after the save can be checked.
    s.show();
    s.RzBitBtn1Click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("数据保存成功！")});
    QVERIFY(!s.isVisible());
    QCOMPARE(G().SysParam.PageSize, 0);
    QCOMPARE(G().SysParam.B_Length, 7);
    QCOMPARE(G().SysParam.AutoMagazineOutTimeWarn, false);
    // The chosen path reaches both G() and the ini in native form.
    QCOMPARE(G().BackupPath, QDir::toNativeSeparators(chosen));
    QCOMPARE(f.ini.ReadStringKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("BACKUPPATH")), QDir::toNativeSeparators(chosen));
}

// Opens the numbering screen from the book editor. Stored lengths are clamped into 1..10, typing
// above 10 is capped, and saving reports once and runs the close callback once.
void tst_adminscreens::numberingScreen()
{
    Fixture f;
    // 0 and 50 lie outside 1..10; 6 lies inside and passes unchanged.
    f.db().exec(QStringLiteral("insert into SysParameter (AutoCreateBookNum,B_Length,M_Length,R_Length) values (?,?,?,?)"),
                {true, 0, 50, 6});
    int closed = 0;
    TfrmCreateNum s(f.db(), QStringLiteral("frmAddOrEditBookInfor"));
    // The callback counts calls, so the test can see it run exactly once on save.
    s.setOnClosed([&closed] { ++closed; });
    QCOMPARE(s.windowTitle(), QStringLiteral("自动编号规则设置"));
    QCOMPARE(s.openerName(), QStringLiteral("frmAddOrEditBookInfor"));
    // Stored lengths outside 1..10 are shown within it.
    QCOMPARE(child<QSpinBox>(&s, "B_Length")->value(), 1);
    QCOMPARE(child<QSpinBox>(&s, "M_Length")->value(), 10);
    QCOMPARE(child<QSpinBox>(&s, "R_Length")->value(), 6);
    child<QSpinBox>(&s, "R_Length")->setValue(12);
    // setValue(12) lands on 10, the spin box maximum.
    QCOMPARE(child<QSpinBox>(&s, "R_Length")->value(), 10);
    grab(&s, QStringLiteral("TfrmCreateNum"));
    s.show();
    s.RzBitBtn1Click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("数据保存成功！")});
    QCOMPARE(closed, 1);
    // The clamped values are the ones saved: 0 becomes 1, 50 becomes 10 and 12 becomes 10.
    QCOMPARE(G().SysParam.B_Length, 1);
    QCOMPARE(G().SysParam.M_Length, 10);
    QCOMPARE(G().SysParam.R_Length, 10);
}

// The card screen creates a SysParameter row whose title column gets a default, yet its title
// field starts empty. Saving trims the title but keeps the back text as typed.
void tst_adminscreens::cardScreen()
{
    Fixture f;
    TfrmRentCardPrintInforSet s(f.db());
    QCOMPARE(s.windowTitle(), QStringLiteral("借书证打印相关信息设置"));
    // A row made by this screen shows empty fields.
    QVERIFY(child<QLineEdit>(&s, "TitleEdit")->text().isEmpty());
    QCOMPARE(f.db().scalar(QStringLiteral("select CardTitle from SysParameter")).toString(), QStringLiteral("借书证"));
    // Leading and trailing spaces are trimmed on save; the back text keeps its newline and inner
    // leading spaces.
    typeText(child<QLineEdit>(&s, "TitleEdit"), QStringLiteral(" 少儿馆借书证 "));
    child<QPlainTextEdit>(&s, "BackInforEdit")->setPlainText(QStringLiteral("第一行\n  第二行"));
    grab(&s, QStringLiteral("TfrmRentCardPrintInforSet"));
    s.show();
    s.RzBitBtn1Click();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("数据保存成功！")});
    QCOMPARE(G().SysParam.CardTitle, QStringLiteral("少儿馆借书证"));
    QCOMPARE(G().SysParam.CardBackInfor, QStringLiteral("第一行\n  第二行"));

    // A second screen on the same database reads back the saved, trimmed title.
    TfrmRentCardPrintInforSet again(f.db());
    QCOMPARE(child<QLineEdit>(&again, "TitleEdit")->text(), QStringLiteral("少儿馆借书证"));
}

// Checks the clearing screen's six item boxes, its two buttons and its empty dates. The refusals
// come in order, and then one lost-card record inside the range is cleared.
void tst_adminscreens::clearingScreen()
{
    Fixture f;
    TfrmClearData s(f.db());
    QCOMPARE(s.windowTitle(), QStringLiteral("数据清理"));
    const QList<std::pair<const char *, const char *>> boxes = {
        {"BookRentCheck", "图书借阅信息"}, {"BookReletCheck", "图书续借记录"}, {"MagazineRentCheck", "期刊借阅信息"},
        {"MagazineReletCheck", "期刊续借记录"}, {"LostInforsCheck", "挂失解挂记录"}, {"LogOutInforsCheck", "读者注销记录"}};
    for (const auto &[name, caption] : boxes) QCOMPARE(child<QCheckBox>(&s, name)->text(), QString::fromUtf8(caption));
    QCOMPARE(child<QPushButton>(&s, "RzBitBtn1")->text(), QStringLiteral("确定清理(&D)"));
    QCOMPARE(child<QPushButton>(&s, "RzBitBtn2")->text(), QStringLiteral("取消退出(&Q)"));
    auto *begin = child<QDateEdit>(&s, "BeginDate");
    auto *end = child<QDateEdit>(&s, "EndDate");
    // The dates start empty.
    QVERIFY(!TfrmClearData::dateOf(begin).isValid());
    QVERIFY(!TfrmClearData::dateOf(end).isValid());
    QVERIFY(begin->text().trimmed().isEmpty());
    grab(&s, QStringLiteral("TfrmClearData"));

    // With nothing ticked, the save is refused before the dates are looked at.
    s.RzBitBtn1Click();
    QCOMPARE(f.sink.last(), QStringLiteral("请选择要清理的数据项目！"));
    child<QCheckBox>(&s, "LostInforsCheck")->setChecked(true);
    // Only the begin date is set, so the date check refuses.
    TfrmClearData::setDate(begin, QDate(2024, 3, 1));
    s.RzBitBtn1Click();
    QCOMPARE(f.sink.last(), QStringLiteral("请选输入正确的日期值！"));

    // One record falls inside 03-01..03-02 and one a day later, so only reader 1's row should go.
    f.db().exec(QStringLiteral("insert into 读者挂失记录 (读者编号,操作日期) values (?,?)"), {QStringLiteral("1"), QStringLiteral("2024-03-02")});
    f.db().exec(QStringLiteral("insert into 读者挂失记录 (读者编号,操作日期) values (?,?)"), {QStringLiteral("2"), QStringLiteral("2024-03-03")});
    TfrmClearData::setDate(end, QDate(2024, 3, 2));
    f.sink.clear();
    s.RzBitBtn1Click();
    // The confirmation question, answered yes with no scripted reply, and the completion message
    // are the only two texts.
    QCOMPARE(f.sink.texts(), (QStringList{QStringLiteral("是否确定开始清理数据？"), QStringLiteral("数据清理完毕！")}));
    QCOMPARE(f.db().scalar(QStringLiteral("select 读者编号 from 读者挂失记录")).toString(), QStringLiteral("2"));
    // The button is usable again after the run.
    QVERIFY(child<QPushButton>(&s, "RzBitBtn1")->isEnabled());
}

// Each admin menu item opens its screen, which closeNextModal closes and reports by title. The
// initialise, backup, restore and compact items are then checked by their messages and by the
// files they leave.
void tst_adminscreens::mainWindowOpensTheScreens()
{
    Fixture f;
    TfrmMain w;
    w.ApplyPermissions();
    const QList<std::pair<const char *, const char *>> screens = {
        {"N_admin", "用户设置"}, {"N_Sysparameter", "系统参数设置"}, {"N_CardInforSet", "借书证打印相关信息设置"},
        {"N_ClearData", "数据清理"}, {"N_ChangePas", "修改当前登录用户的密码"}};
    for (const auto &[item, caption] : screens) {
        QString shown, className;
        // Armed before each trigger, since the screen opens modally inside the trigger call.
        closeNextModal(&shown, &className);
        w.menuItem(QString::fromLatin1(item))->trigger();
        QCOMPARE(shown, QString::fromUtf8(caption));
    }
    // 数据初始化 asks first; declining changes nothing.
    f.sink.clear();
    // Declining the question must neither clear data nor restart.
    f.sink.answers = {false};
    w.menuItem(QStringLiteral("N_IniData"))->trigger();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("您确定要进行数据初始化操作么?进行次操作将会一次清空所所有数据!")});
    QCOMPARE(f.desktop.restarts, 0);

    // Backup, restore and compaction are wired: a backup is written where the dialog said, a
    // cancelled restore does nothing, compaction reports its result.
    const QString target = f.current.folder() + QStringLiteral("/menu-backup");
    // The scripted file dialog returns this base name. The check accepts any single file that
    // starts with it, so an added extension still passes.
    f.desktop.nextFile = target;
    f.sink.clear();
    w.menuItem(QStringLiteral("N_BackupData"))->trigger();
    const QStringList written = QDir(f.current.folder()).entryList({QStringLiteral("menu-backup*")}, QDir::Files);
    // On failure, the sink texts are printed to show why no file was written.
    QVERIFY2(written.size() == 1, qPrintable(f.sink.texts().join('|')));
    QVERIFY(f.sink.texts().contains(QStringLiteral("备份成功！")));
    // An empty next file acts as a cancelled dialog, so the restore shows nothing and does not
    // restart.
    f.desktop.nextFile.clear();
    f.sink.clear();
    w.menuItem(QStringLiteral("N_ReBackData"))->trigger();
    QVERIFY(f.sink.log.isEmpty());
    QCOMPARE(f.desktop.restarts, 0);
    w.menuItem(QStringLiteral("N_CompactData"))->trigger();
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("数据数据库文件压缩成功！")});
    // The database is open again after compaction.
    QVERIFY(f.db().isOpen());
}

QTEST_MAIN(tst_adminscreens)
#include "tst_adminscreens.moc"
