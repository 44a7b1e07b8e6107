/*
 * Creates a database per test, either an empty SQLite file in the test's folder or a uniquely
 * named PostgreSQL database, opens a connection on it, and drops the PostgreSQL database on
 * destruction. The engine comes from a global QTest data row.
 */
#include "TestDb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QUuid>

// Registering TDBObject lets QTest columns and QFETCH_GLOBAL carry it.
Q_DECLARE_METATYPE(TDBObject)

namespace {
QString uniqueName()
{
    // The process id plus 12 hex characters of a UUID keeps names apart across parallel runs and
    // stays a plain identifier for the unquoted SQL.
    return QStringLiteral("qt_%1_%2").arg(QCoreApplication::applicationPid())
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void adminExec(const QString &sql)
{
    // Administration goes through the postgres database, since a database cannot be dropped while
    // connected to it.
    Database admin(QStringLiteral("test-admin"));
    if (!admin.open(TestDb::postgresConfig(QStringLiteral("postgres"))))
        qFatal("cannot reach PostgreSQL: %s", qPrintable(admin.lastError()));
    admin.exec(sql);
}
}

bool TestDb::postgresAvailable() { return !qEnvironmentVariableIsEmpty("PGHOST"); }

DbConfig TestDb::postgresConfig(const QString &database)
{
    DbConfig c;
    c.kind = TDBObject::pPostgres;
    c.server = qEnvironmentVariable("PGHOST");
    // A server starting with '/' is a socket folder and gets no port appended.
    if (!qEnvironmentVariableIsEmpty("PGPORT") && !c.server.startsWith('/'))
        c.server += ':' + qEnvironmentVariable("PGPORT");
    c.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    c.password = qEnvironmentVariable("PGPASSWORD");
    c.noPassword = c.password.isEmpty();
    c.database = database;
    return c;
}

TestDb::TestDb(TDBObject kind, const QString &connectionName) : kind_(kind)
{
    if (kind == TDBObject::pSQLite) {
        config_.kind = kind;
        config_.sqlitePath = dir_.filePath(QStringLiteral("db.dat"));
        // An empty file is a valid empty SQLite database.
        QFile f(config_.sqlitePath);
        f.open(QIODevice::WriteOnly);
        f.close();
    } else {
        config_ = postgresConfig(uniqueName());
        // template0 allows UTF8 whatever the encoding of template1.
        adminExec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(config_.database));
    }
    db_ = std::make_unique<Database>(connectionName);
    if (!db_->open(config_))
        qFatal("cannot open test database: %s", qPrintable(db_->lastError()));
}

TestDb::~TestDb()
{
    // The own connection closes first; with (force) ends any others, such as a second
    // workstation's.
    db_.reset();
    if (kind_ == TDBObject::pPostgres)
        adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(config_.database));
}

std::unique_ptr<Database> TestDb::openAnother(const QString &connectionName) const
{
    auto other = std::make_unique<Database>(connectionName);
    if (!other->open(config_))
        qFatal("cannot open second connection: %s", qPrintable(other->lastError()));
    return other;
}

void addEngineRows()
{
    QTest::addColumn<TDBObject>("engine");
    QTest::newRow("sqlite") << TDBObject::pSQLite;
    QTest::newRow("postgres") << TDBObject::pPostgres;
}

TDBObject currentEngine()
{
    QFETCH_GLOBAL(TDBObject, engine);
    return engine;
}
