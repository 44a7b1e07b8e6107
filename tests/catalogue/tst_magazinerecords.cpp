// The rules of the periodical catalogue without widgets: saving and correcting issues, a run of
// issues in one entry, refused input and two workstations at once. What periodicals share with
// books (taken, counted and lent numbers) is in tst_cataloguerecords.
#include "CatalogueFixture.h"
#include "CatalogueRules.h"
#include "MagazineRecords.h"
#include "SqlDate.h"

#include <QTest>
#include <barrier>
#include <thread>

using namespace CatalogueFixture;

namespace {

MagazineRecord typedRecord()
{
    // Every field is filled. The title and editor carry quotes and SQL fragments, and the memo
    // carries a line break, so a round trip shows that they are stored exactly as typed.
    MagazineRecord r;
    r.number = QStringLiteral("M0100");
    r.title = QStringLiteral("读者'文摘\"; delete from 期刊资料; --");
    r.issn = QStringLiteral("1002-1234");
    r.pubType = QStringLiteral("月刊");
    r.issue = QStringLiteral("2024年第5期");
    r.runningIssue = QStringLiteral("321");
    r.classCode = QStringLiteral("Z228");
    r.className = QStringLiteral("综合");
    r.editor = QStringLiteral("王五 ' or 1=1");
    r.priceText = QStringLiteral("8.50");
    r.publisher = QStringLiteral("读者出版社");
    r.city = QStringLiteral("兰州");
    r.pubDate = QDate(2024, 5, 1);
    r.position = QStringLiteral("期刊架1");
    r.pages = QStringLiteral("64页");
    r.size = QStringLiteral("16开");
    r.language = QStringLiteral("中文");
    r.accessory = QStringLiteral("无");
    r.printType = QStringLiteral("彩印");
    r.secret = QStringLiteral("公开");
    r.inDate = QDate(2024, 5, 20);
    r.memo = QStringLiteral("备注\n第二行");
    return r;
}

void compareTexts(const MagazineRecord &a, const MagazineRecord &b)
{
    QCOMPARE(a.number, b.number);
    QCOMPARE(a.title, b.title);
    QCOMPARE(a.issn, b.issn);
    QCOMPARE(a.pubType, b.pubType);
    QCOMPARE(a.issue, b.issue);
    QCOMPARE(a.runningIssue, b.runningIssue);
    QCOMPARE(a.classCode, b.classCode);
    QCOMPARE(a.className, b.className);
    QCOMPARE(a.editor, b.editor);
    QCOMPARE(Money::parseTyped(a.priceText), Money::parseTyped(b.priceText));
    QCOMPARE(a.publisher, b.publisher);
    QCOMPARE(a.city, b.city);
    QCOMPARE(a.pubDate, b.pubDate);
    QCOMPARE(a.position, b.position);
    QCOMPARE(a.pages, b.pages);
    QCOMPARE(a.size, b.size);
    QCOMPARE(a.language, b.language);
    QCOMPARE(a.accessory, b.accessory);
    QCOMPARE(a.printType, b.printType);
    QCOMPARE(a.secret, b.secret);
    QCOMPARE(a.inDate, b.inDate);
    QCOMPARE(a.memo, b.memo);
    QCOMPARE(a.picture, b.picture);
}

} // namespace

class TestMagazineRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void saveReopenChange();
    void yearOfIssues();
    void refusedPlans_data();
    void refusedPlans();
    void refusedInput_data();
    void refusedInput();
    void recalls();
    void racingSaves();
};

void TestMagazineRecords::saveReopenChange()
{
    Fixture f;
    MagazineRecords rules(f.db(), f.clock, f.sink);
    MagazineRecord r = typedRecord();
    const MagazineRecord typed = r;
    // A successful save assigns r.id, and that id is used to load the record back.
    QVERIFY2(rules.save(r), qPrintable(f.sink.last()));
    MagazineRecord stored = *rules.load(r.id);
    compareTexts(stored, typed);
    QCOMPARE(stored.issnPlain, QStringLiteral("10021234"));
    QCOMPARE(stored.status, QStringLiteral("在馆"));
    QCOMPARE(stored.loanCount, 0);
    QCOMPARE(f.count(QStringLiteral("select count(*) from 期刊资料 where 标准ISBN='1002-1234' and ISSN='10021234'")), 1);

    stored.number = QStringLiteral("M0200");
    stored.title = QStringLiteral("新名");
    stored.issn = QStringLiteral("2000-0001");
    // An empty QDate clears the publication date, and the reload compares it as empty too.
    stored.pubDate = QDate();
    stored.priceText = QStringLiteral("12");
    const MagazineRecord edited = stored;
    QVERIFY2(rules.save(stored), qPrintable(f.sink.last()));
    // stored keeps its id, so the changed number M0200 updates the same row and the count stays 1.
    QCOMPARE(f.magazines(), 1);
    const MagazineRecord again = *rules.load(r.id);
    compareTexts(again, edited);
    QCOMPARE(again.issnPlain, QStringLiteral("20000001"));
}

// Year 2024, issues 1 to 12 from running number 100: twelve rows, numbers counted up.
void TestMagazineRecords::yearOfIssues()
{
    Fixture f;
    MagazineRecords rules(f.db(), f.clock, f.sink);
    MagazineRecord r = typedRecord();
    r.number = QStringLiteral("00100");
    MagazineIssuePlan plan;
    plan.many = true;
    plan.year = 2024;
    plan.firstIssue = 1;
    plan.lastIssue = 12;
    plan.firstRunning = 100;
    QStringList numbers;
    // With a plan the save writes one row per issue and returns the numbers it used through the
    // last argument.
    QVERIFY2(rules.save(r, plan, nullptr, &numbers), qPrintable(f.sink.last()));
    QCOMPARE(numbers.size(), 12);
    QCOMPARE(f.magazines(), 12);
    QSqlQuery q = f.db().run(QStringLiteral("select 期刊编号,刊次,总刊次,期刊名称,出版日期,状态 from 期刊资料 order by ID"));
    for (int i = 0; i < 12; ++i) {
        QVERIFY(q.next());
        // The numbers count up from 00100 to 00111 with the five-digit width kept, and the running
        // number goes 100 to 111.
        QCOMPARE(q.value(0).toString(), QStringLiteral("%1").arg(100 + i, 5, 10, QLatin1Char('0')));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024年第%1期").arg(i + 1));
        QCOMPARE(q.value(2).toString(), QString::number(100 + i));
        QCOMPARE(q.value(3).toString(), typedRecord().title);
        // Every row of the run has no publication date, even though typedRecord sets 2024-05-01.
        QVERIFY(q.value(4).isNull());
        QCOMPARE(q.value(5).toString(), QStringLiteral("在馆"));
    }
}

void TestMagazineRecords::refusedPlans_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("running");
    QTest::addColumn<QString>("message");
    QTest::newRow("last below first") << 5 << 3 << 1 << "结束的期数（第3期）不能小于起始的期数（第5期），请重新设置！";
    QTest::newRow("issue 0") << 0 << 3 << 1 << "期数的范围限制在1～99之间！";
    QTest::newRow("issue 100") << 1 << 100 << 1 << "期数的范围限制在1～99之间！";
    QTest::newRow("running too big") << 1 << 2 << 100000 << "起始总刊次的范围限制在0～99999之间！";
}

void TestMagazineRecords::refusedPlans()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, running);
    QFETCH(QString, message);
    Fixture f;
    MagazineRecords rules(f.db(), f.clock, f.sink);
    MagazineRecord r = typedRecord();
    MagazineRecords::Field focus = MagazineRecords::Field::None;
    // The braced plan is, in order: many, year, first issue, last issue and first running number,
    // as set field by field in yearOfIssues.
    QVERIFY(!rules.save(r, {true, 2024, first, last, running}, &focus));
    QCOMPARE(f.sink.texts(), QStringList{message});
    // Every plan refusal gives one message, points focus at the plan settings and stores nothing.
    QCOMPARE(focus, MagazineRecords::Field::Plan);
    QCOMPARE(f.magazines(), 0);
}

void TestMagazineRecords::refusedInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty number") << "number" << "" << "期刊编号不能为空值！";
    // A title that is only a tab counts as empty.
    QTest::newRow("empty title") << "title" << "\t" << "期刊名称不能为空值！";
    // Pasted text over the length limit is refused with the limit named: 225 characters for the
    // title and 50 for the ISSN.
    QTest::newRow("pasted title") << "title" << QString(10000, QChar(u'刊')) << "期刊名称的内容过长，最多只能输入225个字符！";
    QTest::newRow("pasted issn") << "issn" << QString(10000, QChar(u'1')) << "标准ISSN的内容过长，最多只能输入50个字符！";
    // A comma as the decimal sign is refused, with the shared price message from CatalogueRules.
    QTest::newRow("price") << "price" << "8,5" << CatalogueRules::badPriceText();
    QTest::newRow("date") << "date" << "3000-01-01" << CatalogueRules::badDateText("出版日期");
    QTest::newRow("picture") << "picture" << "\xFF\xD8 broken" << "图片格式无法识别！";
}

void TestMagazineRecords::refusedInput()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Fixture f;
    MagazineRecords rules(f.db(), f.clock, f.sink);
    MagazineRecord r = typedRecord();
    if (field == "number") r.number = value;
    else if (field == "title") r.title = value;
    else if (field == "issn") r.issn = value;
    else if (field == "price") r.priceText = value;
    else if (field == "date") r.pubDate = QDate::fromString(value, Qt::ISODate);
    else if (field == "picture") r.picture = value.toLatin1();
    QVERIFY(!rules.save(r));
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.magazines(), 0);
}

void TestMagazineRecords::recalls()
{
    Fixture f;
    MagazineRecords rules(f.db(), f.clock, f.sink);
    MagazineRecord r = typedRecord();
    QVERIFY(rules.save(r));
    // findByIssn matches the ISSN in its hyphenated form as typed, and the plain form finds
    // nothing.
    QCOMPARE(rules.findByIssn(QStringLiteral("1002-1234"))->number, QStringLiteral("M0100"));
    QVERIFY(!rules.findByIssn(QStringLiteral("10021234")));   // the standard form as typed
    QCOMPARE(rules.findByTitle(typedRecord().title)->issn, QStringLiteral("1002-1234"));
    // The title lookup matches only the exact text, so quote characters in the search find
    // nothing.
    QVERIFY(!rules.findByTitle(QStringLiteral("' or 1=1 --")));
}

// Two workstations store a run of issues from the same first number at once: one gets them all,
// the other none.
void TestMagazineRecords::racingSaves()
{
    Fixture f;
    // Without the unique index the check inside the save must hold on its own.
    f.db().exec(QStringLiteral("drop index ux_期刊资料_期刊编号"));
    const DbConfig config = f.current.test().config();
    // Both threads meet at the barrier before saving, so the two saves overlap. A thread that
    // cannot open its connection still arrives, so the other thread is not left waiting.
    std::barrier sync(2);
    bool saved[2] = {false, false};
    QString setupError[2];
    auto desk = [&](int who) {
        // Each thread opens its own named connection and has its own sink and clock, so nothing is
        // shared between threads except the database.
        Database db(QStringLiteral("mdesk-%1").arg(who));
        if (!db.open(config)) {
            setupError[who] = db.lastError();
            sync.arrive_and_wait();
            return;
        }
        ScriptedMessageSink sink;
        FixedClock clock;
        MagazineRecords rules(db, clock, sink);
        MagazineRecord r = typedRecord();
        r.number = QStringLiteral("00001");
        r.title = QStringLiteral("刊%1").arg(who);
        sync.arrive_and_wait();
        saved[who] = rules.save(r, {true, 2024, 1, 6, 1});
    };
    std::thread t0(desk, 0), t1(desk, 1);
    t0.join();
    t1.join();
    QCOMPARE(setupError[0], QString());
    QCOMPARE(setupError[1], QString());
    // Exactly one save succeeds. Its six rows all carry one title, so no rows from the two desks
    // were mixed.
    QVERIFY(saved[0] != saved[1]);
    QCOMPARE(f.magazines(), 6);
    QCOMPARE(f.count(QStringLiteral("select count(distinct 期刊名称) from 期刊资料")), 1);
}

QTEST_MAIN(TestMagazineRecords)
#include "tst_magazinerecords.moc"
