// The backup made when the program ends.
#include "BackupOnExit.h"
#include "Clock.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "TIniIo.h"
#include "TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// BackupOnExit runs with a fixed clock, so the daily file name always uses 2024-03-05, and with a
// fresh scripted sink installed for each test.
class tst_BackupOnExit : public QObject {
    Q_OBJECT
    ScriptedMessageSink sink;
    // Only the date part appears in the backup file names checked below.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(17, 30))};

    // A workstation at exit: the open database with a table of data, set.ini with the flag.
    struct Exit {
        // Writes a set.ini holding only the exit-backup flag and fills a Globals with it, the test
        // database and the role. It also creates the backup folder and one table; role defaults to
        // "SINGLE".
        Exit(TestDb &t, bool backupOnExit, const QString &role = "SINGLE")
        {
            QVERIFY(dir.isValid());
            QFile f(dir.filePath("set.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[SYSPARAMETER]\nBACKUPONEXIT=") + (backupOnExit ? "1" : "0") + "\n");
            f.close();
            ini.setIniFilePath(dir.filePath("set.ini"));
            g.ini = &ini;
            g.db = &t.db();
            g.SiteRole = role;
            g.AccessDbPath = t.config().sqlitePath;
            g.BackupPath = dir.filePath("backup");
            QVERIFY(QDir().mkpath(g.BackupPath));
            t.db().exec("create table 图书资料 (ID integer primary key, 书名 varchar(50))");
        }
        // The expected backup path for the fixed date, with the given suffix.
        QString file(const QString &suffix) const { return g.BackupPath + "/2024-03-05数据库备份文件" + suffix; }
        // Declared after the constructor but still built before its body runs, so the body can
        // write into dir.
        QTemporaryDir dir;
        TIniIo ini;
        Globals g;
    };

    // Opens the backup as a separate connection and lists its titles by ID. An open failure comes
    // back as a single entry, so a failed comparison shows the error.
    static QStringList titlesIn(const QString &path)
    {
        Database copy("backup-check");
        DbConfig c;
        c.sqlitePath = path;
        if (!copy.open(c)) return {"cannot open: " + copy.lastError()};
        QStringList titles;
        QSqlQuery q = copy.run("select 书名 from 图书资料 order by ID");
        while (q.next()) titles << q.value(0).toString();
        return titles;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { Clock::setCurrent(&clock); }
    void cleanupTestCase() { Clock::setCurrent(nullptr); }
    void init()
    {
        SKIP_UNLESS_ENGINE();
        // Replaced before each test, so log entries never carry over.
        sink = ScriptedMessageSink();
        MessageSink::setCurrent(&sink);
    }
    void cleanup() { MessageSink::setCurrent(nullptr); }

    void switchedOffDoesNothing()
    {
        TestDb t(currentEngine());
        Exit e(t, false, "SVER");
        // With the flag off, the SVER role writes nothing and shows nothing.
        BackupOnExit(e.g, clock, sink);
        QVERIFY(QDir(e.g.BackupPath).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(sink.log.isEmpty());
    }

    // SQLite: a consistent copy holding the latest commits; one file per day, overwritten.
    void sqliteCopyHoldsTheData()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("SQLite only");
        TestDb t(currentEngine());
        Exit e(t, true);
        t.db().exec("insert into 图书资料 (ID,书名) values (1,?)", {"红楼梦"});
        BackupOnExit(e.g, clock, sink);
        QVERIFY(sink.log.isEmpty());
        QCOMPARE(titlesIn(e.file(".BAK")), QStringList{"红楼梦"});

        t.db().exec("insert into 图书资料 (ID,书名) values (2,?)", {"西游记"});
        // A second run on the same day overwrites the same .BAK, which now holds both rows, and no
        // other file appears.
        BackupOnExit(e.g, clock, sink);
        QCOMPARE(titlesIn(e.file(".BAK")), (QStringList{"红楼梦", "西游记"}));
        QCOMPARE(QDir(e.g.BackupPath).entryList(QDir::Files | QDir::Hidden), QStringList{"2024-03-05数据库备份文件.BAK"});
    }

    void sqliteFailureSaysSoOnce_data()
    {
        QTest::addColumn<QString>("backupPath");
        QTest::newRow("missing folder") << "/nonexistent/backup/folder";
        // A folder that does not exist and a blank path both fail with a single error message.
        QTest::newRow("blank") << "";
    }
    void sqliteFailureSaysSoOnce()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("SQLite only");
        QFETCH(QString, backupPath);
        TestDb t(currentEngine());
        Exit e(t, true);
        e.g.BackupPath = backupPath;
        BackupOnExit(e.g, clock, sink);
        QCOMPARE(sink.texts(), QStringList{"备份失败！"});
        QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
    }

    // PostgreSQL: only the server machine dumps; failures are not reported.
    void postgresDumpOnServerMachine_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("dumped");
        QTest::newRow("server") << "SVER" << true;
        QTest::newRow("client") << "CLIENT" << false;
        QTest::newRow("single") << "SINGLE" << false;
    }
    void postgresDumpOnServerMachine()
    {
        if (currentEngine() != TDBObject::pPostgres) QSKIP("PostgreSQL only");
        QFETCH(QString, role);
        QFETCH(bool, dumped);
        TestDb t(currentEngine());
        Exit e(t, true, role);
        t.db().exec("insert into 图书资料 (ID,书名) values (1,?)", {"红楼梦"});
        BackupOnExit(e.g, clock, sink);
        QVERIFY(sink.log.isEmpty());
        QFile dump(e.file(".SQLBAK"));
        QCOMPARE(dump.exists(), dumped);
        if (dumped) {
            QVERIFY(dump.open(QIODevice::ReadOnly));
            QCOMPARE(dump.read(5), QByteArray("PGDMP"));   // pg_dump's custom format
        }
        QCOMPARE(QDir(e.g.BackupPath).entryList(QDir::Files | QDir::Hidden).size(), dumped ? 1 : 0);

        // On PostgreSQL a bad folder stays silent as well.
        e.g.BackupPath = "/nonexistent/backup/folder";
        BackupOnExit(e.g, clock, sink);
        QVERIFY(sink.log.isEmpty());
    }
};

QTEST_MAIN(tst_BackupOnExit)
#include "tst_backuponexit.moc"
