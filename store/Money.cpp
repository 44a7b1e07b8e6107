/*
 * Converts text and database values to Money's integer ten-thousandths and formats them back.
 * parse checks the sign, the thousands groups and the digits, then scales the whole and fractional
 * parts separately; parseTyped and fromDb build on it. The cent formats round through
 * roundedToCents, while toDecimalText prints every unit.
 */
#include "Money.h"

#include <QLocale>
#include <cmath>

namespace {
qint64 roundDiv(qint64 value, qint64 divisor)
{
    // Integer division rounding half away from zero.
    qint64 q = value / divisor;
    qint64 r = value % divisor;
    // Comparing twice the remainder with the divisor finds the half case: 12350/100 gives q 123
    // and r 50, and 100>=100 makes it 124; -12349 gives q -123 and r -49, and 98<100 keeps it at
    // -123.
    if (2 * std::llabs(r) >= divisor)
        q += value < 0 ? -1 : 1;
    return q;
}
}

Money Money::parse(const QString &input, bool *ok)
{
    if (ok) *ok = false;
    QString t = input.trimmed();
    t.remove(QChar(0xFFE5)).remove(QChar(0x00A5)).remove(' ');
    bool negative = false;
    if (t.startsWith('-')) { negative = true; t.remove(0, 1); }
    else if (t.startsWith('+')) t.remove(0, 1);
    if (t.startsWith(QChar(0xFFE5))) t.remove(0, 1);
    const qsizetype dot = t.indexOf('.');
    QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    auto allDigits = [](const QString &s) {
        for (QChar c : s) if (!c.isDigit() || c.unicode() > '9') return false;
        return true;
    };
    // A comma only separates thousands: "1,234.50" is an amount, "1,5" or "12,34" is not.
    if (whole.contains(',')) {
        const QStringList groups = whole.split(',');
        if (groups.first().isEmpty() || groups.first().size() > 3) return {};
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups.at(i).size() != 3) return {};
        whole = groups.join(QString());
    }
    // Fourteen whole digits keep the scaled value within qint64, since 10^14 × 10^4 is 10^18.
    if ((whole.isEmpty() && frac.isEmpty()) || !allDigits(whole) || !allDigits(frac) || whole.size() > 14)
        return {};
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    // Keep one digit beyond the scale for rounding.
    QString f = (frac + "00000").left(5);
    qint64 fracUnits = f.toLongLong();           // ten-thousandths * 10
    bool roundUp = fracUnits % 10 >= 5;
    // Example: "12.34567" gives f "34567", which adds 3456 units plus 1 for the fifth digit 7; any
    // later digits are ignored. Rounding acts on the magnitude before the sign is applied, so it
    // goes away from zero.
    units += fracUnits / 10 + (roundUp ? 1 : 0);
    if (ok) *ok = true;
    return fromUnits(negative ? -units : units);
}

Money Money::parseTyped(const QString &input, bool *ok)
{
    bool parsed = false;
    const Money m = parse(input, &parsed);
    const QString t = input.trimmed();
    const qsizetype dot = t.indexOf('.');
    const bool twoDecimals = dot < 0 || t.size() - dot - 1 <= 2;
    if (ok) *ok = parsed && twoDecimals;
    return parsed && twoDecimals ? m : Money();
}

Money Money::fromDb(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromUnits(std::llround(value.toDouble() * Scale));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromUnits(value.toLongLong() * Scale);
    default: {
        bool ok = false;
        Money m = parse(value.toString(), &ok);
        if (ok) return m;
        return fromUnits(std::llround(value.toDouble() * Scale));
    }
    }
}

Money Money::roundedToCents() const { return fromUnits(roundDiv(units_, 100) * 100); }

QString Money::toDecimalText() const
{
    const qint64 a = std::llabs(units_);
    return QStringLiteral("%1%2.%3").arg(units_ < 0 ? "-" : "").arg(a / Scale).arg(a % Scale, 4, 10, QChar('0'));
}

QString Money::toPlain() const
{
    const qint64 cents = std::llabs(roundedToCents().units_) / 100;
    // The minus sign needs nonzero cents, so -40 units rounds to 0 and prints "0.00", not "-0.00".
    return QStringLiteral("%1%2.%3").arg(units_ < 0 && cents ? "-" : "").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
}

QString Money::toDisplay() const
{
    const qint64 cents = std::llabs(roundedToCents().units_) / 100;
    QString whole = QString::number(cents / 100);
    // Commas go in from the right every three digits: "1234567" gets one at 4, then one at 1,
    // giving "1,234,567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, ',');
    return QStringLiteral("%1￥%2.%3").arg(units_ < 0 && cents ? "-" : "").arg(whole).arg(cents % 100, 2, 10, QChar('0'));
}
