#pragma once
#include <QString>
#include <QVariantList>

class Database;

// Substring search on a text column of a copy table ("title contains …"). The condition selects
// exactly the rows "column like '%term%' escape '\'" selects ("ilike" on PostgreSQL), the term's own
// %, _ and \ being plain characters.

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
