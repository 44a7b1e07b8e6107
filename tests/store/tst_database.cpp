#include "Database.h"
#include "Money.h"
#include "SchemaEditor.h"
#include "SqlDate.h"
#include "TestDb.h"

#include <QTest>

// The connection, the dialect and transactions behave the same on both engines.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void bindsChineseAndQuotes();
    void moneyAndDatesRoundTrip();
    void transactionRollsBackOnThrow();
    void nestedTransactionCommitsOnce();
    void schemaEditorAddsOnlyMissing();
    void literalHelperDoublesQuotes();
    void failedStatementThrowsWithText();
    void secondWriterWaitsForFirst();
};

static void makeTable(Database &db)
{
    SchemaEditor::createTableIfMissing(db, "图书资料",
        "ID*int identity(1,1)|图书编号*nvarchar(50) NULL|图书名称*nvarchar(225) NULL|定价*money default 0|"
        "入库时间*datetime NULL|包租*bit default FALSE|");
}

void TestDatabase::bindsChineseAndQuotes()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    const QString title = QStringLiteral("O'Reilly \"红楼梦\" ' or '1'='1");
    t.db().exec("insert into 图书资料 (图书编号,图书名称) values (?,?)", {"00001", title});
    QCOMPARE(t.db().scalar("select 图书名称 from 图书资料 where 图书编号=?", {"00001"}).toString(), title);
    QVERIFY(!t.db().exists("select 1 from 图书资料 where 图书名称=?", {"' or '1'='1"}));
}

void TestDatabase::moneyAndDatesRoundTrip()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    t.db().exec("insert into 图书资料 (图书编号,定价,入库时间,包租) values (?,?,?,?)",
                {"1", Money::parse("29.80").toDb(), SqlDate::bindDate(QDate(2024, 2, 29)), true});
    QSqlQuery q = t.db().run("select 定价,入库时间,包租 from 图书资料");
    QVERIFY(q.next());
    QCOMPARE(Money::fromDb(q.value(0)), Money::parse("29.80"));
    QCOMPARE(SqlDate::toDate(q.value(1)), QDate(2024, 2, 29));
    QCOMPARE(q.value(2).toBool(), true);
    // Default of a boolean column written with the engine's literal.
    t.db().exec("insert into 图书资料 (图书编号) values ('2')");
    QCOMPARE(t.db().scalar("select count(*) from 图书资料 where 包租=" + t.db().dialect().falseValue()).toInt(), 1);
    QCOMPARE(Money::fromDb(t.db().scalar("select " + t.db().dialect().sumOrZero("定价") + " from 图书资料")),
             Money::parse("29.80"));
    QCOMPARE(t.db().scalar("select count(*) from 图书资料 where 入库时间<=?", {"2024-02-29"}).toInt(), 1);
}

void TestDatabase::transactionRollsBackOnThrow()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    try {
        Transaction tx(t.db());
        t.db().exec("insert into 图书资料 (图书编号) values ('a')");
        t.db().exec("insert into no_such_table values (1)");
        tx.commit();
        QFAIL("expected DbError");
    } catch (const DbError &) {
    }
    QCOMPARE(t.db().scalar("select count(*) from 图书资料").toInt(), 0);
    QCOMPARE(t.db().transactionDepth(), 0);
}

void TestDatabase::nestedTransactionCommitsOnce()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    {
        Transaction outer(t.db());
        {
            Transaction inner(t.db());
            t.db().exec("insert into 图书资料 (图书编号) values ('a')");
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(t.db().scalar("select count(*) from 图书资料").toInt(), 1);
}

void TestDatabase::schemaEditorAddsOnlyMissing()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    QVERIFY(!SchemaEditor::createTableIfMissing(t.db(), "图书资料", "ID*int identity(1,1)"));
    QVERIFY(SchemaEditor::addMissingColumns(t.db(), "图书资料", "批次*nvarchar(50) NULL|isbn*nvarchar(50) NULL"));
    QVERIFY(!SchemaEditor::addMissingColumns(t.db(), "图书资料", "ISBN*nvarchar(50) NULL|批次*nvarchar(50) NULL|"));
    QCOMPARE(t.db().columns("图书资料").size(), 8);
    // The key is generated.
    t.db().exec("insert into 图书资料 (图书编号) values ('x')");
    t.db().exec("insert into 图书资料 (图书编号) values ('y')");
    QCOMPARE(t.db().scalar("select max(ID) from 图书资料").toInt(), 2);
}

void TestDatabase::literalHelperDoublesQuotes()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    const Dialect &d = t.db().dialect();
    t.db().exec("insert into 图书资料 (图书名称) values (" + d.textLiteral("it's 'x'") + ")");
    QCOMPARE(t.db().scalar("select 图书名称 from 图书资料").toString(), QStringLiteral("it's 'x'"));
    QCOMPARE(d.sumOrZero("  金额 "), QStringLiteral("coalesce(sum(金额),0)"));
    QCOMPARE(d.countOrZero("ID"), QStringLiteral("coalesce(count(ID),0)"));
}

void TestDatabase::failedStatementThrowsWithText()
{
    TestDb t(currentEngine());
    try {
        t.db().run("select * from 不存在的表");
        QFAIL("expected DbError");
    } catch (const DbError &e) {
        QVERIFY(!e.message().isEmpty());
        QCOMPARE(e.sql(), QStringLiteral("select * from 不存在的表"));
    }
}

void TestDatabase::secondWriterWaitsForFirst()
{
    // A conditional update inside a transaction lets only one of two desks win.
    TestDb t(currentEngine());
    makeTable(t.db());
    t.db().exec("insert into 图书资料 (图书编号,图书名称) values ('1','在馆')");
    auto other = t.openAnother("desk2");
    int first = 0;
    {
        Transaction tx(t.db());
        first = t.db().exec("update 图书资料 set 图书名称='借出' where 图书编号='1' and 图书名称<>'借出'");
        tx.commit();
    }
    Transaction tx2(*other);
    const int second = other->exec("update 图书资料 set 图书名称='借出' where 图书编号='1' and 图书名称<>'借出'");
    tx2.commit();
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
