/*
 * Turns schema-language definitions into DDL that runs through Database, with the column types
 * mapped by the engine's Dialect. Each operation first checks what the database already has and
 * returns whether it changed anything, so calling it again on an up-to-date database does nothing.
 */
#include "SchemaEditor.h"
#include "Database.h"
#include "SchemaDefinition.h"

#include <QStringList>

namespace SchemaEditor {

bool addMissingColumns(const Database &db, const QString &table, const QString &definition)
{
    const QString name = table.trimmed();
    const QStringList existing = db.columns(name);
    bool added = false;
    for (const SchemaColumn &c : SchemaDefinition::parse(definition)) {
        // The existing names are read once before the loop and compared without letter case, so
        // "isbn" in a definition is not added beside a stored ISBN.
        if (existing.contains(c.name, Qt::CaseInsensitive)) continue;
        db.exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(name, c.name, db.dialect().columnType(c.type)));
        added = true;
    }
    return added;
}

QString createTableSql(const Database &db, const QString &table, const QString &definition)
{
    const QList<SchemaColumn> cols = SchemaDefinition::parse(definition);
    QStringList parts;
    for (int i = 0; i < cols.size(); ++i) {
        QString type = db.dialect().columnType(cols[i].type);
        // The key column: identity types carry "primary key" already; any other first column gets it.
        if (i == 0 && !Dialect::isIdentityType(cols[i].type))
            type += QStringLiteral(" primary key");
        parts << cols[i].name + ' ' + type;
    }
    // Example: "a*text|b*int" becomes CREATE TABLE t (a <text type> primary key,b <int type>),
    // with the items joined by a bare comma.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.trimmed(), parts.join(','));
}

bool createIndexIfMissing(const Database &db, const QString &table, const QString &column)
{
    // PostgreSQL keeps an unquoted name folded to lower case.
    const QString name = QStringLiteral("ix_%1_%2").arg(table.trimmed(), column.trimmed());
    // The index name is looked up in the engine's own catalogue: lower-cased for pg_indexes, as
    // written for sqlite_master.
    const bool exists = db.kind() == TDBObject::pPostgres
        ? db.exists(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=?"), {name.toLower()})
        : db.exists(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {name});
    if (exists) return false;
    db.exec(QStringLiteral("create index %1 on %2 (%3)").arg(name, table.trimmed(), column.trimmed()));
    return true;
}

bool createTableIfMissing(const Database &db, const QString &table, const QString &definition)
{
    if (db.hasTable(table)) return false;
    db.exec(createTableSql(db, table, definition));
    return true;
}

}
