#pragma once
#include <QString>

class Database;

// Creates tables and adds columns described in the schema language (see SchemaDefinition), each only
// when missing, with the column types mapped to the engine. Errors throw DbError.
namespace SchemaEditor {
// Adds every column of definition that the table lacks (names compared without letter case).
// Returns true when at least one column was added.
bool addMissingColumns(const Database &db, const QString &table, const QString &definition);
// Creates the table when the database has none of that name (letter case ignored); its first
// column is the primary key. Returns true when the table was created.
bool createTableIfMissing(const Database &db, const QString &table, const QString &definition);
// Creates the index ix_<table>_<column> when the database has no index of that name.
// Returns true when it was created.
bool createIndexIfMissing(const Database &db, const QString &table, const QString &column);
// The CREATE TABLE statement for definition on this engine.
QString createTableSql(const Database &db, const QString &table, const QString &definition);
}
