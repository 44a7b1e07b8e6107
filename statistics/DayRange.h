#pragma once
#include "SqlDate.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// A date column compared with whole days: "col>=? and col<?" bound with the first day and the
// day after the last, so a value written with a time of day still counts on its day.
namespace DayRange {

inline QString condition(const QString &column)
{
    return QStringLiteral("%1>=? and %1<?").arg(column);
}

inline QVariantList binds(const QDate &first, const QDate &last)
{
    return {SqlDate::bindDate(first), SqlDate::bindDate(last.addDays(1))};
}

} // namespace DayRange
