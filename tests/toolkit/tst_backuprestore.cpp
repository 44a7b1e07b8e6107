/*
 * Tests backup, restore and compaction through BackupRestore on both engines. A Fixture owns a
 * test database, a fixed clock, a temporary backup folder, a scripted message sink and a scripted
 * desktop. Each test sets desktop.nextFile as the file the dialog returns and messages.answers as
 * the replies to questions, then calls service(). It then checks the logged messages, the restart
 * count, whether the connection is open, and the files on disk. Refused restores must leave the
 * data, the chosen file and the database folder as they were.
 */
#include "BackupRestore.h"
#include "BaseDatabase.h"
#include "Clock.h"
#include "Database.h"
#include "Desktop.h"
#include "MessageSink.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Backup, restore and compaction on both engines, with the dialogs answered by a scripted desktop.
class TestBackupRestore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void backupThenRestoreGivesOldData();
    void restoreRefusesForeignFiles_data();
    void restoreRefusesForeignFiles();
    void restoreRefusedWhileOthersConnected_data();
    void restoreRefusedWhileOthersConnected();
    void backupIntoMissingFolder();
    void backupNameRules_data();
    void backupNameRules();
    void existingFileAnsweredNoIsUntouched();
    void cancelledOrDeclinedDoesNothing();
    void compaction();
};

namespace {
// The extension the service gives a typed name: BAK on SQLite, SQLBAK otherwise.
QString ext(TDBObject kind) { return kind == TDBObject::pSQLite ? "BAK" : "SQLBAK"; }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so a comparison fails instead of
    // aborting.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY returns only from this helper; the calling test records the failure and
    // goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Fixture {
    // The clock is fixed at 2024-03-05 10:11:12, which gives both the date in the default backup
    // name and the stamp in the kept file name. Passing base = false leaves the database without
    // base tables. The connection name lets two fixtures exist side by side.
    explicit Fixture(bool base = true, const QString &connection = "test") : t(currentEngine(), connection), clock(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)))
    {
        // The destructor sets the clock back to nullptr, so no test leaves this fixture's clock
        // installed.
        Clock::setCurrent(&clock);
        if (base) BaseDatabase::createBaseTables(t.db());
    }
    ~Fixture() { Clock::setCurrent(nullptr); }
    // Builds a new service on each call, bound to the fixture's current members.
    BackupRestore service() { return BackupRestore(t.db(), t.config(), clock, messages, desktop, backups.path()); }
    QString backupFile(const QString &name) const { return QDir(backups.path()).filePath(name); }
    // Users with their passwords, by name.
    QStringList users()
    {
        // A restore closes the connection for the restart, so this reopens it and reads the
        // restored data.
        if (!t.db().isOpen()) t.db().open(t.config());
        QSqlQuery q = t.db().run("select 用户名, 密码 from 用户管理 order by 用户名");
        QStringList out;
        while (q.next()) out << q.value(0).toString() + "=" + q.value(1).toString();
        return out;
    }
    bool backup(const QString &name)
    {
        // Clearing first makes the last message belong to this backup. The result is true only
        // when that message is the one a finished backup gives; a declined overwrite leaves the
        // question last instead.
        desktop.nextFile = backupFile(name);
        messages.clear();
        service().backup();
        return messages.last() == QStringLiteral("备份成功！");
    }
    TestDb t;
    FixedClock clock;
    QTemporaryDir backups;
    ScriptedMessageSink messages;
    ScriptedDesktop desktop;
};
}

void TestBackupRestore::backupThenRestoreGivesOldData()
{
    Fixture f;
    Database &db = f.t.db();
    db.exec("insert into 用户管理 (用户名, 密码) values (?, ?)", {"甲", "一"});
    const QStringList before = f.users();

    QVERIFY(f.backup("周一"));
    const QString file = f.backupFile("周一." + ext(db.kind()));
    QVERIFY(QFileInfo(file).size() > 0);
    // Exactly one message: no question is asked because no file of that name existed yet.
    QCOMPARE(f.messages.log.size(), 1);

    db.exec("update 用户管理 set 密码=? where 用户名=?", {"改过", "甲"});
    db.exec("insert into 用户管理 (用户名, 密码) values (?, ?)", {"乙", "二"});
    const QStringList changed = f.users();
    QVERIFY(changed != before);

    f.desktop.nextFile = file;
    f.messages.clear();
    // The single true answers the confirmation, which is the first of the two messages logged.
    f.messages.answers = {true};
    f.service().restore();
    QCOMPARE(f.messages.log.size(), 2);
    QCOMPARE(f.messages.log[0].text, "是否确定要以：\n\n" + file + "\n\n为数据源还原数据？");
    QCOMPARE(f.messages.log[1].text, QString("数据还原完成,软件将重新启动！"));
    QCOMPARE(f.desktop.restarts, 1);
    QVERIFY(!db.isOpen());   // closed for the restart
    QCOMPARE(f.users(), before);

    // SQLite keeps the replaced file under its path plus the fixed clock's stamp, 20240305101112,
    // and .bak.
    if (db.kind() == TDBObject::pSQLite) {
        // The replaced database is kept beside the new one, with the changes made after the backup.
        const QString kept = f.t.config().sqlitePath + ".20240305101112.bak";
        QVERIFY(QFileInfo::exists(kept));
        Database old("kept");
        DbConfig c = f.t.config();
        c.sqlitePath = kept;
        QVERIFY(old.open(c));
        QCOMPARE(old.scalar("select 密码 from 用户管理 where 用户名='甲'").toString(), QString("改过"));
        // No temporary restore file may be left in the database folder.
        QVERIFY(QDir(f.t.folder()).entryList({".db.dat.restore*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

void TestBackupRestore::restoreRefusesForeignFiles_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("text file") << "text";
    QTest::newRow("database not ours") << "foreign";   // a real backup of a database without our tables
    QTest::newRow("truncated backup") << "truncated";  // a backup of ours, its last bytes lost
}

void TestBackupRestore::restoreRefusesForeignFiles()
{
    QFETCH(QString, source);
    Fixture f;
    const QString file = f.backupFile("外来." + ext(f.t.db().kind()));
    if (source == "foreign") {
        // A second fixture on its own connection, without base tables. Its backup is a real file
        // that lacks the user table queried here, so the refusal must name that table.
        Fixture other(false, "other");
        other.t.db().exec("create table 别的表 (x integer)");
        other.desktop.nextFile = file;
        other.service().backup();
        QCOMPARE(other.messages.last(), QString("备份成功！"));
    } else if (source == "truncated") {
        QVERIFY(f.backup("外来"));
        QFile cut(file);
        // Drops the last 20 bytes. Clearing the messages leaves only the restore's confirmation
        // and error in the log.
        QVERIFY(cut.resize(cut.size() - 20));
        f.messages.clear();
    } else {
        writeFile(file, "这不是数据库。\n");
    }
    const QByteArray bytes = readAll(file);
    const QStringList before = f.users();

    f.desktop.nextFile = file;
    f.messages.answers = {true};
    f.service().restore();
    QCOMPARE(f.messages.log.size(), 2);
    QCOMPARE(f.messages.log[1].kind, QString("error"));
    // The truncated case checks only that an error was logged, not the prefix of its text.
    if (source != "truncated")
        QVERIFY2(f.messages.last().startsWith("不能用该文件还原数据：\n" + file + "\n"), qPrintable(f.messages.last()));
    if (source == "foreign") QVERIFY2(f.messages.last().contains("用户管理"), qPrintable(f.messages.last()));
    QCOMPARE(f.desktop.restarts, 0);
    QVERIFY(f.t.db().isOpen());
    QCOMPARE(f.users(), before);
    // A refused restore leaves the source file unchanged, byte for byte.
    QCOMPARE(readAll(file), bytes);
    if (f.t.db().kind() == TDBObject::pSQLite)
        QVERIFY(QDir(f.t.folder()).entryList({".db.dat.restore*", "*.bak"}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestBackupRestore::restoreRefusedWhileOthersConnected_data()
{
    QTest::addColumn<bool>("otherProcess");
    QTest::newRow("another connection") << false;   // a second workstation, or a second window of ours
    QTest::newRow("another program") << true;       // the engine's own client with the database open
}

// Whoever else has the database open would go on working in the replaced one and lose it.
void TestBackupRestore::restoreRefusedWhileOthersConnected()
{
    QFETCH(bool, otherProcess);
    Fixture f;
    const TDBObject kind = f.t.db().kind();
    // The backup predates the inserted user, so a restore that goes through changes users().
    QVERIFY(f.backup("共享"));
    f.t.db().exec("insert into 用户管理 (用户名, 密码) values (?, ?)", {"乙", "二"});
    const QStringList changed = f.users();
    {
        std::unique_ptr<Database> other;
        QProcess client;
        if (otherProcess) {
            const DbConfig c = f.t.config();
            if (kind == TDBObject::pSQLite) {
                client.start("sqlite3", {c.sqlitePath});
            } else {
                client.start(BackupRestore::postgresProgram("psql"),
                             {"-X", "-q", "-A", "-t", "-h", c.host(), "-p", QString::number(c.port()), "-U", c.user, "-d",
                              c.database});
            }
            QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));
            client.write("select count(*) from 用户管理;\n");
            // Waiting for the client's answer makes sure the other program really has the database
            // open before the restore is tried.
            QVERIFY(client.waitForReadyRead(30000));
            QCOMPARE(client.readAllStandardOutput().trimmed(), QByteArray("2"));
        } else {
            // A second connection under another name, closed when other leaves the scope below.
            other = f.t.openAnother("workstation-2");
        }
        f.desktop.nextFile = f.backupFile("共享." + ext(kind));
        f.messages.clear();
        f.service().restore();
        QCOMPARE(f.messages.last(), QString("数据正在使用，请先把各个客户端的应用程序先关闭了才能进行数据还原！"));
        QCOMPARE(f.messages.log.last().kind, QString("warn"));
        QCOMPARE(f.desktop.restarts, 0);
        QVERIFY(f.t.db().isOpen());
        QCOMPARE(f.users(), changed);
        if (kind == TDBObject::pSQLite)
            QVERIFY(QDir(f.t.folder()).entryList({".db.dat.restore*", "*.bak"}, QDir::Files | QDir::Hidden).isEmpty());
        if (otherProcess) {
            // Closing standard input ends the client. Together with the scope end this leaves no
            // other user for the second restore.
            client.closeWriteChannel();
            QVERIFY(client.waitForFinished(30000));
        }
    }
    // Once the other one has gone, the restore goes through.
    f.messages.clear();
    f.service().restore();
    QCOMPARE(f.messages.last(), QString("数据还原完成,软件将重新启动！"));
    QVERIFY(f.users() != changed);
}

void TestBackupRestore::backupIntoMissingFolder()
{
    Fixture f;
    // Neither the missing folder nor the file may be created; the error names the folder.
    f.desktop.nextFile = f.backupFile("没有的文件夹/abc");
    f.service().backup();
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log[0].kind, QString("error"));
    QVERIFY2(f.messages.last().startsWith("备份文件夹不存在：" + f.backupFile("没有的文件夹")), qPrintable(f.messages.last()));
    QVERIFY(!QFileInfo::exists(f.backupFile("没有的文件夹")));
}

void TestBackupRestore::backupNameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");
    // A name without an extension gets the engine's extension. A name that already ends in the
    // engine's extension, in any letter case, is kept. Any other extension gets the engine's
    // appended, as in abc.bak.SQLBAK.
    QTest::newRow("no extension") << "abc" << "abc.BAK" << "abc.SQLBAK";
    QTest::newRow("lower case") << "abc.bak" << "abc.bak" << "abc.bak.SQLBAK";
    QTest::newRow("mixed case") << "abc.SqlBak" << "abc.SqlBak" << "abc.SqlBak";
}

void TestBackupRestore::backupNameRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgres);
    Fixture f;
    // The default name is built from the fixed clock's date.
    QCOMPARE(f.service().defaultBackupName(), QString("2024-03-05数据库备份文件"));
    QVERIFY(f.backup(typed));
    const QString expected = f.t.db().kind() == TDBObject::pSQLite ? sqlite : postgres;
    // The typed name must produce exactly one file in the folder.
    QCOMPARE(QDir(f.backups.path()).entryList(QDir::Files | QDir::Hidden), QStringList{expected});
}

void TestBackupRestore::existingFileAnsweredNoIsUntouched()
{
    Fixture f;
    const QString file = f.backupFile("abc." + ext(f.t.db().kind()));
    writeFile(file, "旧的备份");
    // Answering no to the overwrite question leaves that question as the last message, so backup
    // returns false.
    f.messages.answers = {false};
    QVERIFY(!f.backup("abc"));
    QCOMPARE(f.messages.log.size(), 1);
    QVERIFY(f.messages.log[0].question);
    QCOMPARE(f.messages.log[0].text, "已有同名备份文件：\n\n" + file + "\n\n是否替换原有备份文件？");
    QCOMPARE(readAll(file), QByteArray("旧的备份"));

    f.messages.answers = {true};
    QVERIFY(f.backup("abc"));
    QVERIFY(readAll(file) != QByteArray("旧的备份"));
    // Replacing leaves a single file, with no temporary file beside it.
    QCOMPARE(QDir(f.backups.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no temporary file left
}

void TestBackupRestore::cancelledOrDeclinedDoesNothing()
{
    Fixture f;
    // An empty file name acts as a cancelled dialog: neither backup nor restore logs anything.
    f.desktop.nextFile.clear();
    f.service().backup();
    f.service().restore();
    QVERIFY(f.messages.log.isEmpty());

    QVERIFY(f.backup("abc"));
    f.messages.clear();
    f.desktop.nextFile = f.backupFile("abc." + ext(f.t.db().kind()));
    // Declining the confirmation logs only the question, with no restart, and the connection stays
    // open.
    f.messages.answers = {false};
    f.service().restore();
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.desktop.restarts, 0);
    QVERIFY(f.t.db().isOpen());
}

void TestBackupRestore::compaction()
{
    Fixture f;
    QVERIFY(f.service().compact());
    QCOMPARE(f.messages.texts(), QStringList{"数据数据库文件压缩成功！"});
    f.messages.clear();
    {
        // Compaction cannot run while a transaction is open.
        Transaction busy(f.t.db());
        // The open transaction makes compact return false. The error is checked after the scope
        // has closed the transaction.
        QVERIFY(!f.service().compact());
    }
    QCOMPARE(f.messages.texts(), QStringList{"数据压缩失败，原因可能是因为当前数据库文件以其他方式被打开！"});
    QCOMPARE(f.messages.log[0].kind, QString("error"));
}

QTEST_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
