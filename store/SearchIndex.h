#pragma once
#include <QString>
#include <QStringList>

class Database;

// Trigram indexes that let "column contains text" find its rows without reading the whole copy
// table: the titles, authors and ISBNs of 图书资料 and 期刊资料.
//
// SQLite: one FTS5 table per copy table (fts_图书资料, fts_期刊资料) with the trigram tokenizer,
// reading its text from the copy table (external content) and kept in step by three triggers on
// the copy table, so every insert, delete and change of an indexed column, in whatever
// transaction, changes the index with it. A status change does not touch it.
// PostgreSQL: a pg_trgm GIN index per column (ix_<table>_<column>_trgm), which the server keeps
// in step itself and which serves like/ilike '%text%' directly.
//
// Where the engine offers neither (an SQLite built without FTS5, a server without pg_trgm or a
// user who may not create it) there is no index and searches scan the table as before.
namespace SearchIndex {

// The columns of table that carry a trigram index (empty for any other table).
QStringList indexedColumns(const QString &table);

// The FTS5 table beside a copy table on SQLite ("fts_" + table).
QString ftsTable(const QString &table);

// True when a search of column in table can be answered from an index that exists in this
// database (the FTS5 table on SQLite, the column's GIN index on PostgreSQL).
bool serves(const Database &db, const QString &table, const QString &column);

// Creates what is missing for both copy tables and fills it from the rows already there.
// On SQLite each table's index, its triggers and the filling are one transaction, so an index is
// never left half made or without its triggers. Returns the number of indexes created (0 when
// all are there or the engine cannot have them). Throws DbError when a statement fails.
int ensure(const Database &db);

// Removes the indexes (and on SQLite the triggers); for bulk loads, which then call ensure().
void drop(const Database &db);

}
