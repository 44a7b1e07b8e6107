#pragma once
#include <QString>
#include <QVariant>

// A stored flag as either engine hands it back: PostgreSQL a boolean, SQLite an integer, and old
// rows or imported data a word. True for a boolean true, a non-zero number (a number written as
// text included) and the words 1, true, t, yes and y in any case with blanks around them; null,
// empty and anything else count as false.
inline bool toQBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble() != 0;
    default:
        break;
    }
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("yes") || s == QLatin1String("y"))
        return true;
    bool number = false;
    const double d = s.toDouble(&number);
    return number && d != 0;
}
