#include "Isbn.h"

QString ToIsbn13(const QString &isbn)
{
    const QString trimmed = isbn.trimmed();
    if (!trimmed.contains('-')) return trimmed;
    QString digits = trimmed;
    digits.remove('-');
    // Nothing but hyphens: there is no number to normalise.
    if (digits.isEmpty()) return trimmed;
    const qsizetype n = digits.size();
    digits.chop(1);                       // the old check digit
    if (n == 10) digits.prepend(QStringLiteral("978"));
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar c = digits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return trimmed;
        const int d = c.unicode() - '0';
        sum += (i % 2 == 0) ? d : 3 * d;  // positions counted from 1: odd ×1, even ×3
    }
    const int last = sum % 10;
    return digits + QString::number(last == 0 ? 0 : 10 - last);
}
