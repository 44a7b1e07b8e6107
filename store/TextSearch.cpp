#include "TextSearch.h"

#include "Database.h"

QString ContainsPattern(const QString &term)
{
    QString out;
    out.reserve(term.size() + 6);
    out += QLatin1Char('%');
    for (const QChar c : term) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

TextMatch ContainsMatch(const Database &db, const QString &table, const QString &column, const QString &term)
{
    Q_UNUSED(table);
    if (term.isEmpty())
        return {};
    return {QStringLiteral("%1 %2 ? escape '\\'").arg(column, db.dialect().like()), {ContainsPattern(term)}};
}

QString ContainsCondition(const Database &db, const QString &table, const QString &column, const QString &term)
{
    Q_UNUSED(table);
    if (term.isEmpty())
        return {};
    return QStringLiteral("%1 %2 %3 escape '\\'")
        .arg(column, db.dialect().like(), db.dialect().textLiteral(ContainsPattern(term)));
}
