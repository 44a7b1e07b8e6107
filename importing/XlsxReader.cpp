/*
 * Reads the first worksheet of an .xlsx workbook from its zip parts. firstSheetPart finds the
 * sheet through the workbook and its relationships, while sharedStrings and dateStyles turn their
 * parts into lists indexed as cells refer to them. read then streams the sheet's XML, placing each
 * cell by its reference or, without one, after the previous cell. A bad reference, a shared-string
 * index out of range or malformed XML fails the whole read with the same damaged message.
 */
#include "XlsxReader.h"

#include "ZipArchive.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

QString damaged() { return QStringLiteral("文件已损坏或不是有效的xlsx工作簿"); }

// The text of an <si> or <is> element: its <t> pieces and rich-text runs, phonetic runs left out.
QString stringItem(QXmlStreamReader &xml)
{
    const QStringView end = xml.name();
    // The name is copied because the loop compares against it after the reader has moved on.
    const QString endName = end.toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A <t> inside an <rPh> run is a phonetic reading, not cell text. For example,
            // <r><t>ab</t></r><rPh><t>x</t></rPh><r><t>c</t></r> gives "abc".
            if (xml.name() == QLatin1String("rPh")) ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh")) --phonetic;
            else if (xml.name() == endName) break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray &data)
{
    // The position in this list is the index that cells of type s give in their value.
    QStringList out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) out.append(stringItem(xml));
    }
    return out;
}

// For each cell style (index into cellXfs) whether it shows a date.
QList<bool> dateStyles(const QByteArray &data)
{
    QHash<int, bool> customDate;
    QList<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // Custom formats are collected as they appear, and xf entries look them up by id.
                customDate.insert(id, CellText::isDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles.append(customDate.contains(id) ? customDate.value(id) : CellText::isBuiltInDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            // The xf entries outside cellXfs, such as those of cellStyleXfs, are not counted, so
            // each list index matches a cell's s attribute.
            inCellXfs = false;
        }
    }
    return styles;
}

// "BC12" -> column 54 (0-based 54 for BC) and row 11 (0-based); false when it is no reference.
bool cellReference(QStringView ref, int &row, int &column)
{
    int i = 0;
    int col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        // For "BC", B gives 2, then 2*26+3 gives 55, and column becomes 55-1=54.
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        // Stopping past 16384, the widest column, also keeps a long run of letters from
        // overflowing col.
        if (col > 16384) return false;
        ++i;
    }
    // A reference needs both letters and digits; "12" and "BC" are both rejected.
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > 1048576) return false;
    row = r - 1;
    column = col - 1;
    return true;
}

// The part name of the workbook's first sheet.
QString firstSheetPart(const ZipArchive &zip)
{
    const std::optional<QByteArray> workbook = zip.read(QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    QString relationId;
    if (workbook) {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd() && relationId.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id")) relationId = a.value().toString();
        }
    }
    if (!relationId.isEmpty() && rels) {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relationId) {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // An absolute target is taken from the archive root. A relative target such as
                // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
                if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
    }
    // This fallback is used when the workbook part, the relationships part or the id is missing.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

namespace XlsxReader {

bool read(const QString &path, SheetData &sheet, QString &error)
{
    ZipArchive zip(path);
    if (!zip.isOpen()) {
        error = damaged();
        return false;
    }
    const QString part = firstSheetPart(zip);
    const std::optional<QByteArray> data = zip.read(part);
    if (!data) {
        error = damaged();
        return false;
    }
    QStringList strings;
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        const std::optional<QByteArray> s = zip.read(QStringLiteral("xl/sharedStrings.xml"));
        // A shared-strings part that is listed but cannot be read fails the read, because every
        // type s cell depends on it.
        if (!s) {
            error = damaged();
            return false;
        }
        strings = sharedStrings(*s);
    }
    QList<bool> dates;
    // Without styles, dates stays empty and every number is shown as a plain number.
    if (const std::optional<QByteArray> s = zip.read(QStringLiteral("xl/styles.xml"))) dates = dateStyles(*s);
    bool date1904 = false;
    if (const std::optional<QByteArray> w = zip.read(QStringLiteral("xl/workbook.xml")))
        date1904 = w->contains("date1904=\"1\"") || w->contains("date1904=\"true\"");

    sheet = SheetData();
    QXmlStreamReader xml(*data);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // A row without a usable r follows the previous row; the first one becomes row 0.
            row = ok && r >= 1 ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = xml.attributes();
            // A cell without r sits one column right of the previous cell. Column was reset to -1
            // at the row, so such a cell lands in column 0.
            int r = row, c = column + 1;
            if (a.hasAttribute(QLatin1String("r")) && !cellReference(a.value(QLatin1String("r")), r, c)) {
                error = damaged();
                return false;
            }
            // A cell that appears before any row element would have row -1 and is placed in row 0.
            row = qMax(r, 0);
            column = c;
            const QString type = a.value(QLatin1String("t")).toString();
            // A missing s reads as 0, the first cell format.
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw;
            bool inlineText = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (xml.name() == QLatin1String("v")) raw = xml.readElementText();
                    else if (xml.name() == QLatin1String("is")) {
                        raw = stringItem(xml);
                        inlineText = true;
                    }
                } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString value;
            // Formula text, inline text and error codes are used as written.
            if (inlineText || type == QLatin1String("str") || type == QLatin1String("inlineStr") ||
                type == QLatin1String("e")) {
                value = raw;
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = raw.trimmed().toInt(&ok);
                if (!ok || i < 0 || i >= strings.size()) {
                    error = damaged();
                    return false;
                }
                value = strings.at(i);
            } else if (type == QLatin1String("b")) {
                value = raw.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("d")) {
                value = CellText::isoDate(raw);
            } else if (!raw.trimmed().isEmpty()) {
                bool ok = false;
                const double v = raw.trimmed().toDouble(&ok);
                if (!ok) value = raw;
                else if (style >= 0 && style < dates.size() && dates.at(style)) value = CellText::serialDate(v, date1904);
                else value = CellText::number(v);
            }
            // An empty value is never set, so a cell with only a style adds nothing.
            if (!value.isEmpty()) sheet.set(row, column, value);
        }
    }
    // At this point the sheet has already been reset and partly filled.
    if (xml.hasError()) {
        error = damaged();
        return false;
    }
    sheet.finish();
    return true;
}

} // namespace XlsxReader
