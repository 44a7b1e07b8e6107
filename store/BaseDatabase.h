#pragma once
#include <QString>

class Database;

// The database as the program is installed with it: every base table in its oldest layout
// (none of the upgrade's tables and columns), an ID key on every table, the built-in user
// 超级用户 with password 62938 and the 47 base permissions, and the 22 top classes of the
// Chinese Library Classification.
namespace BaseDatabase {
// Creates each base table that is missing, in one transaction; fills 用户管理 and 书籍类别 only
// when it creates them. Never drops or alters an existing table. Throws DbError.
void createBaseTables(const Database &db);
// Creates an SQLite file at path holding the base database. False with *error on failure,
// also when a file of that name exists already (it is never replaced).
bool createSqliteFile(const QString &path, QString *error);
}
