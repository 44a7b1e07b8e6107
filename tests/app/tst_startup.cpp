// Start-up: data folder, set.ini, connection, and the steps run before the login screen appears.
#include "BaseDatabase.h"
#include "Clock.h"
#include "DataFolder.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Password.h"
#include "Startup.h"
#include "TIniIo.h"
#include "TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Truncate makes a rewrite replace the old bytes; QVERIFY returns only from this helper, so the
// calling test carries on and fails at its later checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An unreadable or missing file reads as an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// set.ini of an installation that has been configured for the engine of the current row.
QByteArray configuredIni(TDBObject engine, const DbConfig &pg = {}, const QByteArray &extra = {})
{
    // ISFIRSTRUN=0 marks the folder as already set up, so Startup connects instead of running the
    // wizard.
    QByteArray ini = "[KP]\nISFIRSTRUN=0\nPORT=SINGLE\n";
    if (engine == TDBObject::pSQLite) {
        // The SQLite row is configured with the ACCESS value.
        ini += "DATAOBJECT=ACCESS\n";
    } else {
        // PostgreSQL settings come from the fixture's config; ISNT is 1 or 0 from noPassword.
        ini += "DATAOBJECT=PGSQL\nSERVER=" + pg.server.toUtf8() + "\nUID=" + pg.user.toUtf8()
             + "\nPWD=" + pg.password.toUtf8() + "\nISNT=" + (pg.noPassword ? "1" : "0") + "\n";
    }
    // Extra text goes after the [KP] lines, so it can add further sections such as [SYSPARAMETER].
    return ini + extra;
}

// A data folder configured for the current engine. PostgreSQL: a fresh database holding the
// base tables, dropped with the fixture.
struct Installation {
    explicit Installation(TDBObject engine, const QByteArray &extraIni = {}) : engine(engine)
    {
        // QVERIFY in a constructor returns only from the constructor; the test's later checks then
        // fail on the half-built folder.
        QVERIFY(dir.isValid());
        appDir = dir.path() + '/';
        QVERIFY(QDir().mkpath(appDir + "database"));
        if (engine == TDBObject::pPostgres) {
            // A fresh database named "fixture", held by the unique_ptr and dropped when the
            // Installation is destroyed.
            pg = std::make_unique<TestDb>(engine, QStringLiteral("fixture"));
            BaseDatabase::createBaseTables(pg->db());
        } else {
            QString error;
            // The SQLite file is created where Startup looks for it, database/db.dat under the
            // data folder; its error text is printed on failure.
            QVERIFY2(BaseDatabase::createSqliteFile(appDir + "database/db.dat", &error), qPrintable(error));
        }
        // set.ini is written after the database exists, with the PostgreSQL config only when pg is
        // set.
        writeFile(appDir + "database/set.ini", configuredIni(engine, pg ? pg->config() : DbConfig(), extraIni));
    }
    // Runs the statement on the installation's database (SQLite: after the folder was prepared).
    void exec(const QString &sql, const QVariantList &binds = {})
    {
        // PostgreSQL statements go through the fixture's own connection.
        if (pg) {
            pg->db().exec(sql, binds);
            return;
        }
        // SQLite statements use a separate connection name, so they do not share the connection
        // Startup opens.
        Database db(QStringLiteral("fixture-sqlite"));
        DbConfig c;
        c.kind = TDBObject::pSQLite;
        c.sqlitePath = appDir + "database/db.dat";
        QVERIFY(db.open(c));
        db.exec(sql, binds);
    }
    void prepareStartup(Startup &s) const
    {
        // configuredIni writes no database name, so for PostgreSQL Startup is told the fixture's
        // database directly.
        if (pg) s.setPostgresDatabase(pg->config().database);
    }

    TDBObject engine;
    QTemporaryDir dir;
    QString appDir;
    // Null for SQLite; exec and prepareStartup use this to tell the engines apart.
    std::unique_ptr<TestDb> pg;
};

} // namespace

class tst_Startup : public QObject {
    Q_OBJECT
    ScriptedMessageSink sink;
    // Installed as the current clock for the whole test case, so dates are the same on every run.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
private slots:
    void initTestCase() { Clock::setCurrent(&clock); }
    void cleanupTestCase() { Clock::setCurrent(nullptr); }
    void init()
    {
        SKIP_UNLESS_ENGINE();
        sink.clear();
        MessageSink::setCurrent(&sink);
        // A fresh Globals keeps the open database and paths of the previous slot out of this one.
        G() = Globals();
    }
    void cleanup() { MessageSink::setCurrent(nullptr); }

    void firstStartOnEmptyFolderRunsWizard()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("does not depend on the engine");
        QTemporaryDir dir;
        // The folder does not exist yet; create has to make it.
        const QString appDir = dir.path() + "/home";
        Startup s(G(), clock, sink);
        QCOMPARE(s.create(appDir), Startup::Created::Wizard);
        // Exactly one message, the first-run text, shown as an "infor" message.
        QCOMPARE(sink.texts(), QStringList{Startup::firstRunText()});
        QCOMPARE(sink.log.first().kind, QStringLiteral("infor"));
        // The folder was laid out, and the next start no longer runs the wizard on its own.
        QVERIFY(QFile::exists(appDir + "/database/db.dat"));
        QVERIFY(QFileInfo(appDir + "/backup").isDir());
        TIniIo ini;
        ini.setIniFilePath(appDir + "/database/set.ini");
        // The wizard run clears ISFIRSTRUN, so the next start connects instead.
        QVERIFY(!ini.ReadBoolKey("KP", "ISFIRSTRUN"));
        QCOMPARE(G().IniPath, appDir + "/database/set.ini");
        // The database object exists but stays closed while the wizard runs.
        QVERIFY(G().db && !G().db->isOpen());
    }

    void unusableDataFolderEndsWithMessage()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("does not depend on the engine");
        QTemporaryDir dir;
        // A plain file where create must make a folder, so the data folder cannot be laid out.
        writeFile(dir.filePath("plainfile"), "x");     // a file where a folder must be
        Startup s(G(), clock, sink);
        QCOMPARE(s.create(dir.filePath("plainfile/home")), Startup::Created::Failed);
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
        QVERIFY(!sink.last().isEmpty());
    }

    void nextStart()
    {
        const TDBObject engine = currentEngine();
        Installation inst(engine);
        Startup s(G(), clock, sink);
        inst.prepareStartup(s);
        // A configured folder connects at once and shows no message.
        QCOMPARE(s.create(inst.appDir), Startup::Created::Ready);
        QVERIFY(sink.log.isEmpty());
        QVERIFY(G().db->isOpen());
        QCOMPARE(G().db->kind(), engine);
        // SiteRole is the PORT value from set.ini.
        QCOMPARE(G().SiteRole, QStringLiteral("SINGLE"));
        // The default backup folder is "backup" inside the data folder.
        QCOMPARE(G().BackupPath, inst.appDir + "backup");
        QCOMPARE(G().AccessDbPath, engine == TDBObject::pSQLite ? inst.appDir + "database/db.dat" : QString());

        Startup::LoginView view;
        // On failure the collected message texts are printed with the check.
        QVERIFY2(s.show(view), qPrintable(sink.texts().join('\n')));
        QVERIFY(sink.log.isEmpty());
        QCOMPARE(view.userName, QStringLiteral("超级用户"));
        // While the built-in user keeps its initial password, the login view is filled with it and
        // shows the hint.
        QCOMPARE(view.password, QStringLiteral("62938"));
        QVERIFY(view.showDefaultHint);
        QCOMPARE(view.users, QStringList{QStringLiteral("超级用户")});
        // The upgrade ran: its tables exist now.
        QVERIFY(G().db->hasTable(QStringLiteral("SysParameter")));
    }

    // The built-in user is offered only while its password is still the initial one.
    void defaultUserHint_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<bool>("shown");
        // This update changes nothing, so the built-in user keeps its initial password in hashed
        // form.
        QTest::newRow("initial, hashed") << QString("update 用户管理 set 用户名=用户名") << QVariantList() << true;
        // The initial password stored as plain text also counts as initial.
        QTest::newRow("initial, plain") << QString("update 用户管理 set 密码=?") << QVariantList{"62938"} << true;
        QTest::newRow("changed") << QString("update 用户管理 set 密码=?") << QVariantList{Password::hash("new")} << false;
        // A trailing blank is not trimmed away, so the password counts as changed.
        QTest::newRow("blank added") << QString("update 用户管理 set 密码=?") << QVariantList{"62938 "} << false;
        QTest::newRow("deleted") << QString("delete from 用户管理") << QVariantList() << false;
    }
    void defaultUserHint()
    {
        const TDBObject engine = currentEngine();
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(bool, shown);
        Installation inst(engine);
        inst.exec(sql, binds);
        // A second user is added under every row, so the user list holds a name other than the
        // built-in one whatever the row did.
        inst.exec("insert into 用户管理 (用户名,密码) values (?,?)", {"李四", Password::hash("x")});

        Startup s(G(), clock, sink);
        inst.prepareStartup(s);
        QCOMPARE(s.create(inst.appDir), Startup::Created::Ready);
        Startup::LoginView view;
        QVERIFY(s.show(view));
        QCOMPARE(view.showDefaultHint, shown);
        QCOMPARE(view.userName, shown ? QStringLiteral("超级用户") : QString());
        QCOMPARE(view.password, shown ? QStringLiteral("62938") : QString());
        QVERIFY(view.users.contains(QStringLiteral("李四")));
    }

    void backupPathFromIni_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");     // "~" stands for the data folder
        QTest::newRow("missing") << QByteArray() << "~backup";
        // The text NULL is treated like a missing key.
        QTest::newRow("NULL") << QByteArray("[SYSPARAMETER]\nBACKUPPATH=NULL\n") << "~backup";
        QTest::newRow("blank") << QByteArray("[SYSPARAMETER]\nBACKUPPATH=\n") << "~backup";
        QTest::newRow("set") << QByteArray("[SYSPARAMETER]\nBACKUPPATH=/srv/备份\n") << "/srv/备份";
    }
    void backupPathFromIni()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("does not depend on the engine");
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        Installation inst(TDBObject::pSQLite, line);
        Startup s(G(), clock, sink);
        QCOMPARE(s.create(inst.appDir), Startup::Created::Ready);
        // "~" in the expected value is replaced by the data folder before comparing.
        QCOMPARE(G().BackupPath, expected.replace("~", inst.appDir));
    }

    // An unreachable server, a corrupt or missing database file: "数据库连接失败!" with the
    // reason, nothing changed. A missing file is never replaced by an empty library (whose exit
    // backup would then overwrite the day's good backup).
    void connectionFailure_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("dbBytes");
        QTest::addColumn<QString>("reason");
        // A socket folder that does not exist, so the server cannot be reached.
        QTest::newRow("no server") << QByteArray("[KP]\nISFIRSTRUN=0\nDATAOBJECT=PGSQL\nSERVER=/nonexistent/socket/dir\nUID=postgres\nISNT=1\n")
                                   << QByteArray() << QString();
        // An engine value Startup does not know also ends in the connection failure.
        QTest::newRow("unknown kind") << QByteArray("[KP]\nISFIRSTRUN=0\nDATAOBJECT=MSSQL\nSERVER=/nonexistent/dir\n")
                                      << QByteArray() << QString();
        // Blanks around ACCESS are still accepted, so the failure comes from the file content; an
        // empty reason only requires the first line to match.
        QTest::newRow("corrupt db.dat") << QByteArray("[KP]\nISFIRSTRUN=0\nDATAOBJECT= ACCESS \n")
                                        << QByteArray("this is not a database, only text\n").repeated(200) << QString();
        // The folder has no db.dat while backup on exit is switched on; the reason text has to
        // name the missing file.
        QTest::newRow("missing db.dat") << QByteArray("[KP]\nISFIRSTRUN=0\nPORT=SINGLE\nDATAOBJECT=ACCESS\n"
                                                      "[SYSPARAMETER]\nBACKUPONEXIT=1\n")
                                        << QByteArray() << QStringLiteral("数据库文件不存在");
    }
    void connectionFailure()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("does not depend on the engine");
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, dbBytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString appDir = dir.path() + '/';
        QVERIFY(QDir().mkpath(appDir + "database"));
        writeFile(appDir + "database/set.ini", ini);
        // Only rows with bytes get a db.dat.
        if (!dbBytes.isEmpty()) writeFile(appDir + "database/db.dat", dbBytes);

        Startup s(G(), clock, sink);
        QCOMPARE(s.create(appDir), Startup::Created::Failed);
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
        // The first line is the fixed failure text and the rest holds the reason.
        QCOMPARE(sink.last().section('\n', 0, 0), Startup::connectFailedText());
        QVERIFY2(sink.last().section('\n', 1).contains(reason), qPrintable(sink.last()));
        QVERIFY(!G().db->isOpen());
        // No path is set when the connection fails.
        QVERIFY(G().BackupPath.isEmpty());
        QCOMPARE(readFile(appDir + "database/set.ini"), ini);
        if (!dbBytes.isEmpty()) {
            QCOMPARE(readFile(appDir + "database/db.dat"), dbBytes);
            // The corrupt file keeps its bytes, and no SQLite -wal file is left beside it.
            QVERIFY(!QFile::exists(appDir + "database/db.dat-wal"));
        } else {
            // A missing file stays missing: no empty database is created in its place.
            QVERIFY(!QFile::exists(appDir + "database/db.dat"));
        }
    }

    // One running program per data folder: a second start says so and ends; a lock left by a
    // program that no longer runs is taken over.
    void secondProgramOnSameFolder_data()
    {
        QTest::addColumn<bool>("otherProcess");
        QTest::newRow("same process") << false;
        QTest::newRow("another process") << true;
    }
    void secondProgramOnSameFolder()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("does not depend on the engine");
        QFETCH(bool, otherProcess);
        Installation inst(TDBObject::pSQLite);
        Globals firstGlobals;
        std::unique_ptr<Startup> first;
        QProcess holder;
        if (otherProcess) {
            // QUILLORY_LOCKHOLDER is a helper program given the data folder; it prints "locked"
            // once it holds the folder.
            holder.start(QStringLiteral(QUILLORY_LOCKHOLDER), {inst.appDir});
            QVERIFY(holder.waitForReadyRead(30000));
            QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        } else {
            // In-process case: a first Startup with its own Globals holds the folder.
            first = std::make_unique<Startup>(firstGlobals, clock, sink);
            QCOMPARE(first->create(inst.appDir), Startup::Created::Ready);
        }
        // The process id the folder-in-use message is expected to name.
        const qint64 pid = otherProcess ? holder.processId() : QCoreApplication::applicationPid();

        {
            Startup second(G(), clock, sink);
            // A short lock wait keeps the failing second start quick.
            second.setLockWait(200);
            QCOMPARE(second.create(inst.appDir), Startup::Created::Failed);
            // Exactly one message, naming the folder and the holder's process id.
            QCOMPARE(sink.texts(), QStringList{Startup::folderInUseText(inst.appDir, pid)});
            QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
            // The failed start leaves AppDir empty.
            QVERIFY(G().AppDir.isEmpty());
            // (Within one process both share the program's one connection name.)
            if (otherProcess) QVERIFY(!G().db->isOpen());
        }
        QVERIFY(sink.last().contains(QString::number(pid)));

        // The first one ends: normally, or killed (its lock file stays behind, stale).
        if (otherProcess) {
            // Killed, the helper cannot remove its lock file, so a stale lock stays behind.
            holder.kill();
            QVERIFY(holder.waitForFinished());
            QVERIFY(QFile::exists(DataFolder::lockFilePath(inst.appDir)));
        } else {
            // Destroying the first Startup releases the folder the normal way.
            first.reset();
        }
        sink.clear();
        Startup third(G(), clock, sink);
        third.setLockWait(200);
        // The third start takes over the released or stale lock without any message.
        QCOMPARE(third.create(inst.appDir), Startup::Created::Ready);
        QVERIFY(sink.log.isEmpty());
        // ... and holds the folder in turn.
        QProcess late;
        late.start(QStringLiteral(QUILLORY_LOCKHOLDER), {inst.appDir});
        QVERIFY(late.waitForFinished(30000));
        // The helper prints "busy" and exits when the folder is already held.
        QCOMPARE(late.readAllStandardOutput().trimmed(), QByteArray("busy"));
    }

    void unreadableIniEndsWithItsMessage()
    {
        if (currentEngine() != TDBObject::pSQLite) QSKIP("does not depend on the engine");
        QTemporaryDir dir;
        // A folder named set.ini where the file must be, so the INI cannot be read.
        QVERIFY(QDir().mkpath(dir.filePath("database/set.ini")));   // a folder where the file must be
        Startup s(G(), clock, sink);
        QCOMPARE(s.create(dir.path()), Startup::Created::Failed);
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
        // The message names the INI file as the failing part.
        QVERIFY2(sink.last().contains("INI"), qPrintable(sink.last()));
        QVERIFY(!G().db->isOpen());
    }

    // A database that opens but is not ours: the failing step's text, and the sequence stops.
    void showStepFailureStops()
    {
        const TDBObject engine = currentEngine();
        Installation inst(engine);
        if (engine == TDBObject::pSQLite) {
            // A zero-byte file takes the place of the prepared db.dat, leaving a database without
            // the program's tables.
            writeFile(inst.appDir + "database/db.dat", QByteArray());   // an empty database
        } else {
            // PostgreSQL: the users table is removed instead.
            inst.exec("drop table 用户管理");
        }
        Startup s(G(), clock, sink);
        inst.prepareStartup(s);
        // Connecting still succeeds; the failure shows only when the login steps run.
        QCOMPARE(s.create(inst.appDir), Startup::Created::Ready);
        Startup::LoginView view;
        // show stops at the failing step with one error and leaves the view empty.
        QVERIFY(!s.show(view));
        QCOMPARE(sink.log.size(), 1);
        QCOMPARE(sink.log.first().kind, QStringLiteral("error"));
        QVERIFY(view.users.isEmpty());
        QVERIFY(!view.showDefaultHint);
    }

    // One data row per engine, as in the record helper tests; slots that do not depend on the
    // engine skip every row but SQLite.
    void initTestCase_data() { addEngineRows(); }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
