/*
 * Turns the bytes of a CSV file into a SheetData: read loads the whole file, decode picks the text
 * encoding and parse makes one pass over the characters. parse counts rows and columns from 0,
 * hands only non-empty fields to the sheet and calls finish once at the end. A failed open leaves
 * the sheet untouched and returns the file's error text.
 */
#include "CsvReader.h"

#include <QFile>
#include <QStringDecoder>

namespace CsvReader {

QString decode(const QByteArray &bytes)
{
    // A UTF-8 byte-order mark settles the encoding outright and is dropped from the text.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    // Stateless decoding of the whole buffer lets hasError report any invalid byte sequence in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gb("GB18030");
    // When no GB18030 decoder is available, the UTF-8 text with its replacement characters is
    // returned.
    if (gb.isValid()) return gb.decode(bytes);
    return text;
}

void parse(const QString &text, SheetData &sheet)
{
    sheet = SheetData();
    int row = 0, column = 0;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool wasQuoted = false;   // the field began with a quote
    auto endField = [&] {
        // Empty fields are not stored, yet the column still advances, so in "a,,b" b lands in
        // column 2.
        if (!field.isEmpty()) sheet.set(row, column, field);
        field.clear();
        wasQuoted = false;
        ++column;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote; a single quote only ends
                // quoting, and any characters after it join the same field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF counts as one line break, and a lone CR or LF also ends the row; line breaks
            // inside quotes never reach here and stay in the field.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            endField();
            ++row;
            column = 0;
        } else {
            field += c;
        }
    }
    // Flushes a last line with no closing line break; text ending in a line break leaves an empty
    // field at column 0, so nothing more is written.
    if (!field.isEmpty() || column > 0) endField();
    sheet.finish();
}

bool read(const QString &path, SheetData &sheet, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    parse(decode(file.readAll()), sheet);
    return true;
}

} // namespace CsvReader
