#pragma once
#include <functional>

class Database;
class TIniIo;

// Brings any database of ours up to the current layout: creates the tables and columns later
// versions added (each only when missing) and runs the data back-fills. Runs under the schema
// advisory lock on PostgreSQL; each back-fill is one transaction. Throws DbError on failure
// (and IniError when set.ini cannot be read or written).
// progress(done, total) is called during the one-time ISBN normalisation.
// Returns the number of DDL statements executed (0 on an up-to-date database).
int UpgradeSchema(const Database &db, TIniIo &ini, const std::function<void(int, int)> &progress = {});

// The indexes the statistics count by (the date columns of the day and money figures; open loans
// by due date), each created when missing. Part of the upgrade; returns the number created.
int CreateFigureIndexes(const Database &db);
