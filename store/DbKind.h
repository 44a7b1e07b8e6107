#pragma once

// The two database engines: an embedded SQLite file for one workstation, a PostgreSQL
// server shared by several.
enum class TDBObject { pSQLite, pPostgres };
