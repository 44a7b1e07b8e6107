/*
 * Checks DataFolder, which places the program's data under one root folder. appDir picks the root
 * from QUILLORY_HOME, or else from the user's share folder. prepare creates the root, a backup
 * folder and a database folder that holds a first-run set.ini and a seeded db.dat. prepare leaves
 * files that are already there untouched and makes no database when set.ini marks the installation
 * as done. It narrows folders to owner-only even under a umask of 022, and on failure it returns
 * false with an error that names the path. Each test works in its own QTemporaryDir, so no test
 * depends on another's files.
 */
#include "DataFolder.h"
#include "Database.h"
#include "TIniIo.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// What the program lays into its data folder before anything else.
class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void appDirFromEnvironment();
    void preparesEmptyFolder();
    void keepsExistingFiles();
    void installedFolderGetsNoNewDatabase();
    void ownerOnly_data();
    void ownerOnly();
    void unwritableFolderFails();
    void readOnlyFolderFails();
};

// QFileInfo::permissions also carries the ReadUser-style bits for the current user, so the mask
// keeps only the nine owner, group and other bits that the constants below are compared against.
static QFile::Permissions mode(const QString &path)
{
    return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                            | QFile::ExeOther);
}

// In octal these are 0700, 0600, 0755 and 0644: the owner-only modes prepare must leave, and the
// open modes an older folder may have.
static const QFile::Permissions kFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
static const QFile::Permissions kFile = QFile::ReadOwner | QFile::WriteOwner;
static const QFile::Permissions kOpenFolder = kFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
static const QFile::Permissions kOpenFile = kFile | QFile::ReadGroup | QFile::ReadOther;

// The open result is not checked, so a missing file reads as an empty array and fails the
// comparison instead of the call.
static QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TestDataFolder::appDirFromEnvironment()
{
    // The variable's value is returned with a trailing slash added, and unsetting it afterwards
    // keeps later tests on the default root.
    qputenv("QUILLORY_HOME", "/tmp/quillory-home");
    QCOMPARE(DataFolder::appDir(), QStringLiteral("/tmp/quillory-home/"));
    qunsetenv("QUILLORY_HOME");
    QCOMPARE(DataFolder::appDir(), QDir::homePath() + "/.local/share/quillory/");
}

void TestDataFolder::preparesEmptyFolder()
{
    QTemporaryDir dir;
    // A non-ASCII root that does not exist yet, so prepare must create it and handle the encoding
    // of its name.
    const QString root = dir.filePath("数据");
    QString error;
    QVERIFY2(DataFolder::prepare(root, &error), qPrintable(error));
    QVERIFY(QDir(root + "/backup").exists());
    QCOMPARE(readAll(root + "/database/set.ini"), QByteArray("[KP]\nISFIRSTRUN=1\n"));
    // Hidden files are listed too, so a stray journal or temporary file beside the two expected
    // ones would fail the test.
    QCOMPARE(QDir(root + "/database").entryList(QDir::Files | QDir::Hidden), (QStringList{"db.dat", "set.ini"}));

    Database db("folder");
    DbConfig c;
    c.sqlitePath = root + "/database/db.dat";
    QVERIFY2(db.open(c), qPrintable(db.lastError()));
    // Opening the new db.dat shows it is a real seeded database: its category table already holds
    // 22 rows.
    QCOMPARE(db.scalar("select count(*) from 书籍类别").toInt(), 22);
}

void TestDataFolder::keepsExistingFiles()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("database"));
    const QString ini = dir.filePath("database/set.ini");
    const QString dbFile = dir.filePath("database/db.dat");
    for (const QString &p : {ini, dbFile}) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("own content\n");
    }
    QString error;
    // The root is given with a trailing slash here, a form prepare must accept as well.
    QVERIFY2(DataFolder::prepare(dir.path() + "/", &error), qPrintable(error));
    QCOMPARE(readAll(ini), QByteArray("own content\n"));
    QCOMPARE(readAll(dbFile), QByteArray("own content\n"));
}

void TestDataFolder::installedFolderGetsNoNewDatabase()
{
    // A configured installation whose database file went missing: no empty library takes its
    // place (the connection then fails and says why).
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("database"));
    const QString ini = dir.filePath("database/set.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[KP]\nISFIRSTRUN=0\nDATAOBJECT=ACCESS\n");
    f.close();
    QString error;
    // prepare still succeeds: ISFIRSTRUN=0 means the missing db.dat is left missing, and set.ini
    // is not rewritten.
    QVERIFY2(DataFolder::prepare(dir.path(), &error), qPrintable(error));
    QVERIFY(!QFile::exists(dir.filePath("database/db.dat")));
    QCOMPARE(readAll(ini), QByteArray("[KP]\nISFIRSTRUN=0\nDATAOBJECT=ACCESS\n"));
}

void TestDataFolder::ownerOnly_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new folder") << false;
    QTest::newRow("folder of an older version, open to all") << true;
}

void TestDataFolder::ownerOnly()
{
    // set.ini may hold the server password; the database and the backups hold every reader.
    QFETCH(bool, existing);
    // With umask 022, anything created by default mode would come out 0755 or 0644, so the
    // owner-only checks prove prepare sets modes itself; the old mask is restored right after
    // prepare.
    const mode_t before = ::umask(022);
    QTemporaryDir dir;
    const QString root = dir.filePath("数据");
    if (existing) {
        QString error;
        QVERIFY2(DataFolder::prepare(root, &error), qPrintable(error));
        // The empty string stands for the root itself; opening every folder and file imitates a
        // folder that older code left readable by all.
        for (const char *folder : {"", "/database", "/backup"}) QFile::setPermissions(root + folder, kOpenFolder);
        for (const char *file : {"/database/set.ini", "/database/db.dat"}) QFile::setPermissions(root + file, kOpenFile);
        QCOMPARE(mode(root + "/database/set.ini"), kOpenFile);
    }
    QString error;
    QVERIFY2(DataFolder::prepare(root, &error), qPrintable(error));
    ::umask(before);
    // Both cases, the new folder and the reopened one, must end at 0700 for folders and 0600 for
    // files.
    for (const char *folder : {"", "/database", "/backup"}) QCOMPARE(mode(root + folder), kFolder);
    for (const char *file : {"/database/set.ini", "/database/db.dat"}) QCOMPARE(mode(root + file), kFile);

    // Every later write of set.ini keeps it so, also after it was opened to others meanwhile.
    QFile::setPermissions(root + "/database/set.ini", kOpenFile);
    TIniIo io;
    io.setIniFilePath(root + "/database/set.ini");
    // Writing any key through TIniIo is enough to bring the file back to 0600.
    io.WriteStringKey("KP", "PWD", "secret");
    QCOMPARE(mode(root + "/database/set.ini"), kFile);
}

void TestDataFolder::unwritableFolderFails()
{
    // A folder beneath a plain file cannot be made, whoever runs the test.
    QTemporaryDir dir;
    const QString file = dir.filePath("plain");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.close();
    QString error;
    // The path runs through a regular file, so the mkpath inside prepare fails even for root, and
    // the error must quote the path prepare tried to make.
    QVERIFY(!DataFolder::prepare(file + "/quillory", &error));
    QVERIFY2(error.contains(file + "/quillory"), qPrintable(error));
}

void TestDataFolder::readOnlyFolderFails()
{
    if (ranAsUnprivilegedUser()) return;   // root writes anywhere
    QTemporaryDir ro;
    // Read and search but no write for the owner, so nothing can be created inside.
    QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    QVERIFY(!DataFolder::prepare(ro.path(), &error));
    QVERIFY2(error.contains(ro.path()), qPrintable(error));
    // Write access is given back so that QTemporaryDir can delete the folder when it goes out of
    // scope.
    QFile::setPermissions(ro.path(), kFolder);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
