/*
 * Tests the return desk, Returning, for books and for periodicals against a test database that
 * LoanLibrary builds. Each test seeds reader types, readers, copies and loans. It then has a desk
 * look up a reader's or a copy's open loans with LoadLoans, price them with price, and commit the
 * priced lines with ReturnTickedCopies. Afterwards it checks the outcome, the messages recorded by
 * the shared sink, and the loan and copy rows. Desks share the library's clock and sink, so moving
 * the clock between pricing and commit, or committing through a second connection from
 * openAnother, shows how a commit treats a list that has since gone stale.
 */
#include "Lending.h"
#include "CirculationFixture.h"
#include "Returning.h"
#include "TestDb.h"

#include <QTest>

// The return engine of books and periodicals: what a loan costs, the look-up, and a commit that
// closes each loan once, all or nothing.
class TestReturning : public QObject {
    Q_OBJECT

private slots:
    // Qt runs every test function once for each global row given here, so every case below repeats
    // for each row that addEngineRows adds.
    void initTestCase_data() { addEngineRows(); }
    // Runs before every row of every test, so the skip check applies to all tests without each one
    // repeating it.
    void init() { SKIP_UNLESS_ENGINE(); }

    void charges_data()
    {
        // The magazines column comes first; addKindRows fills it, and the row lambdas below append
        // only the later columns, in the order declared here.
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QDate>("lent");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("shown");   // 天数, 租金, 超期, 罚金
        const QDate d0301(2024, 3, 1), d0310(2024, 3, 10), d0311(2024, 3, 11);
        // Each call adds the named case through addKindRows, passing the rest of the row values in
        // column order.
        auto rows = [&](const char *name, QString rent, QString fine, QDate lent, QDate due, QDate today, QStringList shown) {
            addKindRows(name, [=](QTestData &r) { r << rent << fine << lent << due << today << shown; });
        };
        // 1 March to 11 March is 10 days, at 0.10 that is 1.00; due on 31 March, so nothing is
        // overdue and the fine text is "0".
        rows("ten days of rent", "0.10", "0.50", d0301, d0301.addDays(30), d0311, {"10", "1.00", "0", "0"});
        // 2024 is a leap year: lent 9 February, 20 days to 29 February plus 13 gives 33; 3 days
        // past 10 March at 0.50 gives 1.50. A rent rate of 0 shows "0", not "0.00".
        rows("three days overdue", "0", "0.50", d0310.addDays(-30), d0310, QDate(2024, 3, 13), {"33", "0", "3", "1.50"});
        // Returning on the due day itself counts no overdue days.
        rows("returned on the due day", "0", "0.50", d0310.addDays(-30), d0310, d0310, {"30", "0", "0", "0"});
        // 1 February to 11 March is 28 + 11 = 39 days, so 3.90 rent; 2 March to 11 March is 9
        // overdue days, so 4.50 fine.
        rows("rent and fine", "0.10", "0.50", QDate(2024, 2, 1), QDate(2024, 3, 2), d0311, {"39", "3.90", "9", "4.50"});
        // Same-day return shows 1 day, yet the rent is 0.00; a nonzero rate prints two decimals
        // even when the amount is zero.
        rows("same day", "0.10", "0.50", d0311, d0311.addDays(30), d0311, {"1", "0.00", "0", "0"});
        rows("same day without rent", "0", "0", d0311, d0311.addDays(30), d0311, {"1", "0", "0", "0"});
        // A lent date after today is treated like the same-day case: 1 day shown, rent 0.00.
        rows("lent on a later date", "0.10", "0.50", d0311.addDays(2), d0311.addDays(32), d0311, {"1", "0.00", "0", "0"});
        // 1 day at 0.125 gives 0.125, which rounds to 0.13; 8 March to 11 March is 3 overdue days
        // at 0.0333, giving 0.0999, which rounds to 0.10. A due date before the lent date is
        // accepted.
        rows("cents rounded half away", "0.125", "0.0333", QDate(2024, 3, 10), QDate(2024, 3, 8), d0311,
             {"1", "0.13", "3", "0.10"});
    }
    void charges()
    {
        QFETCH(bool, magazines);
        QFETCH(QString, rent);
        QFETCH(QString, fine);
        QFETCH(QDate, lent);
        QFETCH(QDate, due);
        QFETCH(QDate, today);
        QFETCH(QStringList, shown);
        const CirculationKind &k = kindOf(magazines);
        // The library's clock is pinned to the row's today, so the day counts in shown do not
        // depend on the real date.
        LoanLibrary lib(today);
        lib.addType(QStringLiteral("学生"), 5, 30, rent, fine);
        lib.addReader(QStringLiteral("R001"), QStringLiteral("学生"));
        // The loan id is kept so that its row can be read back after the commit.
        const qint64 id = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), lent, due, QStringLiteral("学生"));

        Returning desk(lib.db, k, lib.clock, lib.sink);
        const DeskLoad load = desk.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber);
        QVERIFY(load.loaded());
        const QList<ReturnLine> lines = desk.price(load.loans);
        QCOMPARE(lines.size(), 1);
        const ReturnCharge &c = lines.first().charge;
        // The four display texts are compared as one list against the expected days, rent, overdue
        // days and fine.
        QCOMPARE(QStringList({c.daysText(), c.rentText(), c.overdueText(), c.fineText()}), shown);
        const Returning::Totals t = Returning::totals(lines);
        // Both sides go through toPlain, so the total is checked as an amount and not against one
        // text format.
        QCOMPARE(t.rent.toPlain(), Money::parse(shown[1]).toPlain());
        // The command total is the rent plus the fine of the single line.
        QCOMPARE(t.sum(), Money::parse(shown[1]) + Money::parse(shown[3]));

        // The commit is given the same priced lines, so the figures written must be the ones
        // shown.
        QCOMPARE(desk.ReturnTickedCopies(QStringLiteral("R001"), lines, QStringLiteral("还书员")),
                 Returning::Outcome::Returned);
        QCOMPARE(lib.sink.last(), k.noun + QStringLiteral("归还操作成功！"));
        // The loan row must hold the same figures the desk showed, plus the return date, the
        // operator and the closed status.
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("状态")).toString(), QStringLiteral("已还"));
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, id, QStringLiteral("实还日期"))), today);
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("借阅天数")).toString(), shown[0]);
        QCOMPARE(Money::fromDb(lib.loanValue(k, id, QStringLiteral("借阅租金"))), Money::parse(shown[1]));
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("超期天数")).toString(), shown[2]);
        QCOMPARE(Money::fromDb(lib.loanValue(k, id, QStringLiteral("超期罚金"))), Money::parse(shown[3]));
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("操作员")).toString(), QStringLiteral("还书员"));
        // Closing the only open loan puts the copy back on the shelf.
        QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("在馆"));
    }

    void lookUp_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byCopy");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");   // %1 = 图书 | 期刊
        auto rows = [](const char *name, QString text, bool byCopy, int result, QString message) {
            addKindRows(name, [=](QTestData &r) { r << text << byCopy << result << message; });
        };
        // A number made only of a blank counts as blank, so lookup trims before the check.
        rows("blank reader number", " ", false, DeskLoad::Blank, "请输入读者编号！");
        rows("blank copy number", "", true, DeskLoad::Blank, "请输入%1编号！");
        // C404 is never lent in this test.
        rows("copy nobody holds", "C404", true, DeskLoad::NoHolder,
             "未检索到拥有此编号的%1的借出信息，请检查%1编号输入是否正确！");
        // C003's loan is closed directly by SQL below, so no open loan names it.
        rows("copy returned before", "C003", true, DeskLoad::NoHolder,
             "未检索到拥有此编号的%1的借出信息，请检查%1编号输入是否正确！");
        // R002's only loan is the closed one, so the reader has no open loans.
        rows("reader without open loans", "R002", false, DeskLoad::NoLoans,
             "未检索到拥有此编号的读者的借阅信息，请检查读者编号输入是否正确！");
        // The quoted text must be matched as a literal reader number and find nothing, not every
        // loan.
        rows("quote in the number", "R'1 or '1'='1", false, DeskLoad::NoLoans,
             "未检索到拥有此编号的读者的借阅信息，请检查读者编号输入是否正确！");
        // Blanks around the number are trimmed before the search.
        rows("reader number", " R001 ", false, DeskLoad::Loaded, "");
        // A copy lookup loads the holder's whole list and marks that copy to be ticked.
        rows("copy number", " C002 ", true, DeskLoad::Loaded, "");
    }
    void lookUp()
    {
        QFETCH(bool, magazines);
        QFETCH(QString, text);
        QFETCH(bool, byCopy);
        QFETCH(int, result);
        QFETCH(QString, message);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        lib.addStudents({QStringLiteral("R001"), QStringLiteral("R002")});
        const QDate t = lib.today();
        // Offsets count from today: lent 3 days ago, due in 27 days.
        lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -3, 27);
        lib.lend(k, QStringLiteral("R001"), QStringLiteral("C002"), -2, 28);
        const qint64 old = lib.lend(k, QStringLiteral("R002"), QStringLiteral("C003"), -9, 21);
        // Only the loan row's status changes; the copy row is left as it was.
        lib.db.exec(QStringLiteral("update %1 set 状态='已还' where id=?").arg(k.loanTable), {old});

        Returning desk(lib.db, k, lib.clock, lib.sink);
        const DeskLoad load = desk.LoadLoans(text, byCopy ? OpenLoans::By::CopyNumber : OpenLoans::By::ReaderNumber);
        QCOMPARE(int(load.result), result);
        // Messages holding %1 take the kind's noun, so the same row checks both books and
        // periodicals.
        QCOMPARE(load.message, message.contains(QLatin1String("%1")) ? message.arg(k.noun) : message);
        if (!load.loaded()) return;
        QCOMPARE(load.readerNumber, QStringLiteral("R001"));
        // Only a copy lookup names a copy to tick; a reader lookup leaves it empty.
        QCOMPARE(load.tickCopy, byCopy ? QStringLiteral("C002") : QString());
        // Both of R001's open loans appear, including C001, even when the search was for C002.
        QCOMPARE(load.loans.size(), 2);
        const OpenLoan &first = load.loans.first();
        QCOMPARE(first.copyNumber, QStringLiteral("C001"));
        QCOMPARE(first.readerName, QStringLiteral("张三"));
        QCOMPARE(first.title, QStringLiteral("题名C001"));
        // An issue appears only for periodicals.
        QCOMPARE(first.issue, magazines ? QStringLiteral("12") : QString());
        QCOMPARE(first.dailyRent, Money::parse(QStringLiteral("0.10")));
        QCOMPARE(first.lentOn, t.addDays(-3));
    }

    // A second desk, or a second click on the same desk, finds the loan closed and charges nothing.
    void secondReturnChargesOnce_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<bool>("secondWorkstation");
        addKindRows("same desk twice", [](QTestData &r) { r << false; });
        addKindRows("second workstation", [](QTestData &r) { r << true; });
    }
    void secondReturnChargesOnce()
    {
        QFETCH(bool, magazines);
        QFETCH(bool, secondWorkstation);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        lib.addStudents();
        const QDate t = lib.today();
        const qint64 id = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -40, -10);
        // A second connection to the same test database, named desk2; when it is null, desk b
        // shares lib.db with desk a.
        std::unique_ptr<Database> other = secondWorkstation ? lib.current.test().openAnother(QStringLiteral("desk2"))
                                                            : nullptr;
        Returning a(lib.db, k, lib.clock, lib.sink);
        Returning b(other ? *other : lib.db, k, lib.clock, lib.sink);
        // Both desks load and price before either commits, so each holds the same open loan.
        const QList<ReturnLine> seenByA = a.price(a.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans);
        const QList<ReturnLine> seenByB = b.price(b.LoadLoans(QStringLiteral("C001"), OpenLoans::By::CopyNumber).loans);
        QCOMPARE(a.ReturnTickedCopies(QStringLiteral("R001"), seenByA, QStringLiteral("甲")), Returning::Outcome::Returned);

        lib.clock.setDate(t.addDays(1));   // a later return would charge more
        // b's list names a loan that a has already closed, so the commit reports Stale and writes
        // nothing.
        QCOMPARE(b.ReturnTickedCopies(QStringLiteral("R001"), seenByB, QStringLiteral("乙")), Returning::Outcome::Stale);
        QCOMPARE(lib.sink.log.last().kind, QStringLiteral("warn"));
        QVERIFY(lib.sink.last().startsWith(QStringLiteral("编号为[C001]的%1已经归还").arg(k.noun)));
        // The stored figures are a's, for day t: 40 days at 0.10 gives 4.00 and 10 overdue days at
        // 0.50 gives 5.00; b's later date would have given 4.10 and 5.50.
        QCOMPARE(Money::fromDb(lib.loanValue(k, id, QStringLiteral("借阅租金"))), Money::parse(QStringLiteral("4.00")));
        QCOMPARE(Money::fromDb(lib.loanValue(k, id, QStringLiteral("超期罚金"))), Money::parse(QStringLiteral("5.00")));
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("操作员")).toString(), QStringLiteral("甲"));
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, id, QStringLiteral("实还日期"))), t);
    }

    // A list loaded before the copy came back and went out again must not shelve it; nor does the
    // return of one of two open loans of a copy.
    void copyOnAnotherLoanStaysOut()
    {
        const CirculationKind &k = CirculationKind::books();
        LoanLibrary lib;
        lib.addStudents({QStringLiteral("R001"), QStringLiteral("R002")});
        const QDate t = lib.today();
        lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -5, 25);
        std::unique_ptr<Database> other = lib.current.test().openAnother(QStringLiteral("desk2"));
        Returning stale(lib.db, k, lib.clock, lib.sink);
        Returning elsewhere(*other, k, lib.clock, lib.sink);
        // This list is priced before the loan is closed elsewhere, so it goes stale.
        const QList<ReturnLine> old = stale.price(stale.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans);
        // The other connection closes the loan, found by copy number, while stale's list still
        // shows it open.
        QCOMPARE(elsewhere.ReturnTickedCopies(QStringLiteral("R001"),
                                              elsewhere.price(elsewhere.LoadLoans(QStringLiteral("C001"),
                                                                                  OpenLoans::By::CopyNumber).loans),
                                              QStringLiteral("乙")),
                 Returning::Outcome::Returned);
        // C001 goes out again on a new loan to R002, so the copy row is 借出 once more.
        const qint64 again = lib.lend(k, QStringLiteral("R002"), QStringLiteral("C001"), t, t.addDays(30), QStringLiteral("学生"));

        // The old loan is already closed, so the commit is Stale; the copy is not shelved, and
        // R002's loan stays open.
        QCOMPARE(stale.ReturnTickedCopies(QStringLiteral("R001"), old, QStringLiteral("甲")), Returning::Outcome::Stale);
        QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("借出"));
        QCOMPARE(lib.loanValue(k, again, QStringLiteral("状态")).toString(), QStringLiteral("未还"));

        // The same copy on two open loans: it stays out until the last one is returned.
        const qint64 twice = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), t, t.addDays(30), QStringLiteral("学生"));
        // Only the new open loan is listed; the closed loan on C001 is not.
        const QList<ReturnLine> r1 = stale.price(stale.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans);
        QCOMPARE(r1.size(), 1);
        QCOMPARE(r1.first().loan.id, twice);
        QCOMPARE(stale.ReturnTickedCopies(QStringLiteral("R001"), r1, QStringLiteral("甲")), Returning::Outcome::Returned);
        // R002 still holds C001 on an open loan, so the copy stays 借出.
        QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("借出"));
        const QList<ReturnLine> r2 = stale.price(stale.LoadLoans(QStringLiteral("R002"), OpenLoans::By::ReaderNumber).loans);
        QCOMPARE(stale.ReturnTickedCopies(QStringLiteral("R002"), r2, QStringLiteral("甲")), Returning::Outcome::Returned);
        // With the last open loan on C001 closed, the copy returns to 在馆.
        QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("在馆"));
    }

    // A loan whose type was renamed or removed is listed and returns at rates 0; the reader's
    // other loans keep the rates of their own type.
    void loanOfAVanishedTypeReturnsAtRatesZero_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<QString>("change");
        // The renamed type no longer matches the name the loan carries.
        addKindRows("type renamed", [](QTestData &r) { r << QStringLiteral("update 读者类型 set 类型名称='研究生' where 类型名称='学生'"); });
        addKindRows("type removed", [](QTestData &r) { r << QStringLiteral("delete from 读者类型 where 类型名称='学生'"); });
    }
    void loanOfAVanishedTypeReturnsAtRatesZero()
    {
        QFETCH(bool, magazines);
        QFETCH(QString, change);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        lib.addType(QStringLiteral("学生"), 5, 30, QStringLiteral("0.10"), QStringLiteral("0.50"));
        lib.addType(QStringLiteral("教师"), 9, 60, QStringLiteral("0.20"), QStringLiteral("1.00"));
        // The reader belongs to 教师, so the reader's own type stays intact after the change.
        lib.addReader(QStringLiteral("R001"), QStringLiteral("教师"));
        // Lent without a type argument; the change below takes this loan's type away, as typeFound
        // on lines[0] confirms.
        const qint64 first = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -40, -10);
        // Lent explicitly under 教师, whose rates survive the change.
        const qint64 second = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C002"), -40, -10, QStringLiteral("教师"));
        lib.db.exec(change);

        Returning desk(lib.db, k, lib.clock, lib.sink);
        const QList<ReturnLine> lines = desk.price(desk.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans);
        QCOMPARE(lines.size(), 2);
        QVERIFY(!lines[0].loan.typeFound);
        QCOMPARE(lines[0].charge.rentText(), QStringLiteral("0"));
        QCOMPARE(lines[0].charge.fineText(), QStringLiteral("0"));
        // 40 days at 0.20 gives 8.00, and 10 overdue days at 1.00 gives 10.00.
        QCOMPARE(lines[1].charge.rentText(), QStringLiteral("8.00"));
        QCOMPARE(lines[1].charge.fineText(), QStringLiteral("10.00"));
        QCOMPARE(desk.ReturnTickedCopies(QStringLiteral("R001"), lines, QStringLiteral("甲")), Returning::Outcome::Returned);
        QCOMPARE(lib.loanValue(k, first, QStringLiteral("状态")).toString(), QStringLiteral("已还"));
        // The rate-0 rent is written to the row as a default Money, not left null.
        QCOMPARE(Money::fromDb(lib.loanValue(k, first, QStringLiteral("借阅租金"))), Money());
        QCOMPARE(Money::fromDb(lib.loanValue(k, second, QStringLiteral("超期罚金"))), Money::fromYuan(10));
    }

    // A list priced before midnight and returned after it is written with the day its figures
    // are for: the return date, the days and the money agree.
    void returnAfterMidnightKeepsItsDay_data()
    {
        QTest::addColumn<bool>("magazines");
        addKindRows("priced at 23:59, returned at 00:01", [](QTestData &) {});
    }
    void returnAfterMidnightKeepsItsDay()
    {
        QFETCH(bool, magazines);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        const QDate day = lib.today();
        // The clock is set to 23:59 before seeding, so the loan dates and the pricing use this
        // day.
        lib.clock.set(QDateTime(day, QTime(23, 59)));
        lib.addStudents();
        const qint64 id = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), day.addDays(-33), day.addDays(-3),
                                   QStringLiteral("学生"));
        Returning desk(lib.db, k, lib.clock, lib.sink);
        const QList<ReturnLine> lines = desk.price(desk.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans);
        // Each charge records the day it was priced for.
        QCOMPARE(lines.first().charge.pricedOn, day);

        // The clock moves past midnight between pricing and commit.
        lib.clock.set(QDateTime(day.addDays(1), QTime(0, 1)));
        QCOMPARE(desk.ReturnTickedCopies(QStringLiteral("R001"), lines, QStringLiteral("甲")), Returning::Outcome::Returned);
        // The row keeps the priced day: 33 days, 3.30 rent, 3 overdue days, 1.50 fine; the new day
        // would have given 34 days, 3.40, 4 and 2.00.
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, id, QStringLiteral("实还日期"))), day);
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("借阅天数")).toInt(), 33);
        QCOMPARE(Money::fromDb(lib.loanValue(k, id, QStringLiteral("借阅租金"))), Money::parse(QStringLiteral("3.30")));
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("超期天数")).toInt(), 3);
        QCOMPARE(Money::fromDb(lib.loanValue(k, id, QStringLiteral("超期罚金"))), Money::parse(QStringLiteral("1.50")));
    }

    // A copy whose stored number carries blanks goes out and comes back: lending and return find
    // the same copy, and its number loses the blanks. A copy lent that way before (its loan names
    // the trimmed number) comes back too.
    void copyNumberWithBlanksComesBack_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<QString>("stored");        // the copy's number as stored
        QTest::addColumn<bool>("lentBefore");       // lent by an earlier version: copy 借出, loan open
        addKindRows("blanks around, lent now", [](QTestData &r) { r << QStringLiteral(" C001 ") << false; });
        addKindRows("trailing blank, lent now", [](QTestData &r) { r << QStringLiteral("C001 ") << false; });
        addKindRows("trailing blank, lent before", [](QTestData &r) { r << QStringLiteral("C001 ") << true; });
    }
    void copyNumberWithBlanksComesBack()
    {
        QFETCH(bool, magazines);
        QFETCH(QString, stored);
        QFETCH(bool, lentBefore);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        lib.addStudents();
        // Seeds a single copy whose stored number carries the row's blanks.
        Seed::add(lib.db, Seed::Copy{.number = stored, .title = QStringLiteral("空格编号的书"),
                                     .status = lentBefore ? QStringLiteral("借出") : QStringLiteral("在馆"),
                                     .isbn = QStringLiteral("978-7-111-07663-0"), .timesLent = QVariant(0), .periodical = magazines});
        // Reads the copy number column of the copy table as one scalar value.
        auto storedNumbers = [&] {
            return lib.db.scalar(QStringLiteral("select %1 from %2").arg(k.copyNumber, k.copyTable)).toString();
        };
        if (lentBefore) {
            // The loan names the trimmed number while the copy row still has blanks.
            Seed::add(lib.db, Seed::Loan{.reader = QStringLiteral("R001"), .copy = QStringLiteral("C001"),
                                         .title = QStringLiteral("空格编号的书"), .lent = lib.today().addDays(-3),
                                         .due = lib.today().addDays(27), .periodical = magazines});
        } else {
            Lending lending(lib.db, k, lib.clock, lib.sink);
            QCOMPARE(lending.loadReader(QStringLiteral("R001")), Lending::Load::Loaded);
            // The copy is found by part of its title, so the blanks in its number do not affect
            // the search.
            QCOMPARE(lending.findCopies(QStringLiteral("空格编号"), Lending::ByTitle), Lending::Find::Added);
            QCOMPARE(lending.lendListedCopies(), Lending::Lend::Lent);
            QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("借出"));
            // Lending writes the trimmed number into the loan.
            QCOMPARE(lib.db.scalar(QStringLiteral("select %1 from %2").arg(k.copyNumber, k.loanTable)).toString(),
                     QStringLiteral("C001"));
        }

        Returning desk(lib.db, k, lib.clock, lib.sink);
        // A lookup by the trimmed number must still find the open loan.
        const DeskLoad load = desk.LoadLoans(QStringLiteral("C001"), OpenLoans::By::CopyNumber);
        QVERIFY(load.loaded());
        QCOMPARE(desk.ReturnTickedCopies(QStringLiteral("R001"), desk.price(load.loans), QStringLiteral("甲")),
                 Returning::Outcome::Returned);
        // After the return, the copy's stored number has lost its blanks.
        QCOMPARE(storedNumbers(), QStringLiteral("C001"));
        QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("在馆"));
    }

    // One command is one transaction: when the second loan cannot be closed, the first stays open.
    void failureRollsBackEverything_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<bool>("databaseError");
        addKindRows("second loan returned elsewhere", [](QTestData &r) { r << false; });
        addKindRows("database refuses", [](QTestData &r) { r << true; });
    }
    void failureRollsBackEverything()
    {
        QFETCH(bool, magazines);
        QFETCH(bool, databaseError);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        lib.addStudents();
        const qint64 first = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -5, 25);
        lib.lend(k, QStringLiteral("R001"), QStringLiteral("C002"), -5, 25);
        Returning desk(lib.db, k, lib.clock, lib.sink);
        const QList<ReturnLine> lines = desk.price(desk.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans);
        QCOMPARE(lines.size(), 2);
        if (databaseError) {
            // Renaming the copy table makes the commit's copy step fail inside the transaction.
            lib.db.exec(QStringLiteral("alter table %1 rename to 旧表").arg(k.copyTable));
        } else {
            // The second loan is returned alone first, so within the main command it is already
            // closed.
            QCOMPARE(desk.ReturnTickedCopies(QStringLiteral("R001"), {lines[1]}, QStringLiteral("乙")),
                     Returning::Outcome::Returned);
        }
        // Clearing the sink keeps the success message from the earlier return out of the check
        // below.
        lib.sink.clear();
        // The first line could be closed on its own; the result shows that it was rolled back
        // along with the failed second line.
        QCOMPARE(desk.ReturnTickedCopies(QStringLiteral("R001"), lines, QStringLiteral("甲")),
                 databaseError ? Returning::Outcome::Failed : Returning::Outcome::Stale);
        QCOMPARE(lib.sink.log.last().kind, databaseError ? QStringLiteral("error") : QStringLiteral("warn"));
        QVERIFY(!lib.sink.texts().contains(k.noun + QStringLiteral("归还操作成功！")));
        QCOMPARE(lib.loanValue(k, first, QStringLiteral("状态")).toString(), QStringLiteral("未还"));
        QVERIFY(lib.loanValue(k, first, QStringLiteral("借阅租金")).isNull());
        // Neither the rent nor the return date of the first loan was written.
        QVERIFY(lib.loanValue(k, first, QStringLiteral("实还日期")).isNull());
        // The table is restored before copyState, which reads the copy table.
        if (databaseError) lib.db.exec(QStringLiteral("alter table 旧表 rename to %1").arg(k.copyTable));
        QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("借出"));
    }

    void refusals_data()
    {
        // The shared helper builds the refusal rows for this desk from the outcomes, passed as
        // ints.
        DeskRefusal::addRows(QStringLiteral("归还"), QStringLiteral(" "), 1, int(Returning::Outcome::NoReader),
                             int(Returning::Outcome::NothingTicked), int(Returning::Outcome::Declined));
    }
    void refusals()
    {
        const DeskRefusal row = DeskRefusal::fetch();
        const CirculationKind &k = kindOf(row.magazines);
        LoanLibrary lib;
        lib.addStudents();
        const qint64 id = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -5, 25);
        Returning desk(lib.db, k, lib.clock, lib.sink);
        const QList<ReturnLine> lines = desk.price(desk.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans);
        // The sink gives this answer to any confirmation the desk asks for.
        lib.sink.defaultAnswer = row.confirm;
        // When a row ticks nothing, the desk receives an empty list of lines.
        QCOMPARE(int(desk.ReturnTickedCopies(row.reader, row.tick ? lines : QList<ReturnLine>(), QStringLiteral("甲"))), row.outcome);
        // A refusal records exactly one message, with the kind's noun filled in.
        QCOMPARE(lib.sink.texts(), QStringList{row.message.arg(k.noun)});
        // A refused command leaves both the loan and the copy untouched.
        QCOMPARE(lib.loanValue(k, id, QStringLiteral("状态")).toString(), QStringLiteral("未还"));
        QCOMPARE(lib.copyState(k, QStringLiteral("C001")), QStringLiteral("借出"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestReturning)
#include "tst_returning.moc"
