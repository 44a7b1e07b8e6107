/*
 * Runs the same checks of Database on each engine row. It covers bound parameters and literals,
 * and money, dates and booleans round-tripping. It also covers Transaction rollback and nesting,
 * SchemaEditor, DbError, and locking between two connections opened by atSecondWorkstation. The
 * two-connection tests keep the first Transaction in an optional and end it through a scope guard,
 * so a failed check cannot leave the second connection blocked. makeTable gives each test the same
 * small table, built from a pipe-separated list of name*type specs.
 */
#include "Database.h"
#include "Money.h"
#include "SchemaEditor.h"
#include "SecondWorkstation.h"
#include "SqlDate.h"
#include "TestDb.h"

#include <QScopeGuard>
#include <QTest>
#include <optional>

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
    void serialisedWritersTakeTurns();
    void commitsReachTheDisk();
    void bulkWriteIsUndoneAfterwards();
};

static void makeTable(Database &db)
{
    // Six columns with ID generated; the trailing separator is accepted.
    SchemaEditor::createTableIfMissing(db, "图书资料",
        "ID*int identity(1,1)|图书编号*nvarchar(50) NULL|图书名称*nvarchar(225) NULL|定价*money default 0|"
        "入库时间*datetime NULL|包租*bit default FALSE|");
}

void TestDatabase::bindsChineseAndQuotes()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    // Quotes and injection-shaped text are bound as parameters and must come back unchanged.
    const QString title = QStringLiteral("O'Reilly \"红楼梦\" ' or '1'='1");
    t.db().exec("insert into 图书资料 (图书编号,图书名称) values (?,?)", {"00001", title});
    QCOMPARE(t.db().scalar("select 图书名称 from 图书资料 where 图书编号=?", {"00001"}).toString(), title);
    // When bound, the text is compared as a value and matches no row.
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
    // The false literal differs per engine, so the dialect supplies it.
    QCOMPARE(t.db().scalar("select count(*) from 图书资料 where 包租=" + t.db().dialect().falseValue()).toInt(), 1);
    QCOMPARE(Money::fromDb(t.db().scalar("select " + t.db().dialect().sumOrZero("定价") + " from 图书资料")),
             Money::parse("29.80"));
    // The datetime column is compared with a bound date text.
    QCOMPARE(t.db().scalar("select count(*) from 图书资料 where 入库时间<=?", {"2024-02-29"}).toInt(), 1);
}

void TestDatabase::transactionRollsBackOnThrow()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    try {
        Transaction tx(t.db());
        t.db().exec("insert into 图书资料 (图书编号) values ('a')");
        // Throws DbError, so commit is never reached. tx is then destroyed uncommitted, which
        // undoes the first insert.
        t.db().exec("insert into no_such_table values (1)");
        tx.commit();
        QFAIL("expected DbError");
    } catch (const DbError &) {
    }
    QCOMPARE(t.db().scalar("select count(*) from 图书资料").toInt(), 0);
    // The depth counter is back at zero after the rollback.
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
            // The inner commit happens inside the open outer transaction; the row is there once
            // the outer one commits.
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
    // The table exists, so nothing is created and false is returned.
    QVERIFY(!SchemaEditor::createTableIfMissing(t.db(), "图书资料", "ID*int identity(1,1)"));
    QVERIFY(SchemaEditor::addMissingColumns(t.db(), "图书资料", "批次*nvarchar(50) NULL|isbn*nvarchar(50) NULL"));
    // Names match without regard to case, so ISBN is found as isbn and nothing is added. The
    // trailing separator is ignored.
    QVERIFY(!SchemaEditor::addMissingColumns(t.db(), "图书资料", "ISBN*nvarchar(50) NULL|批次*nvarchar(50) NULL|"));
    // The six columns from makeTable plus 批次 and isbn make 8.
    QCOMPARE(t.db().columns("图书资料").size(), 8);
    // The key is generated.
    t.db().exec("insert into 图书资料 (图书编号) values ('x')");
    t.db().exec("insert into 图书资料 (图书编号) values ('y')");
    // The generated keys are 1 and 2.
    QCOMPARE(t.db().scalar("select max(ID) from 图书资料").toInt(), 2);
}

void TestDatabase::literalHelperDoublesQuotes()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    const Dialect &d = t.db().dialect();
    t.db().exec("insert into 图书资料 (图书名称) values (" + d.textLiteral("it's 'x'") + ")");
    QCOMPARE(t.db().scalar("select 图书名称 from 图书资料").toString(), QStringLiteral("it's 'x'"));
    // The column text is trimmed before it is wrapped.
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
        // The error keeps the failing statement text as well as the engine's message.
        QCOMPARE(e.sql(), QStringLiteral("select * from 不存在的表"));
    }
}

void TestDatabase::secondWriterWaitsForFirst()
{
    // Two desks lend the same copy at the same moment: the second desk's transaction waits for
    // the first one's, then its conditional update finds the copy lent and changes nothing.
    TestDb t(currentEngine());
    makeTable(t.db());
    t.db().exec("insert into 图书资料 (图书编号,图书名称) values ('1','在馆')");
    const QString lend = "update 图书资料 set 图书名称='借出' where 图书编号='1' and 图书名称<>'借出'";

    // Held in an optional so the guard below can end the transaction before the test leaves.
    std::optional<Transaction> tx(std::in_place, t.db());
    // The first desk's update changes its one row inside the open transaction.
    QCOMPARE(t.db().exec(lend), 1);
    // Runs on another connection. The handle tells whether it is still blocked, and get waits for
    // its result.
    auto second = atSecondWorkstation(t, [&lend](Database &db) {
        Transaction tx2(db);
        const int changed = db.exec(lend);
        tx2.commit();
        return changed;
    });
    auto endFirst = qScopeGuard([&] { tx.reset(); });   // a failed check must not leave the second waiting
    QVERIFY2(second->stillWaiting(), "the second writer did not wait for the open transaction");
    tx->commit();
    // Once the first commits, the second sees the copy lent, and its conditional update matches no
    // row.
    QCOMPARE(second->get(), 0);
    QCOMPARE(t.db().scalar("select 图书名称 from 图书资料 where 图书编号='1'").toString(), QString("借出"));
}

void TestDatabase::serialisedWritersTakeTurns()
{
    // A check by count holds at commit when the writers of the table take turns: of two
    // connections each adding a row "while there is none", only one adds it.
    TestDb t(currentEngine());
    makeTable(t.db());
    auto addIfNone = [](const Database &db, const QString &number) {
        Transaction tx(db);
        // Taken inside each writer's transaction, this makes the writers of the table run one at a
        // time.
        db.serialiseWriters("图书资料");
        const int added = db.exec("insert into 图书资料 (图书编号) select ? where not exists (select 1 from 图书资料)",
                                  {number});
        tx.commit();
        return added;
    };
    {
        std::optional<Transaction> tx(std::in_place, t.db());
        t.db().serialiseWriters("图书资料");
        QCOMPARE(t.db().exec("insert into 图书资料 (图书编号) select ? where not exists (select 1 from 图书资料)",
                             {"A"}),
                 1);
        auto second = atSecondWorkstation(t, [&](Database &db) { return addIfNone(db, "B"); });
        auto endFirst = qScopeGuard([&] { tx.reset(); });
        QVERIFY2(second->stillWaiting(), "the second writer did not wait");
        // Readers are not held up meanwhile.
        auto reader = atSecondWorkstation(t, [](Database &db) { return db.scalar("select count(*) from 图书资料").toInt(); });
        // The first insert is uncommitted, so a reader on another connection counts 0 without
        // waiting.
        QCOMPARE(reader->get(), 0);
        tx->commit();
        // After the first commits, the second finds a row and inserts nothing.
        QCOMPARE(second->get(), 0);
    }
    QCOMPARE(t.db().scalar("select count(*) from 图书资料").toInt(), 1);
    // Outside a transaction, serialiseWriters throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, t.db().serialiseWriters("图书资料"));   // only inside a transaction
}

void TestDatabase::commitsReachTheDisk()
{
    if (currentEngine() != TDBObject::pSQLite) QSKIP("the server's own setting on PostgreSQL");
    TestDb t(currentEngine());
    // FULL (2): the write-ahead log is synced at every commit, so a commit survives a power cut.
    QCOMPARE(t.db().scalar("PRAGMA synchronous").toInt(), 2);
    // Write-ahead logging mode.
    QCOMPARE(t.db().scalar("PRAGMA journal_mode").toString(), QString("wal"));
}

void TestDatabase::bulkWriteIsUndoneAfterwards()
{
    TestDb t(currentEngine());
    makeTable(t.db());
    const bool sqlite = currentEngine() == TDBObject::pSQLite;
    // The settings a bulk write changes, as one text to compare before, during and after.
    auto settings = [&] {
        if (sqlite)
            return t.db().scalar("PRAGMA temp_store").toString() + "/" + t.db().scalar("PRAGMA wal_autocheckpoint").toString();
        // On PostgreSQL the planner settings are read instead.
        return t.db().scalar("show enable_bitmapscan").toString() + "/" + t.db().scalar("show plan_cache_mode").toString();
    };
    const QString before = settings();
    {
        // While bulk lives, the settings take its values; leaving the scope restores them.
        const BulkWrite bulk(t.db());
        QCOMPARE(settings(), sqlite ? QString("2/10000") : QString("off/force_custom_plan"));
        // A failing row inside a savepoint is still undone alone.
        Transaction tx(t.db());
        t.db().exec("insert into 图书资料 (图书编号) values ('a')");
        t.db().run("SAVEPOINT row");
        // This row is undone alone by the rollback to the savepoint, so only 'a' is committed.
        t.db().exec("insert into 图书资料 (图书编号) values ('b')");
        t.db().run("ROLLBACK TO SAVEPOINT row");
        t.db().run("RELEASE SAVEPOINT row");
        tx.commit();
    }
    QCOMPARE(t.db().scalar("select count(*) from 图书资料").toInt(), 1);
    QCOMPARE(settings(), before);
    // Inside a transaction the settings are left alone (SQLite cannot change them there).
    Transaction tx(t.db());
    // Created inside tx, it changes nothing, as the next check shows.
    const BulkWrite inner(t.db());
    QCOMPARE(settings(), before);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
