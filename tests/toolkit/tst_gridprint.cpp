/*
 * Drives the grid printer end to end and checks the PDF it writes. LoanGrid builds a model and
 * table view with one hidden column. TakeGridSnapshot turns that view into the input of
 * GridPrinter::printToPdf. The run, pdfPages and pdfText helpers read the PDF back through the
 * pdfinfo and pdftotext command-line tools. The tests check page count, orientation, per-page
 * footer and column titles, that every visible row appears exactly once and the hidden column
 * never does, long-text wrapping, an empty grid, an unwritable path, and the modal preview opened
 * by PrintGrid. initTestCase fails the run early when pdftotext is not on the path.
 */
#include "GridExport.h"
#include "GridPrinter.h"
#include "GridWriters.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A loan list of `rows` rows: 题名, a hidden 内部键, 图书编号 "0000001".., 定价.
struct LoanGrid {
    QStandardItemModel model;
    QTableView view;
    explicit LoanGrid(int rows)
    {
        model.setHorizontalHeaderLabels(
            {QStringLiteral("题名"), QStringLiteral("内部键"), QStringLiteral("图书编号"), QStringLiteral("定价")});
        // Numbering starts at 1, so row i carries book number i padded to seven digits (row 42
        // gives 0000042) and price ￥i.50. The tests search the PDF text for exactly these strings.
        for (int i = 1; i <= rows; ++i)
            model.appendRow({new QStandardItem(QStringLiteral("红楼梦第%1册").arg(i)),
                             new QStandardItem(QStringLiteral("秘密%1").arg(i)),
                             new QStandardItem(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))),
                             new QStandardItem(QStringLiteral("￥%1.50").arg(i))});
        view.setModel(&model);
        // Only the view knows the column is hidden, so this is what lets the tests require that no
        // 秘密 text reaches the printout.
        view.setColumnHidden(1, true);
    }
};

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A timeout after 60 seconds, a crash or a nonzero exit all give an empty string, so callers
    // see a failed match rather than an error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    // The capture is the page count from pdfinfo's Pages line. -1 means the tool failed or printed
    // no such line, and it can never equal a real count.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args;
    // Page 0 means the whole document. A positive page sets the first and last page to that one
    // page. The trailing '-' makes pdftotext write to standard output, which run captures.
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return run("pdftotext", args << "-enc" << "UTF-8" << pdf << "-");
}

} // namespace

class TestGridPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printsEveryRowWithPageNumbers_data();
    void printsEveryRowWithPageNumbers();
    void longTextStretchesItsRow();
    void emptyGridPrintsTheTitles();
    void unwritablePdfIsReported();
    void printGridOpensThePreview();

private:
    QTemporaryDir dir_;
};

void TestGridPrint::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
}

void TestGridPrint::printsEveryRowWithPageNumbers_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("landscape") << true;
    QTest::newRow("portrait") << false;
}

void TestGridPrint::printsEveryRowWithPageNumbers()
{
    QFETCH(bool, landscape);
    LoanGrid g(300);
    const QString pdf = dir_.filePath(landscape ? "landscape.pdf" : "portrait.pdf");
    // 300 rows must overflow one page in both orientations, because the next check requires more
    // than one page.
    const int pages = GridPrinter::printToPdf(TakeGridSnapshot(&g.view, QStringLiteral(" 图书借阅信息 ")), landscape, pdf);
    QVERIFY(pages > 1);
    QCOMPARE(pdfPages(pdf), pages);

    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(run("pdfinfo", {pdf}));
    QVERIFY(size.hasMatch());
    // pdfinfo reports width x height, so width greater than height must be true exactly when
    // landscape was asked for.
    QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape);

    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(pdf, p);
        // On failure the message shows the last 200 characters of the page text.
        QVERIFY2(text.contains(QStringLiteral("第%1页 共%2页").arg(p).arg(pages)), qPrintable(text.right(200)));
        QVERIFY(text.contains(QStringLiteral("图书借阅信息")));
        QVERIFY(text.contains(QStringLiteral("图书编号")));   // column titles on every page
    }

    // Every row exactly once, the hidden column nowhere.
    const QString all = pdfText(pdf);
    QVERIFY(all.contains(QStringLiteral("红楼梦第1册")));
    QVERIFY(all.contains(QStringLiteral("￥300.50")));
    // Counting each number, instead of only testing that it is present, catches rows printed twice
    // across a page break as well as dropped rows. All numbers have the same width, so one cannot
    // occur inside another.
    for (int i = 1; i <= 300; ++i)
        QCOMPARE(all.count(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))), 1);
    QVERIFY(!all.contains(QStringLiteral("秘密")));
}

void TestGridPrint::longTextStretchesItsRow()
{
    LoanGrid g(3);
    QString longTitle;
    for (int i = 0; i < 12; ++i)
        longTitle += QStringLiteral("中华人民共和国图书馆分类法");
    // The second row gets a title twelve phrases long, far wider than its column, yet the document
    // must still fit on one page.
    g.model.item(1, 0)->setText(longTitle);
    const QString pdf = dir_.filePath("long.pdf");
    QCOMPARE(GridPrinter::printToPdf(TakeGridSnapshot(&g.view, QStringLiteral("清单")), false, pdf), 1);
    QString text = pdfText(pdf);
    // Whitespace, including the line breaks that wrapping inserts, is removed so the long title
    // can be matched as one string.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY(text.contains(longTitle));    // wrapped, not cut off
    QVERIFY(text.contains(QStringLiteral("0000003")));
}

void TestGridPrint::emptyGridPrintsTheTitles()
{
    LoanGrid g(0);
    const QString pdf = dir_.filePath("empty.pdf");
    QCOMPARE(GridPrinter::printToPdf(TakeGridSnapshot(&g.view, QStringLiteral("清单")), true, pdf), 1);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("第1页 共1页")));
    QVERIFY(text.contains(QStringLiteral("图书编号")));
}

void TestGridPrint::unwritablePdfIsReported()
{
    LoanGrid g(2);
    // The folder does not exist inside the temporary directory, so no file can be created.
    // printToPdf must return 0 pages and put the path into the error text.
    const QString pdf = dir_.filePath("没有的文件夹/a.pdf");
    QString error;
    QCOMPARE(GridPrinter::printToPdf(TakeGridSnapshot(&g.view, QStringLiteral("清单")), true, pdf, &error), 0);
    QVERIFY2(error.contains(pdf), qPrintable(error));
}

void TestGridPrint::printGridOpensThePreview()
{
    LoanGrid g(300);
    g.view.show();
    int previewPages = -1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString caption;
    // The zero timer fires only once an event loop runs, which here is the modal preview shown by
    // PrintGrid. The lambda records the caption, page count and orientation, then rejects the
    // dialog so PrintGrid can return. If no preview dialog is active it does nothing, and the
    // checks below fail.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        caption = dialog->windowTitle();
        if (auto *preview = dialog->findChild<QPrintPreviewWidget *>()) {
            previewPages = preview->pageCount();
            orientation = preview->orientation();
        }
        dialog->reject();
    });
    PrintGrid(&g.view, true, QStringLiteral("图书借阅信息"));
    QVERIFY(caption.contains(QStringLiteral("图书借阅信息")));
    QCOMPARE(orientation, QPageLayout::Landscape);
    // The preview must paginate like the PDF path, so a landscape PDF of the same view must have
    // the preview's page count.
    const int pdfPagesLandscape =
        GridPrinter::printToPdf(TakeGridSnapshot(&g.view, QStringLiteral("图书借阅信息")), true, dir_.filePath("p.pdf"));
    QCOMPARE(previewPages, pdfPagesLandscape);
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
