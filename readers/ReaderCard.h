#pragma once
#include "Code128.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;
class MessageSink;
class QPainter;
class QPrinter;
class QSqlRecord;
class QWidget;
struct TSysParameter;

// What a reader card shows of a reader.
struct ReaderCardData {
    QString number;      // 编号, printed as a Code 128 barcode and as text under it
    QString name;        // 姓名
    QString sex;         // 性别
    QString type;        // 类型
    QByteArray photo;    // 照片: JPEG bytes, empty for none
};

// The dark bars of a one-row barcode, counted in modules (the narrowest bar width).
// The bars of a reader number, as the label sheets draw them.
using BarcodeBars = Code128::Bars;

// Reader cards (借书证): for each reader a front and a back side by side, each 350 x 190 units of
// 1/96 inch (about 93 x 50 mm). The front holds the card title, name, sex and type, the photo
// in a 100 x 125 frame and the reader number as a Code 128 barcode with the number printed
// under it; the back holds the card's back text. Cards are printed five to an A4 page through
// the print preview, or rendered to pictures and PDF files.
class ReaderCard {
public:
    static constexpr double SideWidth = 350;
    static constexpr double SideHeight = 190;
    static constexpr double SideGap = 12;         // between front and back
    static constexpr double RowGap = 24;          // between two cards on a page
    static constexpr double PhotoWidth = 100;
    static constexpr double PhotoHeight = 125;

    // title: the card title (the built-in "借书证" when blank); backText: the back side's text,
    // its line breaks written as \r, \r\n or \n. The warning about readers left out goes to sink.
    ReaderCard(const QString &title, const QString &backText, MessageSink &sink);
    // The card of the run's parameters: CardTitle and CardBackInfor.
    static ReaderCard fromParameters(const TSysParameter &param, MessageSink &sink);

    // Takes the readers to print. A reader whose number cannot be written as a Code 128 barcode
    // (empty, or holding characters outside ISO 8859-1 such as Chinese) gets no card; the
    // others keep theirs, and one warning names every number refused. False when no card is left.
    bool setReaders(const QList<ReaderCardData> &readers);
    int count() const { return cards_.size(); }
    QString title() const { return title_; }
    QString backText() const { return back_; }

    // One card, both sides, in card units.
    static QSizeF cardSize() { return QSizeF(2 * SideWidth + SideGap, SideHeight); }
    // Paints card index with its top left corner at the painter's origin, in card units (the
    // painter's transform maps units to the device). Barcode bars are snapped to whole device
    // pixels so that scanners read them.
    void paint(QPainter &painter, int index) const;

    // The card as a picture at dpi dots per inch, on white with a small margin.
    QImage toImage(int index, int dpi = 300) const;
    bool savePng(int index, const QString &path, int dpi = 300) const;

    // Lays the cards out on the printer's pages (A4 upright as set up by setUp) and paints them.
    // Returns the number of pages, 0 when there is no card or the printer could not start.
    int print(QPrinter *printer) const;
    void setUp(QPrinter &printer) const;
    // Cards that fit on one page of the printer's current layout.
    int cardsPerPage(QPrinter *printer) const;
    // The print preview (modal); the user prints from there.
    void preview(QWidget *parent) const;
    // Writes every card into a PDF file. Pages written; 0 with *error set on failure.
    int printToPdf(const QString &path, QString *error = nullptr) const;

    // Code 128 of a text through Zint (input in UNICODE_MODE, so characters outside ISO 8859-1
    // are refused rather than written as raw bytes). Null bars with *error on refusal.
    static BarcodeBars encode(const QString &text, QString *error = nullptr);
    // The warning shown for reader numbers that cannot be barcodes, when `printed` other cards
    // are still printed.
    static QString unencodableText(const QStringList &numbers, int printed);
    static QString unencodableText(const QString &number) { return unencodableText(QStringList{number}, 0); }

    static ReaderCardData fromRecord(const QSqlRecord &record);
    // The reader with that number (trimmed), or nullopt. Throws DbError.
    static std::optional<ReaderCardData> load(const Database &db, const QString &number);

    // Prints the cards of these readers with the run's card settings through the print preview.
    // Readers whose number cannot be a barcode are left out with one warning naming them; false
    // when none is left.
    static bool PrintReaderCards(QWidget *parent, const QList<ReaderCardData> &readers, MessageSink &sink);

    // What PrintReaderCards shows the cards with: the print preview unless a test puts another
    // step in its place (an empty function restores the preview).
    using Previewer = std::function<void(QWidget *parent, const ReaderCard &card)>;
    static void setPreviewer(Previewer previewer);

private:
    struct Card {
        ReaderCardData data;
        QImage photo;
        BarcodeBars bars;
    };
    void paintFront(QPainter &p, const Card &card) const;
    void paintBack(QPainter &p) const;
    void paintBars(QPainter &p, const BarcodeBars &bars, const QRectF &area) const;

    QString title_;
    QString back_;
    QList<Card> cards_;
    MessageSink *sink_;
};
