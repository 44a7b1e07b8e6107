// The login rules and the login screen.
#include "BaseDatabase.h"
#include "Desktop.h"
#include "Globals.h"
#include "LoginCheck.h"
#include "MessageSink.h"
#include "Password.h"
#include "TIniIo.h"
#include "TestDb.h"
#include "TfrmLogin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_Login : public QObject {
    Q_OBJECT
    ScriptedMessageSink sink;
    ScriptedDesktop desktop;

    static QString storedPassword(const Database &db, const QString &user)
    {
        return db.scalar("select 密码 from 用户管理 where 用户名=?", {user}).toString();
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    // Skips before installing anything when the current engine row is unavailable, so a skipped
    // row leaves no recorder behind.
    void init()
    {
        SKIP_UNLESS_ENGINE();
        // Fresh recorders per test, so counts such as desktop.quits and the message log always
        // start empty.
        sink = ScriptedMessageSink();
        desktop = ScriptedDesktop();
        // Routes every message box and desktop action of the code under test into these recorders
        // instead of real dialogs or a real exit.
        MessageSink::setCurrent(&sink);
        Desktop::setCurrent(&desktop);
        // Clears the operator left by an earlier test; refusals relies on OperatorName starting
        // empty.
        G() = Globals();
    }
    void cleanup()
    {
        // Uninstalls the recorders so nothing points at them once the test has finished.
        MessageSink::setCurrent(nullptr);
        Desktop::setCurrent(nullptr);
    }

    // Each row gives the typed name and password, the expected LoginCheck outcome as an int, the
    // one message shown and its kind. Empty input gives a warning, while an unknown name or a
    // wrong password gives an error.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        const int noName = int(LoginCheck::Outcome::NoName), noPas = int(LoginCheck::Outcome::NoPassword),
                  unknown = int(LoginCheck::Outcome::UnknownUser), wrong = int(LoginCheck::Outcome::WrongPassword);
        const QString nameMsg = "请输入或者从列表中选择用户名！", pasMsg = "请输入密码！",
                      unknownMsg = "当前输入的用户名不存在，请检查输入是否正确！",
                      wrongMsg = "当前输入的密码有误，请检查输入是否正确！";
        // Blanks alone count as no name, yet "name with blank" below is unknown, so emptiness is
        // judged on trimmed text but the lookup uses the name as typed.
        QTest::newRow("blank name") << "  " << "62938" << noName << nameMsg << "warn";
        QTest::newRow("blank password") << "超级用户" << "   " << noPas << pasMsg << "warn";
        QTest::newRow("unknown user") << "王五" << "62938" << unknown << unknownMsg << "error";
        QTest::newRow("name with blank") << "超级用户 " << "62938" << unknown << unknownMsg << "error";
        QTest::newRow("sql words in name") << "' or '1'='1" << "62938" << unknown << unknownMsg << "error";
        // Quote-laden text is treated as an ordinary value: the name finds no row and the password
        // simply fails to match.
        QTest::newRow("sql words in password") << "超级用户" << "' or '1'='1" << wrong << wrongMsg << "error";
        QTest::newRow("wrong password") << "超级用户" << "62939" << wrong << wrongMsg << "error";
        QTest::newRow("trailing blank") << "超级用户" << "62938 " << wrong << wrongMsg << "error";
        // Stored "abc" against typed "ABC" is refused, so plain-text rows compare
        // case-sensitively.
        QTest::newRow("plain row, other case") << "张三" << "ABC" << wrong << wrongMsg << "error";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        // A fresh database per row; createBaseTables provides the built-in 超级用户 row and 张三 is
        // added with a password stored as typed.
        TestDb t(currentEngine());
        BaseDatabase::createBaseTables(t.db());
        t.db().exec("insert into 用户管理 (用户名,密码) values (?,?)", {"张三", "abc"});

        LoginCheck check(t.db(), G(), sink);
        QCOMPARE(int(check.login(name, password)), outcome);
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(sink.log.first().kind, kind);
        // A refusal must not set the operator.
        QVERIFY(G().OperatorName.isEmpty());
        QCOMPARE(storedPassword(t.db(), "张三"), QStringLiteral("abc"));   // a refused login changes nothing
    }

    // The built-in row is already stored hashed, so a successful login only fills OperatorName and
    // OperatorPassword and leaves the row as it was.
    void builtInUserLogsIn()
    {
        TestDb t(currentEngine());
        BaseDatabase::createBaseTables(t.db());
        const QString before = storedPassword(t.db(), "超级用户");
        LoginCheck check(t.db(), G(), sink);
        QCOMPARE(check.login("超级用户", "62938"), LoginCheck::Outcome::Ok);
        QVERIFY(sink.log.isEmpty());
        QCOMPARE(G().OperatorName, QStringLiteral("超级用户"));
        QCOMPARE(G().OperatorPassword, QStringLiteral("62938"));
        QCOMPARE(storedPassword(t.db(), "超级用户"), before);   // already hashed: not rewritten
    }

    // A row still holding its password as typed logs in once and is then stored hashed.
    void plainPasswordIsRewrittenHashed()
    {
        TestDb t(currentEngine());
        BaseDatabase::createBaseTables(t.db());
        t.db().exec("insert into 用户管理 (用户名,密码) values (?,?)", {"张三", " abc "});
        LoginCheck check(t.db(), G(), sink);
        QCOMPARE(check.login("张三", "abc"), LoginCheck::Outcome::WrongPassword);   // blanks count
        QCOMPARE(storedPassword(t.db(), "张三"), QStringLiteral(" abc "));
        // Only the exact stored text, blanks included, matches; this login converts the row to the
        // hashed form.
        QCOMPARE(check.login("张三", " abc "), LoginCheck::Outcome::Ok);

        const QString stored = storedPassword(t.db(), "张三");
        QVERIFY(Password::isHashed(stored));
        QVERIFY(Password::verify(stored, " abc "));
        // A second login now goes through the hash check and must leave the hashed value
        // untouched, so the rewrite happens only once.
        QCOMPARE(check.login("张三", " abc "), LoginCheck::Outcome::Ok);
        QCOMPARE(storedPassword(t.db(), "张三"), stored);
        // The operator password keeps the typed text with its blanks, not the stored hash.
        QCOMPARE(G().OperatorPassword, QStringLiteral(" abc "));
    }

    // The screen: prefilled after the show steps, 登录 opens the main window, 退出 and closing ask.
    void screen()
    {
        // Builds a SQLite file on disk, so it runs on one engine only.
        if (currentEngine() != TDBObject::pSQLite) QSKIP("the rules run on both engines above");
        // Lays out a data folder with database/set.ini marked as not a first run, then creates
        // database/db.dat; VERIFY2 prints the creation error if that fails.
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("database")));
        QFile ini(dir.filePath("database/set.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[KP]\nISFIRSTRUN=0\nDATAOBJECT=ACCESS\nPORT=SINGLE\n");
        ini.close();
        QString error;
        QVERIFY2(BaseDatabase::createSqliteFile(dir.filePath("database/db.dat"), &error), qPrintable(error));

        TfrmLogin login;
        QWidget *opened = nullptr;
        // The factory records the window it creates, so the test can tell whether a login opened
        // one without building the real main window.
        login.setMainWindowFactory([&opened] { return opened = new QWidget; });
        // FormCreate must report Ready before FormShow fills the user list, the password and the
        // default-login hint.
        QCOMPARE(login.FormCreate(dir.path()), Startup::Created::Ready);
        QVERIFY(login.FormShow());
        auto *name = login.findChild<QComboBox *>("UserNameList");
        auto *pas = login.findChild<QLineEdit *>("PasEdit");
        auto *hint = login.findChild<QLabel *>("IniLoginInfor");
        auto *buttons = login.findChild<QDialogButtonBox *>("RzDialogButtons1");
        QVERIFY(name && pas && hint && buttons);
        QCOMPARE(name->currentText(), QStringLiteral("超级用户"));
        QCOMPARE(pas->text(), QStringLiteral("62938"));
        QVERIFY(!hint->isHidden());
        QCOMPARE(hint->text(), QStringLiteral("缺省用户：超级用户\n缺省密码：62938"));
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("登录"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("退出"));
        QCOMPARE(pas->echoMode(), QLineEdit::Password);

        // A wrong password keeps the screen; the right one opens the main window.
        login.show();
        // A wrong password shows the error and no window is created, while the screen stays
        // visible for another try.
        pas->setText("1");
        buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(sink.last(), QStringLiteral("当前输入的密码有误，请检查输入是否正确！"));
        QVERIFY(!opened);
        QVERIFY(login.isVisible());
        pas->setText("62938");
        buttons->button(QDialogButtonBox::Ok)->click();
        // Success opens the factory's window, hides the login screen and marks the window to
        // delete itself when closed.
        QVERIFY(opened);
        QCOMPARE(login.mainWindow(), opened);
        QVERIFY(!login.isVisible());
        QVERIFY(opened->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(G().OperatorName, QStringLiteral("超级用户"));

        // Closing the window and declining keeps the program; 退出 ends it whatever the answer,
        // and only a confirmed exit makes the exit backup.
        TIniIo &io = login.startup().ini();
        // Turns on backup-on-exit through the screen's own ini, so an exit that backs up leaves a
        // file in the backup folder.
        io.WriteBoolKey("SYSPARAMETER", "BACKUPONEXIT", true);
        const QString backupDir = dir.filePath("backup");
        login.show();
        sink.clear();
        // Answering no to the close question keeps the screen open: close() returns false and no
        // quit is requested.
        sink.answers = {false};
        QVERIFY(!login.close());
        QCOMPARE(sink.texts(), QStringList{"确定要退出系统么?"});
        QCOMPARE(desktop.quits, 0);
        sink.answers = {false};
        // 退出 requests a quit even when the answer is no, but it makes no backup.
        buttons->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(desktop.quits, 1);
        QVERIFY(QDir(backupDir).entryList(QDir::Files).isEmpty());
        // With yes the quit is requested again, and exactly one backup file is written.
        sink.answers = {true};
        buttons->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(desktop.quits, 2);
        QCOMPARE(QDir(backupDir).entryList(QDir::Files).size(), 1);
    }
};

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
