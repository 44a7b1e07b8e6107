/*
 * These tests drive the main window against a scratch database for each engine row. Each test
 * builds a Fixture, which creates 用户管理 with one bit column per permission function, writes a small
 * set.ini and points G() at both; it then adds operators with chosen denied or null permissions
 * and opens TfrmMain through showMain. Messages and desktop actions go to scripted recorders
 * installed once per test case, so the tests check the recorded texts, kinds, opened URLs, quits
 * and restarts. A modal screen is caught by a zero-delay timer queued before the triggering
 * action: it records the active modal widget's class and closes it so the trigger returns.
 */
#include "BaseDatabase.h"
#include "BuildInfo.h"
#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Permissions.h"
#include "SchemaEditor.h"
#include "SchemaUpgrade.h"
#include "TIniIo.h"
#include "TestDb.h"
#include "TfrmMain.h"
#include "Tfrmabout.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// The menu items of the main window by objectName and caption, menu by menu.
const QList<std::pair<const char *, const char *>> kMenuItems = {
    {"N_SystemSet", "系统设置"}, {"N_admin", "用户设置"}, {"N_Sysparameter", "系统参数设置"},
    {"N_BookType", "书籍类别设置"}, {"N_ReaderType", "读者类型设置"}, {"N_BookConcern", "出版社信息设置"},
    {"N_CardInforSet", "借书证打印设置"}, {"N_Z3950Servers", "Z39.50/SRU 服务器设置"}, {"N_BackGroup", "背景设置"}, {"N_IniBackImage", "默认背景"},
    {"N_DIYBackImage", "自选背景"}, {"N_IniData", "数据初始化"}, {"N_DataSet", "网络版设置"}, {"N_Quit", "退出本系统"},
    {"N_DateManager", "数据管理"}, {"N_BookManager", "图书管理"}, {"N_MagazineManager", "期刊管理"},
    {"N_ReaderManager", "读者管理"}, {"N_Marc", "导入Marc数据"}, {"N_MarcLoad", "导入图书Marc数据"},
    {"N_MarcLoadForMag", "导入期刊Marc数据"}, {"N_ExcelLoad", "导入Excl数据"}, {"ExcelFromBook", "导入图书Excel数据"},
    {"ExcelFromMagazine", "导入期刊Excel数据"}, {"ExcelFromReader", "导入读者Excel数据"},
    {"N_BaseControl", "基本操作"}, {"N_RentBook", "图书借阅"}, {"N_ReletBook", "图书续借"}, {"N_BackBook", "图书归还"},
    {"N_RentMagazine", "期刊借阅"}, {"N_ReletMagazine", "期刊续借"}, {"N_BackMagazine", "期刊归还"},
    {"N_AddBook", "新增图书"}, {"N_AddMagazine", "新增期刊"}, {"N_AddReader", "新增读者"},
    {"N_ActiveFixedRent", "包租充值"}, {"N_LostControl", "挂失解挂"}, {"N_LogOut", "读者注销"}, {"N17", "制作条码"},
    {"N_DataFind", "数据查询"}, {"N_FindBookInfor", "图书资料数据查询"}, {"N_FindMagazineInfor", "期刊资料数据查询"},
    {"N_FindReaderInfor", "读者资料数据查询"}, {"N_FindBookRentInfor", "图书借阅数据查询"},
    {"N_FindMagazineRentInfor", "期刊借阅数据查询"}, {"N_FindBookReletInfor", "图书续借记录查询"},
    {"N_FindMagazineReletInfor", "期刊续借记录查询"}, {"N_ActiveFixedRentInfor", "读者包租充值查询"},
    {"N_FindReaderLostInfor", "读者挂失解挂查询"}, {"N_FindReaderLogOutInfor", "读者注销记录查询"},
    {"N_BookOut", "图书到期未还数据"}, {"N_MagazineOut", "期刊到期未还数据"},
    {"N_DataCount", "数据分析"}, {"N_BookDataAnalys", "图书数据统计分析"}, {"N_BookKindAnalys", "图书分类统计分析"},
    {"N_BookInputAnaly", "图书录入批次统计"}, {"N_MagazineDataAnalys", "期刊数据统计分析"},
    {"N_ReaderDataAnalys", "读者数据统计分析"}, {"N_DaysDataAnalys", "今日数据统计分析"},
    {"N_MoneyDataAnalys", "资金数据统计分析"}, {"N_BookRentDataTaxis", "图书借阅排名分析"},
    {"N_MagazineRentDataTaxis", "期刊借阅排名分析"}, {"N_ReaderRentDataTaxis", "读者借阅排名分析"},
    {"N_DateOptions", "系统维护"}, {"N_BackupData", "数据备份"}, {"N_ReBackData", "数据还原"},
    {"N_CompactData", "数据压缩"}, {"N_ClearData", "数据清理"}, {"N_ChangePas", "修改登录密码"},
    {"N_HelpInfor", "帮助"}, {"N_IntroduceOfUse", "使用帮助"}, {"N_VisitUs", "访问我们"}, {"N_Update", "在线升级"},
    {"N_About", "版本说明"},
};

// Menu items every operator may use.
const QStringList kUngated = {"N17", "N_BookKindAnalys", "N_BookInputAnaly", "N_BookOut", "N_MagazineOut",
                              "N_ChangePas", "N_Quit", "N_IniBackImage", "N_DIYBackImage", "N_IntroduceOfUse",
                              "N_VisitUs", "N_Update", "N_About"};

// The refusal text every denied command shows, whether reached by menu, tool button, pop-up entry
// or function key.
const QString kNoRight = QStringLiteral("当前用户无此操作权限！");

// Turns a UTF-8 literal into a QString; used for all the Chinese captions and names.
QString text(const char *s) { return QString::fromUtf8(s); }

// One database with 用户管理, a set.ini in a temporary data folder, and G() pointing at both.
struct Fixture {
    // Opens a database for whichever engine row is running.
    TestDb test{currentEngine()};
    // A QTemporaryDir removes its folder when the fixture is destroyed, taking set.ini, the manual
    // and any pictures with it.
    QTemporaryDir dir;
    TIniIo ini;

    Fixture()
    {
        // Columns are written as name*type and joined by '|'. The ID, name and password come
        // first, then one nullable bit column per function, so 50 functions give 53 columns.
        QString definition = QStringLiteral("ID*int identity(1,1)|用户名*nvarchar(50) NULL|密码*nvarchar(200) NULL");
        for (const PermissionFunction &f : PermissionFunctions())
            definition += QStringLiteral("|%1*bit NULL").arg(f.column);
        SchemaEditor::createTableIfMissing(db(), QStringLiteral("用户管理"), definition);

        QFile file(dir.filePath(QStringLiteral("set.ini")));
        file.open(QIODevice::WriteOnly);
        // ISFIRSTRUN=0 lets reconfigure see the flag go from false to true, and BACKUPONEXIT=0
        // keeps closing from making a backup.
        file.write("[KP]\nISFIRSTRUN=0\nDATAOBJECT=ACCESS\n[SYSPARAMETER]\nBACKUPONEXIT=0\n");
        file.close();
        ini.setIniFilePath(file.fileName());

        // Resets G() first, then points it at this fixture's database and ini. AppDir ends in '/'
        // because helpPages appends "manual/" to it directly.
        G() = Globals();
        G().db = &db();
        G().ini = &ini;
        G().AppDir = dir.path() + QLatin1Char('/');
        G().IniPath = file.fileName();
    }
    ~Fixture()
    {
        // Resets G() again so it holds no pointers to this fixture's database and ini once they
        // are destroyed.
        G() = Globals();
    }
    Database &db() { return test.db(); }

    // An operator holding every permission except the denied columns; null ones are stored null.
    void addUser(const QString &name, const QStringList &denied = {}, const QStringList &nulls = {})
    {
        QStringList columns{QStringLiteral("用户名"), QStringLiteral("密码")};
        // The password "x" is never used to log in; these tests set OperatorName directly.
        QVariantList binds{name, QStringLiteral("x")};
        for (const PermissionFunction &f : PermissionFunctions()) {
            columns << f.column;
            // A column listed in nulls is stored null even if it is also denied. For example, two
            // denied columns and one null give 47 true, 2 false and 1 null.
            binds << (nulls.contains(f.column) ? QVariant() : QVariant(!denied.contains(f.column)));
        }
        // One '?' per column, so every value, the name included, is bound rather than written into
        // the SQL.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db().exec(QStringLiteral("insert into 用户管理 (%1) values (%2)").arg(columns.join(','), marks.join(',')), binds);
    }

    // Reads back the background picture setting from the fixture's ini.
    QString picPath() { return ini.ReadStringKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("PICPATH")); }
};

// A main window shown for operator `name` and made the active window (function keys need it).
std::unique_ptr<TfrmMain> showMain(const QString &name)
{
    // The name is set before the window is built, since tests check which items are enabled right
    // after construction.
    G().OperatorName = name;
    auto w = std::make_unique<TfrmMain>();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1280, 800);
    w->show();
    // Failing to become active only warns, so tests that never press function keys still run.
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("main window did not become active");
    return w;
}

// Returns null when no child has that object name; callers that dereference the result assume it
// exists.
template <typename T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QString::fromLatin1(name)); }

} // namespace

// Runs every test once per engine row. The sink answers scripted questions in order and falls back
// to defaultAnswer, and the desktop counts quits and restarts and returns nextFile from file
// choosers.
class tst_mainwindow : public QObject {
    Q_OBJECT
    ScriptedMessageSink sink;
    ScriptedDesktop desktop;

private slots:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase()
    {
        // One application font for the whole run, so captions and the screenshot grabs render the
        // same way every time.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        MessageSink::setCurrent(&sink);
        Desktop::setCurrent(&desktop);
    }
    void cleanupTestCase()
    {
        MessageSink::setCurrent(nullptr);
        Desktop::setCurrent(nullptr);
    }
    void init()
    {
        // Clears the log and the scripted answers and makes unscripted questions answer yes; a
        // fresh desktop resets quits, restarts, opened URLs and nextFile.
        SKIP_UNLESS_ENGINE();
        sink.log.clear();
        sink.answers.clear();
        sink.defaultAnswer = true;
        desktop = ScriptedDesktop();
    }

    // The 50 functions: distinct columns and menu items, six pages in order, and the four
    // check boxes whose caption differs from their column.
    void permissionTable()
    {
        const QList<PermissionFunction> &all = PermissionFunctions();
        QCOMPARE(all.size(), 50);
        QSet<QString> columns, items;
        QStringList pageRun;
        QMap<QString, int> perPage;
        QMap<QString, QString> renamed;
        for (const PermissionFunction &f : all) {
            columns << f.column;
            items << f.menuItem;
            // A page is appended only when it differs from the previous one, so matching
            // PermissionPages proves each page is one unbroken run in order. A page reappearing
            // later would add a second entry.
            if (pageRun.isEmpty() || pageRun.last() != f.page)
                pageRun << f.page;
            ++perPage[f.page];
            if (f.caption != f.column)
                renamed[f.caption] = f.column;
        }
        QCOMPARE(columns.size(), 50);
        QCOMPARE(items.size(), 50);
        QCOMPARE(pageRun, PermissionPages());
        // 8+8+12+10+8+4 adds up to the 50 functions.
        QCOMPARE(perPage.value(text("系统设置")), 8);
        QCOMPARE(perPage.value(text("数据管理")), 8);
        QCOMPARE(perPage.value(text("基本操作")), 12);
        QCOMPARE(perPage.value(text("数据查询")), 10);
        QCOMPARE(perPage.value(text("数据分析")), 8);
        QCOMPARE(perPage.value(text("系统维护")), 4);
        const QMap<QString, QString> expected = {
            {text("图书Marc数据导入"), text("Marc数据导入")},
            {text("图书Excel数据导入"), text("Excel图书数据导入")},
            {text("期刊Excel数据导入"), text("Excel期刊数据导入")},
            {text("读者Excel数据导入"), text("Excel读者数据导入")}};
        QCOMPARE(renamed, expected);
    }

    // Every menu item and menu exists with its caption; every gated function names a real item.
    void menuItemsExist()
    {
        Fixture fx;
        fx.addUser(text("超级用户"));
        auto w = showMain(text("超级用户"));
        // Each name is looked up first as an action and then as a menu, comparing the title for a
        // menu; QFAIL ends the test at the first name that is missing.
        for (const auto &[name, caption] : kMenuItems) {
            const QString n = QString::fromLatin1(name);
            QString shown;
            if (auto *a = w->findChild<QAction *>(n))
                shown = a->text();
            else if (auto *m = w->findChild<QMenu *>(n))
                shown = m->title();
            else
                QFAIL(qPrintable(QStringLiteral("missing menu item ") + n));
            QCOMPARE(shown, text(caption));
        }
        // menuItem must return an action for every gated function, otherwise the permission has
        // nothing to disable.
        for (const PermissionFunction &f : PermissionFunctions())
            QVERIFY2(w->menuItem(f.menuItem), qPrintable(f.menuItem));
        // Tool buttons, pop-up menus and function keys.
        for (const char *b : {"TB_BookManager", "TB_MagazineManager", "TB_ReaderManager", "TB_FindBookInfor",
                              "TB_FindMagazineInfor", "TB_FindReaderInfor", "TB_LostControl", "TB_LogOut",
                              "TB_DaysDataCount", "TB_MoneyCount", "TB_TaxisAboutRent", "TB_QuitSys", "TB_MulctOfLost"})
            QVERIFY2(child<QToolButton>(child<QWidget>(w.get(), "TopToolBar"), b), b);
        QCOMPARE(child<QToolButton>(w.get(), "TB_RentBook")->text(), text("借阅图书【F1】"));
        QCOMPARE(child<QToolButton>(w.get(), "TB_ActiveFixedRent")->text(), text("包租充值【F10】"));
        QVERIFY(child<QWidget>(w.get(), "LeftCoolBar")->isAncestorOf(child<QWidget>(w.get(), "LeftToolBar")));
        QCOMPARE(child<QToolButton>(w.get(), "TB_FindBookInfor")->menu()->objectName(), QStringLiteral("BookFindMenu"));
        QCOMPARE(child<QToolButton>(w.get(), "TB_FindMagazineInfor")->menu()->objectName(), QStringLiteral("RentInforMenu"));
        QCOMPARE(child<QToolButton>(w.get(), "TB_TaxisAboutRent")->menu()->objectName(), QStringLiteral("TaxisCountMenu"));
        // The function-key shortcuts are found by object names F1 to F10.
        for (int i = 1; i <= 10; ++i)
            QVERIFY(w->findChild<QShortcut *>(QStringLiteral("F%1").arg(i)));
        QCOMPARE(w->windowTitle(), text("Quillory图书馆管理系统"));
        // Building the window for an operator with every permission shows no message.
        QVERIFY(sink.log.isEmpty());
    }

    // Bound query; true, false and null values; no row for an unknown or hostile name.
    void loadPermissions()
    {
        Fixture fx;
        fx.addUser(text("张三"), {text("图书借阅"), text("数据清理")}, {text("包租充值")});
        const QSet<QString> granted = LoadPermissions(fx.db(), text("张三"));
        // 50 functions minus two denied minus one null gives 47, so a null value counts as not
        // granted.
        QCOMPARE(granted.size(), 47);
        QVERIFY(granted.contains(text("图书续借")));
        QVERIFY(!granted.contains(text("图书借阅")));
        QVERIFY(!granted.contains(text("数据清理")));
        QVERIFY(!granted.contains(text("包租充值")));
        QVERIFY(LoadPermissions(fx.db(), text("李四")).isEmpty());
        // Text that would widen an unbound query still matches no row.
        QVERIFY(LoadPermissions(fx.db(), QStringLiteral("' or '1'='1")).isEmpty());
        // Names are not trimmed, so a trailing blank finds no row.
        QVERIFY(LoadPermissions(fx.db(), text("张三 ")).isEmpty());
    }

    // Without 图书借阅 the menu item is greyed; F1 and the tool button only warn. A pop-up entry
    // whose item is denied warns too, while a permitted neighbour goes through.
    void deniedCommandWarns()
    {
        Fixture fx;
        fx.addUser(text("张三"), {text("图书借阅"), text("图书资料数据查询")});
        auto w = showMain(text("张三"));
        // The denied item is greyed while its neighbour stays enabled.
        QVERIFY(!w->menuItem(QStringLiteral("N_RentBook"))->isEnabled());
        QVERIFY(w->menuItem(QStringLiteral("N_ReletBook"))->isEnabled());

        // The F1 shortcut still fires with the item disabled, and it shows the warning instead of
        // the desk.
        QTest::keyClick(w.get(), Qt::Key_F1);
        QCOMPARE(sink.texts(), QStringList{kNoRight});
        QCOMPARE(sink.log.last().kind, QStringLiteral("warn"));

        sink.clear();
        child<QToolButton>(w.get(), "TB_RentBook")->click();
        QCOMPARE(sink.texts(), QStringList{kNoRight});

        sink.clear();
        // The pop-up's entries are reached by object name inside BookFindMenu and triggered
        // directly.
        QMenu *popup = child<QMenu>(w.get(), "BookFindMenu");
        child<QAction>(popup, "N5")->trigger();
        QCOMPARE(sink.texts(), QStringList{kNoRight});
        // The periodical look-up beside it is open to everyone: it opens its browser, no refusal.
        sink.clear();
        QString opened;
        // The zero-delay timer runs only once the modal screen's own event loop is running. It
        // records the screen's class and closes it, which lets trigger() return.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        child<QAction>(popup, "N15")->trigger();
        QCOMPARE(opened, QStringLiteral("TfrmMagazineManager"));
        QVERIFY(!sink.texts().contains(kNoRight));
        // The look-up opened a screen, not a web page, and did not end the program.
        QVERIFY(desktop.openedUrls.isEmpty());
        QCOMPARE(desktop.quits, 0);
    }

    // The catalogue servers follow the parameters' permission; the command opens their screen.
    void z3950ServersCommand()
    {
        Fixture fx;
        fx.addUser(text("张三"), {text("系统参数设置")});
        fx.addUser(text("李四"));
        {
            auto w = showMain(text("张三"));
            QVERIFY(!w->menuItem(QStringLiteral("N_Z3950Servers"))->isEnabled());
        }
        auto w = showMain(text("李四"));
        QAction *item = w->menuItem(QStringLiteral("N_Z3950Servers"));
        QVERIFY(item->isEnabled());
        QString opened, caption;
        // Captures the caption as well, to check which screen the server command opened.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                caption = modal->windowTitle();
                modal->close();
            }
        });
        item->trigger();
        QCOMPARE(opened, QStringLiteral("TfrmZ3950Servers"));
        QCOMPARE(caption, text("Z39.50/SRU 服务器"));
        QVERIFY(sink.log.isEmpty());
    }

    // A missing operator row grants nothing: every gated item is disabled, the others are not.
    void missingOperatorFailsClosed()
    {
        Fixture fx;
        fx.addUser(text("超级用户"));
        // No row has this name, so nothing is granted.
        auto w = showMain(text("已删除的用户"));
        for (const PermissionFunction &f : PermissionFunctions())
            QVERIFY2(!w->menuItem(f.menuItem)->isEnabled(), qPrintable(f.menuItem));
        // Items outside the permission table stay usable even without a row.
        for (const QString &name : kUngated)
            QVERIFY2(w->menuItem(name)->isEnabled(), qPrintable(name));
        // The function key goes through the same check and refuses.
        QTest::keyClick(w.get(), Qt::Key_F10);
        QCOMPARE(sink.texts(), QStringList{kNoRight});
    }

    // The three spreadsheet commands open the import screen for their table.
    void excelCommandsOpenImportScreen_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("books") << "ExcelFromBook" << text("图书资料Excel数据导入");
        QTest::newRow("periodicals") << "ExcelFromMagazine" << text("期刊资料Excel数据导入");
        QTest::newRow("readers") << "ExcelFromReader" << text("读者资料Excel数据导入");
    }
    void excelCommandsOpenImportScreen()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        Fixture fx;
        fx.addUser(text("张三"));
        // The base tables and the schema upgrade must exist before the command runs, since the
        // import screens read them.
        BaseDatabase::createBaseTables(fx.db());
        UpgradeSchema(fx.db(), fx.ini);
        auto w = showMain(text("张三"));
        QString opened, title;
        QTimer::singleShot(0, [&opened, &title] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                title = modal->windowTitle();
                modal->close();
            }
        });
        // Each row triggers its own menu item; the caption shows which table the screen imports
        // into.
        w->menuItem(item)->trigger();
        QCOMPARE(opened, QStringLiteral("TfrmInputDataByExcel"));
        QCOMPARE(title, caption);
        QVERIFY(sink.texts().isEmpty());
    }

    // The circulation desks open from their function keys.
    void functionKeysOpenDesks_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("desk");
        // Rows need not follow key order; each key should open its own desk as a modal screen.
        QTest::newRow("F1") << int(Qt::Key_F1) << "TfrmRentBook";
        QTest::newRow("F3") << int(Qt::Key_F3) << "TfrmBackBook";
        QTest::newRow("F5") << int(Qt::Key_F5) << "TfrmReletMagazine";
        QTest::newRow("F10") << int(Qt::Key_F10) << "TfrmActiveFixedRent";
        QTest::newRow("F7") << int(Qt::Key_F7) << "TfrmAddOrEditBookInfor";
        QTest::newRow("F8") << int(Qt::Key_F8) << "TfrmAddOrEditMagazineInfor";
    }
    void functionKeysOpenDesks()
    {
        QFETCH(int, key);
        QFETCH(QString, desk);
        Fixture fx;
        fx.addUser(text("张三"));
        // The catalogue editors fill their pick lists from the lookup tables.
        BaseDatabase::createBaseTables(fx.db());
        UpgradeSchema(fx.db(), fx.ini);
        auto w = showMain(text("张三"));
        QString opened;
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        // Converts the int stored in the data row back into a Qt key for the click.
        QTest::keyClick(w.get(), Qt::Key(key));
        QCOMPARE(opened, desk);
    }

    // 制作条码 opens 自制条码 for any operator; the same screen comes back the next time, so the
    // ranges typed into it are still there.
    void makeBarcodesOpensOneScreen()
    {
        Fixture fx;
        fx.addUser(text("张三"));
        BaseDatabase::createBaseTables(fx.db());
        UpgradeSchema(fx.db(), fx.ini);
        auto w = showMain(text("张三"));
        QList<QWidget *> opened;
        // Each trigger queues its own catcher timer, since each timer fires once.
        for (int i = 0; i < 2; ++i) {
            QTimer::singleShot(0, [&opened] {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    opened << modal;
                    modal->close();
                }
            });
            w->menuItem(QStringLiteral("N17"))->trigger();
        }
        QCOMPARE(opened.size(), 2);
        QCOMPARE(QString::fromLatin1(opened.first()->metaObject()->className()), QStringLiteral("Tfrmtiaoma"));
        // The same widget pointer both times shows that the screen is kept and shown again rather
        // than built anew.
        QCOMPARE(opened.at(1), opened.at(0));
        QVERIFY(sink.texts().isEmpty());
    }

    // A declined close keeps the window shown with no quit and logs exactly one question of kind
    // "ok". A confirmed quit from the tool button then hides the window, requests one quit and
    // logs one more question.
    void closeAsks()
    {
        Fixture fx;
        fx.addUser(text("张三"));
        auto w = showMain(text("张三"));
        sink.answers = {false};
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(desktop.quits, 0);
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.last().text, text("确定要退出系统么?"));
        QCOMPARE(sink.log.last().kind, QStringLiteral("ok"));
        QVERIFY(sink.log.last().question);

        sink.answers = {true};
        child<QToolButton>(w.get(), "TB_QuitSys")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(desktop.quits, 1);
        QCOMPARE(sink.log.size(), 2);
    }

    // A picture path that does not exist is skipped without a message. 默认背景 clears the setting and
    // says it applies at the next start.
    void defaultBackground()
    {
        Fixture fx;
        fx.addUser(text("张三"));
        fx.ini.WriteStringKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("PICPATH"), QStringLiteral("/no/such.jpg"));
        auto w = showMain(text("张三"));
        QVERIFY(w->backgroundFile().isEmpty());     // a missing picture is ignored
        QVERIFY(sink.log.isEmpty());
        w->menuItem(QStringLiteral("N_IniBackImage"))->trigger();
        // The stored value becomes empty.
        QCOMPARE(fx.picPath(), QString());
        QCOMPARE(sink.texts(), QStringList{text("设置完成，该设置在下次启动软件时生效！")});
        QCOMPARE(sink.log.last().kind, QStringLiteral("infor"));
    }

    // A chosen picture shows at once and is remembered; cancel does nothing; an unreadable file
    // is refused with the setting and the picture unchanged; the next window starts with it.
    void chosenBackground()
    {
        Fixture fx;
        fx.addUser(text("张三"));
        const QString good = fx.dir.filePath(text("书架.png"));
        QImage img(64, 40, QImage::Format_RGB32);
        img.fill(QColor(120, 150, 170));
        QVERIFY(img.save(good));
        const QString bad = fx.dir.filePath(QStringLiteral("broken.png"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();

        auto w = showMain(text("张三"));
        QAction *choose = w->menuItem(QStringLiteral("N_DIYBackImage"));
        // An empty nextFile acts as a cancelled file chooser: no message and no picture.
        desktop.nextFile.clear();
        choose->trigger();
        QVERIFY(sink.log.isEmpty());
        QVERIFY(w->backgroundFile().isEmpty());

        desktop.nextFile = good;
        choose->trigger();
        QCOMPARE(w->backgroundFile(), good);
        QCOMPARE(fx.picPath(), good);
        QVERIFY(sink.log.isEmpty());

        // An unreadable file gives one error that names the path, and both the picture and the
        // setting keep the last good file.
        desktop.nextFile = bad;
        choose->trigger();
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.last().kind, QStringLiteral("error"));
        QVERIFY(sink.last().contains(bad));
        QCOMPARE(w->backgroundFile(), good);
        QCOMPARE(fx.picPath(), good);

        // A new window reads the stored setting and starts with that picture.
        auto next = showMain(text("张三"));
        QCOMPARE(next->backgroundFile(), good);
    }

    // The status bar's operator panel shows the current operator's name.
    void statusBar()
    {
        Fixture fx;
        fx.addUser(text("王五"));
        auto w = showMain(text("王五"));
        auto *panel = child<QLabel>(child<QStatusBar>(w.get(), "BottomShow"), "OperatorPanel");
        QVERIFY(panel);
        QCOMPARE(panel->text(), text("当前操作员：王五"));
    }

    // 网络版设置: "yes" marks the next start for the wizard and restarts; "no" changes nothing.
    void reconfigure()
    {
        Fixture fx;
        fx.addUser(text("张三"));
        auto w = showMain(text("张三"));
        QAction *item = w->menuItem(QStringLiteral("N_DataSet"));
        // Answering no leaves ISFIRSTRUN as written by the fixture and requests no restart; the
        // question is of kind "yes".
        sink.answers = {false};
        item->trigger();
        QVERIFY(!fx.ini.ReadBoolKey(QStringLiteral("KP"), QStringLiteral("ISFIRSTRUN")));
        QCOMPARE(desktop.restarts, 0);
        QCOMPARE(sink.log.last().text,
                 text("您确定要重新配制数据库么？这样软件将启动数据库\r配置界面！确定请按【是】,退出请按【否】！"));
        QCOMPARE(sink.log.last().kind, QStringLiteral("yes"));

        // Answering yes sets ISFIRSTRUN, so the next start runs the wizard, and requests exactly
        // one restart.
        sink.answers = {true};
        item->trigger();
        QVERIFY(fx.ini.ReadBoolKey(QStringLiteral("KP"), QStringLiteral("ISFIRSTRUN")));
        QCOMPARE(desktop.restarts, 1);
    }

    // The manual is written out beside the data and opened as a local page.
    void helpPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::newRow("使用帮助") << "N_IntroduceOfUse" << "index.html";
        QTest::newRow("访问我们") << "N_VisitUs" << "about.html";
    }
    // Each help item writes its page under AppDir/manual and opens it as one local-file URL, with
    // no message.
    void helpPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, page);
        Fixture fx;
        fx.addUser(text("张三"));
        auto w = showMain(text("张三"));
        w->menuItem(item)->trigger();
        QVERIFY(sink.log.isEmpty());
        QCOMPARE(desktop.openedUrls.size(), 1);
        const QString file = G().AppDir + QStringLiteral("manual/") + page;
        QCOMPARE(desktop.openedUrls.first(), QUrl::fromLocalFile(file));
        QFile html(file);
        QVERIFY(html.open(QIODevice::ReadOnly));
        // The page that was written must contain the program's title, and its stylesheet must sit
        // beside it.
        QVERIFY(QString::fromUtf8(html.readAll()).contains(text("Quillory图书馆管理系统")));
        QVERIFY(QFile::exists(G().AppDir + QStringLiteral("manual/style.css")));
    }

    // The update item only shows one information message, which says nothing is downloaded, and
    // opens no URL.
    void updateExplains()
    {
        Fixture fx;
        fx.addUser(text("张三"));
        auto w = showMain(text("张三"));
        w->menuItem(QStringLiteral("N_Update"))->trigger();
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.last().kind, QStringLiteral("infor"));
        QVERIFY(sink.last().contains(text("不从网络下载")));
        QVERIFY(desktop.openedUrls.isEmpty());
    }

    // The start-up flags for the overdue lists are used up by the first activation; with nothing
    // overdue the start-up says nothing, while the menu entry says there is nothing.
    void overdueFlagsClearedOnce()
    {
        Fixture fx;
        BaseDatabase::createBaseTables(fx.db());
        fx.addUser(text("张三"));
        G().ShowBookOverdueOnStart = true;
        G().ShowMagazineOverdueOnStart = true;
        auto w = showMain(text("张三"));
        // Activation is called directly so the test controls when the start-up flags are used.
        w->FormActivate();
        QVERIFY(!G().ShowBookOverdueOnStart);
        QVERIFY(!G().ShowMagazineOverdueOnStart);
        // With nothing overdue the start-up stays silent, while the menu entry below reports that
        // nothing is overdue.
        QVERIFY(sink.log.isEmpty());
        w->menuItem(QStringLiteral("N_BookOut"))->trigger();
        QCOMPARE(sink.texts(), QStringList{text("暂无到期未还的图书信息!")});
        QCOMPARE(sink.log.last().kind, QStringLiteral("infor"));
    }

    // Every text label of the about box is filled, and the version label carries the build
    // version. Clicking the download link opens the local about page through the desktop, and 确定
    // accepts the dialog.
    void aboutBox()
    {
        Fixture fx;
        Tfrmabout box;
        QCOMPARE(box.windowTitle(), text("关于"));
        for (const char *name : {"version", "lastupdate", "AllRight", "AllRightforEng", "Web"})
            QVERIFY2(!child<QLabel>(&box, name)->text().isEmpty(), name);
        QVERIFY(child<QLabel>(&box, "version")->text().contains(QStringLiteral(QUILLORY_VERSION)));
        QLabel *link = child<QLabel>(&box, "Label2");
        QCOMPARE(link->text(), text("下载最新安装包"));
        box.show();
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(desktop.openedUrls.size(), 1);
        QVERIFY(desktop.openedUrls.first().toLocalFile().endsWith(QStringLiteral("manual/about.html")));
        QPushButton *ok = child<QPushButton>(&box, "BitBtn1");
        QCOMPARE(ok->text(), text("确定"));
        ok->click();
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    // Writes pictures of the main window and the about box when QUILLORY_SHOTS names a folder.
    void screenshots()
    {
        // Runs only when the variable names an output folder; otherwise it skips.
        const QString folder = qEnvironmentVariable("QUILLORY_SHOTS");
        if (folder.isEmpty())
            QSKIP("QUILLORY_SHOTS is not set");
        Fixture fx;
        // Two denied functions make greyed entries visible in the menu picture.
        fx.addUser(text("超级用户"), {text("数据清理"), text("图书借阅")});
        auto w = showMain(text("超级用户"));
        QVERIFY(w->grab().save(folder + QStringLiteral("/mainwindow.png")));
        QMenu *menu = child<QMenu>(w.get(), "N_BaseControl");
        // The menu is popped up at the origin and must be exposed before it is grabbed, or the
        // picture could be empty.
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY(menu->grab().save(folder + QStringLiteral("/menu.png")));
        menu->hide();
        // The about box is parented to the main window for its picture.
        Tfrmabout box(w.get());
        box.show();
        QVERIFY(box.grab().save(folder + QStringLiteral("/about.png")));
    }
};

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
