/*
 * Checks the day screen's figures and the money statistics against counts worked out by hand. Each
 * test builds its own Fixture: a fresh database, a clock fixed at 17:30 on D, and a message sink.
 * fill() seeds copies, readers, loans and recharges on days given as offsets from D, some with a
 * time of day. DayFigures is asked through today() or compute(date), and MoneyStatistics::compute
 * is always given the interval that normalise() returns. Most tests end by checking that nothing
 * reached the sink.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "DayFigures.h"
#include "MessageSink.h"
#include "MoneyStatistics.h"
#include "Seed.h"
#include "TestDb.h"

#include <QTest>

// Today's figures and the money statistics on a library whose loans, returns, recharges and new
// cards fall on known days, some written with a time of day; every figure against its hand count.
class TestFigures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void dayFigures();
    void dayWithoutActivity();
    void emptyDatabase();
    void normalise_data();
    void normalise();
    void moneyOverInterval_data();
    void moneyOverInterval();
    void moneyAddsExactly();
};

namespace {

// The day the fixed clock reports; every seeded date is an offset from it.
const QDate D(2024, 3, 15);

// Without a time the text is the date alone, for example day(-1) gives "2024-03-14", while day(0,
// "14:30:00") gives "2024-03-15 14:30:00", so both stored forms are exercised.
QString day(int offset, const char *time = nullptr)
{
    const QString d = D.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
    return time ? d + QLatin1Char(' ') + QLatin1String(time) : d;
}

struct Fixture {
    CurrentDb current{currentEngine()};
    Database &db = current.db();
    // 17:30 comes after every time of day that fill() writes, the latest being 16:00.
    FixedClock clock{QDateTime(D, QTime(17, 30))};
    ScriptedMessageSink sink;

    void copy(const char *number, const QString &in, bool magazine = false)
    {
        Seed::add(db, Seed::Copy{.number = QString::fromUtf8(number), .title = magazine ? QStringLiteral("刊") : QStringLiteral("书"),
                                 .periodical = magazine, .added = in});
    }
    void reader(const char *number, const QString &issued, const char *deposit)
    {
        Seed::add(db, Seed::Reader{.number = QString::fromUtf8(number), .name = QStringLiteral("读者"),
                                   .deposit = QString::fromUtf8(deposit), .issued = issued});
    }
    // A loan: returned when back is given, with its rent and fine.
    void loan(bool magazine, const QString &lent, const QString &due, const QString &back = {},
              const char *rent = "0", const char *fine = "0")
    {
        Seed::add(db, Seed::Loan{.lent = lent, .due = due,
                                 .status = back.isEmpty() ? QStringLiteral("未还") : QStringLiteral("已还"),
                                 .periodical = magazine,
                                 .returned = back.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(back),
                                 .rent = QString::fromUtf8(rent), .fine = QString::fromUtf8(fine)});
    }
    void recharge(const QString &on, const char *amount)
    {
        Seed::add(db, Seed::Package{.charged = on, .amount = QString::fromUtf8(amount)});
    }

    // The known days: D is "today"; rows written with a time of day must count on their day.
    void fill()
    {
        copy("B1", day(0));
        copy("B2", day(0, "14:30:00"));
        copy("B3", day(-1));
        copy("B4", day(1));
        copy("M1", day(0, "08:00:00"), true);
        reader("R1", day(0), "100.10");
        reader("R2", day(0, "14:00:00"), "0.20");
        reader("R3", day(-1), "50");
        // Hand counts for D: books lent are this loan and the 10:15 one (2); books returned are
        // the 09:30 and 16:00 ones (2), with rent 0.10 + 0.20 = 0.30; the only book overdue is the
        // open loan due D-1.
        loan(false, day(0), day(30));                                       // lent today
        loan(false, day(-40), day(-10), day(0, "09:30:00"), "0.10", "1.00"); // back today, late
        loan(false, day(-20), day(-1));                                     // overdue
        loan(false, day(-5), day(0));                                       // due today: not overdue
        loan(false, day(-50), day(-20), day(-1), "5", "5");                 // back yesterday
        loan(false, day(0, "10:15:00"), day(30), day(0, "16:00:00"), "0.20", "0");
        loan(true, day(0), day(10));
        loan(true, day(-30), day(-15), day(0), "0.05", "0.35");
        loan(true, day(-10), day(-2));
        recharge(day(0, "11:00:00"), "300.00");
        recharge(day(-1), "100");
    }
};

Money yuan(const QString &text) { return Money::parse(text); }

} // namespace

void TestFigures::dayFigures()
{
    Fixture f;
    f.fill();
    const DayFiguresResult r = DayFigures(f.db, f.clock, f.sink).today();
    // B1 and B2 are new today (B3 is yesterday's, B4 tomorrow's) and M1 is the magazine; R1 and R2
    // bring 100.10 + 0.20 = 100.30 in deposits.
    QCOMPARE(r.newBooks, 2);
    QCOMPARE(r.newMagazines, 1);
    QCOMPARE(r.newReaders, 2);
    QCOMPARE(r.deposits, yuan("100.30"));
    QCOMPARE(r.booksLent, 2);
    QCOMPARE(r.booksReturned, 2);
    QCOMPARE(r.booksOverdue, 1);
    QCOMPARE(r.magazinesLent, 1);
    QCOMPARE(r.magazinesReturned, 1);
    QCOMPARE(r.magazinesOverdue, 1);
    QCOMPARE(r.bookRent, yuan("0.30"));
    QCOMPARE(r.bookFine, yuan("1.00"));
    QCOMPARE(r.magazineRent, yuan("0.05"));
    QCOMPARE(r.magazineFine, yuan("0.35"));
    // The 11:00 recharge. rentSum is 0.30 + 0.05 + 300 = 300.35 and fineSum is 1.00 + 0.35 = 1.35.
    QCOMPARE(r.fixedRent, yuan("300"));
    QCOMPARE(r.rentSum().toDisplay(), QStringLiteral("￥300.35"));
    QCOMPARE(r.fineSum().toDisplay(), QStringLiteral("￥1.35"));
    QVERIFY(f.sink.log.isEmpty());

    // The day before: its own rows; the loans overdue then are those due before it.
    const DayFiguresResult y = DayFigures(f.db, f.clock, f.sink).compute(D.addDays(-1));
    // Yesterday holds B3, R3 with 50, the loan back on D-1 with rent 5 and fine 5, and the 100
    // recharge. The magazine due D-2 is still open and so overdue.
    QCOMPARE(y.newBooks, 1);
    QCOMPARE(y.newReaders, 1);
    QCOMPARE(y.deposits, yuan("50"));
    QCOMPARE(y.booksReturned, 1);
    QCOMPARE(y.bookRent + y.bookFine, yuan("10"));
    QCOMPARE(y.booksOverdue, 0);        // counted by today's state: the loan due D-10 is back
    QCOMPARE(y.magazinesOverdue, 1);
    QCOMPARE(y.fixedRent, yuan("100"));
}

void TestFigures::dayWithoutActivity()
{
    Fixture f;
    f.fill();
    // Five days ahead nothing is dated, but the two open book loans are due before that day.
    const DayFiguresResult r = DayFigures(f.db, f.clock, f.sink).compute(D.addDays(5));
    QCOMPARE(r.newBooks + r.newMagazines + r.newReaders + r.booksLent + r.booksReturned + r.magazinesLent
                 + r.magazinesReturned, 0);
    QCOMPARE(r.rentSum().toDisplay(), QStringLiteral("￥0.00"));
    QCOMPARE(r.booksOverdue, 2);        // the open loans due D-1 and D
}

void TestFigures::emptyDatabase()
{
    // No fill(), so every figure comes from empty tables and must be zero rather than an error.
    Fixture f;
    bool ok = false;
    const DayFiguresResult r = DayFigures(f.db, f.clock, f.sink).today();
    QCOMPARE(r.booksOverdue + r.newReaders, 0);
    QCOMPARE(r.deposits.toDisplay(), QStringLiteral("￥0.00"));
    MoneyStatistics stats(f.db, f.clock, f.sink);
    const MoneyFigures m = stats.compute(stats.normalise(QDate(), QDate()), &ok);
    QVERIFY(ok);
    QCOMPARE(m.total().toDisplay(), QStringLiteral("￥0.00"));
    QVERIFY(f.sink.log.isEmpty());
}

void TestFigures::normalise_data()
{
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("wantBegin");
    QTest::addColumn<QDate>("wantEnd");
    // An empty begin becomes 2000-01-01 and an empty end becomes the clock's day. Reversed dates
    // are swapped once the empty ones are filled in, as the row with an empty begin after a 1990
    // end shows.
    QTest::newRow("both empty") << QDate() << QDate() << QDate(2000, 1, 1) << D;
    QTest::newRow("end empty") << QDate(2024, 1, 1) << QDate() << QDate(2024, 1, 1) << D;
    QTest::newRow("swapped") << QDate(2024, 3, 1) << QDate(2024, 2, 1) << QDate(2024, 2, 1) << QDate(2024, 3, 1);
    QTest::newRow("empty begin after end") << QDate() << QDate(1990, 5, 1) << QDate(1990, 5, 1) << QDate(2000, 1, 1);
    QTest::newRow("one day") << D << D << D << D;
}

void TestFigures::normalise()
{
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    Fixture f;
    const MoneyStatistics::Interval i = MoneyStatistics(f.db, f.clock, f.sink).normalise(begin, end);
    QFETCH(QDate, wantBegin);
    QFETCH(QDate, wantEnd);
    QCOMPARE(i.begin, wantBegin);
    QCOMPARE(i.end, wantEnd);
}

void TestFigures::moneyOverInterval_data()
{
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("want");   // deposits, book rent, fine, periodical rent, fine, packages, total
    // Total 100.30 + 0.30 + 1.00 + 0.05 + 0.35 + 300 = 402.00.
    QTest::newRow("today") << D << D
        << QStringList{"100.30", "0.30", "1.00", "0.05", "0.35", "300", "402.00"};
    // Swapped to D-1..D. Deposits 100.30 + 50, book rent 0.30 + 5, book fine 1.00 + 5, packages
    // 300 + 100, total 562.00.
    QTest::newRow("two days, typed backwards") << D << D.addDays(-1)
        << QStringList{"150.30", "5.30", "6.00", "0.05", "0.35", "400", "562.00"};
    QTest::newRow("yesterday") << D.addDays(-1) << D.addDays(-1)
        << QStringList{"50", "5", "5", "0", "0", "100", "160"};
    // Since 2000 up to D takes in every money row fill() writes, so the figures match the two-day
    // row; B4 on D+1 is a copy and carries no amount.
    QTest::newRow("empty fields: since 2000") << QDate() << QDate()
        << QStringList{"150.30", "5.30", "6.00", "0.05", "0.35", "400", "562.00"};
    // An interval with no seeded rows must give zeros, not failure.
    QTest::newRow("fifty years before") << QDate(1950, 1, 1) << QDate(1999, 12, 31)
        << QStringList{"0", "0", "0", "0", "0", "0", "0"};
}

void TestFigures::moneyOverInterval()
{
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QStringList, want);
    Fixture f;
    f.fill();
    MoneyStatistics stats(f.db, f.clock, f.sink);
    bool ok = false;
    const MoneyFigures m = stats.compute(stats.normalise(begin, end), &ok);
    QVERIFY(ok);
    QCOMPARE(m.deposits, yuan(want[0]));
    QCOMPARE(m.bookRent, yuan(want[1]));
    QCOMPARE(m.bookFine, yuan(want[2]));
    QCOMPARE(m.magazineRent, yuan(want[3]));
    QCOMPARE(m.magazineFine, yuan(want[4]));
    QCOMPARE(m.fixedRent, yuan(want[5]));
    QCOMPARE(m.total(), yuan(want[6]));
    // rentSum must be exactly the three rent parts: book, periodical and packages.
    QCOMPARE(m.rentSum(), m.bookRent + m.magazineRent + m.fixedRent);
}

// Amounts that a double sum would leave off by a hair (0.1 + 0.2) come out exact, on the day
// screen and in the money statistics alike.
void TestFigures::moneyAddsExactly()
{
    Fixture f;
    // Seven book loans returned today, each with rent equal to its fine: 4 × 0.10 + 3 × 0.20 =
    // 1.00 for each.
    for (const char *amount : {"0.10", "0.20", "0.10", "0.20", "0.10", "0.20", "0.10"})
        f.loan(false, day(-3), day(10), day(0), amount, amount);
    const DayFiguresResult r = DayFigures(f.db, f.clock, f.sink).today();
    // 1.00 yuan is 10000 units, so a unit is a ten-thousandth of a yuan.
    QCOMPARE(r.bookRent.units(), 10000);
    QCOMPARE(r.fineSum().toDisplay(), QStringLiteral("￥1.00"));
    MoneyStatistics stats(f.db, f.clock, f.sink);
    // The rent of 1.00 plus the fine of 1.00; this fixture has no deposits or packages.
    QCOMPARE(stats.compute(stats.normalise(D, D)).total().toDisplay(), QStringLiteral("￥2.00"));
}

QTEST_MAIN(TestFigures)
#include "tst_figures.moc"
