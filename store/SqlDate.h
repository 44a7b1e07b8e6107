#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Dates travel as text in one format on both engines: yyyy-MM-dd for dates and
// yyyy-MM-dd HH:mm:ss for date-times. A QDateTime is never bound directly (SQLite would
// store "T" and milliseconds).
namespace SqlDate {
QString date(const QDate &d);                 // "" for an invalid date
QString dateTime(const QDateTime &dt);
QVariant bindDate(const QDate &d);            // null QVariant for an invalid date
QVariant bindDateTime(const QDateTime &dt);
// Reads what either engine returns for a date or timestamp column (QDate, QDateTime or text).
QDate toDate(const QVariant &v);
QDateTime toDateTime(const QVariant &v);
}
