/*
 * Maps the first ISO 2709 record of a server's answer into a book or periodical lookup record.
 * MARC 21 is mapped field by field through Fields, which splits data fields into subfields, and
 * bare takes off the punctuation MARC 21 leaves between elements. UNIMARC goes mostly through
 * MarcExtractor, with a few fields read directly. MarcFormatOfSyntax picks the mapping from a
 * server's syntax, and LookupPriceNumber reduces every price to its number.
 */
#include "Z3950Mapping.h"

#include "MarcExtractor.h"
#include "MarcReader.h"

#include <QRegularExpression>

namespace {

// code is the byte after the delimiter, value the rest of that part.
struct Subfield {
    char code;
    QString value;
};

// One data field's subfields, decoded from UTF-8 and trimmed.
QList<Subfield> subfields(QByteArrayView data)
{
    QList<Subfield> out;
    const QList<QByteArrayView> parts = [&] {
        QList<QByteArrayView> p;
        qsizetype from = 0;
        // from moves past each delimiter found; the text after the last one is the final part.
        // Example: indicators, delimiter, "aPenguin", delimiter, "bPress" gives the parts
        // indicators, "aPenguin" and "bPress".
        for (qsizetype d = data.indexOf(MarcBytes::Delimiter); d >= 0; d = data.indexOf(MarcBytes::Delimiter, from)) {
            p << data.sliced(from, d - from);
            from = d + 1;
        }
        p << data.sliced(from);
        return p;
    }();
    // The first part holds the indicators.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Two delimiters in a row leave an empty part with no code, which is skipped.
        if (parts[i].isEmpty()) continue;
        out << Subfield{parts[i].at(0), QString::fromUtf8(parts[i].sliced(1)).trimmed()};
    }
    return out;
}

// The record's fields by tag, in record order.
class Fields {
public:
    // Holds a reference, so a Fields must not outlive its record.
    explicit Fields(const MarcRecord &r) : record_(r) {}

    QList<Subfield> first(const char *tag) const
    {
        // Only the first field with the tag is split; an absent tag gives an empty list.
        for (const MarcField &f : record_.fields)
            if (f.tag == tag) return subfields(f.data);
        return {};
    }
    QString control(const char *tag) const
    {
        // Control fields such as 008 have no subfields and are read whole.
        for (const MarcField &f : record_.fields)
            if (f.tag == tag) return QString::fromUtf8(f.data);
        return {};
    }
    bool has(const char *tag) const
    {
        for (const MarcField &f : record_.fields)
            if (f.tag == tag) return true;
        return false;
    }
    // The first subfield code of the first field with the tag.
    QString value(const char *tag, char code) const { return valueIn(first(tag), code); }
    // Every subfield code of every field with the tag, joined.
    QStringList values(const char *tag, char code) const
    {
        QStringList out;
        // Repeated fields are all read in record order, with empty values left out.
        for (const MarcField &f : record_.fields)
            if (f.tag == tag)
                for (const Subfield &s : subfields(f.data))
                    if (s.code == code && !s.value.isEmpty()) out << s.value;
        return out;
    }
    static QString valueIn(const QList<Subfield> &field, char code)
    {
        for (const Subfield &s : field)
            if (s.code == code) return s.value;
        return {};
    }

private:
    const MarcRecord &record_;
};

// MARC 21 text carries the punctuation that separates it from the next element ("Penguin,",
// "How to program /", "2008."). Take it off the end; a final full stop only where asked, since
// "p." and "cm." end in one of their own.
QString bare(QString t, bool stripFullStop = false)
{
    static const QString ends = QStringLiteral("/:;,=+");
    t = t.trimmed();
    // Stacked endings all go: "Penguin, :" becomes "Penguin"; with stripFullStop, "2008." becomes
    // "2008".
    while (!t.isEmpty() && (ends.contains(t.back()) || (stripFullStop && t.back() == QLatin1Char('.')))) {
        t.chop(1);
        t = t.trimmed();
    }
    // Brackets an editor put around an inferred value: "[2008]".
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) t = t.mid(1, t.size() - 2).trimmed();
    return t;
}

// ISBN or ISSN: the text up to the first blank or bracket ("7020002204 (pbk.)").
QString standardNumber(const QString &t)
{
    QString s = t.trimmed();
    // Without a blank or bracket the whole trimmed text is the number.
    const qsizetype cut = s.indexOf(QRegularExpression(QStringLiteral("[\\s(]")));
    if (cut >= 0) s = s.left(cut);
    return s;
}

QString joinTitle(const QString &a, const QString &b)
{
    const QString main = bare(a);
    const QString rest = bare(b);
    if (rest.isEmpty()) return main;
    // Example: "How to program :" and "a guide /" give "How to program : a guide"; an empty second
    // part gives the main title alone.
    return main + QStringLiteral(" : ") + rest;
}

// 008 positions 35-37, the language code, when it is a code and not blanks or fill.
QString language008(const QString &f008)
{
    // A field shorter than 38 characters, a code shortened by blanks, or one holding the fill sign
    // gives empty.
    if (f008.size() < 38) return {};
    const QString code = f008.mid(35, 3).trimmed();
    if (code.size() != 3 || code.contains(QLatin1Char('|'))) return {};
    return code;
}

// Publication: 264 (second indicator 1, publication) when present, else 260.
QList<Subfield> publication(const MarcRecord &r)
{
    // data begins with the two indicators, so index 1 is the second. Without such a 264, the first
    // 260 is taken, and failing that any 264.
    for (const MarcField &f : r.fields)
        if (f.tag == "264" && f.data.size() > 1 && f.data.at(1) == '1') return subfields(f.data);
    for (const MarcField &f : r.fields)
        if (f.tag == "260") return subfields(f.data);
    for (const MarcField &f : r.fields)
        if (f.tag == "264") return subfields(f.data);
    return {};
}

// The whole field as one line: its subfields joined by blanks.
QString wholeField(const QList<Subfield> &field)
{
    QStringList parts;
    for (const Subfield &s : field)
        if (!s.value.isEmpty()) parts << s.value;
    return parts.join(QLatin1Char(' '));
}

QString marc21Price(const Fields &f)
{
    // 365 $b is the price amount; 020 $c the terms of availability ("$12.95", "CNY25.00").
    QString p = f.value("365", 'b');
    // When both fields are empty, LookupPriceNumber turns the empty text into "0".
    if (p.isEmpty()) p = f.value("020", 'c');
    return LookupPriceNumber(p);
}

QString marc21Class(const Fields &f)
{
    QString c = f.value("082", 'a');
    if (c.isEmpty()) c = f.value("084", 'a');
    return c;
}

QString marc21Language(const Fields &f)
{
    const QString l = f.value("041", 'a');
    return l.isEmpty() ? language008(f.control("008")) : l;
}

QString marc21Author(const Fields &f)
{
    QString a = bare(f.value("100", 'a'));
    if (a.isEmpty()) a = bare(f.value("110", 'a'));
    // Without a main entry, the statement of responsibility.
    if (a.isEmpty()) a = bare(f.value("245", 'c'), true);
    return a;
}

void mapMarc21Book(const MarcRecord &r, BookLookupRecord *out)
{
    const Fields f(r);
    out->isbn = standardNumber(f.value("020", 'a'));
    out->price = marc21Price(f);
    out->language = marc21Language(f);
    const QList<Subfield> t = f.first("245");
    out->title = joinTitle(Fields::valueIn(t, 'a'), Fields::valueIn(t, 'b'));
    out->writer = marc21Author(f);
    const QList<Subfield> pub = publication(r);
    out->city = bare(Fields::valueIn(pub, 'a'));
    out->publisher = bare(Fields::valueIn(pub, 'b'));
    // Only year and accessory lose a final full stop here.
    out->year = bare(Fields::valueIn(pub, 'c'), true);
    const QList<Subfield> phys = f.first("300");
    out->carrier = wholeField(phys);
    out->pages = bare(Fields::valueIn(phys, 'a'));
    out->printType = bare(Fields::valueIn(phys, 'b'));
    out->size = bare(Fields::valueIn(phys, 'c'));
    out->accessory = bare(Fields::valueIn(phys, 'e'), true);
    out->series = bare(f.value("490", 'a'));
    out->memo = f.values("500", 'a').join(QLatin1Char(' '));
    out->summary = f.value("520", 'a');
    out->className = bare(f.value("650", 'a'), true);
    out->classCode = marc21Class(f);
    out->edition = bare(f.value("250", 'a'));
}

void mapMarc21Magazine(const MarcRecord &r, MagazineLookupRecord *out)
{
    const Fields f(r);
    out->issn = standardNumber(f.value("022", 'a'));
    out->price = marc21Price(f);
    out->language = marc21Language(f);
    const QList<Subfield> t = f.first("245");
    out->title = joinTitle(Fields::valueIn(t, 'a'), Fields::valueIn(t, 'b'));
    const QList<Subfield> pub = publication(r);
    out->city = bare(Fields::valueIn(pub, 'a'));
    out->publisher = bare(Fields::valueIn(pub, 'b'));
    out->size = bare(f.value("300", 'c'));
    out->frequency = bare(f.value("310", 'a'));
    out->className = bare(f.value("650", 'a'), true);
    out->classCode = marc21Class(f);
    QStringList editors;
    // Names from all these fields are gathered in tag order and joined with '/'; the statement of
    // responsibility is used only when there are none.
    for (const char *tag : {"100", "110", "700", "710"})
        for (const QString &n : f.values(tag, 'a')) editors << bare(n);
    if (editors.isEmpty() && !f.value("245", 'c').isEmpty()) editors << bare(f.value("245", 'c'), true);
    out->editors = editors.join(QLatin1Char('/'));
}

void mapUnimarcBook(const MarcRecord &r, BookLookupRecord *out)
{
    MarcExtractor x(MarcKind::Book, MarcCharset::Utf8);
    // The extractor's list is read by position; value() gives an empty string for a position past
    // its end.
    const QStringList v = x.extract(r);
    out->title = v.value(0);
    out->isbn = standardNumber(v.value(1));
    out->classCode = v.value(2);
    out->className = v.value(3);
    out->writer = v.value(4);
    out->price = LookupPriceNumber(v.value(5));
    out->publisher = v.value(6);
    out->city = v.value(7);
    out->year = v.value(8);
    out->pages = v.value(9);
    out->size = v.value(10);
    out->language = v.value(11);
    out->accessory = v.value(12);
    out->summary = v.value(13);
    // Fields the import does not read but the editor shows.
    const Fields f(r);
    out->carrier = wholeField(f.first("215"));
    out->printType = f.value("215", 'c');
    out->edition = f.value("205", 'a');
    out->series = f.value("225", 'a');
    out->memo = f.values("300", 'a').join(QLatin1Char(' '));
}

void mapUnimarcMagazine(const MarcRecord &r, MagazineLookupRecord *out)
{
    MarcExtractor x(MarcKind::Magazine, MarcCharset::Utf8);
    const QStringList v = x.extract(r);
    out->title = v.value(0);
    out->issn = standardNumber(v.value(1));
    out->frequency = v.value(2);
    out->classCode = v.value(3);
    out->className = v.value(4);
    out->editors = v.value(5);
    out->price = LookupPriceNumber(v.value(6));
    out->publisher = v.value(7);
    out->city = v.value(8);
    out->size = v.value(10);
    out->language = v.value(11);
}

} // namespace

MarcFormat MarcFormatOfSyntax(const QString &syntax)
{
    // Case, blanks and hyphens are ignored: "us-marc" and "MARC 21" both give Marc21; anything
    // else, empty included, is taken as UNIMARC.
    const QString s = syntax.trimmed().toUpper().remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    if (s == QLatin1String("USMARC") || s == QLatin1String("MARC21")) return MarcFormat::Marc21;
    return MarcFormat::Unimarc;
}

QString LookupPriceNumber(const QString &price)
{
    static const QRegularExpression number(QStringLiteral("\\d+(?:\\.\\d+)?"));
    QString t = price;
    // Commas go first, so "1,200.50" gives "1200.50" and "CNY25.00" gives "25.00". Only the first
    // number counts, and text without digits gives "0".
    t.remove(QLatin1Char(','));
    const QRegularExpressionMatch m = number.match(t);
    return m.hasMatch() ? m.captured(0) : QStringLiteral("0");
}

namespace {

// The first record of the bytes, cut by its leader as the MARC import cuts a file.
std::optional<MarcRecord> firstRecord(QByteArrayView data)
{
    MarcReader reader(data);
    // Only the first record is mapped; further records in the bytes are ignored, and no record at
    // all gives nullopt.
    const std::optional<MarcSpan> span = reader.next();
    if (!span) return std::nullopt;
    return MarcRecord::parse(data.sliced(span->offset, span->length));
}

} // namespace

bool MapBookRecord(QByteArrayView iso2709, MarcFormat format, BookLookupRecord *out)
{
    const std::optional<MarcRecord> r = firstRecord(iso2709);
    if (!r) return false;
    *out = BookLookupRecord{};
    if (format == MarcFormat::Marc21) mapMarc21Book(*r, out);
    else mapUnimarcBook(*r, out);
    return true;
}

bool MapMagazineRecord(QByteArrayView iso2709, MarcFormat format, MagazineLookupRecord *out)
{
    const std::optional<MarcRecord> r = firstRecord(iso2709);
    if (!r) return false;
    *out = MagazineLookupRecord{};
    if (format == MarcFormat::Marc21) mapMarc21Magazine(*r, out);
    else mapUnimarcMagazine(*r, out);
    return true;
}
