/*
 * Reads and rewrites a one-column lookup table as a list of strings; save refuses lines holding
 * the keyword, stores what cleaned returns in one transaction and reports progress after each
 * inserted row.
 */
#include "ChoiceListTable.h"

#include "Database.h"

#include <QSqlQuery>

QStringList ChoiceListTable::load(const Database &db, const QString &table, const QString &field)
{
    QString sql = QStringLiteral("select ") + field + QStringLiteral(" from ") + table;
    // Rows are ordered by ID only when the table has that column; otherwise they come in whatever
    // order the database returns.
    if (db.hasColumn(table, QStringLiteral("ID")))
        sql += QStringLiteral(" order by ID");
    QSqlQuery q = db.run(sql);
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

bool ChoiceListTable::containsKeyword(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.trimmed() == keyword())
            return true;
    return false;
}

QStringList ChoiceListTable::cleaned(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

bool ChoiceListTable::save(const Database &db, const QString &table, const QString &field, const QStringList &lines,
                           QStringList *saved, const std::function<void(int)> &progress)
{
    // The keyword check runs on the raw lines before any transaction opens, so a refusal leaves
    // the table untouched.
    if (containsKeyword(lines))
        return false;
    const QStringList values = cleaned(lines);
    Transaction tx(db);
    // Old rows are deleted inside the same transaction as the inserts, so a failing insert leaves
    // them in place.
    db.exec(QStringLiteral("delete from ") + table);
    const QString insert = QStringLiteral("insert into ") + table + QStringLiteral(" (") + field
                           + QStringLiteral(") values (?)");
    int done = 0;
    for (const QString &v : values) {
        db.exec(insert, {v});
        if (progress)
            progress(++done);
    }
    tx.commit();
    if (saved)
        *saved = values;
    return true;
}
