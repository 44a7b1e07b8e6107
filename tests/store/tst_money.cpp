/*
 * Tests Money, which holds amounts as integer units of one ten-thousandth of a yuan, so 12 is
 * 120000. parse takes up to four decimals, rounds half away from zero beyond that, and accepts the
 * ￥ sign and comma groups of exactly three digits. parseTyped allows at most two decimals. fromDb
 * turns text, doubles, integers and null into units. toDisplay rounds to cents with grouping and
 * the sign, while toDecimalText keeps all four places without grouping.
 */
#include "Money.h"

#include <QTest>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseTyped_data();
    void parseTyped();
    void fromDb_data();
    void fromDb();
    void display_data();
    void display();
    void sumsExactly();
};

void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::newRow("whole") << "12" << true << qint64(120000);
    QTest::newRow("cents") << "0.1" << true << qint64(1000);
    QTest::newRow("four decimals") << "3.4567" << true << qint64(34567);
    // 0.00005 is half a unit, so it rounds to 1, and its negative rounds to −1, away from zero.
    QTest::newRow("round half up") << "0.00005" << true << qint64(1);
    QTest::newRow("round half away negative") << "-0.00005" << true << qint64(-1);
    QTest::newRow("display form") << "￥1,234.50" << true << qint64(12345000);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("two dots") << "1.2.3" << false << qint64(0);
    QTest::newRow("comma as decimal mark") << "1,5" << false << qint64(0);
    // Commas count only as thousands separators before the point, in groups of exactly three
    // digits; any other placement makes the parse fail.
    QTest::newRow("comma in a short group") << "12,34" << false << qint64(0);
    QTest::newRow("comma in a long group") << "1,2345" << false << qint64(0);
    QTest::newRow("leading comma") << ",123" << false << qint64(0);
    QTest::newRow("comma in the decimals") << "1.234,5" << false << qint64(0);
    QTest::newRow("two thousands groups") << "1,234,567.5" << true << qint64(12345675000);
}

void TestMoney::parseTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::newRow("two decimals") << "300.05" << true << qint64(3000500);
    QTest::newRow("grouped") << "1,300.5" << true << qint64(13005000);
    // Three decimals fail even though parse would take them.
    QTest::newRow("three decimals") << "300.005" << false << qint64(0);
    QTest::newRow("comma as decimal mark") << "1,5" << false << qint64(0);
    QTest::newRow("display form") << "￥12.00" << true << qint64(120000);
}

void TestMoney::parseTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // Starting at true shows that parseTyped clears the flag on failure, and failures must also
    // return zero units.
    bool parsed = true;
    QCOMPARE(Money::parseTyped(text, &parsed).units(), units);
    QCOMPARE(parsed, ok);
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // Starting at false shows that parse sets the flag on success; units are compared only for
    // rows that parse.
    bool parsed = false;
    const Money m = Money::parse(text, &parsed);
    QCOMPARE(parsed, ok);
    if (ok) QCOMPARE(m.units(), units);
}

void TestMoney::fromDb_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("units");
    QTest::newRow("numeric text") << QVariant("19.9000") << qint64(199000);
    // As a double this sum is 0.30000000000000004, and 2.675 is stored slightly below itself, yet
    // both must come out exact at four places: 3000 and 26750 units.
    QTest::newRow("double 0.1+0.2") << QVariant(0.1 + 0.2) << qint64(3000);
    QTest::newRow("double 2.675") << QVariant(2.675) << qint64(26750);
    QTest::newRow("integer") << QVariant(7) << qint64(70000);
    QTest::newRow("null") << QVariant() << qint64(0);
}

void TestMoney::fromDb()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, units);
    QCOMPARE(Money::fromDb(value).units(), units);
}

void TestMoney::display_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("grouped") << qint64(12345000) << "￥1,234.50" << "1234.5000";
    QTest::newRow("negative") << qint64(-12345000) << "-￥1,234.50" << "-1234.5000";
    // 50 units are 0.005 yuan: the display rounds this up to ￥0.01, while the decimal text keeps
    // 0.0050.
    QTest::newRow("half cent rounds away") << qint64(50) << "￥0.01" << "0.0050";
    QTest::newRow("millions") << qint64(12345678900000) << "￥1,234,567,890.00" << "1234567890.0000";
    QTest::newRow("zero") << qint64(0) << "￥0.00" << "0.0000";
}

void TestMoney::display()
{
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    QFETCH(QString, decimal);
    QCOMPARE(Money::fromUnits(units).toDisplay(), shown);
    QCOMPARE(Money::fromUnits(units).toDecimalText(), decimal);
}

void TestMoney::sumsExactly()
{
    Money total;
    // Integer units add with no drift: 1000 × 1000 units gives exactly 1000000, which is 100 yuan.
    for (int i = 0; i < 1000; ++i) total += Money::parse("0.10");
    QCOMPARE(total, Money::fromYuan(100));
    // 3500 units × 3 = 10500 units, shown as ￥1.05.
    QCOMPARE((Money::parse("0.35") * 3).toDisplay(), QStringLiteral("￥1.05"));
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
