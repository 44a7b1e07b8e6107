#include "SheetData.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

QString SheetData::cell(int row, int column) const
{
    if (row < 1 || row > rows.size()) return {};
    const QStringList &r = rows.at(row - 1);
    return column >= 1 && column <= r.size() ? r.at(column - 1) : QString();
}

void SheetData::set(int row, int column, const QString &value)
{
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

QString number(double value)
{
    if (!std::isfinite(value)) return QString::number(value);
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
    QTime time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) time = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
    if (!time.isValid()) return text;
    if (time == QTime(0, 0)) return d.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(d, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace CellText
