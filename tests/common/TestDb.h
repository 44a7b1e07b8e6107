#pragma once
#include "Database.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A fresh, empty database on either engine for one test. SQLite: a file in a temporary folder.
// PostgreSQL: a new database on the server named by PGHOST/PGPORT/PGUSER, dropped afterwards.
class TestDb {
public:
    explicit TestDb(TDBObject kind, const QString &connectionName = QStringLiteral("test"));
    ~TestDb();
    Database &db() { return *db_; }
    DbConfig config() const { return config_; }
    QString folder() const { return dir_.path(); }
    // A second connection to the same database (a second workstation).
    std::unique_ptr<Database> openAnother(const QString &connectionName) const;

    static bool postgresAvailable();
    // Server settings for a PostgreSQL database name, from the environment.
    static DbConfig postgresConfig(const QString &database);

private:
    TDBObject kind_;
    QTemporaryDir dir_;
    DbConfig config_;
    std::unique_ptr<Database> db_;
};

// Every database test runs once per engine: declare the rows in initTestCase_data() and call
// SKIP_UNLESS_ENGINE() at the top of init().
void addEngineRows();
TDBObject currentEngine();

#define SKIP_UNLESS_ENGINE()                                                                     \
    do {                                                                                         \
        if (currentEngine() == TDBObject::pPostgres && !TestDb::postgresAvailable())             \
            QSKIP("PostgreSQL not available (PGHOST is not set)");                               \
    } while (0)
