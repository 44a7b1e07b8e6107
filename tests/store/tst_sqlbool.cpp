/*
 * Table-driven test of the free function toQBool: each row pairs a QVariant with the bool it must
 * convert to, and the test slot compares the two. The rows cover bool, integer, double, text, byte
 * array, null-typed and invalid variants.
 */
#include "SqlBool.h"

#include <QByteArray>
#include <QTest>

class TestSqlBool : public QObject {
    Q_OBJECT
private slots:
    void toQBool_data();
    void toQBool();
};

// Text is matched after trimming and without regard to case (" TRUE "), and any nonzero number
// counts as true, including -1, 0.5 and the text "2". Null, empty and invalid variants give false.
void TestSqlBool::toQBool_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("bool true") << QVariant(true) << true;
    QTest::newRow("bool false") << QVariant(false) << false;
    QTest::newRow("integer 1") << QVariant(qlonglong(1)) << true;
    QTest::newRow("integer 0") << QVariant(qlonglong(0)) << false;
    QTest::newRow("integer -1") << QVariant(-1) << true;
    QTest::newRow("word y") << QVariant(QStringLiteral("Y")) << true;
    QTest::newRow("double 0.5") << QVariant(0.5) << true;
    QTest::newRow("double 0") << QVariant(0.0) << false;
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("text 2") << QVariant(QStringLiteral("2")) << true;
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("text TRUE padded") << QVariant(QStringLiteral(" TRUE ")) << true;
    QTest::newRow("text t") << QVariant(QStringLiteral("t")) << true;
    QTest::newRow("text T") << QVariant(QStringLiteral("T")) << true;
    QTest::newRow("text Yes") << QVariant(QStringLiteral("Yes")) << true;
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("text f") << QVariant(QStringLiteral("f")) << false;
    QTest::newRow("text no") << QVariant(QStringLiteral("no")) << false;
    QTest::newRow("text word") << QVariant(QStringLiteral("是")) << false;
    QTest::newRow("text empty") << QVariant(QString()) << false;
    QTest::newRow("bytes 1") << QVariant(QByteArray("1")) << true;
    // A variant with a type but no value gives false, just as the invalid variant in the last row
    // does.
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << false;
    QTest::newRow("null int") << QVariant(QMetaType::fromType<int>()) << false;
    QTest::newRow("invalid") << QVariant() << false;
}

void TestSqlBool::toQBool()
{
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    // The leading :: reaches the free function, which the slot of the same name would otherwise
    // hide.
    QCOMPARE(::toQBool(value), expected);
}

QTEST_APPLESS_MAIN(TestSqlBool)
#include "tst_sqlbool.moc"
