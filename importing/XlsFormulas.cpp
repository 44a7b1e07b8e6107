// libgsf's headers come first: GLib uses names that Qt's headers would define as macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "XlsFormulas.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <cstring>
#include <mutex>

namespace {

// Record types of the workbook stream.
enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecXf = 0x00E0,
    RecString = 0x0207,
    RecArray = 0x0221,
    RecTable = 0x0236,
    RecFormat = 0x041E,
    RecSharedFormula = 0x04BC,
    RecBof = 0x0809,
};

struct Record {
    quint16 type = 0;
    QByteArray data;
};

quint16 u16(const QByteArray &d, qsizetype at)
{
    return quint16(quint8(d.at(at))) | quint16(quint8(d.at(at + 1))) << 8;
}

quint32 u32(const QByteArray &d, qsizetype at)
{
    return quint32(u16(d, at)) | quint32(u16(d, at + 2)) << 16;
}

// Walks the records of the stream; every length is checked against what is left.
class Records {
public:
    explicit Records(const QByteArray &stream, qsizetype at = 0) : s_(stream), at_(at) {}

    bool next(Record &r)
    {
        if (at_ < 0 || at_ + 4 > s_.size()) return false;
        r.type = u16(s_, at_);
        const quint16 length = u16(s_, at_ + 2);
        if (at_ + 4 + length > s_.size()) return false;
        r.data = s_.mid(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }

    // The record that next() would return, without moving on.
    quint16 peekType() const { return at_ + 4 <= s_.size() ? u16(s_, at_) : 0; }

private:
    const QByteArray &s_;
    qsizetype at_;
};

class Workbook {
public:
    explicit Workbook(const QByteArray &stream) : stream_(stream) {}

    // Reads the workbook globals; false when the stream is not a BIFF5/8 workbook or is encrypted.
    bool readGlobals()
    {
        Records records(stream_);
        Record r;
        if (!records.next(r) || r.type != RecBof || r.data.size() < 4) return false;
        biff8_ = u16(r.data, 0) >= 0x0600;
        bool sheetFound = false;
        while (records.next(r)) {
            switch (r.type) {
            case RecEof: return sheetFound;
            case RecFilePass: return false;
            case RecCodePage:
                if (r.data.size() >= 2) codePage_ = u16(r.data, 0);
                break;
            case RecDateMode:
                if (r.data.size() >= 2) date1904_ = u16(r.data, 0) == 1;
                break;
            case RecFormat:
                if (r.data.size() >= (biff8_ ? 5 : 3)) {
                    qsizetype at = 0;
                    const QString code = biff8_ ? unicodeText(r.data, at, u16(r.data, 2), 4)
                                                : byteText(r.data, 3, quint8(r.data.at(2)));
                    dateFormats_.insert(u16(r.data, 0), CellText::isDateFormatCode(code));
                }
                break;
            case RecXf:
                if (r.data.size() >= 4) xfFormats_.append(u16(r.data, 2));
                break;
            case RecBoundSheet:
                // The first sheet of the workbook, the one FreeXL reads as sheet 0.
                if (!sheetFound && r.data.size() >= 4) {
                    sheetAt_ = u32(r.data, 0);
                    sheetFound = true;
                }
                break;
            default: break;
            }
        }
        return sheetFound;
    }

    // Sets the cached value of every formula of the first sheet into cells still empty.
    void readSheet(SheetData &sheet) const
    {
        Records records(stream_, qsizetype(sheetAt_));
        Record r;
        if (!records.next(r) || r.type != RecBof) return;
        int depth = 1;            // charts embedded in the sheet are substreams of their own
        int stringRow = -1, stringColumn = -1;
        while (depth > 0 && records.next(r)) {
            if (r.type == RecBof) ++depth;
            else if (r.type == RecEof) --depth;
            if (depth != 1) continue;
            if (r.type == RecFormula && r.data.size() >= 14) {
                const int row = u16(r.data, 0), column = u16(r.data, 2);
                stringRow = -1;
                if (u16(r.data, 12) == 0xFFFF && quint8(r.data.at(6)) == 0) {
                    // A text result: its text follows in a STRING record.
                    stringRow = row;
                    stringColumn = column;
                } else {
                    put(sheet, row, column, formulaValue(r.data));
                }
            } else if (r.type == RecString) {
                if (stringRow >= 0) {
                    // A long text goes on in CONTINUE records.
                    QList<QByteArray> continued;
                    Record c;
                    while (records.peekType() == RecContinue && records.next(c)) continued.append(c.data);
                    put(sheet, stringRow, stringColumn, stringRecordText(r.data, continued));
                }
                stringRow = -1;
            } else if (r.type != RecSharedFormula && r.type != RecArray && r.type != RecTable) {
                stringRow = -1;
            }
        }
    }

private:
    static void put(SheetData &sheet, int row, int column, const QString &value)
    {
        if (!value.isEmpty() && sheet.cell(row + 1, column + 1).isEmpty()) sheet.set(row, column, value);
    }

    // The result kept in a FORMULA record, other than text.
    QString formulaValue(const QByteArray &d) const
    {
        if (u16(d, 12) == 0xFFFF) {
            switch (quint8(d.at(6))) {
            case 1: return quint8(d.at(8)) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            case 2: return errorText(quint8(d.at(8)));
            default: return {};   // 0: text in the next record; 3: an empty text
            }
        }
        double v = 0;
        std::memcpy(&v, d.constData() + 6, sizeof v);
        const int xf = u16(d, 4);
        const int format = xf < xfFormats_.size() ? xfFormats_.at(xf) : 0;
        const bool date = dateFormats_.contains(format) ? dateFormats_.value(format) : CellText::isBuiltInDateFormat(format);
        return date ? CellText::serialDate(v, date1904_) : CellText::number(v);
    }

    static QString errorText(quint8 code)
    {
        switch (code) {
        case 0x00: return QStringLiteral("#NULL!");
        case 0x07: return QStringLiteral("#DIV/0!");
        case 0x0F: return QStringLiteral("#VALUE!");
        case 0x17: return QStringLiteral("#REF!");
        case 0x1D: return QStringLiteral("#NAME?");
        case 0x24: return QStringLiteral("#NUM!");
        case 0x2A: return QStringLiteral("#N/A");
        default: return QStringLiteral("#N/A");
        }
    }

    // A BIFF8 text of count characters whose option byte is at d[at]; at moves past it.
    static QString unicodeText(const QByteArray &d, qsizetype &at, int count, qsizetype optionAt)
    {
        if (optionAt >= d.size()) return {};
        const bool wide = quint8(d.at(optionAt)) & 0x01;
        at = optionAt + 1;
        const qsizetype bytes = qMin<qsizetype>(qsizetype(count) * (wide ? 2 : 1), d.size() - at);
        const QByteArray raw = d.mid(at, bytes);
        at += bytes;
        if (!wide) return QString::fromLatin1(raw);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    }

    // A BIFF5 text of count bytes in the workbook's code page.
    QString byteText(const QByteArray &d, qsizetype at, int count) const
    {
        const QByteArray raw = d.mid(at, qMin<qsizetype>(count, qMax<qsizetype>(0, d.size() - at)));
        QStringDecoder decoder(codePageName());
        if (!decoder.isValid()) return QString::fromLatin1(raw);
        return decoder.decode(raw);
    }

    const char *codePageName() const
    {
        switch (codePage_) {
        case 936: return "GB18030";
        case 950: return "Big5";
        case 932: return "Shift_JIS";
        case 949: return "windows-949";
        case 1250: return "windows-1250";
        case 1251: return "windows-1251";
        case 1252: return "windows-1252";
        case 10000:
        case 32768: return "macintosh";
        default: return "windows-1252";
        }
    }

    // The text of a STRING record and the CONTINUE records after it.
    QString stringRecordText(const QByteArray &d, const QList<QByteArray> &continued) const
    {
        if (d.size() < 2) return {};
        const int count = u16(d, 0);
        if (!biff8_) return byteText(d, 2, count);
        qsizetype at = 0;
        QString text = unicodeText(d, at, count, 2);
        // Each continuation starts with its own option byte (wide or narrow characters).
        for (const QByteArray &more : continued) {
            if (text.size() >= count) break;
            qsizetype next = 0;
            text += unicodeText(more, next, count - int(text.size()), 0);
        }
        return text.left(count);
    }

    const QByteArray &stream_;
    bool biff8_ = true;
    bool date1904_ = false;
    quint16 codePage_ = 1252;
    quint32 sheetAt_ = 0;
    QList<quint16> xfFormats_;           // the number format of each cell format, in order
    QHash<int, bool> dateFormats_;       // the workbook's own number formats: whether each is a date
};

template <typename T>
struct Unref {
    T *p = nullptr;
    ~Unref()
    {
        if (p) g_object_unref(p);
    }
};

} // namespace

namespace XlsFormulas {

bool readStream(const QByteArray &stream, SheetData &sheet)
{
    Workbook book(stream);
    if (!book.readGlobals()) return false;
    book.readSheet(sheet);
    return true;
}

bool read(const QString &path, SheetData &sheet)
{
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });
    const QByteArray name = QFile::encodeName(path);
    Unref<GsfInput> input{gsf_input_stdio_new(name.constData(), nullptr)};
    if (!input.p) return false;
    Unref<GsfInfile> ole{gsf_infile_msole_new(input.p, nullptr)};
    if (!ole.p) return false;
    // "Workbook" in BIFF8 files, "Book" in BIFF5 ones.
    Unref<GsfInput> stream{gsf_infile_child_by_name(ole.p, "Workbook")};
    if (!stream.p) stream.p = gsf_infile_child_by_name(ole.p, "Book");
    if (!stream.p) return false;
    const gsf_off_t size = gsf_input_size(stream.p);
    if (size <= 0 || size > (gsf_off_t(1) << 31)) return false;
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (!gsf_input_read(stream.p, size_t(size), reinterpret_cast<guint8 *>(data.data()))) return false;
    return readStream(data, sheet);
}

} // namespace XlsFormulas
