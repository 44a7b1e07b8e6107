/*
 * Converts dates to and from the one text form both engines store: invalid values give an empty
 * text, or a null for binding, and reading accepts a QDate, a QDateTime or text in several
 * layouts.
 */
#include "SqlDate.h"

namespace SqlDate {

QString date(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString dateTime(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// An invalid date binds a null typed as a string rather than an empty text, so the column receives
// null.
QVariant bindDate(const QDate &d) { return d.isValid() ? QVariant(date(d)) : QVariant(QMetaType(QMetaType::QString)); }

QVariant bindDateTime(const QDateTime &dt)
{
    return dt.isValid() ? QVariant(dateTime(dt)) : QVariant(QMetaType(QMetaType::QString));
}

QDateTime toDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        // The text is cut to the format's own length (19 characters with seconds, 16 without, 10
        // for a date), so trailing milliseconds or a zone still match.
        QDateTime dt = QDateTime::fromString(s.left(QString(fmt).remove('T').size() + (QString(fmt).contains('T') ? 1 : 0)), QString::fromLatin1(fmt));
        if (dt.isValid()) return dt;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (dt.isValid()) return dt;
    // Last resort: a leading yyyy-MM-dd is read as that day at midnight.
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QDate toDate(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

}
