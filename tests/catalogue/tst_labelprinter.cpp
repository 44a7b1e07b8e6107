/*
 * Checks label sheets without a database: the column and row arithmetic of LabelGeometry, how it
 * is stored in and read back from an ini file, which codes LabelPrinter accepts, and the printed
 * output. The barcode sheets are read back through scanLabels, and the spine and test pages
 * through pdftotext. Each check that needs such a tool is skipped, with the reason given, when the
 * tool is not there. cleanup runs after every test and clears the static previewer. Printed PDFs
 * can be copied out through keepForLooking before their temporary folder is deleted.
 */
#include "Code128.h"
#include "Desktop.h"
#include "LabelGeometry.h"
#include "LabelPrinter.h"
#include "LabelScan.h"
#include "LabelSheet.h"
#include "MessageSink.h"
#include "ScreenDriver.h"
#include "TIniIo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// With QUILLORY_GRAB_DIR set, a printed file is kept there for looking at.
void keepForLooking(const QString &file)
{
    // When the variable is unset or empty, nothing is copied. QFile::copy does not overwrite, so a
    // file of the same name already in the folder is kept.
    const QString dir = qEnvironmentVariable("QUILLORY_GRAB_DIR");
    if (!dir.isEmpty()) QFile::copy(file, QDir(dir).filePath(QFileInfo(file).fileName()));
}

} // namespace

// Label sheets without a database: the geometry a workstation keeps, the barcode checks, and
// sheets printed to PDF and read back with a barcode reader.
class tst_labelprinter : public QObject {
    Q_OBJECT
private slots:
    // browserLabelsLeaveOutUnreadableCodes installs a previewer whose lambda captures that test's
    // locals by reference, so it has to be cleared before those locals go out of scope.
    void cleanup() { LabelPrinter::setPreviewer({}); }

    void geometryColumnsAndRows_data();
    void geometryColumnsAndRows();
    void geometryKeptPerWorkstation();
    void unusableStoredGeometryFallsBack();
    void barcodeRefusals_data();
    void barcodeRefusals();
    void barcodePagesScan();
    void spinePageText();
    void testPageNamesEveryPosition();
    void browserLabelsLeaveOutUnreadableCodes();
    void previewSavesPdf();
};

void tst_labelprinter::geometryColumnsAndRows_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("gapX");
    QTest::addColumn<double>("gapY");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // The default sheet fills the paper exactly from top to bottom: 13 rows, not 12.
    QTest::newRow("A4 65 labels") << 38.1 << 21.2 << 2.5 << 0.0 << 4.7 << 10.7 << 5 << 13;
    // With the margin left on both sides of the sheet, this fills A4 exactly: 3×64 + 2×2.5 + 2×6.5
    // = 210 mm across and 8×33.9 + 2×12.9 = 297 mm down.
    QTest::newRow("A4 24 labels") << 64.0 << 33.9 << 2.5 << 0.0 << 6.5 << 12.9 << 3 << 8;
    // Widening the margins breaks the exact fit of the row above (3×64 + 5 + 14 = 211 > 210 and
    // 271.2 + 26 = 297.2 > 297), so one column and one row are lost.
    QTest::newRow("margin a little too wide") << 64.0 << 33.9 << 2.5 << 0.0 << 7.0 << 13.0 << 2 << 7;
    QTest::newRow("one big label") << 190.0 << 270.0 << 0.0 << 0.0 << 10.0 << 10.0 << 1 << 1;
    // 200 + 2×10 = 220 mm does not fit a 210 mm page, so there are no columns, while 13×20 + 20 =
    // 280 mm still fits 13 rows. problem() must then be non-empty.
    QTest::newRow("too wide for the paper") << 200.0 << 20.0 << 0.0 << 0.0 << 10.0 << 10.0 << 0 << 13;
}

void tst_labelprinter::geometryColumnsAndRows()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, gapX);
    QFETCH(double, gapY);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(int, columns);
    QFETCH(int, rows);
    LabelGeometry g;
    g.labelWidth = width;
    g.labelHeight = height;
    g.gapX = gapX;
    g.gapY = gapY;
    g.marginLeft = left;
    g.marginTop = top;
    QCOMPARE(g.columns(), columns);
    QCOMPARE(g.rows(), rows);
    // problem() is expected to be empty exactly when at least one column and one row fit.
    QCOMPARE(g.problem().isEmpty(), columns > 0 && rows > 0);
}

namespace {

// A set.ini holding text, in a folder of its own.
struct IniFile {
    QTemporaryDir dir;
    TIniIo ini;
    explicit IniFile(const QByteArray &text)
    {
        QFile file(dir.filePath(QStringLiteral("set.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ini.setIniFilePath(file.fileName());
    }
};

} // namespace

void tst_labelprinter::geometryKeptPerWorkstation()
{
    IniFile f("[KP]\nISFIRSTRUN=0\n");
    TIniIo &ini = f.ini;
    QCOMPARE(LabelGeometry::load(ini), LabelGeometry::defaults());

    LabelGeometry g;
    g.labelWidth = 64;
    g.labelHeight = 33.9;
    g.marginLeft = 6.5;
    g.marginTop = 12.9;
    g.offsetX = -1.5;
    g.offsetY = 0.8;
    g.save(ini);
    QCOMPARE(LabelGeometry::load(ini), g);
    QCOMPARE(ini.ReadStringKey(QStringLiteral("KP"), QStringLiteral("ISFIRSTRUN")), QStringLiteral("0"));
    // The offset moves every label: the first one sits at margin plus offset.
    QCOMPARE(g.labelRect(1, 1).topLeft(), QPointF(5.0, 13.7));
    // labelRect takes the row first and then the column, counting from 1. The expected point moves
    // two label pitches of 64 + 2.5 across and one label height of 33.9 down with no vertical gap.
    // Both gaps come from g's default-constructed values.
    QCOMPARE(g.labelRect(2, 3).topLeft(), QPointF(5.0 + 2 * (64 + 2.5), 13.7 + 33.9));
}

void tst_labelprinter::unusableStoredGeometryFallsBack()
{
    // Labels wider than the paper, typed into the file by hand.
    IniFile f("[LABEL]\nWIDTH=300\nHEIGHT=abc\n");
    // A width of 300 that cannot fit the paper and a height that is not a number give the complete
    // defaults, not a mix of stored and default values.
    QCOMPARE(LabelGeometry::load(f.ini), LabelGeometry::defaults());
    // A path with no file behind it also loads as the defaults.
    TIniIo missing;
    missing.setIniFilePath(f.dir.filePath(QStringLiteral("none.ini")));
    QCOMPARE(LabelGeometry::load(missing), LabelGeometry::defaults());
}

void tst_labelprinter::barcodeRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("printable");
    QTest::newRow("digits") << "0000123" << true;
    QTest::newRow("letters and signs") << "B-12/x'\"%" << true;
    // Fourteen characters is the longest code accepted. The next row adds one character and is
    // refused.
    QTest::newRow("fourteen characters fit") << "ABCDEFGHIJ1234" << true;
    QTest::newRow("fifteen do not") << "ABCDEFGHIJ12345" << false;
    QTest::newRow("Chinese") << "图书0001" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_labelprinter::barcodeRefusals()
{
    QFETCH(QString, code);
    QFETCH(bool, printable);
    LabelPrinter labels(LabelGeometry::defaults());
    QString why;
    // The pair holds the code and the title text. addBarcode returns whether the code was taken,
    // fills why only on refusal, and a refused code adds no cell.
    QCOMPARE(labels.addBarcode({code, QStringLiteral("题名")}, &why), printable);
    QCOMPARE(why.isEmpty(), printable);
    QCOMPARE(labels.cells().size(), printable ? 1 : 0);
}

// Two sheets of barcode labels as the book browser prints them: every label position holds the
// code put there, in order, and the positions after the last code stay blank.
void tst_labelprinter::barcodePagesScan()
{
    // 70 codes on the default 5×13 sheet need two pages: 65 positions on the first page and 5 on
    // the second.
    LabelPrinter labels(LabelGeometry::defaults());
    QStringList expected;
    for (int i = 1; i <= 70; ++i) {
        // Every seventh code carries a hyphen and an apostrophe, for example i = 7 gives "TS-7'X".
        // The others are B with nine zero-padded digits, such as B000000001, which is 10
        // characters.
        const QString code = i % 7 == 0 ? QStringLiteral("TS-%1'X").arg(i) : QStringLiteral("B%1").arg(i, 9, 10, QLatin1Char('0'));
        QVERIFY(labels.addBarcode({code, QStringLiteral("红楼梦研究 第%1册 \"精装\"").arg(i)}));
        expected << code;
    }
    const ScannedLabels scanned = scanLabels(labels, QStringLiteral("barcodes"));
    // scanLabels reports a skip reason instead of an error when it cannot scan at all, so a
    // machine without a reader skips rather than fails.
    if (!scanned.skipReason.isEmpty()) QSKIP(qPrintable(scanned.skipReason));
    QVERIFY2(scanned.error.isEmpty(), qPrintable(scanned.error));
    QCOMPARE(scanned.pages, 2);
    QCOMPARE(scanned.cells, expected);
}

void tst_labelprinter::spinePageText()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    LabelPrinter labels(LabelGeometry::defaults());
    labels.addSpine({QStringLiteral("B0000001"), QStringLiteral("I247.5"), QStringLiteral("12")});
    labels.addSpine({QStringLiteral("B0000002"), QStringLiteral("TP311.13/H"), QStringLiteral("345")});
    QTemporaryDir dir;
    // printToPdf returns the number of pages written. Two spine labels fit on one page.
    QVERIFY(labels.printToPdf(dir.filePath(QStringLiteral("spine.pdf"))) == 1);
    QProcess p;
    // With -layout the text keeps its place on the page, and "-" sends it to standard output.
    // After simplified() the words then follow the labels' lines across the first row.
    p.start(pdftotext, {QStringLiteral("-layout"), dir.filePath(QStringLiteral("spine.pdf")), QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    // Across the first row: class codes, then order numbers, then copy numbers.
    QCOMPARE(words, (QStringList{"I247.5", "TP311.13/H", "12", "345", "B0000001", "B0000002"}));
    keepForLooking(dir.filePath(QStringLiteral("spine.pdf")));
}

// The test page outlines every label position of one sheet and names it by row and column.
void tst_labelprinter::testPageNamesEveryPosition()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("testpage.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The temporary LabelPrinter runs setUp on the printer before printTestPage draws on it, and
    // it is discarded afterwards.
    LabelPrinter(LabelGeometry::defaults()).setUp(printer);
    QCOMPARE(LabelPrinter::printTestPage(&printer, LabelGeometry::defaults()), 1);
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (int row = 1; row <= 13; ++row)
        for (int column = 1; column <= 5; ++column)
            QVERIFY2(text.contains(QStringLiteral("%1行%2列").arg(row).arg(column)), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("14行")));
    QVERIFY(text.contains(QStringLiteral("每页5列×13行")));
    keepForLooking(pdf);
}

// A copy number a scanner could not read back gets no label; one warning names it and the other
// labels are printed.
void tst_labelprinter::browserLabelsLeaveOutUnreadableCodes()
{
    ScriptedMessageSink sink;
    // For the life of scoped, messages go to sink, where the test can count them and read their
    // kind.
    ScopedMessageSink scoped(&sink);
    QList<LabelCell> shown;
    QString title;
    // The replacement previewer records the cells and the title instead of showing a dialog.
    // cleanup removes it again.
    LabelPrinter::setPreviewer([&](QWidget *, const LabelPrinter &labels, const QString &t) {
        shown = labels.cells();
        title = t;
    });
    // The middle code has Chinese characters and cannot be printed. The third code is trimmed to
    // B003 before it becomes a label.
    PreviewBarcodeLabels(nullptr, {{QStringLiteral("B001"), QStringLiteral("甲")},
                                   {QStringLiteral("图书002"), QStringLiteral("乙")},
                                   {QStringLiteral(" B003 "), QStringLiteral("丙")}});
    QCOMPARE(title, QStringLiteral("打印条形码"));
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).barcode.code, QStringLiteral("B001"));
    QCOMPARE(shown.at(1).barcode.code, QStringLiteral("B003"));
    QCOMPARE(sink.log.size(), 1);
    QVERIFY(sink.last().contains(QStringLiteral("[图书002]")));
    QCOMPARE(sink.log.last().kind, QStringLiteral("warn"));

    sink.clear();
    shown.clear();
    // When every code is refused, shown stays empty and the single warning is still given.
    PreviewBarcodeLabels(nullptr, {{QStringLiteral("图书"), QString()}});
    QVERIFY(shown.isEmpty());
    QCOMPARE(sink.log.size(), 1);

    sink.clear();
    PreviewSpineLabels(nullptr, {{QStringLiteral("B001"), QStringLiteral("I247"), QStringLiteral("3")}});
    // title is not reset before this call, so its new value shows that the spine preview reached
    // the previewer.
    QCOMPARE(title, QStringLiteral("打印书标"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).kind, LabelCell::Kind::Spine);
    QVERIFY(sink.log.isEmpty());
}

// The print preview's own button writes the sheets into a PDF file, named as the operator chose
// with ".pdf" added.
void tst_labelprinter::previewSavesPdf()
{
    ScriptedMessageSink sink;
    ScopedMessageSink scoped(&sink);
    ScriptedDesktop desktop;
    // While set, the scripted desktop answers the save dialog with nextFile. It is unset before
    // the function returns because desktop is a local.
    Desktop::setCurrent(&desktop);
    QTemporaryDir dir;
    desktop.nextFile = dir.filePath(QStringLiteral("书标"));
    LabelPrinter labels(LabelGeometry::defaults());
    QVERIFY(labels.addBarcode({QStringLiteral("B0001"), QStringLiteral("红楼梦")}));
    bool triggered = false;
    // The callback runs when the preview dialog opens modally. It saves a screenshot, presses the
    // dialog's own save action if one exists, and closes the dialog so that preview() returns.
    ScreenDriver::onNextModal([&triggered](QWidget *w) {
        ScreenDriver::grab(w, QStringLiteral("labelpreview"));
        if (auto *save = w->findChild<QAction *>(QStringLiteral("SavePdfAction"))) {
            save->trigger();
            triggered = true;
        }
        w->close();
    });
    labels.preview(nullptr, QStringLiteral("打印条形码"));
    Desktop::setCurrent(nullptr);
    QVERIFY(triggered);
    const QString pdf = dir.filePath(QStringLiteral("书标.pdf"));
    QVERIFY(QFile::exists(pdf));
    // The confirmation text separates its lines with \r\r and quotes the full path, including the
    // added .pdf.
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("文件成功保存!\r\r保存路径为：\"%1\"").arg(pdf)});
}

QTEST_MAIN(tst_labelprinter)
#include "tst_labelprinter.moc"
