/*
 * Tests the barcode sheet on each engine: how a range's start and end expand into codes, which
 * ranges are refused and with what message and focus, and how many leading labels a starting row
 * and column skip. It also checks what the 条码 work table and the label printer hold after a print,
 * refused prints that leave the last print's table alone, the question before a large print, two
 * workstations printing together, and a printed sheet scanned back. A file-local Fixture gives
 * each test its own database, scripted sink and sheet, and reads the work table back in ID order.
 */
#include "BarcodeSheet.h"
#include "CurrentDb.h"
#include "Database.h"
#include "LabelPrinter.h"
#include "LabelScan.h"
#include "MessageSink.h"
#include "SecondWorkstation.h"
#include "SqlBool.h"
#include "TestDb.h"

#include <QTest>

// The rules of 自制条码 on both engines: ranges and their refusals, the work table 条码 as a print
// leaves it, two workstations printing at once, and a printed sheet read back with a scanner.
class tst_barcodesheet : public QObject {
    Q_OBJECT
private slots:
    // The global data rows from addEngineRows make every test function run once per engine row.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void expansion_data();
    void expansion();
    void refusals_data();
    void refusals();
    void skipCount_data();
    void skipCount();
    void workTableAsPrinted();
    void printRefusalsLeaveTableAlone_data();
    void printRefusalsLeaveTableAlone();
    void largePrintAsksFirst();
    void twoWorkstationsPrintingAtOnce();
    void partlyUsedSheetScans();
};

namespace {

// Member order matters: sheet is built from current.db() and sink, so both must be declared above
// it.
struct Fixture {
    CurrentDb current{currentEngine()};
    ScriptedMessageSink sink;
    BarcodeSheet sheet{current.db(), sink};
    Database &db() { return current.db(); }

    // filler marks a skipped label position; name stays a QVariant so a null 名称 can be told from
    // an empty one.
    struct Row {
        bool filler;
        QString code;
        QVariant name;
    };
    QList<Row> table()
    {
        QList<Row> rows;
        QSqlQuery q = db().run(QStringLiteral("select 填充,条码,名称 from 条码 order by ID"));
        while (q.next()) rows.append({toQBool(q.value(0)), q.value(1).toString(), q.value(2)});
        return rows;
    }
    QStringList codes()
    {
        QStringList out;
        // Fillers show as "-" so this list compares directly with cellCodes for the same print.
        for (const Row &r : table()) out << (r.filler ? QStringLiteral("-") : r.code);
        return out;
    }
};

QStringList cellCodes(const LabelPrinter &labels)
{
    QStringList out;
    // Blank cells become "-", matching the filler rows of codes(), so printer and table can be
    // compared list to list.
    for (const LabelCell &c : labels.cells()) out << (c.kind == LabelCell::Kind::Blank ? QStringLiteral("-") : c.barcode.code);
    return out;
}

} // namespace

void tst_barcodesheet::expansion_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("codes");
    // Codes are zero-padded to the wider of start and end as typed: 1..12 pads to two digits
    // (01..12), 0009..12 to four.
    QTest::newRow("width from the end") << "" << "" << "1" << "12"
                                        << QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
    QTest::newRow("width from the start") << "" << "" << "0009" << "12" << QStringList{"0009", "0010", "0011", "0012"};
    QTest::newRow("prefix and suffix") << "A" << "X" << "5" << "6" << QStringList{"A5X", "A6X"};
    // Prefix and start are trimmed before use, so " B- " and " 0042 " give B-0042, and a start
    // equal to the end gives one code.
    QTest::newRow("one label") << " B- " << "" << " 0042 " << "0042" << QStringList{"B-0042"};
    QTest::newRow("quotes kept") << "O'" << "\"" << "8" << "9" << QStringList{"O'8\"", "O'9\""};
    // The range may reach 2147483647, the largest 32-bit int; the refusal row "one past the
    // largest" shows 2147483648 is refused.
    QTest::newRow("largest number") << "" << "" << "2147483646" << "2147483647" << QStringList{"2147483646", "2147483647"};
}

void tst_barcodesheet::expansion()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, codes);
    Fixture f;
    // An empty name is accepted and stored as 无; an empty sink log means success raised no
    // message.
    QVERIFY(f.sheet.addRange(QString(), prefix, suffix, start, end));
    QVERIFY(f.sink.log.isEmpty());
    const BarcodeRange &r = f.sheet.ranges().constFirst();
    QCOMPARE(r.name, QStringLiteral("无"));
    QCOMPARE(r.codes(), codes);
    QCOMPARE(r.count(), qint64(codes.size()));
}

void tst_barcodesheet::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("focus");
    const QString missing = QStringLiteral("请您填写起末条码值！");
    const QString overflow = QStringLiteral("条码长度溢出，请缩短条码长度！");
    const QString digits = QStringLiteral("起末条码值只能由数字0-9组成！");
    // The focus fields are kept as ints so they fit a data column and compare with
    // int(refusal.focus).
    const int start = int(BarcodeSheet::Field::Start), end = int(BarcodeSheet::Field::End);
    // A start of only spaces counts as missing.
    QTest::newRow("no start") << "" << "" << "  " << "12" << missing << "warn" << start;
    QTest::newRow("no end") << "" << "" << "1" << "" << missing << "warn" << end;
    QTest::newRow("letters") << "" << "" << "12a" << "20" << digits << "warn" << start;
    QTest::newRow("sign") << "" << "" << "1" << "-5" << digits << "warn" << end;
    QTest::newRow("quote in a number") << "" << "" << "1'" << "5" << digits << "warn" << start;
    QTest::newRow("start above end") << "" << "" << "13" << "012" << QStringLiteral("起末条码值大小设置有误！") << "warn" << start;
    // Overflow is the one refusal of kind "error" rather than "warn", and focus goes to the start
    // even when the end is too long.
    QTest::newRow("too long") << "" << "" << "1" << "99999999999" << overflow << "error" << start;
    QTest::newRow("one past the largest") << "" << "" << "1" << "2147483648" << overflow << "error" << start;
    QTest::newRow("Chinese prefix") << "" << "图书" << "1" << "5"
                                    << QStringLiteral("条码前缀或后缀中含有条码无法表示的字符(只能使用英文字母、数字和西文符号)！")
                                    << "warn" << int(BarcodeSheet::Field::Prefix);
    // Forty-five letters of prefix plus a six-digit number is more than the code column holds, so
    // this is refused as overflow even though both numbers fit an int.
    QTest::newRow("code longer than its column") << "" << QString(45, QLatin1Char('A')) << "1" << "123456" << overflow
                                                 << "error" << start;
    // 226 characters is one over the 225 the message names.
    QTest::newRow("name longer than its column") << QString(226, QChar(0x5B57)) << "" << "1" << "5"
                                                 << QStringLiteral("商品名称太长，最多只能有225个字！") << "warn"
                                                 << int(BarcodeSheet::Field::Name);
}

void tst_barcodesheet::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(QString, kind);
    QFETCH(int, focus);
    Fixture f;
    // A valid range is added first, so each refusal can be shown to leave the existing list as it
    // was.
    QVERIFY(f.sheet.addRange(QStringLiteral("已有"), QString(), QString(), QStringLiteral("1"), QStringLiteral("2")));
    BarcodeSheet::Refusal refusal;
    QVERIFY(!f.sheet.addRange(name, prefix, QString(), start, end, &refusal));
    // Exactly one message, and of the expected kind.
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.sink.log.last().kind, kind);
    QCOMPARE(int(refusal.focus), focus);
    QCOMPARE(f.sheet.ranges().size(), 1);
    QCOMPARE(f.sheet.ranges().first().name, QStringLiteral("已有"));
}

void tst_barcodesheet::skipCount_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("skip");
    // The skip is (row - 1) x columns + (column - 1): row 3, column 2 of five across gives 2 x 5 +
    // 1 = 11; row 12, column 5 gives 55 + 4 = 59.
    QTest::newRow("top left") << 1 << 1 << 5 << 0;
    QTest::newRow("row 3 column 2") << 3 << 2 << 5 << 11;
    QTest::newRow("last of row 12") << 12 << 5 << 5 << 59;
    QTest::newRow("three across") << 2 << 3 << 3 << 5;
    // A row below 1 or a column past the sheet's width skips nothing.
    QTest::newRow("no row") << 0 << 2 << 5 << 0;
    QTest::newRow("column off the sheet") << 2 << 6 << 5 << 0;
}

void tst_barcodesheet::skipCount()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, columns);
    QFETCH(int, skip);
    // skipCount is static and touches no database, so no Fixture is built.
    QCOMPARE(BarcodeSheet::skipCount(row, column, columns), skip);
}

// Row 3, column 2 of a five-across sheet: eleven blank rows, then every code of every range in
// list order with its name; a range without a name leaves 名称 empty. The printout is what the
// table holds, read back in ID order.
void tst_barcodesheet::workTableAsPrinted()
{
    Fixture f;
    QVERIFY(f.sheet.addRange(QStringLiteral("O'Reilly \"精装\""), QStringLiteral("A"), QStringLiteral("X"),
                             QStringLiteral("5"), QStringLiteral("6")));
    QVERIFY(f.sheet.addRange(QString(), QString(), QString(), QStringLiteral("0009"), QStringLiteral("12")));
    LabelPrinter labels(LabelGeometry::defaults());
    QVERIFY(f.sheet.print(3, 2, labels));
    QVERIFY(f.sink.log.isEmpty());

    // skipCount(3, 2, 5) is 11, so the first eleven rows and cells are fillers.
    QStringList expected(11, QStringLiteral("-"));
    expected << "A5X" << "A6X" << "0009" << "0010" << "0011" << "0012";
    QCOMPARE(f.codes(), expected);
    QCOMPARE(cellCodes(labels), expected);
    const auto rows = f.table();
    // Index 11 is A5X, the first real row, carrying the first range's name with both quote kinds
    // intact.
    QCOMPARE(rows.at(11).name.toString(), QStringLiteral("O'Reilly \"精装\""));
    // Index 13 is 0009 from the unnamed range, whose 名称 is null rather than empty.
    QVERIFY(rows.at(13).name.isNull());
    QCOMPARE(labels.cells().at(11).barcode.caption, QStringLiteral("O'Reilly \"精装\""));

    // The next print replaces the sheet.
    f.sheet.clear();
    QVERIFY(f.sheet.addRange(QString(), QString(), QString(), QStringLiteral("7"), QStringLiteral("7")));
    LabelPrinter again(LabelGeometry::defaults());
    QVERIFY(f.sheet.print(1, 1, again));
    QCOMPARE(f.codes(), QStringList{"7"});
}

void tst_barcodesheet::printRefusalsLeaveTableAlone_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    // With no end the test adds no range, so the print sees an empty list.
    QTest::newRow("empty list") << "" << "" << QStringLiteral("请先添加条码信息！");
    // Prefix and number give ABCDEFGHIJ00001, too wide for the 38.1 mm default label.
    QTest::newRow("too wide for the label") << "ABCDEFGHIJ" << "00001"
                                            << QStringLiteral("条码[ABCDEFGHIJ00001]太长，38.1毫米宽的标签印不下可以扫描的条码，请缩短条码长度或加大标签宽度！");
    // 0 to 100000 is 100001 codes, one over the limit the message gives.
    QTest::newRow("more than a print holds") << "" << "100000"
                                             << QStringLiteral("共有100001个条码，一次最多只能打印100000个条码，请分批打印！");
}

void tst_barcodesheet::printRefusalsLeaveTableAlone()
{
    QFETCH(QString, prefix);
    QFETCH(QString, end);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.sheet.addRange(QString(), QString(), QString(), QStringLiteral("1"), QStringLiteral("3")));
    LabelPrinter first(LabelGeometry::defaults());
    // A first print leaves 1, 2, 3 in the table; each refusal below must leave exactly these rows.
    QVERIFY(f.sheet.print(1, 1, first));
    f.sheet.clear();
    if (!end.isEmpty()) QVERIFY(f.sheet.addRange(QString(), prefix, QString(), QStringLiteral("0"), end));

    LabelPrinter labels(LabelGeometry::defaults());
    QVERIFY(!f.sheet.print(2, 2, labels));
    QCOMPARE(f.sink.texts(), QStringList{message});
    // A refused print hands the printer no cells at all.
    QVERIFY(labels.cells().isEmpty());
    QCOMPARE(f.codes(), (QStringList{"1", "2", "3"}));
}

// Up to 10,000 labels print at once; more ask first, and a No leaves everything as it was.
void tst_barcodesheet::largePrintAsksFirst()
{
    Fixture f;
    QVERIFY(f.sheet.addRange(QString(), QString(), QString(), QStringLiteral("1"), QStringLiteral("10000")));
    LabelPrinter tenThousand(LabelGeometry::defaults());
    QVERIFY(f.sheet.print(1, 1, tenThousand));
    QVERIFY(f.sink.log.isEmpty());
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 条码")).toInt(), 10000);

    // The list is not cleared, so this range brings the total to 10001, one over the limit for
    // printing without a question.
    QVERIFY(f.sheet.addRange(QString(), QString(), QString(), QStringLiteral("20000"), QStringLiteral("20000")));
    // The scripted reply to the question: No.
    f.sink.answers = {false};
    LabelPrinter refused(LabelGeometry::defaults());
    QVERIFY(!f.sheet.print(1, 1, refused));
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("本次共要打印10001个条码标签(154页)，数量很多，是否确定要打印？")});
    QVERIFY(f.sink.log.last().question);
    QVERIFY(refused.cells().isEmpty());
    // The refusal leaves the 10000 rows of the earlier print.
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 条码")).toInt(), 10000);

    f.sink.clear();
    f.sink.answers = {true};
    LabelPrinter accepted(LabelGeometry::defaults());
    QVERIFY(f.sheet.print(1, 1, accepted));
    // A Yes prints all 10001, ending with the code of the second range.
    QCOMPARE(accepted.cells().size(), 10001);
    QCOMPARE(accepted.cells().last().barcode.code, QStringLiteral("20000"));
    QCOMPARE(f.db().scalar(QStringLiteral("select count(*) from 条码")).toInt(), 10001);
}

// A second workstation prints while the first is still inside its print (the first's
// transaction is held open here). The second waits, and then prints its own labels only: none
// of the first's rows, which were committed meanwhile, reach its sheet.
void tst_barcodesheet::twoWorkstationsPrintingAtOnce()
{
    Fixture f;
    // An earlier print leaves OLD1..OLD4 in the table, which the second workstation's sheet must
    // never show.
    QVERIFY(f.sheet.addRange(QString(), QStringLiteral("OLD"), QString(), QStringLiteral("1"), QStringLiteral("4")));
    LabelPrinter earlier(LabelGeometry::defaults());
    QVERIFY(f.sheet.print(1, 1, earlier));

    f.sheet.clear();
    QVERIFY(f.sheet.addRange(QString(), QStringLiteral("A"), QString(), QStringLiteral("1"), QStringLiteral("3")));
    std::optional<Transaction> held(std::in_place, f.db());
    LabelPrinter mine(LabelGeometry::defaults());
    QVERIFY(f.sheet.print(1, 1, mine));
    QCOMPARE(cellCodes(mine), (QStringList{"A1", "A2", "A3"}));

    // The lambda runs as the other workstation against the same test database and returns whether
    // it printed together with its cells and then its messages.
    auto other = atSecondWorkstation(f.current.test(), [](Database &db) {
        ScriptedMessageSink sink;
        BarcodeSheet sheet(db, sink);
        sheet.addRange(QString(), QStringLiteral("B"), QString(), QStringLiteral("1"), QStringLiteral("2"));
        LabelPrinter labels(LabelGeometry::defaults());
        const bool printed = sheet.print(1, 2, labels);
        // Messages are appended to the codes, so any message the second print raises would break
        // the comparison below.
        return QPair<bool, QStringList>(printed, cellCodes(labels) + sink.texts());
    });
    // While the first transaction stays open, the second print has not finished.
    QVERIFY(other->stillWaiting());
    // Commit before reset, so the first print's rows are kept when the Transaction is destroyed.
    held->commit();
    held.reset();
    const auto [printed, codes] = other->get();
    QVERIFY(printed);
    // The "-" comes from starting at column 2; no A or OLD code and no message appear.
    QCOMPARE(codes, (QStringList{"-", "B1", "B2"}));
    // Seen from the first connection, the table now holds only the second print, so it replaced
    // A1..A3.
    QCOMPARE(f.codes(), (QStringList{"-", "B1", "B2"}));
}

// The sheet of the range 0009-12 from row 3, column 2, printed and scanned: eleven blank labels,
// then the four codes in order, then nothing.
void tst_barcodesheet::partlyUsedSheetScans()
{
    Fixture f;
    QVERIFY(f.sheet.addRange(QStringLiteral("期刊架"), QString(), QString(), QStringLiteral("0009"), QStringLiteral("12")));
    // TS + 998..1001 padded to the four digits of 1001 + -A gives TS0998-A to TS1001-A.
    QVERIFY(f.sheet.addRange(QStringLiteral("O'Reilly"), QStringLiteral("TS"), QStringLiteral("-A"), QStringLiteral("998"),
                             QStringLiteral("1001")));
    LabelPrinter labels(LabelGeometry::defaults());
    QVERIFY(f.sheet.print(3, 2, labels));
    // The name only labels the page pictures kept when QUILLORY_GRAB_DIR is set.
    const ScannedLabels scanned = scanLabels(labels, QStringLiteral("tiaoma-sheet"));
    // Skip rather than fail when zbarimg or pdftoppm is not installed.
    if (!scanned.skipReason.isEmpty()) QSKIP(qPrintable(scanned.skipReason));
    QVERIFY2(scanned.error.isEmpty(), qPrintable(scanned.error));
    // Blank positions scan as empty strings; scanLabels stops at the printer's last cell, so
    // nothing follows the eighth code.
    QStringList expected(11, QString());
    expected << "0009" << "0010" << "0011" << "0012" << "TS0998-A" << "TS0999-A" << "TS1000-A" << "TS1001-A";
    QCOMPARE(scanned.cells, expected);
}

QTEST_MAIN(tst_barcodesheet)
#include "tst_barcodesheet.moc"
