/*
 * Reads the first table of an OpenDocument spreadsheet into a SheetData. read() refuses an archive
 * that will not open, is encrypted or lacks content.xml. It then streams content.xml once,
 * collecting each row's values and writing them to the sheet at the row's end tag. cellText()
 * consumes one cell and returns its paragraph text.
 */
#include "OdsReader.h"

#include "ZipArchive.h"

#include <QXmlStreamReader>

namespace {

QString damaged() { return QStringLiteral("文件已损坏或不是有效的ods工作簿"); }

// A row or cell repeat count that holds a value is written out at most this often.
constexpr int kMaxRepeat = 100000;

// The text of a cell: its paragraphs joined by line breaks, with <text:s>, <text:tab> and
// <text:line-break> spelled out and spans read through.
QString cellText(QXmlStreamReader &xml)
{
    QStringList paragraphs;
    QString current;
    int depth = 0;   // inside a paragraph
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView n = xml.name();
            if (n == QLatin1String("p") || n == QLatin1String("h")) {
                // depth counts nested p and h elements, so a nested paragraph's text joins its
                // outer one and only the outermost end adds a paragraph.
                if (depth == 0) current.clear();
                ++depth;
            } else if (depth > 0 && n == QLatin1String("s")) {
                // A missing or zero text:c still gives one space; text:c="3" gives three.
                const int c = xml.attributes().value(QLatin1String("text:c")).toInt();
                current += QString(qMax(1, c), QLatin1Char(' '));
            } else if (depth > 0 && n == QLatin1String("tab")) {
                current += QLatin1Char('\t');
            } else if (depth > 0 && n == QLatin1String("line-break")) {
                current += QLatin1Char('\n');
            } else if (depth == 0 && n == QLatin1String("annotation")) {
                xml.skipCurrentElement();   // comments are not the cell's value
            }
        } else if (xml.isCharacters() && depth > 0) {
            current += xml.text();
        } else if (xml.isEndElement()) {
            const QStringView n = xml.name();
            if (depth > 0 && (n == QLatin1String("p") || n == QLatin1String("h"))) {
                if (--depth == 0) paragraphs.append(current);
            } else if (n == QLatin1String("table-cell") || n == QLatin1String("covered-table-cell")) {
                // Stops at the cell's own end tag; names are compared without their namespace
                // prefix.
                break;
            }
        }
    }
    // A cell without paragraphs gives an empty string; paragraphs a and b give "a\nb".
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace

namespace OdsReader {

bool read(const QString &path, SheetData &sheet, QString &error)
{
    ZipArchive zip(path);
    if (!zip.isOpen()) {
        error = damaged();
        return false;
    }
    if (const std::optional<QByteArray> manifest = zip.read(QStringLiteral("META-INF/manifest.xml"));
        manifest && manifest->contains("encryption-data")) {
        error = QStringLiteral("工作簿设有打开密码，请先在电子表格程序中取消密码后再导入");
        return false;
    }
    const std::optional<QByteArray> content = zip.read(QStringLiteral("content.xml"));
    if (!content) {
        error = damaged();
        return false;
    }
    // Reset only once the archive checks pass, so a refused file leaves the caller's sheet as it
    // was.
    sheet = SheetData();
    QXmlStreamReader xml(*content);
    int tables = 0;
    // Starts at -1 so the first table-row's increment gives row 0, the 0-based index set() takes.
    int row = -1;
    int column = 0;
    QStringList rowValues;
    int rowRepeat = 1;
    // An all-empty row only advances the position; otherwise its non-empty values go into each row
    // it repeats, at most kMaxRepeat of them.
    auto flushRow = [&] {
        bool any = false;
        for (const QString &v : std::as_const(rowValues)) any = any || !v.isEmpty();
        if (any) {
            const int times = qMin(rowRepeat, kMaxRepeat);
            for (int t = 0; t < times; ++t)
                for (int c = 0; c < rowValues.size(); ++c)
                    if (!rowValues.at(c).isEmpty()) sheet.set(row + t, c, rowValues.at(c));
        }
        // Leaves row on the last repeated row, with the step capped at 1 << 24 rows: a row at 5
        // repeated 3 times fills 5 to 7 and leaves row at 7.
        row += qMin(rowRepeat, 1 << 24) - 1;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView n = xml.name();
            if (n == QLatin1String("table")) {
                if (++tables > 1) break;
            } else if (tables != 1) {
                continue;
            } else if (n == QLatin1String("table-row")) {
                ++row;
                column = 0;
                rowValues.clear();
                bool ok = false;
                rowRepeat = xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt(&ok);
                if (!ok || rowRepeat < 1) rowRepeat = 1;
            } else if (n == QLatin1String("table-cell") || n == QLatin1String("covered-table-cell")) {
                const QXmlStreamAttributes a = xml.attributes();
                bool ok = false;
                int repeat = a.value(QLatin1String("table:number-columns-repeated")).toInt(&ok);
                if (!ok || repeat < 1) repeat = 1;
                const QString type = a.value(QLatin1String("office:value-type")).toString();
                QString value;
                const bool covered = n == QLatin1String("covered-table-cell");
                // Called for every cell, covered or not, so the main loop never sees a cell's
                // inner elements.
                const QString text = cellText(xml);
                if (covered) {
                    value.clear();   // a merged area keeps its value in its top-left cell only
                } else if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
                           type == QLatin1String("currency")) {
                    bool okValue = false;
                    const double v = a.value(QLatin1String("office:value")).toDouble(&okValue);
                    // Numbers come from office:value, not the shown text, so a cell shown as 50%
                    // reads as 0.5; the text is used only when the attribute does not parse.
                    value = okValue ? CellText::number(v) : text;
                } else if (type == QLatin1String("date")) {
                    value = CellText::isoDate(a.value(QLatin1String("office:date-value")).toString());
                } else if (type == QLatin1String("boolean")) {
                    value = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true") ? QStringLiteral("TRUE")
                                                                                                  : QStringLiteral("FALSE");
                } else {
                    value = text;
                }
                // Empty values only move column on, so long runs of repeated empty cells cost
                // nothing; a value is copied into at most kMaxRepeat columns.
                if (!value.isEmpty()) {
                    const int times = qMin(repeat, kMaxRepeat);
                    while (rowValues.size() < column + times) rowValues.append(QString());
                    for (int t = 0; t < times; ++t) rowValues[column + t] = value;
                }
                column += repeat;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("table-row") && tables == 1) flushRow();
            else if (xml.name() == QLatin1String("table") && tables == 1) break;
        }
    }
    // Malformed XML before the stop, or no table at all, is reported as a damaged file.
    if (xml.hasError() || tables == 0) {
        error = damaged();
        return false;
    }
    sheet.finish();
    return true;
}

} // namespace OdsReader
