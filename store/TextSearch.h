#pragma once
#include <QString>
#include <QVariantList>

class Database;

// Substring search on a text column of a copy table ("title contains …"). The condition selects
// exactly the rows "column like '%term%' escape '\'" selects ("ilike" on PostgreSQL), the term's own
// %, _ and \ being plain characters. Letter case follows that plain pattern match: A-Z and a-z
// are the same letter on both engines; other letters as the engine's like/ilike has them.
//
// For a term of three characters or more on an indexed column (SearchIndex: titles, authors and
// ISBNs of 图书资料 and 期刊资料) the rows are found through the trigram index instead of reading
// the whole table. On SQLite the condition then names the table's key column ID, so the statement
// must read the copy table under its own name, without an alias. Shorter terms, other columns and
// a database without the index read every row, as before.

// A condition with its values to bind, for statements run through Database.
struct TextMatch {
    QString sql;            // e.g. "图书名称 like ? escape '\'"
    QVariantList values;    // the values of the placeholders in sql, in order
};

// The escaped pattern "%term%" for a LIKE with escape character '\'.
QString ContainsPattern(const QString &term);

// The condition "column contains term" on table. An empty term gives an empty sql (no condition).
TextMatch ContainsMatch(const Database &db, const QString &table, const QString &column, const QString &term);

// The same condition as SQL text, its values written through Dialect::textLiteral (for the pager,
// whose conditions are text).
QString ContainsCondition(const Database &db, const QString &table, const QString &column, const QString &term);

// The plain pattern match that reads every row, whatever the index: what the two above must
// select, and what they run for short terms.
TextMatch ContainsScan(const Database &db, const QString &column, const QString &term);
