#include "DataFolder.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// What the program lays into its data folder before anything else.
class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void appDirFromEnvironment();
    void preparesEmptyFolder();
    void keepsExistingFiles();
    void unwritableFolderFails();
};

static QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TestDataFolder::appDirFromEnvironment()
{
    qputenv("QUILLORY_HOME", "/tmp/quillory-home");
    QCOMPARE(DataFolder::appDir(), QStringLiteral("/tmp/quillory-home/"));
    qunsetenv("QUILLORY_HOME");
    QCOMPARE(DataFolder::appDir(), QDir::homePath() + "/.local/share/quillory/");
}

void TestDataFolder::preparesEmptyFolder()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("数据");
    QString error;
    QVERIFY2(DataFolder::prepare(root, &error), qPrintable(error));
    QVERIFY(QDir(root + "/backup").exists());
    QCOMPARE(readAll(root + "/database/set.ini"), QByteArray("[KP]\nISFIRSTRUN=1\n"));
    QCOMPARE(QDir(root + "/database").entryList(QDir::Files | QDir::Hidden), (QStringList{"db.dat", "set.ini"}));

    Database db("folder");
    DbConfig c;
    c.sqlitePath = root + "/database/db.dat";
    QVERIFY2(db.open(c), qPrintable(db.lastError()));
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
    QVERIFY2(DataFolder::prepare(dir.path() + "/", &error), qPrintable(error));
    QCOMPARE(readAll(ini), QByteArray("own content\n"));
    QCOMPARE(readAll(dbFile), QByteArray("own content\n"));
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
    QVERIFY(!DataFolder::prepare(file + "/quillory", &error));
    QVERIFY2(error.contains(file + "/quillory"), qPrintable(error));

    if (geteuid() == 0) return;   // root writes anywhere
    QTemporaryDir ro;
    QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
    QVERIFY(!DataFolder::prepare(ro.path(), &error));
    QVERIFY2(error.contains(ro.path()), qPrintable(error));
    QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
