/*
 * Tests keyset paging through ShowPage on each configured engine. It also tests SplitSelect and
 * ExtractWhereAndGroupBy, which take the table, fields, condition and group-by tail out of a
 * builder's select. Fixture creates table 翻页测试 with an identity key and can delete every fifth row
 * so the keys have gaps. Its page method wraps ShowPage so that consecutive calls share one
 * PageState. Its keys method gives the expected newest-first order straight from SQL. Refusals and
 * failures go to a ScriptedMessageSink installed through ScopedMessageSink, so the tests read its
 * log.
 */
#include "Database.h"
#include "MessageSink.h"
#include "Pager.h"
#include "SchemaEditor.h"
#include "TestDb.h"

#include <QSet>
#include <QTest>

// Keyset paging on both engines, and the splitting of builder statements.
class TestPager : public QObject {
    Q_OBJECT
private slots:
    // Global data rows from addEngineRows make QtTest repeat every slot once per row, and init
    // applies SKIP_UNLESS_ENGINE before each one.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void walksPagesNewestFirst();
    void refusesBeyondTheEnds();
    void emptyTable();
    void pageSizeZeroMeansHundred();
    void orConditionNeverRepeatsRows_data();
    void orConditionNeverRepeatsRows();
    void valuesWithKeywordsAndQuotes();
    void failingConditionChangesNothing();

    void splitSelect_data();
    void splitSelect();
};

namespace {

const QString Table = QStringLiteral("翻页测试");
const QString Fields = QStringLiteral("*");
const QString Key = QStringLiteral("ID");

// 150 rows inserted, every fifth deleted: 120 rows with gaps in the key. 类别 cycles A, B, C.
struct Fixture {
    // With the defaults, IDs 1 to 150 are inserted and 5, 10, ..., 150 deleted, leaving 120 rows.
    // 类别 for row i is 'A' plus (i-1) mod 3, so rows 1, 4 and 7 are A.
    explicit Fixture(int rows = 150, bool gaps = true) : t(currentEngine()), sink(&messages)
    {
        Database &db = t.db();
        SchemaEditor::createTableIfMissing(db, Table, "ID*int identity(1,1)|名称*nvarchar(50) NULL|类别*nvarchar(10) NULL");
        Transaction tx(db);
        for (int i = 1; i <= rows; ++i)
            db.exec("insert into 翻页测试 (名称,类别) values (?,?)",
                    {QStringLiteral("第%1行").arg(i), QString(QChar('A' + (i - 1) % 3))});
        if (gaps) db.exec("delete from 翻页测试 where ID % 5 = 0");
        tx.commit();
    }
    // The keys of the table, newest first.
    QList<qint64> keys(const QString &condition = {})
    {
        QList<qint64> out;
        // condition is pasted into the SQL as it stands, so tests pass the same text they give the
        // pager and compare the two key lists.
        QSqlQuery q = t.db().run("select ID from 翻页测试" + (condition.isEmpty() ? QString() : " where " + condition)
                                 + " order by ID desc");
        while (q.next()) out << q.value(0).toLongLong();
        return out;
    }
    PageResult page(bool recount, PageAction action, int size = 50, const QString &where = {})
    {
        PageQuery q;
        q.table = Table;
        q.fields = Fields;
        q.key = Key;
        q.where = where;
        q.pageSize = size;
        // state persists between calls, so each action moves on from the previous page. recount
        // makes ShowPage count the rows anew.
        return ShowPage(t.db(), messages, q, action, state, recount);
    }
    TestDb t;
    ScriptedMessageSink messages;
    ScopedMessageSink sink;
    // Tests copy this state before a call and compare afterwards, to prove that refused or failed
    // calls leave it unchanged.
    PageState state;
};

QList<qint64> keysOf(const PageResult &r)
{
    QList<qint64> out;
    for (const QSqlRecord &rec : r.rows) out << rec.value("ID").toLongLong();
    return out;
}
}

void TestPager::walksPagesNewestFirst()
{
    Fixture f;
    const QList<qint64> all = f.keys();
    QCOMPARE(all.size(), 120);

    // from and count index into all, the newest-first list of keys.
    struct Step { bool recount; PageAction action; int from; int count; const char *label; };
    // With 120 rows at 50 per page there are pages of 50, 50 and a remainder of 20. The last page
    // is all[100..119], and PriorPage from there gives all[50..99].
    const Step steps[] = {
        {true, FirstPage, 0, 50, "页数:第1页/共3页"},
        {false, NextPage, 50, 50, "页数:第2页/共3页"},
        {false, LastPage, 100, 20, "页数:第3页/共3页"},     // the remainder, shown newest first
        {false, PriorPage, 50, 50, "页数:第2页/共3页"},     // fetched from below, shown newest first
        {false, NextPage, 100, 20, "页数:第3页/共3页"},
        {false, FirstPage, 0, 50, "页数:第1页/共3页"},
        {false, NextPage, 50, 50, "页数:第2页/共3页"},
        {false, PriorPage, 0, 50, "页数:第1页/共3页"},
    };
    for (const Step &s : steps) {
        const PageResult r = f.page(s.recount, s.action);
        QVERIFY2(r.shown(), qPrintable(r.error));
        QCOMPARE(keysOf(r), all.mid(s.from, s.count));
        QCOMPARE(r.label, QString::fromUtf8(s.label));
        // The last page asks for the remainder only.
        QVERIFY(r.sql.endsWith(s.action == LastPage ? QString(" limit 20") : QString(" limit 50")));
    }
    QCOMPARE(f.state.pageCount, 3);
    QCOMPARE(f.state.remainder, 20);
    // No move here goes past an end, so nothing is reported.
    QVERIFY(f.messages.log.isEmpty());
}

void TestPager::refusesBeyondTheEnds()
{
    Fixture f;
    QVERIFY(f.page(true, FirstPage).shown());
    // On page 1, FirstPage and PriorPage are both refused with no rows and an unchanged state. The
    // info message must include its trailing spaces.
    for (PageAction action : {FirstPage, PriorPage}) {
        const PageState before = f.state;
        const PageResult r = f.page(false, action);
        QCOMPARE(r.status, PageResult::Refused);
        QVERIFY(r.rows.isEmpty());
        QCOMPARE(f.state, before);
        QCOMPARE(r.label, QString("页数:第1页/共3页"));
        QCOMPARE(f.messages.log.last().text, QString("已是首页!    "));
        QCOMPARE(f.messages.log.last().kind, QString("infor"));
    }
    QVERIFY(f.page(false, LastPage).shown());
    // On the last page, NextPage and LastPage are refused the same way with the 已是尾页 message.
    for (PageAction action : {NextPage, LastPage}) {
        const PageState before = f.state;
        QCOMPARE(f.page(false, action).status, PageResult::Refused);
        QCOMPARE(f.state, before);
        QCOMPARE(f.messages.log.last().text, QString("已是尾页!    "));
    }
    // Four refusals give exactly four messages.
    QCOMPARE(f.messages.log.size(), 4);
    // The first page with a recount is always fetched, counting anew.
    QVERIFY(f.page(true, FirstPage).shown());
    QCOMPARE(f.state.currentPage, 1);
}

void TestPager::emptyTable()
{
    // Zero rows leave pageCount at 0, yet the label reads page 1 of 1 and the result still lists
    // the column names.
    Fixture f(0);
    const PageResult r = f.page(true, FirstPage);
    QVERIFY(r.shown());
    QVERIFY(r.rows.isEmpty());
    QVERIFY(r.columns.indexOf("名称") >= 0);   // the grid can still show its titles
    QCOMPARE(r.label, QString("页数:第1页/共1页"));
    QCOMPARE(f.state.pageCount, 0);
    // Every move is refused: FirstPage and PriorPage as the first page, NextPage and LastPage as
    // the last.
    for (PageAction action : {FirstPage, PriorPage, NextPage, LastPage})
        QCOMPARE(f.page(false, action).status, PageResult::Refused);
    QCOMPARE(f.messages.texts(), QStringList({"已是首页!    ", "已是首页!    ", "已是尾页!    ", "已是尾页!    "}));
    // A condition matching nothing shows an empty page with the same label.
    Fixture g;
    const PageResult none = g.page(true, FirstPage, 50, "类别='Z'");
    QVERIFY(none.shown());
    QVERIFY(none.rows.isEmpty());
    QCOMPARE(none.label, QString("页数:第1页/共1页"));
}

void TestPager::pageSizeZeroMeansHundred()
{
    Fixture f;
    // Any size at or below zero counts as 100. So 120 rows make two pages, the second holding 20.
    // State is reset so each size starts fresh.
    for (int size : {0, -5}) {
        f.state = PageState();
        QCOMPARE(f.page(true, FirstPage, size).rows.size(), 100);
        QCOMPARE(f.state.pageCount, 2);
        const PageResult last = f.page(false, LastPage, size);
        QCOMPARE(last.rows.size(), 20);
        QCOMPARE(last.label, QString("页数:第2页/共2页"));
    }
}

void TestPager::orConditionNeverRepeatsRows_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("bare") << "类别='A' or 类别='B'";
    // The condition may arrive bare or with a leading where in either case, as builder statements
    // give it. All three forms must page the same way.
    QTest::newRow("with where") << " where 类别='A' or 类别='B'";
    QTest::newRow("upper case WHERE") << "WHERE 类别='A' or 类别='B'";
}

void TestPager::orConditionNeverRepeatsRows()
{
    QFETCH(QString, where);
    Fixture f;
    // The test expects 80 matching rows, so 30 per page gives three pages of 30, 30 and 20.
    const QList<qint64> expected = f.keys("类别='A' or 类别='B'");
    QCOMPARE(expected.size(), 80);

    // Walking every page and comparing with the plain query shows that no row is repeated or
    // skipped when the condition contains or.
    QList<qint64> seen = keysOf(f.page(true, FirstPage, 30, where));
    QCOMPARE(f.state.pageCount, 3);
    while (f.state.currentPage < f.state.pageCount) {
        const PageResult r = f.page(false, NextPage, 30, where);
        QVERIFY2(r.shown(), qPrintable(r.error));
        seen += keysOf(r);
    }
    QCOMPARE(seen, expected);
    // Back from the last page the previous one is the middle page again.
    QCOMPARE(keysOf(f.page(false, PriorPage, 30, where)), expected.mid(30, 30));
    QCOMPARE(keysOf(f.page(false, LastPage, 30, where)), expected.mid(60));
}

void TestPager::valuesWithKeywordsAndQuotes()
{
    Fixture f(3, false);
    // The value holds an apostrophe, double quotes, parentheses and the keywords the splitter
    // looks for.
    const QString odd = QStringLiteral("it's where \"x\" from (group by) order by y");
    f.t.db().exec("update 翻页测试 set 名称=? where ID=2", {odd});
    // textLiteral gives the engine's quoted form of the value, and the splitter must return this
    // condition unchanged.
    const QString condition = "名称=" + f.t.db().dialect().textLiteral(odd);

    // Through the builder's statement and the splitter into the pager.
    QString where, groupBy = "stale";
    QVERIFY(ExtractWhereAndGroupBy("select * from 翻页测试 where " + condition + " order by ID", where, groupBy));
    QCOMPARE(where, condition);
    QCOMPARE(groupBy, QString());
    const PageResult r = f.page(true, FirstPage, 50, where);
    QVERIFY2(r.shown(), qPrintable(r.error));
    QCOMPARE(keysOf(r), QList<qint64>({2}));
    QCOMPARE(r.rows.first().value("名称").toString(), odd);
}

void TestPager::failingConditionChangesNothing()
{
    Fixture f;
    QVERIFY(f.page(true, FirstPage).shown());
    QVERIFY(f.page(false, NextPage).shown());
    const PageState before = f.state;
    // An unknown column makes the query fail both when moving on and when recounting. Either way
    // the result is Failed, the state and the page 2 of 3 label are kept, and exactly one error
    // message equal to r.error is logged.
    for (bool recount : {false, true}) {
        f.messages.clear();
        const PageResult r = f.page(recount, recount ? FirstPage : NextPage, 50, "没有这列=1");
        QCOMPARE(r.status, PageResult::Failed);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(f.state, before);
        QCOMPARE(r.label, QString("页数:第2页/共3页"));
        QCOMPARE(f.messages.log.size(), 1);
        QCOMPARE(f.messages.log.first().kind, QString("error"));
        QCOMPARE(f.messages.log.first().text, r.error);
    }
    // The list goes on from where it was.
    QCOMPARE(keysOf(f.page(false, NextPage)), f.keys().mid(100));
}

void TestPager::splitSelect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("whereIn");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("groupBy");
    QTest::addColumn<QString>("fields");

    // whereIn is the condition already held. A statement without where keeps it; otherwise both
    // are joined as (old) and (new), with the old leading where removed. order by is dropped, and
    // group by goes to groupBy with a leading space.
    QTest::newRow("condition, order by dropped")
        << "select * from 图书借阅信息 where 状态='未还' and 姓名 like '%王%' order by ID" << ""
        << true << "图书借阅信息" << "状态='未还' and 姓名 like '%王%'" << "" << "*";
    QTest::newRow("condition to the end") << "select * from T where a=1" << "" << true << "T" << "a=1" << "" << "*";
    QTest::newRow("group by ends the condition")
        << "select 分类名, count(ID) as 数量 from T where (a=1 or b=2) group by 分类名 order by 分类名" << ""
        << true << "T" << "(a=1 or b=2)" << " group by 分类名" << "分类名, count(ID) as 数量";
    QTest::newRow("no where keeps the old condition") << "select a,b from T order by a" << "x=1"
        << true << "T" << "x=1" << "" << "a,b";
    QTest::newRow("no where, group by") << "select a from T  group by  a" << "" << true << "T" << "" << " group by a" << "a";
    QTest::newRow("old condition joined")
        << "select * from T where c=3" << "a=1 or b=2" << true << "T" << "(a=1 or b=2) and (c=3)" << "" << "*";
    QTest::newRow("old condition with where") << "select * from T where c=3" << " where a=1" << true << "T"
        << "(a=1) and (c=3)" << "" << "*";
    QTest::newRow("keywords inside a value")
        << "select * from T where 名称='x where y from z group by w order by v' and 作者='O''Brien' order by ID" << ""
        << true << "T" << "名称='x where y from z group by w order by v' and 作者='O''Brien'" << "" << "*";
    QTest::newRow("subquery") << "select * from T where ID in (select id from U where x=1 order by id) order by ID"
        << "" << true << "T" << "ID in (select id from U where x=1 order by id)" << "" << "*";
    QTest::newRow("words inside names") << "select fromage, whereabouts from T_from where selected=1" << "" << true
        << "T_from" << "selected=1" << "" << "fromage, whereabouts";
    // No from, a statement that is not a select, or upper-case keywords make the call return false
    // and leave every output at its input.
    QTest::newRow("no from") << "select 1" << "x=1" << false << "old" << "x=1" << "old tail" << "old";
    QTest::newRow("no select") << "delete from T where a=1" << "x=1" << false << "old" << "x=1" << "old tail" << "old";
    QTest::newRow("case-sensitive") << "SELECT * FROM T WHERE a=1" << "" << false << "old" << "" << "old tail" << "old";
}

void TestPager::splitSelect()
{
    QFETCH(QString, sql);
    QFETCH(QString, whereIn);
    QString table = "old", groupBy = "old tail", fields = "old", where = whereIn;
    // QTEST compares the value with the named column of the current data row.
    QTEST(SplitSelect(sql, table, groupBy, where, fields), "ok");
    QTEST(table, "table");
    QTEST(where, "where");
    QTEST(groupBy, "groupBy");
    QTEST(fields, "fields");

    // ExtractWhereAndGroupBy must agree with SplitSelect on where and the group-by tail for every
    // row, including the rows where both leave them unchanged.
    QString where2 = whereIn, groupBy2 = "old tail";
    ExtractWhereAndGroupBy(sql, where2, groupBy2);
    QCOMPARE(where2, where);
    QCOMPARE(groupBy2, groupBy);
}

QTEST_MAIN(TestPager)
#include "tst_pager.moc"
