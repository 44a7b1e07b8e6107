/*
 * Turns a list of label cells into painted sheets. Cells are appended in order as blank, spine or
 * barcode labels, and print walks them across and down, asking the geometry for each cell's
 * rectangle and starting a new page after every labelsPerSheet cells. beginMm sets up a painter
 * scaled to millimetres from the paper's top left corner, while drawText draws the words in device
 * pixels. The same print routine feeds the preview dialog, PDF export and paper. The test page
 * reuses the printer set-up and the PDF path with its own painting, and a stored previewer can
 * take the dialog's place in preview.
 */
#include "LabelPrinter.h"

#include "Desktop.h"
#include "GridPrinter.h"
#include "MessageSink.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace {

// White kept inside a label's edge, so that a sheet fed slightly askew does not cut the print.
constexpr double kPadX = 1.0;
constexpr double kPadY = 1.0;

// Holds what setPreviewer installed for the life of the program; an empty function means preview
// builds the real dialog.
LabelPrinter::Previewer &previewer()
{
    static LabelPrinter::Previewer p;
    return p;
}

enum class Fit { Shrink, Elide };

// Draws text in a rectangle given in millimetres, with letters heightMm tall. The painter works
// in millimetres; the text is drawn in device pixels so that the font size is exact. A text too
// wide for the rectangle is made smaller (codes, class marks: every character matters) or cut
// short with an ellipsis (captions).
void drawText(QPainter &p, const QRectF &mm, const QString &text, double heightMm, bool bold, Fit fit,
              Qt::Alignment align = Qt::AlignCenter)
{
    if (text.isEmpty()) return;
    // Maps the millimetre rectangle through the current transform, so the ratio of heights gives
    // device pixels per millimetre: at 600 dpi that is about 23.6, and letters 3 mm tall get pixel
    // size lround(70.9) = 71, never below 1.
    const QRectF device = p.worldTransform().mapRect(mm);
    const double perMm = device.height() / mm.height();
    QFont font(GridPrinter::fontFamily());
    font.setBold(bold);
    font.setPixelSize(std::max(1, int(std::lround(heightMm * perMm))));
    QString shown = text;
    QFontMetricsF fm(font, p.device());
    // Shrink scales the pixel size by the ratio of widths and rounds down so the text cannot
    // overflow: text 300 px wide in a 200 px box turns size 71 into floor(47.3) = 47. Elide keeps
    // the size and cuts the end instead.
    if (fm.horizontalAdvance(text) > device.width()) {
        if (fit == Fit::Shrink) {
            const double scale = device.width() / fm.horizontalAdvance(text);
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
        } else {
            shown = fm.elidedText(text, Qt::ElideRight, device.width());
        }
    }
    // The transform is dropped only between save and restore, so the caller's millimetre painter
    // is back in place afterwards; the device rectangle was computed before the reset.
    p.save();
    p.resetTransform();
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(device, int(align) | Qt::TextSingleLine, shown);
    p.restore();
}

// The painter in millimetres of the paper, origin at its top left corner.
bool beginMm(QPainter &p, QPrinter *printer)
{
    if (!p.begin(printer)) return false;
    const double perMm = printer->resolution() / 25.4;
    // With the whole paper addressable the painter starts at the paper's corner; should a page
    // set-up in the preview bring margins back, the labels still measure from the paper's edge.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    // The translation comes before the scale so it stays in device pixels. With setFullPage the
    // two rectangles coincide and it is zero, while a 5 mm page margin at 600 dpi moves the origin
    // back by about 118 pixels.
    p.translate(paper.left() - page.left(), paper.top() - page.top());
    p.scale(perMm, perMm);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    return true;
}

// Adds "保存为PDF文件" to a preview's tool bar; paint fills the file's printer.
void addPdfAction(QPrintPreviewDialog &dialog, const QString &fileName, std::function<int(const QString &, QString *)> save)
{
    // Without a tool bar in the dialog the PDF action is simply not offered.
    auto *bar = dialog.findChild<QToolBar *>();
    if (!bar) return;
    bar->addSeparator();
    QAction *action = bar->addAction(QStringLiteral("保存为PDF文件"));
    action->setObjectName(QStringLiteral("SavePdfAction"));
    QObject::connect(action, &QAction::triggered, &dialog, [&dialog, fileName, save] {
        QString path = Desktop::current().saveFileName(&dialog, QStringLiteral("另存为:"), fileName,
                                                       QStringLiteral("PDF文件 (*.pdf)"));
        if (path.isEmpty()) return;
        // The suffix test ignores case, so "labels" becomes "labels.pdf" while "A.PDF" stays as it
        // is.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
        QString error;
        // save returns the pages written; any count above zero counts as success, otherwise the
        // error text it filled is shown.
        if (save(path, &error) > 0)
            MessageSink::current().notify(QStringLiteral("文件成功保存!\r\r保存路径为：\"%1\"").arg(path), MsgKind::Infor);
        else
            MessageSink::current().notify(error, MsgKind::Error);
    });
}

void setUpPrinter(QPrinter &printer, const LabelGeometry &g)
{
    printer.setPageSize(QPageSize(g.sheet, QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full page with zero margins makes the page rectangle equal to the paper, which the geometry
    // needs because its margins measure from the paper's edge.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int toPdf(const LabelGeometry &g, const QString &path, QString *error, const std::function<int(QPrinter *)> &print)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(printer, g);
    const int pages = print(&printer);
    // A run that produced no page is reported with the absolute path; a caller passing no error
    // pointer still gets 0.
    if (pages == 0 && error) *error = QStringLiteral("无法写入文件\"%1\"").arg(QFileInfo(path).absoluteFilePath());
    return pages;
}

} // namespace

LabelPrinter::LabelPrinter(const LabelGeometry &geometry) : geometry_(geometry) {}

void LabelPrinter::addBlanks(int count)
{
    // Blank cells take positions without painting, so the labels after them start further along
    // the sheet; a count of zero or less adds nothing.
    for (int i = 0; i < count; ++i) cells_.append(LabelCell{});
}

void LabelPrinter::addSpine(const SpineLabel &label)
{
    LabelCell cell;
    cell.kind = LabelCell::Kind::Spine;
    // Trimming on entry keeps surrounding spaces out of the centred text.
    cell.spine = {label.copyNumber.trimmed(), label.classCode.trimmed(), label.orderNumber.trimmed()};
    cells_.append(cell);
}

double LabelPrinter::barsWidth() const
{
    // The default 38.1 mm label leaves 36.1 mm for the bars.
    return geometry_.labelWidth - 2 * kPadX;
}

bool LabelPrinter::canPrintBarcode(const QString &code, QString *error) const
{
    // The checks run from cheapest to dearest: an empty code, then a code encode rejects with null
    // bars, then bars too wide for barsWidth(); each sets its own message and stops.
    if (code.isEmpty()) {
        if (error) *error = QStringLiteral("条码为空");
        return false;
    }
    const Code128::Bars bars = Code128::encode(code);
    if (bars.isNull()) {
        if (error) *error = QStringLiteral("含有条码无法表示的字符(只能使用英文字母、数字和西文符号)");
        return false;
    }
    if (!Code128::fits(bars, barsWidth())) {
        if (error) *error = QStringLiteral("太长，%1毫米宽的标签印不下可以扫描的条码").arg(geometry_.labelWidth, 0, 'f', 1);
        return false;
    }
    return true;
}

bool LabelPrinter::addBarcode(const BarcodeLabel &label, QString *error)
{
    // The trimmed code is the one checked, encoded and printed; the bars are kept in the cell so
    // painting does not encode again.
    const QString code = label.code.trimmed();
    if (!canPrintBarcode(code, error)) return false;
    LabelCell cell;
    cell.kind = LabelCell::Kind::Barcode;
    cell.barcode = {code, label.caption.trimmed()};
    cell.bars = Code128::encode(code);
    cells_.append(cell);
    return true;
}

int LabelPrinter::pageCount() const
{
    const int perSheet = geometry_.labelsPerSheet();
    if (cells_.isEmpty() || perSheet <= 0) return 0;
    // Rounds up: 70 cells on a 65-label sheet need (70 + 64) / 65 = 2 sheets.
    return int((cells_.size() + perSheet - 1) / perSheet);
}

void LabelPrinter::setUp(QPrinter &printer) const
{
    setUpPrinter(printer, geometry_);
}

int LabelPrinter::print(QPrinter *printer) const
{
    const int pages = pageCount();
    // Returning here keeps the printer from being started for nothing; past this check perSheet is
    // above zero, so the modulo below is defined.
    if (pages == 0) return 0;
    QPainter p;
    if (!beginMm(p, printer)) return 0;
    const int perSheet = geometry_.labelsPerSheet();
    for (int i = 0; i < cells_.size(); ++i) {
        // With the default sheet a new page starts before cells 65, 130 and so on; a failing
        // newPage ends the painter and reports no page printed.
        if (i > 0 && i % perSheet == 0 && !printer->newPage()) {
            p.end();
            return 0;
        }
        paintCell(p, cells_.at(i), geometry_.labelRect(i));
    }
    p.end();
    return pages;
}

int LabelPrinter::printToPdf(const QString &path, QString *error) const
{
    return toPdf(geometry_, path, error, [this](QPrinter *printer) { return print(printer); });
}

void LabelPrinter::preview(QWidget *parent, const QString &title) const
{
    // An installed previewer gets this printer's labels and title, and the dialog is never built.
    if (previewer()) {
        previewer()(parent, *this, title);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title + QStringLiteral(" - 打印预览"));
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The dialog repaints through print whenever it asks for pages; the returned page count is not
    // needed there.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *target) { print(target); });
    // The PDF action writes through a printer of its own made by toPdf, so the file does not take
    // the preview printer's settings.
    addPdfAction(dialog, title, [this](const QString &path, QString *error) { return printToPdf(path, error); });
    dialog.exec();
}

void LabelPrinter::setPreviewer(Previewer p)
{
    previewer() = std::move(p);
}

void LabelPrinter::paintCell(QPainter &p, const LabelCell &cell, const QRectF &area) const
{
    switch (cell.kind) {
    // Blank cells paint nothing; their position is already used up by the index in print.
    case LabelCell::Kind::Blank: return;
    case LabelCell::Kind::Spine: paintSpine(p, cell.spine, area); return;
    case LabelCell::Kind::Barcode: paintBarcode(p, cell, area); return;
    }
}

void LabelPrinter::paintSpine(QPainter &p, const SpineLabel &label, const QRectF &area) const
{
    // Class code and order number make the call number read from the shelf: large and bold.
    // The copy number goes under a thin rule, smaller.
    const QRectF inner = area.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    // Rows are fractions of the inner height: 36% class, 34% order, a 2% gap, the rule, 2% and the
    // rest for the copy number. A 21.2 mm label has 19.2 mm inside, giving rows of 6.91, 6.53 and
    // 4.99 mm with the rule 13.82 mm below the inner top.
    const double h = inner.height();
    const QRectF classRow(inner.left(), inner.top(), inner.width(), h * 0.36);
    const QRectF orderRow(inner.left(), classRow.bottom(), inner.width(), h * 0.34);
    const double ruleY = orderRow.bottom() + h * 0.02;
    const QRectF copyRow(inner.left(), ruleY + h * 0.02, inner.width(), inner.bottom() - ruleY - h * 0.02);
    // Letters fill 78% of their row, so a 6.91 mm class row gets letters about 5.39 mm tall;
    // Shrink keeps every character visible.
    drawText(p, classRow, label.classCode, classRow.height() * 0.78, true, Fit::Shrink);
    drawText(p, orderRow, label.orderNumber, orderRow.height() * 0.78, true, Fit::Shrink);
    p.save();
    p.setPen(QPen(Qt::black, 0.2));
    // The rule spans the middle 80% of the inner width.
    p.drawLine(QPointF(inner.left() + inner.width() * 0.1, ruleY), QPointF(inner.right() - inner.width() * 0.1, ruleY));
    p.restore();
    drawText(p, copyRow, label.copyNumber, copyRow.height() * 0.75, false, Fit::Shrink);
}

void LabelPrinter::paintBarcode(QPainter &p, const LabelCell &cell, const QRectF &area) const
{
    const QRectF inner = area.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    // One line of text is about a seventh of the label's height, within readable bounds.
    const double line = std::clamp(area.height() * 0.14, 2.2, 5.0);
    const bool captioned = !cell.barcode.caption.isEmpty();
    const double textHeight = line * (captioned ? 2 : 1);
    // The bars get what is left after one or two text lines and a 0.3 mm gap: 19.2 − 5.94 − 0.3 =
    // 12.96 mm on the default label with a caption.
    const QRectF bars(inner.left(), inner.top(), inner.width(), inner.height() - textHeight - 0.3);
    Code128::paint(p, cell.bars, bars);
    const QRectF codeRow(inner.left(), bars.bottom() + 0.3, inner.width(), line);
    drawText(p, codeRow, cell.barcode.code, line * 0.8, false, Fit::Shrink);
    if (captioned) {
        const QRectF captionRow(inner.left(), codeRow.bottom(), inner.width(), line);
        // Captions are cut with an ellipsis rather than shrunk, since a title can be far longer
        // than a code.
        drawText(p, captionRow, cell.barcode.caption, line * 0.8, false, Fit::Elide);
    }
}

int LabelPrinter::printTestPage(QPrinter *printer, const LabelGeometry &g)
{
    // A geometry with no position prints nothing and reports no page.
    if (g.labelsPerSheet() <= 0) return 0;
    QPainter p;
    if (!beginMm(p, printer)) return 0;
    p.setRenderHint(QPainter::Antialiasing, true);
    const QString heading = QStringLiteral("标签纸测试页：标签%1×%2毫米，间距%3/%4毫米，页边距%5/%6毫米，偏移%7/%8毫米，每页%9列×%10行")
                                .arg(g.labelWidth, 0, 'f', 1).arg(g.labelHeight, 0, 'f', 1)
                                .arg(g.gapX, 0, 'f', 1).arg(g.gapY, 0, 'f', 1)
                                .arg(g.marginLeft, 0, 'f', 1).arg(g.marginTop, 0, 'f', 1)
                                .arg(g.offsetX, 0, 'f', 1).arg(g.offsetY, 0, 'f', 1)
                                .arg(g.columns()).arg(g.rows());
    // The heading box sits 6 mm above the first row, held at the paper's top edge: a 10.7 mm
    // margin with no offset puts its 5 mm box at 4.7 mm.
    const double headTop = std::max(0.0, g.marginTop + g.offsetY - 6);
    drawText(p, QRectF(5, headTop, g.sheet.width() - 10, 5), heading, 2.6, false, Fit::Shrink);
    for (int i = 0; i < g.labelsPerSheet(); ++i) {
        const QRectF r = g.labelRect(i);
        p.setPen(QPen(Qt::black, 0.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QPen(Qt::gray, 0.15));
        const QPointF c = r.center();
        p.drawLine(QPointF(c.x() - 2, c.y()), QPointF(c.x() + 2, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 2), QPointF(c.x(), c.y() + 2));
        // Positions run across first, so with five columns index 7 is row 2, column 3.
        const int row = i / g.columns() + 1;
        const int column = i % g.columns() + 1;
        // The box is at most 4 mm tall and the letters at most 3 mm, smaller on short labels.
        drawText(p, QRectF(r.left(), r.top() + 0.5, r.width(), std::min(4.0, r.height() / 3)),
                 QStringLiteral("%1行%2列").arg(row).arg(column), std::min(3.0, r.height() / 4), false, Fit::Shrink);
    }
    p.end();
    // The test page is always one sheet.
    return 1;
}

void LabelPrinter::previewTestPage(QWidget *parent, const LabelGeometry &geometry)
{
    QPrinter printer(QPrinter::HighResolution);
    // Built like preview() but with no previewer check, so an installed previewer never stands in
    // for the test page.
    setUpPrinter(printer, geometry);
    const QString title = QStringLiteral("标签纸测试页");
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title + QStringLiteral(" - 打印预览"));
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [geometry](QPrinter *target) { printTestPage(target, geometry); });
    addPdfAction(dialog, title, [geometry](const QString &path, QString *error) {
        return toPdf(geometry, path, error, [&](QPrinter *printer) { return printTestPage(printer, geometry); });
    });
    dialog.exec();
}
