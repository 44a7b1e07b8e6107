/*
 * Checks the reader card desk (loss, release of a loss, and cancellation) against a fresh test
 * database for each engine row. Each test builds a Fixture holding eight seeded readers, a clock
 * fixed at 2024-03-15 10:00 and a scripted sink that records every message and question with its
 * kind. Most tests load a reader through loadReader, which gives a CardHolder snapshot, and then
 * commit it with changeLossState or cancelCard. The tests then read back the status column and the
 * log tables directly. Extra database handles play a second workstation, to show that a commit is
 * refused when the card changed after it was loaded, and that refusals are shown only after the
 * transaction has ended.
 */
#include "CardOperations.h"
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "Seed.h"
#include "SqlDate.h"
#include "TestDb.h"
#include "WriteProbeSink.h"

#include <QSqlQuery>
#include <QTest>

// Card loss, release of the loss and cancellation: the look-up and its refusals, the option
// that follows the card's state, and the two commands with their log rows.
class TestCardOperations : public QObject {
    Q_OBJECT
private slots:
    // These are global data rows, so every test function runs once per engine row added here, and
    // init then applies SKIP_UNLESS_ENGINE before each run.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void loadReader_data();
    void loadReader();
    void optionFollowsState_data();
    void optionFollowsState();
    void lossAndReleaseAreLogged();
    void nothingWrittenWithoutReaderOrConsent();
    void cancellationRefundsDeposit();
    void secondDeskChangesNothing_data();
    void secondDeskChangesNothing();
    void failureRollsBack_data();
    void failureRollsBack();
    void cancellationWaitsForCopiesOnLoan_data();
    void cancellationWaitsForCopiesOnLoan();
    void refusalShownAfterRollback_data();
    void refusalShownAfterRollback();
};

namespace {

using Desk = CardOperations::Desk;
using Lookup = CardOperations::Lookup;
using Op = CardOperations::Operation;
using Outcome = CardOperations::Outcome;
using Result = CardOperations::Result;

// Readers in every state; two of them share a part of their name.
void addReaders(Database &db)
{
    // The fields are raw UTF-8 literals converted with fromUtf8 when seeded, and the deposit is
    // given as text, for example "123.45".
    struct R { const char *number, *name, *sex, *type, *state, *deposit; };
    // There is one reader per card state. R006 and R007 both contain 张小 for the ambiguous name
    // row, R008 carries an apostrophe for the quoting rows, and R001's deposit of 123.45 is
    // checked after a load and a refund.
    const R readers[] = {
        {"R001", "张三", "男", "普通读者", "正常", "123.45"},
        {"R002", "李四", "女", "普通读者", "挂失", "50"},
        {"R003", "王五", "男", "学生", "过期", "0"},
        {"R004", "赵六", "男", "包租读者", "等待", "0"},
        {"R005", "钱七", "女", "普通读者", "注销", "50"},
        {"R006", "张小明", "男", "学生", "正常", "20"},
        {"R007", "张小红", "女", "学生", "正常", "20"},
        {"R008", "O'Neil", "男", "学生", "正常", "10"},
    };
    for (const R &r : readers)
        Seed::add(db, Seed::Reader{.number = QString::fromUtf8(r.number), .name = QString::fromUtf8(r.name),
                                   .sex = QString::fromUtf8(r.sex), .type = QString::fromUtf8(r.type),
                                   .status = QString::fromUtf8(r.state), .deposit = QString::fromUtf8(r.deposit)});
}

// This reads the status straight from the table, bypassing CardOperations, so assertions see only
// what was committed.
QString stateOf(const Database &db, const QString &number)
{
    return db.scalar("select 状态 from 读者资料 where 编号=?", {number}).toString();
}

// The table name is concatenated into the SQL, so callers here pass only fixed table names.
int count(const Database &db, const QString &table)
{
    return db.scalar("select count(*) from " + table).toInt();
}

// A fresh Fixture per test gives an empty database apart from the readers. Members initialise in
// declaration order, so db binds after current exists. The fixed clock supplies the date when a
// command gets a null QDate.
struct Fixture {
    CurrentDb current{currentEngine()};
    Database &db = current.db();
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    ScriptedMessageSink sink;
    Fixture() { addReaders(db); }
    // Each call builds a new CardOperations on the same database, clock and sink. The operator
    // name given here is what the log rows store in their operator column.
    CardOperations desk(Desk d) { return CardOperations(db, d, QStringLiteral("管理员"), clock, sink); }
    CardHolder load(Desk d, const QString &number)
    {
        // This always looks up by number. On failure it only warns and returns the empty reader,
        // so a later command would answer NoReader rather than the test stopping here.
        const CardOperations::Load l = desk(d).loadReader(number, Lookup::Number);
        if (l.outcome != Outcome::Loaded) qWarning("reader %s not loaded", qPrintable(number));
        return l.reader;
    }
};

} // namespace

void TestCardOperations::loadReader_data()
{
    QTest::addColumn<int>("desk");
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("number");    // of the reader loaded
    QTest::addColumn<QString>("message");   // the one warning, or none

    // The enums travel as int columns and are cast back in loadReader.
    const int loss = int(Desk::Loss), cancel = int(Desk::Cancellation);
    const int num = int(Lookup::Number), name = int(Lookup::Name);
    // Surrounding spaces are trimmed, so " R001 " loads R001.
    QTest::newRow("normal card, number trimmed") << loss << num << " R001 " << int(Outcome::Loaded) << "R001" << "";
    QTest::newRow("lost card") << loss << num << "R002" << int(Outcome::Loaded) << "R002" << "";
    QTest::newRow("expired card refused") << loss << num << "R003" << int(Outcome::Refused) << ""
        << "当前编号为[R003]的读者的借书证处于[过期]状态，不能进行挂失或者解除挂失的操作！";
    QTest::newRow("waiting card refused") << loss << num << "R004" << int(Outcome::Refused) << ""
        << "当前编号为[R004]的读者的借书证处于[等待]状态，不能进行挂失或者解除挂失的操作！";
    // Two spaces trim to nothing, so the input counts as blank.
    QTest::newRow("blank number") << loss << num << "  " << int(Outcome::Blank) << "" << "请输入读者编号编号！";
    QTest::newRow("blank name") << loss << name << "" << int(Outcome::Blank) << "" << "请输入读者姓名！";
    QTest::newRow("unknown number") << loss << num << "R999" << int(Outcome::NotFound) << ""
        << "未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！";
    // Quote and SQL text match no reader, which shows the input is compared as a value.
    QTest::newRow("quotes and SQL words") << loss << num << "R001' or '1'='1" << int(Outcome::NotFound) << ""
        << "未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！";
    // Name lookup matches part of a name (小明 finds R006), yet "%" finds nobody, so pattern
    // characters are matched literally.
    QTest::newRow("name pattern characters are literal") << loss << name << "%" << int(Outcome::NotFound) << ""
        << "未检索到拥有此姓名的读者信息，请检查读者姓名输入是否正确！";
    QTest::newRow("name with a quote") << loss << name << "O'Ne" << int(Outcome::Loaded) << "R008" << "";
    QTest::newRow("part of a name") << loss << name << "小明" << int(Outcome::Loaded) << "R006" << "";
    // 张小 matches both R006 and R007, so nobody is loaded and no message is sent.
    QTest::newRow("name shared by two: nobody, silently") << loss << name << "张小" << int(Outcome::Ambiguous)
        << "" << "";
    // A name lookup is refused by state just like a number lookup, and the message names the
    // reader by number.
    QTest::newRow("name of a refused card") << loss << name << "王五" << int(Outcome::Refused) << ""
        << "当前编号为[R003]的读者的借书证处于[过期]状态，不能进行挂失或者解除挂失的操作！";
    // The cancellation desk accepts lost and expired cards, which the loss desk refuses for
    // expired ones; among these rows only an already cancelled card is refused there.
    QTest::newRow("cancel: lost card may be cancelled") << cancel << num << "R002" << int(Outcome::Loaded)
        << "R002" << "";
    QTest::newRow("cancel: expired card may be cancelled") << cancel << num << "R003" << int(Outcome::Loaded)
        << "R003" << "";
    QTest::newRow("cancel: cancelled card refused") << cancel << num << "R005" << int(Outcome::Refused) << ""
        << "当前编号为[R005]的读者的借书证处于[注销]状态，不能再次进行注销的操作！";
}

void TestCardOperations::loadReader()
{
    QFETCH(int, desk);
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(QString, number);
    QFETCH(QString, message);
    Fixture f;
    // A new desk is built for each row, so no state carries over from another lookup.
    const CardOperations::Load l = f.desk(Desk(desk)).loadReader(text, Lookup(by));
    QCOMPARE(int(l.outcome), outcome);
    QCOMPARE(l.reader.number, number);
    // The sink must hold exactly the expected warning, or nothing at all.
    QCOMPARE(f.sink.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Only the R001 row checks every field, including the deposit "123.45" read back as 123 yuan
    // 45.
    if (outcome == int(Outcome::Loaded) && number == "R001") {
        QCOMPARE(l.reader.name, QStringLiteral("张三"));
        QCOMPARE(l.reader.sex, QStringLiteral("男"));
        QCOMPARE(l.reader.type, QStringLiteral("普通读者"));
        QCOMPARE(l.reader.state, QStringLiteral("正常"));
        QCOMPARE(l.reader.deposit, Money::fromYuan(123, 45));
    }
}

void TestCardOperations::optionFollowsState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<bool>("unlost");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("message");
    // The returned operation follows the state alone. In these rows the warning appears when lost
    // disagrees with the state: a normal card with lost false, or a lost card with lost true.
    QTest::newRow("normal, release picked") << "正常" << false << true << int(Op::ReportLoss)
        << "当前读者借书证处于[正常]状态，只能进行挂失操作！";
    QTest::newRow("normal, loss picked") << "正常" << true << false << int(Op::ReportLoss) << "";
    QTest::newRow("lost, loss picked") << "挂失" << true << true << int(Op::RevokeLoss)
        << "当前读者借书证处于[挂失]状态，只能进行解除挂失操作！";
    QTest::newRow("lost, release picked") << "挂失" << false << true << int(Op::RevokeLoss) << "";
    // With no reader shown, the state is empty, so the result is None and no message is sent.
    QTest::newRow("nobody shown") << "" << true << false << int(Op::None) << "";
}

void TestCardOperations::optionFollowsState()
{
    QFETCH(QString, state);
    QFETCH(bool, lost);
    QFETCH(bool, unlost);
    QFETCH(int, expected);
    QFETCH(QString, message);
    Fixture f;
    CardOperations desk = f.desk(Desk::Loss);
    // With the last argument true, a mismatch is warned about.
    QCOMPARE(int(desk.setOperation(state, lost, unlost, true)), expected);
    QCOMPARE(f.sink.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    f.sink.clear();
    // With it false, the same operation comes back silently.
    QCOMPARE(int(desk.setOperation(state, lost, unlost, false)), expected);
    QVERIFY(f.sink.log.isEmpty());
}

void TestCardOperations::lossAndReleaseAreLogged()
{
    Fixture f;
    CardOperations desk = f.desk(Desk::Loss);
    const CardHolder r = f.load(Desk::Loss, "R001");

    // The chosen date 2024-03-10 becomes the log date. The sink gets the question first, then the
    // success message.
    QCOMPARE(desk.changeLossState(r, Op::ReportLoss, QDate(2024, 3, 10)), Result::Done);
    QCOMPARE(stateOf(f.db, "R001"), QStringLiteral("挂失"));
    QCOMPARE(f.sink.texts(), (QStringList{"是否确定对编号为[R001]的读者进行借书证挂失操作？", "借书证挂失操作成功！"}));
    // The first entry is the question, and it is recorded with kind ok.
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("ok"));

    // Released again, without a chosen date: today's.
    f.sink.clear();
    // The snapshot r still holds the normal state, so a fresh load supplies the lost state that
    // the release is committed against.
    const CardHolder lost = f.load(Desk::Loss, "R001");
    QCOMPARE(lost.state, QStringLiteral("挂失"));
    // A null date falls back to the fixed clock, so the release row gets 2024-03-15, as checked
    // below.
    QCOMPARE(desk.changeLossState(lost, Op::RevokeLoss, QDate()), Result::Done);
    QCOMPARE(stateOf(f.db, "R001"), QStringLiteral("正常"));
    QCOMPARE(f.sink.last(), QStringLiteral("借书证解除挂失操作成功！"));

    // Ordering by ID returns the loss row before the release row.
    QSqlQuery q = f.db.run("select 操作日期,操作方式,读者编号,读者姓名,读者性别,读者类型,操作员 from 读者挂失记录 order by ID");
    QVERIFY(q.next());
    // SqlDate::toDate reads the stored date whatever form the engine returns.
    QCOMPARE(SqlDate::toDate(q.value(0)), QDate(2024, 3, 10));
    QCOMPARE(q.value(1).toString(), QStringLiteral("挂失"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("R001"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("男"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("普通读者"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("管理员"));
    QVERIFY(q.next());
    QCOMPARE(SqlDate::toDate(q.value(0)), QDate(2024, 3, 15));
    QCOMPARE(q.value(1).toString(), QStringLiteral("解除挂失"));
    QVERIFY(!q.next());
}

void TestCardOperations::nothingWrittenWithoutReaderOrConsent()
{
    Fixture f;
    const QString noReader = QStringLiteral("请先输入读者编号或者读者姓名，调出读者信息！");
    // An empty CardHolder stops both commands before any question, each with the same prompt.
    QCOMPARE(f.desk(Desk::Loss).changeLossState(CardHolder(), Op::ReportLoss, {}), Result::NoReader);
    QCOMPARE(f.desk(Desk::Cancellation).cancelCard(CardHolder(), Money(), "", {}), Result::NoReader);
    QCOMPARE(f.sink.texts(), (QStringList{noReader, noReader}));

    f.sink.clear();
    // Every question is now answered no.
    f.sink.defaultAnswer = false;
    // f.load adds no message for R001, so the sink logs only the question.
    QCOMPARE(f.desk(Desk::Loss).changeLossState(f.load(Desk::Loss, "R001"), Op::ReportLoss, {}), Result::Declined);
    QCOMPARE(f.desk(Desk::Cancellation).cancelCard(f.load(Desk::Cancellation, "R001"), Money(), "", {}),
             Result::Declined);
    // Declining leaves no success or warning entry after the question.
    QCOMPARE(f.sink.log.size(), 2);     // the two questions, nothing else
    QCOMPARE(stateOf(f.db, "R001"), QStringLiteral("正常"));
    QCOMPARE(count(f.db, "读者挂失记录"), 0);
    QCOMPARE(count(f.db, "读者注销记录"), 0);
}

void TestCardOperations::cancellationRefundsDeposit()
{
    Fixture f;
    const CardHolder r = f.load(Desk::Cancellation, "R001");
    // The remark carries quotes and SQL text with spaces around it, and it must be stored trimmed
    // and otherwise verbatim.
    const QString remark = QStringLiteral("  退卡'; drop table 读者资料;-- \"全额\"  ");
    // The full deposit is refunded, and the chosen date 2024-03-01 becomes the cancellation date.
    QCOMPARE(f.desk(Desk::Cancellation).cancelCard(r, r.deposit, remark, QDate(2024, 3, 1)), Result::Done);
    QCOMPARE(f.sink.texts(), (QStringList{"是否确定对编号为[R001]的读者进行借书证注销操作？", "借书证注销操作成功！"}));
    QCOMPARE(stateOf(f.db, "R001"), QStringLiteral("注销"));

    QSqlQuery q = f.db.run("select 注销日期,读者编号,读者姓名,读者性别,读者类型,退还押金,备注,操作员 from 读者注销记录");
    QVERIFY(q.next());
    QCOMPARE(SqlDate::toDate(q.value(0)), QDate(2024, 3, 1));
    QCOMPARE(q.value(1).toString(), QStringLiteral("R001"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("普通读者"));
    QCOMPARE(Money::fromDb(q.value(5)), Money::fromYuan(123, 45));
    QCOMPARE(q.value(6).toString(), remark.trimmed());
    QCOMPARE(q.value(7).toString(), QStringLiteral("管理员"));
    QVERIFY(!q.next());
    // All eight readers remain, so the remark text was never run as SQL.
    QCOMPARE(count(f.db, "读者资料"), 8);
}

void TestCardOperations::secondDeskChangesNothing_data()
{
    QTest::addColumn<int>("desk");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");   // what the second desk is told
    // Each message is what the second desk sees after the first one committed; for example, R001
    // is already lost, so only release is allowed.
    QTest::newRow("loss") << int(Desk::Loss) << "R001" << "当前读者借书证处于[挂失]状态，只能进行解除挂失操作！";
    QTest::newRow("release") << int(Desk::Loss) << "R002" << "当前读者借书证处于[正常]状态，只能进行挂失操作！";
    QTest::newRow("cancellation") << int(Desk::Cancellation) << "R001"
        << "当前编号为[R001]的读者的借书证处于[注销]状态，不能再次进行注销的操作！";
}

// Two workstations show the same card and both confirm: the change and its log row happen once.
void TestCardOperations::secondDeskChangesNothing()
{
    QFETCH(int, desk);
    QFETCH(QString, number);
    QFETCH(QString, message);
    Fixture f;
    // This is a second Database handle named desk2, and the count of log rows below shows that
    // both desks write the same tables.
    auto other = f.current.test().openAnother("desk2");
    ScriptedMessageSink sink2;
    CardOperations deskA = f.desk(Desk(desk));
    CardOperations deskB(*other, Desk(desk), QStringLiteral("值班员"), f.clock, sink2);
    // Both desks load before either one commits, so both snapshots carry the original state.
    const CardHolder a = deskA.loadReader(number, Lookup::Number).reader;
    const CardHolder b = deskB.loadReader(number, Lookup::Number).reader;
    QVERIFY(!a.isEmpty() && !b.isEmpty());

    const bool loss = Desk(desk) == Desk::Loss;
    // R001 is normal and gets ReportLoss, while R002 is lost and gets RevokeLoss. The cancellation
    // rows ignore op.
    const Op op = a.state == "正常" ? Op::ReportLoss : Op::RevokeLoss;
    auto commit = [&](CardOperations &d, const CardHolder &r) {
        return loss ? d.changeLossState(r, op, {}) : d.cancelCard(r, r.deposit, "", {});
    };
    QCOMPARE(commit(deskA, a), Result::Done);
    // B's snapshot no longer matches the stored state, so its confirmed commit is refused.
    QCOMPARE(commit(deskB, b), Result::Refused);
    QCOMPARE(sink2.last(), message);
    QCOMPARE(sink2.log.size(), 2);  // the question and the refusal
    // Exactly one log row shows that the change happened once.
    QCOMPARE(count(f.db, loss ? "读者挂失记录" : "读者注销记录"), 1);
}

void TestCardOperations::failureRollsBack_data()
{
    QTest::addColumn<int>("desk");
    QTest::newRow("loss") << int(Desk::Loss);
    QTest::newRow("cancellation") << int(Desk::Cancellation);
}

// The log insert fails after the status change: the status change is undone too.
void TestCardOperations::failureRollsBack()
{
    QFETCH(int, desk);
    Fixture f;
    const bool loss = Desk(desk) == Desk::Loss;
    // The reader is loaded before the table is dropped, so the load itself still succeeds.
    const CardHolder r = f.load(Desk(desk), "R001");
    // Dropping the log table makes the log insert fail after the status update has run.
    f.db.exec(loss ? "drop table 读者挂失记录" : "drop table 读者注销记录");
    CardOperations d = f.desk(Desk(desk));
    const Result result = loss ? d.changeLossState(r, Op::ReportLoss, {}) : d.cancelCard(r, r.deposit, "", {});
    QCOMPARE(result, Result::Failed);
    // The last entry is an error, and no message contains 成功.
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("error"));
    QVERIFY(!f.sink.texts().join('|').contains("成功"));
    QCOMPARE(stateOf(f.db, "R001"), QStringLiteral("正常"));
    // A depth of 0 means the failed transaction was closed rather than left open.
    QCOMPARE(f.db.transactionDepth(), 0);
}

void TestCardOperations::cancellationWaitsForCopiesOnLoan_data()
{
    QTest::addColumn<QStringList>("books");         // open book loans of R001 before the desk shows him
    QTest::addColumn<QStringList>("magazines");     // open periodical loans
    QTest::addColumn<bool>("lentMeanwhile");        // B009 lent at another desk while the question is open
    QTest::addColumn<QString>("message");           // the refusal; empty: cancelled
    const QString tail = QStringLiteral("，请先归还后再进行注销操作！");
    QTest::newRow("books on loan") << QStringList{"B001", "B002"} << QStringList() << false
        << "当前编号为[R001]的读者还有未归还的图书[B001、B002]" + tail;
    QTest::newRow("periodical on loan") << QStringList() << QStringList{"M001"} << false
        << "当前编号为[R001]的读者还有未归还的期刊[M001]" + tail;
    QTest::newRow("both") << QStringList{"B001"} << QStringList{"M001", "M002"} << false
        << "当前编号为[R001]的读者还有未归还的图书[B001]和期刊[M001、M002]" + tail;
    QTest::newRow("lent while the question was open") << QStringList() << QStringList() << true
        << "当前编号为[R001]的读者还有未归还的图书[B009]" + tail;
    QTest::newRow("nothing on loan") << QStringList() << QStringList() << false << "";
}

// A reader who still holds copies keeps his card and his deposit: refused before the question,
// and again inside the cancellation when a copy was lent to him while it was open.
void TestCardOperations::cancellationWaitsForCopiesOnLoan()
{
    QFETCH(QStringList, books);
    QFETCH(QStringList, magazines);
    QFETCH(bool, lentMeanwhile);
    QFETCH(QString, message);
    Fixture f;
    // This seeds an open loan for R001 on the given handle, lent on 2024-03-01; periodical picks
    // the periodical list.
    auto lend = [](const Database &db, bool periodical, const QString &copy) {
        Seed::add(db, Seed::Loan{.reader = QStringLiteral("R001"), .copy = copy, .lent = QDate(2024, 3, 1),
                                 .periodical = periodical});
    };
    for (const QString &b : books) lend(f.db, false, b);
    for (const QString &m : magazines) lend(f.db, true, m);
    // Loans that came back do not count.
    Seed::add(f.db, Seed::Loan{.reader = QStringLiteral("R001"), .copy = QStringLiteral("B000"),
                               .status = QStringLiteral("已还")});

    auto other = f.current.test().openAnother("desk2");
    // The sink gets the other handle, an update of R001's row to run, and f.db, and it records a
    // depth and a probe entry for each message.
    WriteProbeSink sink(*other, QStringLiteral("update 读者资料 set 备注信息=? where 编号=?"),
                        {QStringLiteral("另一工作站"), QStringLiteral("R001")}, &f.db);
    // When the question is asked, B009 is lent through the other handle, after the check made
    // before the question and before the cancellation's own transaction.
    if (lentMeanwhile)
        sink.onAsk = [&] { lend(*other, false, QStringLiteral("B009")); };
    CardOperations desk(f.db, Desk::Cancellation, QStringLiteral("管理员"), f.clock, sink);
    // The reader is loaded through the fixture's own desk, so nothing from the load reaches this
    // sink.
    const CardHolder r = f.load(Desk::Cancellation, "R001");
    const Result result = desk.cancelCard(r, r.deposit, "", {});

    // With no expected refusal, the card is cancelled and logged once.
    if (message.isEmpty()) {
        QCOMPARE(result, Result::Done);
        QCOMPARE(stateOf(f.db, "R001"), QStringLiteral("注销"));
        QCOMPARE(count(f.db, "读者注销记录"), 1);
        return;
    }
    // The refusal lists book codes joined with 、, and when both kinds are open it lists books
    // before periodicals, joined with 和.
    QCOMPARE(result, Result::Refused);
    QCOMPARE(sink.last(), message);
    QCOMPARE(sink.log.last().kind, QStringLiteral("warn"));
    // A refusal leaves the card normal and writes no cancellation row.
    QCOMPARE(stateOf(f.db, "R001"), QStringLiteral("正常"));
    QCOMPARE(count(f.db, "读者注销记录"), 0);
    // Every message and question came outside the transaction.
    QCOMPARE(sink.depths, QList<int>(sink.log.size(), 0));
    QCOMPARE(sink.probes, QStringList(sink.log.size(), QString()));
    QCOMPARE(f.db.transactionDepth(), 0);
}

void TestCardOperations::refusalShownAfterRollback_data()
{
    QTest::addColumn<int>("desk");
    QTest::addColumn<QString>("number");
    QTest::newRow("loss") << int(Desk::Loss) << "R001";
    QTest::newRow("release") << int(Desk::Loss) << "R002";
    QTest::newRow("cancellation") << int(Desk::Cancellation) << "R001";
}

// The card changed at another workstation before the commit: the refusal is decided inside the
// transaction but shown only after it ended, so that other workstation can write meanwhile.
void TestCardOperations::refusalShownAfterRollback()
{
    QFETCH(int, desk);
    QFETCH(QString, number);
    Fixture f;
    auto other = f.current.test().openAnother("desk2");
    WriteProbeSink sink(*other, QStringLiteral("update 读者资料 set 备注信息=? where 编号=?"),
                        {QStringLiteral("另一工作站"), number}, &f.db);
    CardOperations here(f.db, Desk(desk), QStringLiteral("管理员"), f.clock, sink);
    const CardHolder r = here.loadReader(number, Lookup::Number).reader;
    QVERIFY(!r.isEmpty());
    const bool loss = Desk(desk) == Desk::Loss;
    // The loss desk flips normal and lost, and the cancellation desk sees the card already
    // cancelled.
    const QString changed = loss ? (r.state == "正常" ? "挂失" : "正常") : "注销";
    // The other handle writes before this desk commits, so r is now stale.
    other->exec("update 读者资料 set 状态=? where 编号=?", {changed, number});

    // The operation is derived from the stale snapshot, as the desk would derive it when the card
    // was shown.
    const Op op = r.state == "正常" ? Op::ReportLoss : Op::RevokeLoss;
    const Result result = loss ? here.changeLossState(r, op, {}) : here.cancelCard(r, r.deposit, "", {});
    QCOMPARE(result, Result::Refused);
    // Only the question and the refusal are logged, with no success message.
    QCOMPARE(sink.log.size(), 2);   // the question and the refusal
    QCOMPARE(sink.log.last().kind, QStringLiteral("warn"));
    // Every message and question came outside the transaction.
    QCOMPARE(sink.depths, QList<int>(sink.log.size(), 0));
    QCOMPARE(sink.probes, QStringList(sink.log.size(), QString()));
    // The other handle's write survives, so this desk's refused transaction changed nothing.
    QCOMPARE(stateOf(f.db, number), changed);
}

// The test runs without a GUI application object, and the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestCardOperations)
#include "tst_cardoperations.moc"
