#include "TextSearch.h"

#include "Database.h"
#include "SearchIndex.h"

namespace {

// A trigram index finds a term by its runs of three characters (code points): a shorter term
// has none.
constexpr qsizetype kShortestIndexed = 3;

bool longEnough(const QString &term) { return term.toUcs4().size() >= kShortestIndexed; }

// The FTS5 query "column : "term"": a phrase of the term's trigrams, limited to one column.
// Inside the quotes every character is plain text (%, _, \ and ' too); a quote is doubled.
QString ftsQuery(const QString &column, const QString &term)
{
    QString phrase = term;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return column + QStringLiteral(" : \"") + phrase + QLatin1Char('"');
}

// The indexed column's name as the index spells it, or empty when no index answers this search.
QString indexedColumn(const Database &db, const QString &table, const QString &column, const QString &term)
{
    if (!longEnough(term)) return {};
    for (const QString &c : SearchIndex::indexedColumns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return SearchIndex::serves(db, table, c) ? c : QString();
    return {};
}

TextMatch condition(const Database &db, const QString &table, const QString &column, const QString &term)
{
    const QString pattern = ContainsPattern(term);
    const QString like = db.dialect().like();
    if (db.dialect().isPostgres()) {
        // The GIN index serves "column ilike '%term%'" itself. A term of one or two characters
        // gives it no trigram, and the planner could still pick a walk through the whole index:
        // "column||''" is the same value (null stays null) that no index matches, so such a
        // term reads the table.
        if (longEnough(term)) return {QStringLiteral("%1 %2 ? escape '\\'").arg(column, like), {pattern}};
        return {QStringLiteral("(%1||'') %2 ? escape '\\'").arg(column, like), {pattern}};
    }
    const QString indexed = indexedColumn(db, table, column, term);
    if (indexed.isEmpty()) return {QStringLiteral("%1 %2 ? escape '\\'").arg(column, like), {pattern}};
    // The index finds the rows holding the term's trigrams, ignoring the case of every letter;
    // the like on the row then keeps exactly those the plain pattern match keeps.
    const QString fts = SearchIndex::ftsTable(table.trimmed());
    return {QStringLiteral("(ID in (select rowid from %1 where %1 match ?) and %2 %3 ? escape '\\')")
                .arg(fts, column, like),
            {ftsQuery(indexed, term), pattern}};
}

} // namespace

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

TextMatch ContainsScan(const Database &db, const QString &column, const QString &term)
{
    if (term.isEmpty())
        return {};
    return {QStringLiteral("%1 %2 ? escape '\\'").arg(column, db.dialect().like()), {ContainsPattern(term)}};
}

TextMatch ContainsMatch(const Database &db, const QString &table, const QString &column, const QString &term)
{
    if (term.isEmpty())
        return {};
    return condition(db, table, column, term);
}

QString ContainsCondition(const Database &db, const QString &table, const QString &column, const QString &term)
{
    if (term.isEmpty())
        return {};
    const TextMatch c = condition(db, table, column, term);
    // Each ? becomes its value as a literal; the statement holds no other question mark.
    QString out;
    qsizetype next = 0;
    for (const QChar ch : c.sql) {
        if (ch == QLatin1Char('?') && next < c.values.size())
            out += db.dialect().textLiteral(c.values.at(next++).toString());
        else
            out += ch;
    }
    return out;
}
