/*
 * Tests ToIsbn13. A hyphenated ISBN-10 or ISBN-13 becomes 13 digits with the check digit
 * recomputed. Input that has no hyphen, or that holds an X or a fullwidth digit before the last
 * place, comes back only trimmed.
 */
#include "Isbn.h"

#include <QTest>

class TestIsbn : public QObject {
    Q_OBJECT
private slots:
    void toIsbn13_data();
    void toIsbn13();
};

void TestIsbn::toIsbn13_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Trace: "978" + "711107663" gives weighted sums 1,3,1,… totalling 104; 104 mod 10 is 4, so
    // the check digit is 10 − 4 = 6.
    QTest::newRow("isbn-10 with hyphens") << "7-111-07663-3" << "9787111076636";
    QTest::newRow("isbn-13, check digit recomputed") << "978-7-111-07663-0" << "9787111076636";
    QTest::newRow("isbn-10, check X") << "7-5366-2245-X" << "9787536622456";
    QTest::newRow("sum ends in 0") << "978-7-100-00000-9" << "9787100000000";
    QTest::newRow("no hyphen, trimmed") << " 7111076633 " << "7111076633";
    QTest::newRow("X inside") << " 7-111-0766X-3 " << "7-111-0766X-3";
    QTest::newRow("fullwidth digit") << "7-111-0766３-3" << "7-111-0766３-3";
    // Hyphens are removed and the last digit is recomputed without a 978 prefix: 1·1 + 2·3 + 3·1 =
    // 10, so the check digit is 0.
    QTest::newRow("other length, no prefix") << "12-35" << "1230";
    QTest::newRow("hyphens only") << " - " << "-";
    QTest::newRow("empty") << "" << "";
}

void TestIsbn::toIsbn13()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ToIsbn13(input), expected);
}

QTEST_APPLESS_MAIN(TestIsbn)
#include "tst_isbn.moc"
