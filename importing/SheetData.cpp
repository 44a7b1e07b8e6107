/*
 * Holds a sheet as rows of cell strings: readers fill it with 0-based set(), finish() trims it to
 * the used rows and columns, and cell() reads it back 1-based. CellText turns numbers, serial
 * dates and ISO date texts into the cell texts the importers read.
 */
#include "SheetData.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

QString SheetData::cell(int row, int column) const
{
    // Any position outside the stored rows or columns reads as an empty string.
    if (row < 1 || row > rows.size()) return {};
    const QStringList &r = rows.at(row - 1);
    return column >= 1 && column <= r.size() ? r.at(column - 1) : QString();
}

void SheetData::set(int row, int column, const QString &value)
{
    // Negative positions are ignored; larger ones grow the rows and the row with empty strings.
    if (row < 0 || column < 0) return;
    while (rows.size() <= row) rows.append(QStringList());
    QStringList &r = rows[row];
    while (r.size() <= column) r.append(QString());
    r[column] = value;
}

void SheetData::finish()
{
    auto blank = [](const QString &s) { return s.trimmed().isEmpty(); };
    while (!rows.isEmpty() && std::all_of(rows.last().cbegin(), rows.last().cend(), blank)) rows.removeLast();
    // columns becomes the highest position of a non-blank cell in any row: rows ("a","","") and
    // ("","b") give 2.
    columns = 0;
    for (const QStringList &r : std::as_const(rows))
        for (int c = int(r.size()); c > columns; --c)
            if (!blank(r.at(c - 1))) {
                columns = c;
                break;
            }
    tooLarge = qint64(rows.size()) * columns > MaxCells;
    if (tooLarge) return;
    for (QStringList &r : rows) {
        while (r.size() > columns) r.removeLast();
        while (r.size() < columns) r.append(QString());
    }
}

namespace CellText {

bool isDateFormatCode(const QString &code)
{
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // Quoted text, the character after \, _ or *, and bracketed parts are dropped; y or d then
        // marks a date, and m only without h or s, so "h:mm" is no date.
        if (c == QLatin1Char('"')) quoted = !quoted;
        else if (quoted) continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) ++i;
        else if (c == QLatin1Char('[')) ++bracket;
        else if (c == QLatin1Char(']')) bracket = qMax(0, bracket - 1);
        else if (bracket == 0) bare += c.toLower();
    }
    return bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d')) ||
           (bare.contains(QLatin1Char('m')) && !bare.contains(QLatin1Char('h')) && !bare.contains(QLatin1Char('s')));
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

bool isErrorValue(const QString &text)
{
    static const QStringList errors{QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                    QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                                    QStringLiteral("#N/A")};
    return errors.contains(text.trimmed());
}

QString number(double value)
{
    if (!std::isfinite(value)) return QString::number(value);
    // Zero and -0 both give "0"; other values get the shortest fixed-notation text that reads back
    // the same, e.g. 0.1 gives "0.1".
    if (value == 0) return QStringLiteral("0");   // also -0
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString serialDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0) return number(serial);
    // The 1900 system counts a 29 February 1900 that never was: serials below 60 start a day later.
    QDate base = date1904 ? QDate(1904, 1, 1) : (serial < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    const qint64 days = qint64(std::floor(serial));
    const QDate day = base.addDays(days);
    const qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    // Rounding to whole seconds may give 0, keeping the date alone, or a full day, moving to the
    // next day.
    if (seconds <= 0) return day.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds >= 86400) return day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(day, QTime(0, 0).addSecs(int(seconds))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString isoDate(const QString &text)
{
    const QString t = text.trimmed();
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return text;
    if (t.size() == 10) return d.toString(QStringLiteral("yyyy-MM-dd"));
    // The time is read after a one-character separator at position 10, with or without seconds; a
    // time of 00:00 gives the date alone.
    QTime time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) time = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
    if (!time.isValid()) return text;
    if (time == QTime(0, 0)) return d.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(d, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace CellText
