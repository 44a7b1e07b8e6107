/*
 * Lays out and outputs reader cards. The front of each card has a title band, rows for name, sex
 * and type, a Code 128 barcode of the reader number and a photo; the back holds configured text. A
 * ReaderCard is made from a title and back text, then setReaders turns reader rows into cards_,
 * encoding each number and refusing, with a warning to the MessageSink, those that cannot be
 * encoded. paint draws one card's two sides next to each other in card units. toImage, savePng,
 * print, preview and printToPdf all scale that drawing to their device, and PrintReaderCards joins
 * this with the system parameters and an optional previewer hook.
 */
#include "ReaderCard.h"

#include "Database.h"
#include "Globals.h"
#include "GridPrinter.h"
#include "MessageSink.h"
#include "SysParameter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlRecord>


#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QColor BandColour(0x23, 0x52, 0x7c);
const QColor AccentColour(0xd9, 0xa4, 0x41);
const QColor LabelColour(0x5a, 0x64, 0x6e);
const QColor TextColour(0x14, 0x18, 0x1c);
const QColor RuleColour(0xb8, 0xc2, 0xcc);
const QColor PhotoBack(0xee, 0xf2, 0xf5);
const QColor Silhouette(0xcf, 0xd8, 0xe0);

// Front of the card, in card units.
const double BandHeight = 34;
// The three field rows run from FieldTop to 43+3×21=106, above the bar area at 116. Values span
// ValueLeft to FieldRight, which stays left of the photo frame at 234.
const double FieldLeft = 16;
const double ValueLeft = 58;
const double FieldRight = 222;
const double FieldTop = 43;
const double FieldRow = 21;
const QRectF BarArea(16, 116, 210, 36);
const QRectF NumberArea(16, 154, 210, 17);
const QRectF PhotoFrame(234, 46, ReaderCard::PhotoWidth, ReaderCard::PhotoHeight);
const QRectF PhotoCaption(234, 172, ReaderCard::PhotoWidth, 14);
// White around a card rendered as a picture.
const double ImageMargin = 8;

// The pixel size is in card units, because every output scales the painter before drawing.
QFont cardFont(int pixels, bool bold = false)
{
    QFont f(GridPrinter::fontFamily());
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPainterPath cardOutline()
{
    QPainterPath path;
    // The rectangle is inset half a unit, so most of the 1.2-unit outline stroke drawn on it lands
    // inside the side's area. Its corner radius is 8 units.
    path.addRoundedRect(QRectF(0.5, 0.5, ReaderCard::SideWidth - 1, ReaderCard::SideHeight - 1), 8, 8);
    return path;
}

// Line breaks of the stored text (\r from older installations, \r\n, \n) as \n.
QString plainLines(QString text)
{
    // \r\n must be replaced first; replacing lone \r first would turn each \r\n into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// A blank title gives the default title. The back text is normalised once here, so paintBack
// measures and draws the same text. sink is kept as a pointer and must outlive the card.
ReaderCard::ReaderCard(const QString &title, const QString &backText, MessageSink &sink)
    : title_(title.trimmed().isEmpty() ? QStringLiteral("借书证") : title.trimmed()), back_(plainLines(backText)),
      sink_(&sink)
{
}

ReaderCard ReaderCard::fromParameters(const TSysParameter &param, MessageSink &sink)
{
    return ReaderCard(param.CardTitle, param.CardBackInfor, sink);
}

// Given ["A1é", "", " "] and printed 3, the result names [A1é], counts 2 readers without a number
// and says the other 3 cards print. With printed 0 it says no card can be printed.
QString ReaderCard::unencodableText(const QStringList &numbers, int printed)
{
    QStringList named;
    int blank = 0;
    for (const QString &n : numbers) {
        if (n.trimmed().isEmpty())
            ++blank;
        else
            named << QStringLiteral("[") + n.trimmed() + QStringLiteral("]");
    }
    QStringList reasons;
    if (!named.isEmpty())
        reasons << QStringLiteral("读者编号") + named.join(QStringLiteral("、"))
                       + QStringLiteral("中含有条码无法表示的字符(只能使用英文字母、数字和西文符号)");
    if (blank > 0) reasons << QStringLiteral("%1位读者没有读者编号").arg(blank);
    const QString why = reasons.join(QStringLiteral("；"));
    if (printed > 0)
        return why + QStringLiteral("，这些读者的借书证没有打印；其余%1位读者的借书证照常打印。").arg(printed);
    return why + QStringLiteral("，无法打印借书证！");
}

BarcodeBars ReaderCard::encode(const QString &text, QString *error)
{
    // Failure gives null bars, which setReaders tests with isNull.
    return Code128::encode(text, error);
}

ReaderCardData ReaderCard::fromRecord(const QSqlRecord &record)
{
    ReaderCardData d;
    // Text columns are trimmed. The photo is kept as stored bytes and decoded later in setReaders.
    d.number = record.value(QStringLiteral("编号")).toString().trimmed();
    d.name = record.value(QStringLiteral("姓名")).toString().trimmed();
    d.sex = record.value(QStringLiteral("性别")).toString().trimmed();
    d.type = record.value(QStringLiteral("类型")).toString().trimmed();
    d.photo = record.value(QStringLiteral("照片")).toByteArray();
    return d;
}

std::optional<ReaderCardData> ReaderCard::load(const Database &db, const QString &number)
{
    // The number is trimmed before the query, only the first row is used, and no row gives
    // nullopt.
    QSqlQuery q = db.run(QStringLiteral("select 编号,姓名,性别,类型,照片 from 读者资料 where 编号=?"), {number.trimmed()});
    if (!q.next()) return std::nullopt;
    return fromRecord(q.record());
}

bool ReaderCard::setReaders(const QList<ReaderCardData> &readers)
{
    // Each call replaces the cards of the previous one.
    cards_.clear();
    QStringList refused;
    for (const ReaderCardData &r : readers) {
        Card c;
        c.data = r;
        c.data.number = r.number.trimmed();
        c.bars = encode(c.data.number);
        if (c.bars.isNull()) {
            // refused keeps the untrimmed number, because unencodableText trims it again and
            // counts blank ones.
            refused << r.number;
            continue;
        }
        // Bytes QImage cannot decode leave a null image, and the front then shows the silhouette.
        if (!r.photo.isEmpty()) c.photo = QImage::fromData(r.photo);
        cards_.append(c);
    }
    // One reader without a usable number does not hold up the cards of the others.
    if (!refused.isEmpty())
        sink_->notify(unencodableText(refused, int(cards_.size())), MsgKind::Warn);
    // The warning has already gone out when no card remains and this returns false.
    return !cards_.isEmpty();
}

void ReaderCard::paint(QPainter &p, int index) const
{
    // An out-of-range index draws nothing. save and restore give the caller back its transform,
    // hints and pen.
    if (index < 0 || index >= cards_.size()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    paintFront(p, cards_.at(index));
    // The back is drawn SideWidth + SideGap to the right of the front.
    p.translate(SideWidth + SideGap, 0);
    paintBack(p);
    p.restore();
}

void ReaderCard::paintFront(QPainter &p, const Card &card) const
{
    const QPainterPath outline = cardOutline();
    p.fillPath(outline, Qt::white);

    // The title band with a thin accent line under it.
    p.save();
    // Clipping to the outline makes the band's top corners follow the rounded corners.
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 0, SideWidth, BandHeight), BandColour);
    p.fillRect(QRectF(0, BandHeight, SideWidth, 2), AccentColour);
    p.restore();
    p.setFont(cardFont(20, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, SideWidth, BandHeight), Qt::AlignCenter, title_);

    // Name, sex and type, each on a ruled line like a form.
    const QFont labelFont = cardFont(13);
    const QFont valueFont = cardFont(14, true);
    const QFontMetricsF valueMetrics(valueFont);
    const QString labels[] = {QStringLiteral("姓名:"), QStringLiteral("性别:"), QStringLiteral("类型:")};
    const QString values[] = {card.data.name, card.data.sex, card.data.type};
    for (int i = 0; i < 3; ++i) {
        const double top = FieldTop + i * FieldRow;
        p.setFont(labelFont);
        p.setPen(LabelColour);
        p.drawText(QRectF(FieldLeft, top, ValueLeft - FieldLeft, FieldRow - 2), Qt::AlignLeft | Qt::AlignBottom, labels[i]);
        p.setFont(valueFont);
        p.setPen(TextColour);
        // Values are cut with an ellipsis 4 units short of the row, so a long name ends before the
        // rule does.
        const QString value = valueMetrics.elidedText(values[i], Qt::ElideRight, FieldRight - ValueLeft - 4);
        p.drawText(QRectF(ValueLeft, top, FieldRight - ValueLeft, FieldRow - 2), Qt::AlignLeft | Qt::AlignBottom, value);
        p.setPen(QPen(RuleColour, 0.8));
        // The rule lies on the row's bottom edge and starts 2 units left of the value.
        p.drawLine(QPointF(ValueLeft - 2, top + FieldRow), QPointF(FieldRight, top + FieldRow));
    }

    // The reader number: bars, and the number itself under them.
    paintBars(p, card.bars, BarArea);
    p.setFont(cardFont(13));
    p.setPen(TextColour);
    p.drawText(NumberArea, Qt::AlignHCenter | Qt::AlignTop, card.data.number);

    // The photo fills its frame (cut at the sides when its proportions differ); without one a
    // plain silhouette holds the place.
    p.save();
    p.setClipRect(PhotoFrame);
    p.fillRect(PhotoFrame, PhotoBack);
    if (!card.photo.isNull()) {
        // KeepAspectRatioByExpanding scales the photo to cover the frame both ways, and centring
        // makes the clip cut the overflow equally. A photo wider than the frame's proportion is
        // fitted to the frame's height and trimmed left and right.
        const QSizeF fitted = QSizeF(card.photo.size()).scaled(PhotoFrame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(PhotoFrame.center().x() - fitted.width() / 2, PhotoFrame.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.drawImage(target, card.photo);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Silhouette);
        const QPointF c = PhotoFrame.center();
        p.drawEllipse(QPointF(c.x(), c.y() - 16), 19, 21);
        p.drawRoundedRect(QRectF(c.x() - 36, c.y() + 12, 72, 60), 30, 30);
    }
    p.restore();
    // The border is drawn after the clip is removed, so none of its stroke is cut.
    p.setPen(QPen(RuleColour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(PhotoFrame);
    p.setFont(cardFont(10));
    p.setPen(LabelColour);
    p.drawText(PhotoCaption, Qt::AlignCenter, QStringLiteral("照片"));

    p.setPen(QPen(BandColour, 1.2));
    p.setBrush(Qt::NoBrush);
    // The outline is stroked last, so it lies over the band and the photo.
    p.drawPath(outline);
}

void ReaderCard::paintBack(QPainter &p) const
{
    const QPainterPath outline = cardOutline();
    p.fillPath(outline, Qt::white);
    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 0, SideWidth, 8), BandColour);
    p.fillRect(QRectF(0, 8, SideWidth, 1.5), AccentColour);
    p.restore();

    // The largest font (13 units down to 7) with which the whole text fits the side.
    const QRectF area(18, 16, SideWidth - 36, SideHeight - 26);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    QFont font = cardFont(13);
    // Sizes 13, 12 and so on are tried in turn, and the first whose wrapped text fits the area's
    // height is kept. When none fits, the loop ends at 7.
    for (int px = 13; px >= 7; --px) {
        font = cardFont(px);
        if (QFontMetricsF(font).boundingRect(area, flags, back_).height() <= area.height()) break;
    }
    p.setFont(font);
    p.setPen(TextColour);
    p.drawText(area, flags, back_);

    p.setPen(QPen(BandColour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void ReaderCard::paintBars(QPainter &p, const BarcodeBars &bars, const QRectF &area) const
{
    // A card always carries its bars, however small it is drawn.
    Code128::paint(p, bars, area, true);
}

QImage ReaderCard::toImage(int index, int dpi) const
{
    // At 300 dpi, scale is 3.125. The image covers the card plus 8 units of margin on every side,
    // rounded up to whole pixels.
    const double scale = dpi / 96.0;
    const QSizeF units = cardSize() + QSizeF(2 * ImageMargin, 2 * ImageMargin);
    QImage image(QSize(int(std::ceil(units.width() * scale)), int(std::ceil(units.height() * scale))), QImage::Format_RGB32);
    // At 300 dpi this is 11811 dots per metre, so the saved file carries its resolution.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    p.translate(ImageMargin, ImageMargin);
    // The index is not checked here; an out-of-range one leaves the image white.
    paint(p, index);
    p.end();
    return image;
}

bool ReaderCard::savePng(int index, const QString &path, int dpi) const
{
    // The index is checked first, so a bad one fails instead of writing a blank picture. Otherwise
    // this returns QImage::save's result.
    if (index < 0 || index >= cards_.size()) return false;
    return toImage(index, dpi).save(path, "PNG");
}

void ReaderCard::setUp(QPrinter &printer) const
{
    // A4 portrait with 8 mm margins, and the card title as the document name.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter);
    printer.setDocName(title_);
}

namespace {
struct PageGeometry {
    double scale = 1;      // device pixels per card unit
    double left = 0;       // left edge of the cards, device pixels
    int perPage = 1;
};

PageGeometry pageGeometry(QPrinter *printer)
{
    PageGeometry g;
    // The printable rectangle in device pixels at the printer's resolution.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // True size (1 unit = 1/96 inch), smaller only when the page is too narrow for it.
    g.scale = std::min(printer->resolution() / 96.0, page.width() / ReaderCard::cardSize().width());
    // The two sides are centred across the page.
    g.left = (page.width() - ReaderCard::cardSize().width() * g.scale) / 2;
    // n cards take n×SideHeight + (n−1)×RowGap units, so one gap is added to the page height
    // before dividing by card plus gap. perPage is at least 1, even when a card is taller than the
    // page.
    const double rows = (page.height() / g.scale + ReaderCard::RowGap) / (ReaderCard::SideHeight + ReaderCard::RowGap);
    g.perPage = std::max(1, int(std::floor(rows)));
    return g;
}
} // namespace

int ReaderCard::cardsPerPage(QPrinter *printer) const { return pageGeometry(printer).perPage; }

int ReaderCard::print(QPrinter *printer) const
{
    // Returns 0 when there is nothing to print or the painter cannot begin on the printer.
    if (cards_.isEmpty()) return 0;
    QPainter p;
    if (!p.begin(printer)) return 0;
    const PageGeometry g = pageGeometry(printer);
    int pages = 1;
    for (int i = 0; i < cards_.size(); ++i) {
        // A new page starts before each card whose index is a multiple of perPage. With perPage 4,
        // cards 0–3 fill page 1 and card 4 starts page 2.
        if (i > 0 && i % g.perPage == 0) {
            printer->newPage();
            ++pages;
        }
        p.save();
        // Translation is in device pixels; scaling afterwards lets paint work in card units.
        p.translate(g.left, (i % g.perPage) * (SideHeight + RowGap) * g.scale);
        p.scale(g.scale, g.scale);
        paint(p, i);
        p.restore();
    }
    p.end();
    return pages;
}

void ReaderCard::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印借书证 - 打印预览"));
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The preview asks again whenever the user changes the page set-up; the layout follows.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *target) { print(target); });
    // exec blocks until the dialog closes, so the card captured by the lambda outlives every
    // paintRequested call.
    dialog.exec();
}

int ReaderCard::printToPdf(const QString &path, QString *error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUp(printer);
    const int pages = print(&printer);
    // error may be null. The message tells an empty card list apart from a file that could not be
    // written.
    if (pages == 0 && error)
        *error = cards_.isEmpty() ? QStringLiteral("没有可以打印的借书证")
                                  : QStringLiteral("无法写入文件\"%1\"").arg(QFileInfo(path).absoluteFilePath());
    return pages;
}

namespace {
ReaderCard::Previewer &previewer()
{
    // A function-local static gives one hook for the whole program, which stays empty until
    // setPreviewer is called.
    static ReaderCard::Previewer p;
    return p;
}
} // namespace

void ReaderCard::setPreviewer(Previewer p) { previewer() = std::move(p); }

bool ReaderCard::PrintReaderCards(QWidget *parent, const QList<ReaderCardData> &readers, MessageSink &sink)
{
    // The title and back text come from the global system parameters.
    ReaderCard card = fromParameters(G().SysParam, sink);
    // false means no card could be printed; setReaders has already sent the warning.
    if (!card.setReaders(readers)) return false;
    // A set hook receives the prepared card in place of the preview dialog.
    if (previewer())
        previewer()(parent, card);
    else
        card.preview(parent);
    return true;
}
