/*
 * Lays a GridSnapshot out on A4 pages and paints it for the print preview or into a PDF. layOut
 * measures everything in the printer's device pixels: column edges scaled from the screen widths,
 * row heights from wrapped cell text, then the page breaks. print lays out afresh on each call, so
 * a page set-up changed in the preview takes effect, and then draws the title, header row, rows
 * and page footer of each page. preview and printToPdf both prepare the printer with setUp before
 * print runs.
 */
#include "GridPrinter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// Measuring and drawing use the same flags, so the measured row heights match the wrapped text
// actually drawn.
const int kTextFlags = Qt::TextWordWrap;

// The fonts are measured against the printer, so their pixel sizes follow its resolution.
QFont makeFont(int points, bool bold)
{
    QFont f(GridPrinter::fontFamily(), points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace

// Everything measured in the printer's device pixels, origin at the top left of the paint area.
struct GridPrinter::Layout {
    QFont titleFont, footFont, bodyFont, headFont;
    QRectF area;
    qreal titleHeight = 0, footHeight = 0, headHeight = 0;
    // padX and padY pad the text inside each cell; line is the width of the grid pen.
    qreal padX = 0, padY = 0, line = 1;
    QList<qreal> colX;          // left edge of each column, then the right edge of the last
    QList<qreal> rowHeights;
    // end is exclusive, so an empty page is (n, n).
    QList<QPair<int, int>> pages;   // [first row, end row) per page
};

QString GridPrinter::fontFamily() { return QStringLiteral("WenQuanYi Zen Hei"); }

GridPrinter::GridPrinter(GridSnapshot grid, bool landscape) : grid_(std::move(grid)), landscape_(landscape) {}

void GridPrinter::setUp(QPrinter &printer) const
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The half-inch margins, with A4 and the orientation, fix the paint rectangle that layOut
    // measures.
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    printer.setDocName(grid_.title);
}

GridPrinter::Layout GridPrinter::layOut(QPrinter *printer) const
{
    Layout l;
    l.titleFont = makeFont(20, true);
    l.footFont = makeFont(10, true);
    l.bodyFont = makeFont(10, false);
    l.headFont = makeFont(10, true);

    // The painter's origin on the printer is the top left of this paint rectangle, so the area
    // starts at 0,0.
    const QRect paint = printer->pageLayout().paintRectPixels(printer->resolution());
    l.area = QRectF(0, 0, paint.width(), paint.height());

    const QFontMetricsF titleMetrics(l.titleFont, printer), footMetrics(l.footFont, printer),
        bodyMetrics(l.bodyFont, printer), headMetrics(l.headFont, printer);
    l.titleHeight = titleMetrics.height() * 1.8;
    l.footHeight = footMetrics.height() * 2.0;
    l.padX = bodyMetrics.averageCharWidth() * 0.6;
    l.padY = bodyMetrics.height() * 0.2;
    // Example: at 1200 dpi the grid lines are 8 px wide; at 150 dpi or less they stay 1 px.
    l.line = std::max<qreal>(1.0, printer->resolution() / 150.0);

    // Fit to the page width: the screen widths keep their proportions.
    qreal total = 0;
    // Widths below 1 count as 1. Example: widths 100 and 300 over an area 2000 px wide give a
    // total of 400 and edges 0, 500 and 2000.
    for (int w : grid_.columnWidths)
        total += std::max(w, 1);
    l.colX << 0;
    qreal x = 0;
    for (int c = 0; c < grid_.columns.size(); ++c) {
        // A column without a recorded width counts as 1 wide here.
        x += total > 0 ? l.area.width() * std::max(grid_.columnWidths.value(c, 1), 1) / total : 0;
        l.colX << x;
    }

    // A row is as tall as one line or the tallest wrapped text in any of its cells at that cell's
    // width less padding, plus padY above and below; the 1e9 height leaves the measured text
    // unbounded.
    auto rowHeight = [&](const QFontMetricsF &fm, auto textOf) {
        qreal h = fm.height();
        for (int c = 0; c < grid_.columns.size(); ++c) {
            const QString text = textOf(c);
            if (text.isEmpty())
                continue;
            // At least 1 px, so a very narrow column still gives a usable measuring width.
            const qreal w = std::max<qreal>(1, l.colX[c + 1] - l.colX[c] - 2 * l.padX);
            h = std::max(h, fm.boundingRect(QRectF(0, 0, w, 1e9), kTextFlags, text).height());
        }
        return h + 2 * l.padY;
    };
    l.headHeight = rowHeight(headMetrics, [&](int c) { return grid_.columns[c]; });
    l.rowHeights.reserve(grid_.rows.size());
    for (const QList<GridCell> &row : grid_.rows)
        l.rowHeights << rowHeight(bodyMetrics, [&](int c) { return row.value(c).text; });

    // Rows go onto a page while they fit; a row taller than a whole page gets a page of its own.
    const qreal bodyTop = l.titleHeight + l.headHeight, bodyBottom = l.area.height() - l.footHeight;
    int first = 0;
    while (first < l.rowHeights.size()) {
        qreal y = bodyTop;
        int end = first;
        // end == first puts at least one row on every page, so the loop always advances. Example:
        // body from 200 to 1000 with rows 300 high gives rows 0 and 1 on a page, since a third
        // would end at 1100.
        while (end < l.rowHeights.size() && (end == first || y + l.rowHeights[end] <= bodyBottom))
            y += l.rowHeights[end++];
        l.pages << qMakePair(first, end);
        first = end;
    }
    // An empty snapshot still prints one page with the title and column headers.
    if (l.pages.isEmpty())
        l.pages << qMakePair(0, 0);   // the titles alone
    return l;
}

// Runs the whole layout again just to count the pages.
int GridPrinter::pageCount(QPrinter *printer) const { return int(layOut(printer).pages.size()); }

int GridPrinter::print(QPrinter *printer) const
{
    const Layout l = layOut(printer);
    QPainter p;
    // When begin fails, 0 is returned; printToPdf reads that as failure.
    if (!p.begin(printer))
        return 0;
    const int pages = int(l.pages.size());
    const qreal bodyBottom = l.area.height() - l.footHeight;
    const QPen gridPen(Qt::black, l.line);

    auto drawRow = [&](qreal top, qreal height, const QFont &font, bool head, auto textOf) {
        p.setFont(font);
        for (int c = 0; c < grid_.columns.size(); ++c) {
            // The cell height is cut at the footer line, so a row taller than the page stops above
            // the footer.
            const QRectF cell(l.colX[c], top, l.colX[c + 1] - l.colX[c], std::min(height, bodyBottom - top));
            // Header cells are filled grey before their border and text are drawn.
            if (head)
                p.fillRect(cell, QColor(232, 232, 232));
            p.setPen(gridPen);
            p.drawRect(cell);
            const Qt::Alignment align = head ? Qt::AlignHCenter
                                             : (grid_.rightAligned.value(c) ? Qt::AlignRight : Qt::AlignLeft);
            p.save();
            // Clipping keeps overflowing text inside its own cell.
            p.setClipRect(cell);
            p.drawText(cell.adjusted(l.padX, l.padY, -l.padX, -l.padY), int(align | Qt::AlignTop) | kTextFlags,
                       textOf(c));
            p.restore();
        }
    };

    for (int n = 0; n < pages; ++n) {
        // Every page after the first needs newPage; when it fails, drawing stops.
        if (n > 0 && !printer->newPage())
            break;
        p.setPen(Qt::black);
        p.setFont(l.titleFont);
        p.drawText(QRectF(0, 0, l.area.width(), l.titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, grid_.title);

        qreal y = l.titleHeight;
        drawRow(y, l.headHeight, l.headFont, true, [&](int c) { return grid_.columns[c]; });
        y += l.headHeight;
        for (int r = l.pages[n].first; r < l.pages[n].second; ++r) {
            const QList<GridCell> &row = grid_.rows[r];
            drawRow(y, l.rowHeights[r], l.bodyFont, false, [&](int c) { return row.value(c).text; });
            y += l.rowHeights[r];
        }

        p.setPen(Qt::black);
        p.setFont(l.footFont);
        // The footer shows the page number and the page total, centred below the body.
        p.drawText(QRectF(0, bodyBottom, l.area.width(), l.footHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("第%1页 共%2页").arg(n + 1).arg(pages));
    }
    p.end();
    return pages;
}

void GridPrinter::preview(QWidget *parent) const
{
    // HighResolution makes the layout measure at the printer's own resolution.
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(grid_.title.isEmpty() ? QStringLiteral("打印预览")
                                                : grid_.title + QStringLiteral(" - 打印预览"));
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The preview asks again whenever the user changes the page set-up; the layout follows.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *target) { print(target); });
    dialog.exec();
}

int GridPrinter::printToPdf(const GridSnapshot &grid, bool landscape, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // A temporary printer object built on the given snapshot, used only for this one output.
    GridPrinter gp(grid, landscape);
    gp.setUp(printer);
    const int pages = gp.print(&printer);
    // The error is set only when nothing was printed, which happens when the painter could not
    // begin on the file.
    if (pages == 0 && error)
        *error = QStringLiteral("无法写入文件\"%1\"").arg(QFileInfo(path).absoluteFilePath());
    return pages;
}
