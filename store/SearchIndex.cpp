#include "SearchIndex.h"

#include "Database.h"

#include <QVersionNumber>

namespace {

struct IndexedTable {
    const char *table;
    const char *columns[4];
};

// Title, author or editor, the ISBN (ISSN) as typed and its normalised form.
const IndexedTable kTables[] = {
    {"图书资料", {"图书名称", "作者信息", "标准ISBN", "ISBN"}},
    {"期刊资料", {"期刊名称", "主编信息", "标准ISBN", "ISSN"}},
};

QString u(const char *s) { return QString::fromUtf8(s); }

const IndexedTable *findTable(const QString &table)
{
    for (const IndexedTable &t : kTables)
        if (table.compare(u(t.table), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QStringList columnsOf(const IndexedTable &t)
{
    QStringList out;
    for (const char *c : t.columns) out << u(c);
    return out;
}

QString trgmIndexName(const QString &table, const QString &column)
{
    return QStringLiteral("ix_%1_%2_trgm").arg(table, column);
}

// ---- SQLite ----

QStringList triggerNames(const QString &table)
{
    const QString fts = SearchIndex::ftsTable(table);
    return {fts + QStringLiteral("_insert"), fts + QStringLiteral("_delete"), fts + QStringLiteral("_update")};
}

// FTS5 with its trigram tokenizer: compiled into the library, which must be 3.34 or newer.
bool sqliteHasTrigram(const Database &db)
{
    const QVersionNumber version = QVersionNumber::fromString(db.scalar(QStringLiteral("select sqlite_version()")).toString());
    if (version < QVersionNumber(3, 34)) return false;
    return db.scalar(QStringLiteral("select sqlite_compileoption_used('ENABLE_FTS5')")).toInt() == 1;
}

bool sqliteObjectExists(const Database &db, const QString &type, const QString &name)
{
    return db.exists(QStringLiteral("select 1 from sqlite_master where type=? and name=?"), {type, name});
}

bool sqliteComplete(const Database &db, const QString &table)
{
    if (!sqliteObjectExists(db, QStringLiteral("table"), SearchIndex::ftsTable(table))) return false;
    for (const QString &t : triggerNames(table))
        if (!sqliteObjectExists(db, QStringLiteral("trigger"), t)) return false;
    return true;
}

void sqliteDrop(const Database &db, const QString &table)
{
    for (const QString &t : triggerNames(table)) db.exec(QStringLiteral("drop trigger if exists %1").arg(t));
    db.exec(QStringLiteral("drop table if exists %1").arg(SearchIndex::ftsTable(table)));
}

// The index of one copy table, its three triggers and its filling from the rows already there.
void sqliteCreate(const Database &db, const QString &table, const QStringList &columns)
{
    const QString fts = SearchIndex::ftsTable(table);
    const QStringList names = triggerNames(table);
    const QString list = columns.join(QLatin1Char(','));
    QStringList oldValues, newValues;
    for (const QString &c : columns) {
        oldValues << QStringLiteral("old.") + c;
        newValues << QStringLiteral("new.") + c;
    }
    // The index reads its text from the copy table (content=): it stores only the trigrams.
    db.exec(QStringLiteral("create virtual table %1 using fts5(%2, content='%3', content_rowid='ID', tokenize='trigram')")
                .arg(fts, list, table));
    const QString add = QStringLiteral("insert into %1(rowid,%2) values (new.ID,%3);").arg(fts, list, newValues.join(','));
    // An external-content index forgets a row when told the values it was indexed with.
    const QString remove = QStringLiteral("insert into %1(%1,rowid,%2) values ('delete',old.ID,%3);")
                               .arg(fts, list, oldValues.join(','));
    db.exec(QStringLiteral("create trigger %1 after insert on %2 begin %3 end").arg(names[0], table, add));
    db.exec(QStringLiteral("create trigger %1 after delete on %2 begin %3 end").arg(names[1], table, remove));
    // Only changes of the key or an indexed column reach the index; lending and returning,
    // which change 状态 and 借出次数, leave it alone.
    db.exec(QStringLiteral("create trigger %1 after update of ID,%2 on %3 begin %4 %5 end")
                .arg(names[2], list, table, remove, add));
    db.exec(QStringLiteral("insert into %1(%1) values ('rebuild')").arg(fts));
}

int sqliteEnsure(const Database &db)
{
    if (!sqliteHasTrigram(db)) return 0;
    int created = 0;
    for (const IndexedTable &t : kTables) {
        const QString table = u(t.table);
        if (!db.hasTable(table)) continue;
        Transaction tx(db);
        // Checked inside the transaction: another workstation starting at the same moment
        // waits for this one and then finds the index complete.
        if (sqliteComplete(db, table)) continue;
        // A part left over (a table without its triggers) may be out of step: start afresh.
        sqliteDrop(db, table);
        sqliteCreate(db, table, columnsOf(t));
        tx.commit();
        ++created;
    }
    return created;
}

// ---- PostgreSQL ----

bool postgresIndexExists(const Database &db, const QString &name)
{
    return db.exists(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=?"),
                     {name.toLower()});
}

// pg_trgm is a trusted extension: the owner of the database may create it without being a
// superuser. A server without it (or a user who may not create it) keeps the plain scans.
bool postgresHasTrigram(const Database &db)
{
    if (db.exists(QStringLiteral("select 1 from pg_extension where extname='pg_trgm'"))) return true;
    if (db.transactionDepth() > 0) return false;   // a failed statement would spoil the open transaction
    try {
        db.exec(QStringLiteral("create extension if not exists pg_trgm"));
    } catch (const DbError &) {
        return false;
    }
    return true;
}

int postgresEnsure(const Database &db)
{
    bool checked = false;
    int created = 0;
    for (const IndexedTable &t : kTables) {
        const QString table = u(t.table);
        if (!db.hasTable(table)) continue;
        for (const QString &column : columnsOf(t)) {
            const QString name = trgmIndexName(table, column);
            if (postgresIndexExists(db, name)) continue;
            if (!checked) {
                if (!postgresHasTrigram(db)) return created;
                checked = true;
            }
            db.exec(QStringLiteral("create index if not exists %1 on %2 using gin (%3 gin_trgm_ops)").arg(name, table, column));
            ++created;
        }
    }
    return created;
}

} // namespace

namespace SearchIndex {

QStringList indexedColumns(const QString &table)
{
    const IndexedTable *t = findTable(table);
    return t ? columnsOf(*t) : QStringList();
}

QString ftsTable(const QString &table) { return QStringLiteral("fts_") + table; }

bool serves(const Database &db, const QString &table, const QString &column)
{
    const IndexedTable *t = findTable(table);
    if (!t) return false;
    const QString name = u(t->table);
    for (const QString &c : columnsOf(*t)) {
        if (c.compare(column, Qt::CaseInsensitive) != 0) continue;
        if (db.dialect().isPostgres()) return postgresIndexExists(db, trgmIndexName(name, c));
        return sqliteObjectExists(db, QStringLiteral("table"), ftsTable(name));
    }
    return false;
}

int ensure(const Database &db)
{
    return db.dialect().isPostgres() ? postgresEnsure(db) : sqliteEnsure(db);
}

void drop(const Database &db)
{
    for (const IndexedTable &t : kTables) {
        const QString table = u(t.table);
        if (db.dialect().isPostgres()) {
            for (const QString &column : columnsOf(t))
                db.exec(QStringLiteral("drop index if exists %1").arg(trgmIndexName(table, column)));
        } else {
            Transaction tx(db);
            sqliteDrop(db, table);
            tx.commit();
        }
    }
}

}
