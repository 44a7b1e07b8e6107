/*
 * Tests TBast's list fills, value lookup, serial numbering and year list on both engines, against
 * a lookup table that makeLookup fills. The Fixture sends messages to a ScriptedMessageSink
 * through a ScopedMessageSink, so each test can assert exactly which errors were reported. The
 * last test repeats the calls with no connection and with a closed one.
 */
#include "Clock.h"
#include "Database.h"
#include "MessageSink.h"
#include "SchemaEditor.h"
#include "TBast.h"
#include "TestDb.h"

#include <QComboBox>
#include <QTest>

// List fills, one-value queries and numbering on both engines.
class TestBast : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void fillListBySql();
    void fillDistinctList();
    void fillChoiceList();
    void comboFormsKeepEditText();
    void valueExistsBindsTrimmedValue();
    void nextSerial_data();
    void nextSerial();
    void nextSerialReportsFailingStatement();
    void fillYearList_data();
    void fillYearList();
    void withoutConnection();
};

namespace {
// A lookup table with the given values, inserted in order.
void makeLookup(Database &db, const QStringList &values)
{
    // The table is created only when missing, so a second call appends rows to the same table.
    SchemaEditor::createTableIfMissing(db, "单位部门", "ID*int identity(1,1)|名称*nvarchar(50) NULL|");
    for (const QString &v : values)
        db.exec("insert into 单位部门 (名称) values (?)", {v});
}

struct Fixture {
    // Members are built in declaration order, so messages exists before sink takes its address and
    // t exists before bast is given its connection.
    explicit Fixture(const QStringList &values = {}) : t(currentEngine()), sink(&messages)
    {
        makeLookup(t.db(), values);
        bast.setAdoConnection(&t.db());
    }
    TestDb t;
    ScriptedMessageSink messages;
    ScopedMessageSink sink;
    TBast bast;
};
}

void TestBast::fillListBySql()
{
    Fixture f({" 甲 ", "乙"});
    QStringList list{"old"};
    // Values come back trimmed, and the old entries are replaced.
    f.bast.FillListBySql(list, "select 名称 from 单位部门 order by ID");
    QCOMPARE(list, QStringList({"甲", "乙"}));
    // A failing statement reaches the caller and leaves the list alone.
    QVERIFY_THROWS_EXCEPTION(DbError, f.bast.FillListBySql(list, "select 无此列 from 单位部门"));
    QCOMPARE(list, QStringList({"甲", "乙"}));
    QVERIFY(f.messages.log.isEmpty());
}

void TestBast::fillDistinctList()
{
    Fixture f;
    QStringList list{"old"};
    // Empty table: the list keeps its entries.
    QVERIFY(!f.bast.FillDistinctList(list, "单位部门", "名称"));
    QCOMPARE(list, QStringList{"old"});
    // One distinct value: filled, but false.
    f.t.db().exec("insert into 单位部门 (名称) values ('甲 '),('甲 ')");
    // The two rows collapse to one trimmed value. The list is filled, but one distinct value still
    // returns false.
    QVERIFY(!f.bast.FillDistinctList(list, "单位部门", "名称"));
    QCOMPARE(list, QStringList{"甲"});
    // Two values: true.
    f.t.db().exec("insert into 单位部门 (名称) values ('乙 ')");
    QVERIFY(f.bast.FillDistinctList(list, "单位部门", "名称"));
    // Sorted because the query gives no fixed order for distinct values.
    list.sort();
    QCOMPARE(list, QStringList({"乙", "甲"}));
}

void TestBast::fillChoiceList()
{
    Fixture f;
    QStringList list{"old"};
    f.bast.FillChoiceList(list, "单位部门", "名称");
    // An empty table still replaces the list, leaving only the trailing 编辑 entry.
    QCOMPARE(list, QStringList{"编辑"});
    makeLookup(f.t.db(), {" 甲", "乙", "甲"});
    f.bast.FillChoiceList(list, "单位部门", "名称");
    QCOMPARE(list, QStringList({"甲", "乙", "甲", "编辑"}));   // no de-duplication
}

void TestBast::comboFormsKeepEditText()
{
    Fixture f({"甲", "乙"});
    QComboBox box;
    box.setEditable(true);
    box.addItem("旧");
    box.setEditText("正在输入");
    f.bast.FillChoiceList(&box, "单位部门", "名称");
    // Two values plus 编辑 replace the old item, while the typed edit text survives.
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.itemText(2), QStringLiteral("编辑"));
    QCOMPARE(box.currentText(), QStringLiteral("正在输入"));
    f.t.db().exec("delete from 单位部门");
    QVERIFY(!f.bast.FillDistinctList(&box, "单位部门", "名称"));
    QCOMPARE(box.count(), 3);   // empty result keeps the items
}

void TestBast::valueExistsBindsTrimmedValue()
{
    Fixture f({"O'Brien", "普通"});
    // The value is trimmed and bound as a parameter, so quotes are matched literally and the
    // injection-shaped text fails until a row holds it. "普" does not match "普通", so the match is
    // on the whole value.
    QVERIFY(f.bast.ValueExists("单位部门", "名称", "  O'Brien "));
    QVERIFY(f.bast.ValueExists("单位部门", "名称", "普通"));
    QVERIFY(!f.bast.ValueExists("单位部门", "名称", "' or '1'='1"));
    QVERIFY(!f.bast.ValueExists("单位部门", "名称", "普"));
    makeLookup(f.t.db(), {"' or '1'='1"});
    QVERIFY(f.bast.ValueExists("单位部门", "名称", "' or '1'='1"));
    QVERIFY(f.messages.log.isEmpty());
}

void TestBast::nextSerial_data()
{
    // The query orders by ID descending, as the error text below shows, so the newest row decides
    // the result. Examples: "0041" at width 4 gives 42, padded to "0042". "99" at width 2 gives
    // "100", which is not cut. Width 0 gives "8". " 12 " gives "013". Non-numeric, null or missing
    // values start at 1.
    QTest::addColumn<QStringList>("values");   // inserted in this order; the last one is newest
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0041 width 4") << QStringList{"0041"} << 4 << "0042";
    QTest::newRow("empty width 6") << QStringList{} << 6 << "000001";
    QTest::newRow("non-numeric") << QStringList{"A12"} << 4 << "0001";
    QTest::newRow("newest row, not the largest") << QStringList{"0100", "0041"} << 4 << "0042";
    QTest::newRow("longer than width not cut") << QStringList{"99"} << 2 << "100";
    QTest::newRow("width 0 pads nothing") << QStringList{"0007"} << 0 << "8";
    QTest::newRow("blanks around number") << QStringList{" 12 "} << 3 << "013";
    QTest::newRow("null value") << QStringList{QString()} << 3 << "001";
}

void TestBast::nextSerial()
{
    QFETCH(QStringList, values);
    QFETCH(int, width);
    QFETCH(QString, expected);
    Fixture f(values);
    // Preset so the test shows the output is always overwritten.
    QString out = "unchanged";
    f.bast.NextSerial("单位部门", "ID", out, width, "名称");
    QCOMPARE(out, expected);
    QVERIFY(f.messages.log.isEmpty());
}

void TestBast::nextSerialReportsFailingStatement()
{
    Fixture f({"0041"});
    QString out;
    f.bast.NextSerial("无此表", "ID", out, 4, "名称");
    // The failing statement still yields "0001" and logs one error that quotes the SQL.
    QCOMPARE(out, QStringLiteral("0001"));
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log[0].text, QStringLiteral("SQL内容:select 名称 from 无此表 order by ID desc参数有误！"));
    QCOMPARE(f.messages.log[0].kind, QStringLiteral("error"));
}

void TestBast::fillYearList_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("expected");
    QStringList eleven;
    // n <= 0 is treated as 10. The list holds the current year and the n years before it, so n = 3
    // gives four entries.
    for (int y = 2024; y >= 2014; --y)
        eleven << QString::number(y);
    QTest::newRow("0 means 10") << 0 << eleven;
    QTest::newRow("negative means 10") << -2 << eleven;
    QTest::newRow("3") << 3 << QStringList({"2024", "2023", "2022", "2021"});
}

void TestBast::fillYearList()
{
    QFETCH(int, n);
    QFETCH(QStringList, expected);
    FixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 0)));
    Clock::setCurrent(&clock);
    TBast bast;
    QStringList list{"old"};
    bast.FillYearList(list, n);
    // Reset before the comparison, so a failing QCOMPARE cannot leave the stack clock installed.
    Clock::setCurrent(nullptr);
    QCOMPARE(list, expected);
}

void TestBast::withoutConnection()
{
    ScriptedMessageSink messages;
    ScopedMessageSink scope(&messages);
    TBast bast;
    QStringList list{"old"};
    bast.FillListBySql(list, "select 1");
    bast.FillChoiceList(list, "单位部门", "名称");
    QVERIFY(!bast.FillDistinctList(list, "单位部门", "名称"));
    QVERIFY(!bast.ValueExists("单位部门", "名称", "x"));
    QCOMPARE(list, QStringList{"old"});
    // Each of the four calls logs one error, and the list keeps its old entry.
    QCOMPARE(messages.log.size(), 4);
    for (const auto &e : messages.log) {
        QCOMPARE(e.text, QStringLiteral("没有找到数据源！"));
        QCOMPARE(e.kind, QStringLiteral("error"));
    }
    // A closed connection counts as none.
    TestDb t(currentEngine());
    t.db().close();
    bast.setAdoConnection(&t.db());
    QVERIFY(!bast.ValueExists("单位部门", "名称", "x"));
    // The closed connection adds a fifth error.
    QCOMPARE(messages.log.size(), 5);
}

QTEST_MAIN(TestBast)
#include "tst_bast.moc"
