// The database set-up wizard: keys written by each choice, the server test, laying out the
// PostgreSQL database, cancel.
#include "Database.h"
#include "Globals.h"
#include "Clock.h"
#include "MessageSink.h"
#include "NetSetup.h"
#include "Startup.h"
#include "TIniIo.h"
#include "TestDb.h"
#include "Tnetsetdlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUuid>
#include <QtTest>

namespace {

// A data folder after the first start: set.ini with ISFIRSTRUN already 0, plus earlier server keys.
struct Folder {
    Folder()
    {
        // Tests start from a folder as it is after a first start, so they can tell which keys the
        // wizard rewrites and which it keeps.
        QVERIFY(QDir().mkpath(dir.filePath("database")));
        QFile f(dir.filePath("database/set.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[KP]\nISFIRSTRUN=0\nSERVER=oldhost\nUID=olduser\nPWD=oldpwd\nISNT=0\n");
        f.close();
        // Every read and write below goes through this file.
        ini.setIniFilePath(dir.filePath("database/set.ini"));
    }
    // Reads one key from the [KP] section.
    QString key(const char *k) const { return ini.ReadStringKey("KP", k); }
    // Values come back in the order named, for a single list comparison.
    QStringList keys(std::initializer_list<const char *> names) const
    {
        QStringList out;
        for (const char *k : names) out << key(k);
        return out;
    }
    // Declared before ini and removed with the Folder, taking set.ini with it.
    QTemporaryDir dir;
    TIniIo ini;
};

// Server settings of the test server as the wizard's fields take them.
struct Server {
    QString host;
    QString user;
};
Server testServer()
{
    // Only host and user are taken; toServerTested picks the system login, which clears and
    // disables the password field.
    const DbConfig c = TestDb::postgresConfig("postgres");
    return {c.server, c.user};
}

void dropDatabase(const QString &name)
{
    // A separate connection to the maintenance database, since a database cannot be dropped over a
    // connection to itself.
    Database admin("wizard-admin");
    if (admin.open(TestDb::postgresConfig("postgres")))
        admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

// Drops a database made by a test when the test ends, passed or failed.
struct DropAtEnd {
    QString name;
    // Runs whenever the test function returns, including the early return of a failed QVERIFY or
    // QCOMPARE.
    ~DropAtEnd() { dropDatabase(name); }
};

} // namespace

class tst_Wizard : public QObject {
    Q_OBJECT
    ScriptedMessageSink sink;
    SystemClock clock;

    // A missing control aborts the whole run with its name instead of a null dereference later.
    template <class T> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(name);
        if (!c) qFatal("no control %s", name);
        return c;
    }

    // Chooses PostgreSQL on page 1, names the test server with the system's own login and its
    // user, and tests the server (BitBtn7), which leads to page 2 when it answers.
    static void toServerTested(Tnetsetdlg &w, const Server &server)
    {
        child<QRadioButton>(w, "RadioButton2")->click();
        child<QPushButton>(w, "BitBtn1")->click();
        child<QComboBox>(w, "ComboBox1")->setEditText(server.host);
        child<QRadioButton>(w, "RadioButton6")->click();
        child<QLineEdit>(w, "Edit5")->setText(server.user);
        child<QPushButton>(w, "BitBtn7")->click();
    }

private slots:
    void init()
    {
        // A fresh sink per test, made current so messages raised inside the dialog and Startup
        // land in it.
        sink = ScriptedMessageSink();
        MessageSink::setCurrent(&sink);
        // Resets the globals so operator and database settings do not carry over between tests.
        G() = Globals();
    }
    void cleanup() { MessageSink::setCurrent(nullptr); }

    // The first start on an empty folder shows the message and hands over to the wizard.
    void firstStartLeadsToWizard()
    {
        QTemporaryDir dir;
        Startup s(G(), clock, sink);
        // An empty folder has no set.ini, so create hands over to the wizard.
        QCOMPARE(s.create(dir.path()), Startup::Created::Wizard);
        Tnetsetdlg w(s.ini());
        QCOMPARE(w.windowTitle(), QStringLiteral("数据库配制："));
        QCOMPARE(w.currentPage(), 0);
        QVERIFY(child<QRadioButton>(w, "RadioButton1")->isChecked());
        // RadioButton1, the default, needs no more pages, so BitBtn1 finishes; choosing
        // RadioButton2 turns it into a next button.
        QCOMPARE(child<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("完成(&F)"));
        child<QRadioButton>(w, "RadioButton2")->click();
        QCOMPARE(child<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("下一步(&N)"));
        child<QRadioButton>(w, "RadioButton1")->click();
        QCOMPARE(child<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("完成(&F)"));
    }

    void sqliteChoiceKeepsServerKeys()
    {
        Folder f;
        Tnetsetdlg w(f.ini);
        // With the default choice BitBtn1 finishes at once.
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(w.ending(), Tnetsetdlg::Ending::Configured);
        QCOMPARE(sink.texts(), QStringList{"配制成功，请您重新启动软件！"});
        QCOMPARE(f.key("DATAOBJECT"), QStringLiteral("ACCESS"));
        QCOMPARE(f.key("PORT"), QStringLiteral("SINGLE"));
        QCOMPARE(f.keys({"SERVER", "UID", "PWD"}), (QStringList{"oldhost", "olduser", "oldpwd"}));
        // ISFIRSTRUN stays false after a finished configuration.
        QVERIFY(!f.ini.ReadBoolKey("KP", "ISFIRSTRUN"));
    }

    // Every way out other than 完成 asks for the wizard again at the next start.
    void cancel_data()
    {
        QTest::addColumn<bool>("postgresFirst");
        QTest::addColumn<QString>("how");
        QTest::newRow("page 1 cancel") << false << "BitBtn2";
        QTest::newRow("page 2 cancel") << true << "BitBtn8";
        QTest::newRow("page 2 escape") << true << "reject";
        QTest::newRow("window closed") << false << "close";
    }
    void cancel()
    {
        QFETCH(bool, postgresFirst);
        QFETCH(QString, how);
        Folder f;
        Tnetsetdlg w(f.ini);
        // Shown so the dialog is closed or rejected as a user would see it.
        w.show();
        if (postgresFirst) {
            child<QRadioButton>(w, "RadioButton2")->click();
            child<QPushButton>(w, "BitBtn1")->click();
            QCOMPARE(w.currentPage(), 1);
        }
        // reject and close are called on the dialog itself; the other rows click the named button.
        if (how == "reject") w.reject();
        else if (how == "close") w.close();
        else child<QPushButton>(w, qPrintable(how))->click();
        QCOMPARE(w.ending(), Tnetsetdlg::Ending::Cancelled);
        QCOMPARE(sink.texts(), QStringList{"即将退出系统，请您重新登陆软件！"});
        // ISFIRSTRUN is set back to true after every cancel.
        QVERIFY(f.ini.ReadBoolKey("KP", "ISFIRSTRUN"));
        // DATAOBJECT records the last choice made: PGSQL when PostgreSQL was picked before
        // cancelling, NULL otherwise.
        QCOMPARE(f.key("DATAOBJECT"), postgresFirst ? QStringLiteral("PGSQL") : QStringLiteral("NULL"));
        QCOMPARE(f.key("SERVER"), QStringLiteral("oldhost"));
    }

    void securityChoiceEnablesFields()
    {
        Folder f;
        Tnetsetdlg w(f.ini);
        auto *user = child<QLineEdit>(w, "Edit5");
        auto *pas = child<QLineEdit>(w, "Edit6");
        // Defaults: user postgres, masked password, host localhost.
        QCOMPARE(user->text(), QStringLiteral("postgres"));
        QCOMPARE(pas->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("localhost"));
        pas->setText("secret");
        // RadioButton6 disables user and password and clears the password, but keeps the user
        // name.
        child<QRadioButton>(w, "RadioButton6")->click();
        QVERIFY(!user->isEnabled() && !pas->isEnabled());
        QVERIFY(pas->text().isEmpty());
        QCOMPARE(user->text(), QStringLiteral("postgres"));
        pas->setText("secret");
        // RadioButton7 enables both again; the password is still empty.
        child<QRadioButton>(w, "RadioButton7")->click();
        QVERIFY(user->isEnabled() && pas->isEnabled());
        QVERIFY(pas->text().isEmpty());
    }

    void serverTestFailureStaysOnPage()
    {
        Folder f;
        Tnetsetdlg w(f.ini);
        child<QRadioButton>(w, "RadioButton2")->click();
        child<QPushButton>(w, "BitBtn1")->click();
        // Host, user and password are padded with blanks to check the trimming below.
        child<QComboBox>(w, "ComboBox1")->setEditText("  /nonexistent/socket/dir  ");
        child<QLineEdit>(w, "Edit5")->setText(" admin ");
        child<QLineEdit>(w, "Edit6")->setText(" pw ");
        child<QPushButton>(w, "BitBtn7")->click();
        // A failed test stays on page 1, with no ending.
        QCOMPARE(w.currentPage(), 1);
        QCOMPARE(w.ending(), Tnetsetdlg::Ending::None);
        // Label4 shows the failure in place, besides the one error message.
        QCOMPARE(child<QLabel>(w, "Label4")->text(), QStringLiteral("您的输入有误，请您重新输入！"));
        QCOMPARE(sink.texts(), QStringList{"您输入的PostgreSQL服务器信息信息有误！请您重新输入！"});
        QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
        // What was typed is kept, trimmed, whether or not the test succeeded.
        QCOMPARE(f.keys({"SERVER", "UID", "PWD"}), (QStringList{"/nonexistent/socket/dir", "admin", "pw"}));
        // ISNT stays false here, where RadioButton6 was not chosen; postgresPath, which chooses
        // it, reads it true.
        QVERIFY(!f.ini.ReadBoolKey("KP", "ISNT"));
    }

    // The whole PostgreSQL path: server test, role, database laid out; a second run drops nothing;
    // the next start logs in with the built-in user.
    void postgresPath_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("port");
        QTest::newRow("single") << "RadioButton3" << "SINGLE";
        QTest::newRow("server") << "RadioButton4" << "SVER";
    }
    void postgresPath()
    {
        if (!TestDb::postgresAvailable()) QSKIP("PostgreSQL not available (PGHOST is not set)");
        QFETCH(QString, role);
        QFETCH(QString, port);
        const Server server = testServer();
        // A fresh name per run so leftovers from earlier runs never collide.
        const QString name = "wiz_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // Declared before the wizard runs, so the database is dropped even when a check fails.
        const DropAtEnd drop{name};
        Folder f;
        auto runWizard = [&] {
            // The third argument is the name of the database the wizard lays out.
            Tnetsetdlg w(f.ini, nullptr, name);
            toServerTested(w, server);
            // A successful server test moves to page 2.
            QCOMPARE(w.currentPage(), 2);
            child<QRadioButton>(w, qPrintable(role))->click();
            child<QPushButton>(w, "BitBtn5")->click();
            QCOMPARE(w.ending(), Tnetsetdlg::Ending::Configured);
        };
        runWizard();
        QCOMPARE(sink.texts(), QStringList{"配制成功，请您重新启动软件！"});
        QCOMPARE(f.key("DATAOBJECT"), QStringLiteral("PGSQL"));
        // RadioButton3 writes SINGLE and RadioButton4 SVER; clientCreatesNothing shows
        // RadioButton5 writes CLIENT.
        QCOMPARE(f.key("PORT"), port);
        QVERIFY(f.ini.ReadBoolKey("KP", "ISNT"));

        {
            Startup s(G(), clock, sink);
            // Startup opens the database just laid out rather than its default name.
            s.setPostgresDatabase(name);
            QCOMPARE(s.create(f.dir.path()), Startup::Created::Ready);
            // A marker row to show whether the second run recreates or empties the table.
            s.db().exec("insert into 用户管理 (用户名,密码) values (?,?)", {"marker", "x"});
            // The table the layout fills must hold 22 rows.
            QCOMPARE(s.db().scalar("select count(*) from 书籍类别").toInt(), 22);
        }
        sink.clear();
        // The second run meets a database that already exists.
        runWizard();
        {
            Startup s(G(), clock, sink);
            s.setPostgresDatabase(name);
            QCOMPARE(s.create(f.dir.path()), Startup::Created::Ready);
            Startup::LoginView view;
            QVERIFY(s.show(view));
            QCOMPARE(view.userName, QStringLiteral("超级用户"));
            QVERIFY(view.users.contains("marker"));
            // 超级用户 plus the marker: nothing was dropped or added twice.
            QCOMPARE(s.db().scalar("select count(*) from 用户管理").toInt(), 2);
        }
    }

    void clientCreatesNothing()
    {
        if (!TestDb::postgresAvailable()) QSKIP("PostgreSQL not available (PGHOST is not set)");
        const Server server = testServer();
        const QString name = "wiz_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const DropAtEnd drop{name};
        Folder f;
        Tnetsetdlg w(f.ini, nullptr, name);
        toServerTested(w, server);
        // Back and forth keeps the values; the status line of page 2 starts again.
        child<QPushButton>(w, "Button2")->click();
        QCOMPARE(w.currentPage(), 1);
        QCOMPARE(child<QLabel>(w, "Label4")->text(), QStringLiteral("PostgreSQL服务器设置"));
        child<QPushButton>(w, "BitBtn7")->click();
        child<QRadioButton>(w, "RadioButton5")->click();
        child<QPushButton>(w, "BitBtn5")->click();
        QCOMPARE(w.ending(), Tnetsetdlg::Ending::Configured);
        QCOMPARE(f.key("PORT"), QStringLiteral("CLIENT"));
        // Checked over a separate connection that the database was never created.
        Database admin("wizard-check");
        QVERIFY(admin.open(TestDb::postgresConfig("postgres")));
        QVERIFY(!admin.exists("select 1 from pg_database where datname=?", {name}));
    }

    // A database that cannot be laid out is reported as such, never as a success.
    void failedSetupIsNotReportedAsSuccess()
    {
        if (!TestDb::postgresAvailable()) QSKIP("PostgreSQL not available (PGHOST is not set)");
        const Server server = testServer();
        Folder f;
        // A database name that is never made, so there is nothing to drop.
        Tnetsetdlg w(f.ini, nullptr, "wiz_never_made");
        toServerTested(w, server);
        QCOMPARE(w.currentPage(), 2);
        f.ini.WriteStringKey("KP", "SERVER", "/nonexistent/socket/dir");   // the server went away
        // Cleared so only the setup's own messages are counted.
        sink.clear();
        child<QPushButton>(w, "BitBtn5")->click();
        // A failed layout keeps the wizard open on page 2 with no ending.
        QCOMPARE(w.ending(), Tnetsetdlg::Ending::None);
        QCOMPARE(w.currentPage(), 2);
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
        // The message starts with the failure text; more may follow after it.
        QVERIFY(sink.last().startsWith("数据库设置失败，配制没有完成！"));
        QVERIFY(!sink.texts().contains("配制成功，请您重新启动软件！"));
    }
};

QTEST_MAIN(tst_Wizard)
#include "tst_wizard.moc"
