#pragma once
#include <QString>

// The date and time patterns of the program. Dates are always shown, parsed and stored with
// explicit patterns; the operating system's locale is never changed.
namespace DateFormats {
inline const QString Date = QStringLiteral("yyyy-MM-dd");
inline const QString DateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString Time = QStringLiteral("HH:mm:ss");
inline const QString Month = QStringLiteral("yyyyMM");
inline const QString NowLabel = QStringLiteral("yyyy年MM月dd日 hh时mm分");
inline const QChar DateSeparator = QLatin1Char('-');
inline const QChar TimeSeparator = QLatin1Char(':');
}
