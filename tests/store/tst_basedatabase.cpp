/*
 * Checks what BaseDatabase creates on an empty database for each engine row. It must create the
 * tables ColumnTypes marks as base, with exactly their non-upgrade columns in order. It must add
 * one super user holding every base permission with a hashed password, plus the top-level book
 * classes. A second call, or an existing table of another layout, leaves the data alone.
 * createSqliteFile writes a new file only where none exists yet.
 */
#include "BaseDatabase.h"
#include "ColumnTypes.h"
#include "Database.h"
#include "Password.h"
#include "SchemaEditor.h"
#include "TestDb.h"

#include <QDir>
#include <QTest>

// The database the program is installed with: the oldest layout, the built-in user, the classes.
class TestBaseDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void tablesHaveExactlyTheBaseColumns();
    void superUserAndClasses();
    void existingTablesAreLeftAlone();
    void sqliteFile();
};

// Names are compared lower-cased, since an engine may report them in another case.
static QStringList lowered(const QStringList &l)
{
    QStringList out;
    for (const QString &s : l) out << s.toLower();
    return out;
}

void TestBaseDatabase::tablesHaveExactlyTheBaseColumns()
{
    TestDb t(currentEngine());
    BaseDatabase::createBaseTables(t.db());
    QStringList expected;
    for (const TableDef &table : ColumnTypes::tables()) {
        if (!table.base) continue;
        expected << table.name.toLower();
        QStringList cols;
        for (const ColumnDef &c : table.columns)
            if (!c.upgrade) cols << c.name.toLower();
        QCOMPARE(lowered(t.db().columns(table.name)), cols);
    }
    QStringList actual = lowered(t.db().tables());
    actual.sort();
    expected.sort();
    QCOMPARE(actual, expected);
    // The full permission list has three more columns than the base list.
    QCOMPARE(ColumnTypes::basePermissionColumns().size(), 47);
    QCOMPARE(ColumnTypes::permissionColumns().size(), 50);
}

void TestBaseDatabase::superUserAndClasses()
{
    TestDb t(currentEngine());
    Database &db = t.db();
    BaseDatabase::createBaseTables(db);
    BaseDatabase::createBaseTables(db);   // a second call changes nothing

    QCOMPARE(db.scalar("select count(*) from 用户管理").toInt(), 1);
    const QStringList perms = ColumnTypes::basePermissionColumns();
    // Column 0 is the password, followed by the base permissions in order, hence the index i + 1
    // below.
    QSqlQuery q = db.run("select 密码," + perms.join(',') + " from 用户管理 where 用户名=?", {QStringLiteral("超级用户")});
    QVERIFY(q.next());
    const QString stored = q.value(0).toString();
    QVERIFY(Password::isHashed(stored));
    QVERIFY(Password::verify(stored, "62938"));
    for (int i = 0; i < perms.size(); ++i)
        QVERIFY2(q.value(i + 1).toBool(), qPrintable(perms[i]));

    // All 22 classes are top-level, and their codes in order are the 22 letters checked below.
    QCOMPARE(db.scalar("select count(*) from 书籍类别").toInt(), 22);
    QSqlQuery c = db.run("select 分类号 from 书籍类别 where 父类=0 order by 分类号");
    QString codes;
    while (c.next()) codes += c.value(0).toString();
    QCOMPARE(codes, QStringLiteral("ABCDEFGHIJKNOPQRSTUVXZ"));
    QCOMPARE(db.scalar("select 分类名 from 书籍类别 where 分类号='A'").toString(),
             QStringLiteral("马克思主义、列宁主义、毛泽东思想、邓小平理论"));
}

void TestBaseDatabase::existingTablesAreLeftAlone()
{
    TestDb t(currentEngine());
    Database &db = t.db();
    // A tree of the library's own, in a table of a slightly different layout.
    SchemaEditor::createTableIfMissing(db, "书籍类别", "ID*int identity(1,1)|分类号*nvarchar(50)|分类名*nvarchar(50)|父类*int|备注*text");
    db.exec("insert into 书籍类别 (分类号,分类名,父类) values ('TP','计算机',0)");
    BaseDatabase::createBaseTables(db);
    // Only the existing row remains: no base classes were added to this table.
    QCOMPARE(db.scalar("select count(*) from 书籍类别").toInt(), 1);
    QVERIFY(db.hasColumn("书籍类别", "备注"));
    QVERIFY(db.hasTable("用户管理"));
}

void TestBaseDatabase::sqliteFile()
{
    if (currentEngine() != TDBObject::pSQLite) QSKIP("SQLite files only");
    QTemporaryDir dir;
    const QString path = dir.filePath("db.dat");
    QString error;
    QVERIFY2(BaseDatabase::createSqliteFile(path, &error), qPrintable(error));
    // The folder holds only the new file, with nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"db.dat"});
    {
        Database db("file");
        DbConfig c;
        c.sqlitePath = path;
        QVERIFY(db.open(c));
        QVERIFY(db.exists("select 1 from 用户管理 where 用户名=?", {QStringLiteral("超级用户")}));
    }
    // An existing file is never replaced; an unreachable folder fails with a message.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QVERIFY(!BaseDatabase::createSqliteFile(path, &error));
    QVERIFY(error.contains(path));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QCOMPARE(f.readAll(), before);
    error.clear();
    // The folder named none does not exist, so the file cannot be made there.
    QVERIFY(!BaseDatabase::createSqliteFile(dir.filePath("none/db.dat"), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestBaseDatabase)
#include "tst_basedatabase.moc"
