/*
 * Tests UpgradeSchema on a database built from the base tables. The rows from initTestCase_data
 * make QtTest run every test once per engine, and init runs SKIP_UNLESS_ENGINE before each one.
 * Fixture makes the tables and a set.ini. UpgradeSchema is expected to return a positive count
 * when it changes the schema and 0 when it changes nothing. It also uses the UPDATE/ISBN key in
 * set.ini to decide whether ISBN values get normalised again.
 */
#include "BaseDatabase.h"
#include "ColumnTypes.h"
#include "Database.h"
#include "SchemaUpgrade.h"
#include "TIniIo.h"
#include "TestDb.h"

#include <QFile>
#include <QTest>

// The upgrade turns a base database into the registry's layout, once, and fills the new columns.
class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void yieldsRegistryLayoutOnce();
    void backFillsIsbnAndIssn();
    void existingLowerCaseColumnKept();
    void normalisationRunsOncePerIni();
    void userNamesBecomeUnique();
    void oneParameterRowKept();
};

namespace {

// Names are compared in lower case because engines may report table and column names in another
// case than the registry.
QString lower(const QString &s) { return s.toLower(); }

QStringList lowered(const QStringList &l)
{
    QStringList out;
    for (const QString &s : l) out << lower(s);
    return out;
}

// set.ini with only the given text, in the test's folder.
QString writeIni(const TestDb &t, const QByteArray &text)
{
    const QString path = t.folder() + QStringLiteral("/set.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

struct Fixture {
    TestDb t{currentEngine()};
    TIniIo ini;
    // The default set.ini marks installation done but has no UPDATE section, so the first upgrade
    // also normalises ISBNs.
    Fixture(const QByteArray &iniText = "[KP]\nISFIRSTRUN=0\n")
    {
        BaseDatabase::createBaseTables(t.db());
        ini.setIniFilePath(writeIni(t, iniText));
    }
    Database &db() { return t.db(); }
};

}

void TestSchemaUpgrade::yieldsRegistryLayoutOnce()
{
    Fixture f;
    // The base tables lack parts of the registry layout, so the first run must report changes.
    QVERIFY(UpgradeSchema(f.db(), f.ini) > 0);

    QStringList expected;
    for (const TableDef &t : ColumnTypes::tables()) expected << lower(t.name);
    QStringList actual = lowered(f.db().tables());
    // Tables are compared as sorted sets, while the columns below are compared in registry order,
    // so column order must match exactly.
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);

    for (const TableDef &t : ColumnTypes::tables()) {
        QStringList cols;
        for (const ColumnDef &c : t.columns) cols << lower(c.name);
        QCOMPARE(lowered(f.db().columns(t.name)), cols);
    }

    // The upgrade copies 22 classes into ZTR_FLAG, and the second run must not copy them again.
    QCOMPARE(f.db().scalar("select count(*) from ZTR_FLAG").toInt(), 22);
    QCOMPARE(f.db().scalar("select name from ZTR_FLAG where mark='I'").toString(), QStringLiteral("文学"));
    // The permissions the upgrade adds default to true for the existing user.
    QSqlQuery q = f.db().run("select 期刊Marc数据导入,包租充值,读者包租充值查询 from 用户管理 where 用户名=?",
                             {QStringLiteral("超级用户")});
    QVERIFY(q.next());
    for (int i = 0; i < 3; ++i) QVERIFY(q.value(i).toBool());
    // After normalising, the upgrade records UPDATE/ISBN=1 in set.ini.
    QVERIFY(f.ini.ReadBoolKey("UPDATE", "ISBN"));

    // A second start runs no DDL and copies no classes again.
    QCOMPARE(UpgradeSchema(f.db(), f.ini), 0);
    QCOMPARE(f.db().scalar("select count(*) from ZTR_FLAG").toInt(), 22);
}

void TestSchemaUpgrade::backFillsIsbnAndIssn()
{
    Fixture f;
    Database &db = f.db();
    {
        Transaction tx(db);
        db.exec("insert into 图书资料 (图书编号,标准ISBN) values ('B1','7-111-07663-3')");
        db.exec("insert into 图书资料 (图书编号,标准ISBN) values ('B2','7111076633')");
        db.exec("insert into 图书资料 (图书编号) values ('B3')");
        // Enough rows to span several update statements.
        for (int i = 0; i < 1203; ++i)
            db.exec("insert into 图书资料 (图书编号,标准ISBN) values (?,?)",
                    {QStringLiteral("M%1").arg(i), QStringLiteral("978-7-111-07663-0")});
        db.exec("insert into 期刊资料 (期刊编号,标准ISBN) values ('P1','1002-1234')");
        db.exec("insert into 期刊资料 (期刊编号) values ('P2')");
        tx.commit();
    }
    UpgradeSchema(db, f.ini);

    auto isbn = [&](const char *no) { return db.scalar("select ISBN from 图书资料 where 图书编号=?", {no}).toString(); };
    QCOMPARE(isbn("B1"), QStringLiteral("9787111076636"));
    // Without hyphens the value is copied unchanged, as ToIsbn13 returns it.
    QCOMPARE(isbn("B2"), QStringLiteral("7111076633"));
    QCOMPARE(isbn("B3"), QString());
    QCOMPARE(db.scalar("select count(*) from 图书资料 where ISBN='9787111076636'").toInt(), 1204);
    // B3 has no source ISBN, yet its new column is filled with an empty value rather than left
    // NULL.
    QCOMPARE(db.scalar("select count(*) from 图书资料 where ISBN is NULL").toInt(), 0);
    // Hyphens are stripped from the ISSN: 1002-1234 becomes 10021234.
    QCOMPARE(db.scalar("select ISSN from 期刊资料 where 期刊编号='P1'").toString(), QStringLiteral("10021234"));
    QCOMPARE(db.scalar("select count(*) from 期刊资料 where ISSN is NULL").toInt(), 0);
}

void TestSchemaUpgrade::existingLowerCaseColumnKept()
{
    Fixture f;
    // A lower-case isbn column that already exists is reused rather than added a second time, and
    // it is still filled.
    f.db().exec("alter table 图书资料 add isbn varchar(50)");
    f.db().exec("insert into 图书资料 (图书编号,标准ISBN) values ('B1','7-111-07663-3')");
    UpgradeSchema(f.db(), f.ini);
    QCOMPARE(f.db().columns("图书资料").filter(QRegularExpression("^isbn$", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    QCOMPARE(f.db().scalar("select isbn from 图书资料").toString(), QStringLiteral("9787111076636"));
}

void TestSchemaUpgrade::normalisationRunsOncePerIni()
{
    // UPDATE/ISBN=1 marks normalisation done before the first upgrade.
    Fixture f("[KP]\nISFIRSTRUN=0\n[UPDATE]\nISBN=1\n");
    Database &db = f.db();
    UpgradeSchema(db, f.ini);
    // These rows are inserted after the upgrade with wrong ISBN values, so a later rewrite would
    // show.
    db.exec("insert into 图书资料 (图书编号,标准ISBN,ISBN) values ('B1','7-111-07663-3','stale')");
    db.exec("insert into 图书资料 (图书编号,标准ISBN,ISBN) values ('B2','9787111076636','kept')");
    QList<QPair<int, int>> calls;
    auto progress = [&](int done, int total) { calls.append({done, total}); };

    // Marked done: nothing is rewritten.
    UpgradeSchema(db, f.ini, progress);
    QVERIFY(calls.isEmpty());
    QCOMPARE(db.scalar("select ISBN from 图书资料 where 图书编号='B1'").toString(), QStringLiteral("stale"));

    // The mark deleted from set.ini: the next start normalises again and marks it done.
    writeIni(f.t, "[KP]\nISFIRSTRUN=0\n[UPDATE]\n");
    // Only data is rewritten this time, so the count of schema changes is 0.
    QCOMPARE(UpgradeSchema(db, f.ini, progress), 0);
    QCOMPARE(db.scalar("select ISBN from 图书资料 where 图书编号='B1'").toString(), QStringLiteral("9787111076636"));
    QCOMPARE(db.scalar("select ISBN from 图书资料 where 图书编号='B2'").toString(), QStringLiteral("kept"));
    QVERIFY(!calls.isEmpty());
    // Progress is reported as (done, total) over the two rows in the table, from (0,2) to (2,2).
    QCOMPARE(calls.first(), qMakePair(0, 2));
    QCOMPARE(calls.last(), qMakePair(2, 2));
    QVERIFY(f.ini.ReadBoolKey("UPDATE", "ISBN"));
}

void TestSchemaUpgrade::userNamesBecomeUnique()
{
    // Names stored twice already: the upgrade goes on without the index...
    Fixture f;
    Database &db = f.db();
    db.exec("insert into 用户管理 (用户名,密码) values (?,?)", {QStringLiteral("甲"), "1"});
    db.exec("insert into 用户管理 (用户名,密码) values (?,?)", {QStringLiteral("甲"), "2"});
    db.exec("insert into 用户管理 (密码) values (?)", {"3"});
    // Rows with no name are not duplicates of each other.
    db.exec("insert into 用户管理 (密码) values (?)", {"4"});   // names left empty do not count
    // With 甲 stored twice, the upgrade finishes without the index, so a third 甲 can still be
    // inserted.
    UpgradeSchema(db, f.ini);
    db.exec("insert into 用户管理 (用户名,密码) values (?,?)", {QStringLiteral("甲"), "5"});

    // ... and makes it at the first start after they were told apart; from then on a second
    // user of a name cannot be stored, whoever writes it.
    db.exec("delete from 用户管理 where 用户名=? and 密码<>?", {QStringLiteral("甲"), "1"});
    QCOMPARE(UpgradeSchema(db, f.ini), 1);
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec("insert into 用户管理 (用户名,密码) values (?,?)", {QStringLiteral("甲"), "6"}));
    // The index covers updates as well: renaming a row to an existing name fails.
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec("update 用户管理 set 用户名=? where 密码=?", {QStringLiteral("超级用户"), "1"}));
    db.exec("insert into 用户管理 (用户名,密码) values (?,?)", {QStringLiteral("乙"), "7"});
    // The index already exists, so nothing changes and the count is 0.
    QCOMPARE(UpgradeSchema(db, f.ini), 0);
}

void TestSchemaUpgrade::oneParameterRowKept()
{
    // Rows two workstations once added beside the first go; the first, which the parameter
    // screens write, stays as it is.
    Fixture f;
    Database &db = f.db();
    db.exec("insert into SysParameter (PageSize) values (?)", {30});
    db.exec("insert into SysParameter (PageSize) values (?)", {40});
    db.exec("insert into SysParameter (PageSize) values (?)", {50});
    // The row with the lowest ID is the one that must survive, with its PageSize of 30.
    const int first = db.scalar("select min(ID) from SysParameter").toInt();
    UpgradeSchema(db, f.ini);
    QCOMPARE(db.scalar("select count(*) from SysParameter").toInt(), 1);
    QCOMPARE(db.scalar("select ID from SysParameter").toInt(), first);
    QCOMPARE(db.scalar("select PageSize from SysParameter").toInt(), 30);
    // A second run finds one row and removes nothing more.
    UpgradeSchema(db, f.ini);
    QCOMPARE(db.scalar("select count(*) from SysParameter").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
