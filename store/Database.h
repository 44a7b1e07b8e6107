#pragma once
#include "Dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

// A failed statement: the database's own message, the statement that failed and the engine's
// error code (PostgreSQL's SQLSTATE such as "40P01", SQLite's result code; empty when unknown).
class DbError : public std::runtime_error {
public:
    DbError(const QString &message, const QString &sql = {}, const QString &code = {})
        : std::runtime_error(message.toStdString()), message_(message), sql_(sql), code_(code) {}
    QString message() const { return message_; }
    QString sql() const { return sql_; }
    QString code() const { return code_; }
private:
    QString message_;
    QString sql_;
    QString code_;
};

// Where the database is: an SQLite file, or database `database` on a PostgreSQL server.
struct DbConfig {
    TDBObject kind = TDBObject::pSQLite;
    QString sqlitePath;                 // pSQLite
    QString server;                     // pPostgres: "host", "host:port", or a socket folder
    QString user;
    QString password;
    bool noPassword = false;            // connect without a password (trust, peer, .pgpass)
    QString database = QStringLiteral("dbdat");

    QString host() const;               // server without the port
    int port() const;                   // 5432 unless server names one
};

// The one shared connection of a workstation. Every statement goes through run()/exec()
// with its values bound; a failure throws DbError.
class Database {
public:
    explicit Database(const QString &connectionName = QStringLiteral("quillory"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the database; false with lastError() set when it cannot be reached or is not a
    // readable database. Reopening closes the previous connection first.
    bool open(const DbConfig &config);
    void close();
    bool isOpen() const;
    QString lastError() const { return lastError_; }
    const DbConfig &config() const { return config_; }

    TDBObject kind() const { return dialect_.kind(); }
    const Dialect &dialect() const { return dialect_; }
    QSqlDatabase handle() const;
    QString connectionName() const { return connectionName_; }

    // Prepares, binds (positional "?") and executes; returns the active query positioned before
    // the first row. Throws DbError on failure.
    QSqlQuery run(const QString &sql, const QVariantList &binds = {}) const;
    // Executes a statement and returns the number of rows it changed.
    int exec(const QString &sql, const QVariantList &binds = {}) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;
    bool exists(const QString &sql, const QVariantList &binds = {}) const;
    // Every column of the first row, or an empty list when there is no row. With values, the
    // statement is prepared once and kept, like exec, scalar and exists.
    QVariantList firstRow(const QString &sql, const QVariantList &binds = {}) const;

    // Names of the ordinary tables of the database (public schema on PostgreSQL; on SQLite no
    // virtual table of a full-text index nor the tables it keeps its data in).
    QStringList tables() const;
    bool hasTable(const QString &table) const;          // letter case ignored
    // Column names of a table, in table order.
    QStringList columns(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const; // letter case ignored

    // Inside a Transaction: other connections that want to write to table wait until this
    // transaction ends, so a check made next (a count, a name that must be free) still holds
    // at commit. Readers are not held up. Throws DbError, also when no transaction is open.
    void serialiseWriters(const QString &table) const;

    // Transaction nesting: only the outermost Transaction talks to the database.
    int transactionDepth() const { return depth_; }

private:
    friend class Transaction;
    // exec, scalar and exists reuse one prepared statement per SQL text: the desks run the
    // same few statements all day, and preparing costs more than running them.
    QSqlQuery &prepared(const QString &sql) const;
    QSqlQuery &execCached(const QString &sql, const QVariantList &binds) const;
    mutable QHash<QString, QSqlQuery> statements_;
    // A statement that failed inside a PostgreSQL transaction cannot be freed until the
    // transaction (or its savepoint) is rolled back: the server refuses every command before
    // that, and the statement would stay prepared on the server. It waits here until the
    // outermost transaction ends.
    void retire(const QSqlQuery &q) const;
    mutable QList<QSqlQuery> retired_;
    QString connectionName_;
    Dialect dialect_;
    DbConfig config_;
    QString lastError_;
    mutable int depth_ = 0;
};

// One unit of work. The outermost instance begins (SQLite: BEGIN IMMEDIATE, so two writers
// queue instead of failing at commit) and rolls back in its destructor unless commit() ran.
class Transaction {
public:
    explicit Transaction(const Database &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
private:
    const Database &db_;
    bool outer_ = false;
    bool done_ = false;
};

// Many rows written one after another (an import), each after a few look-ups by exact value.
// On SQLite every statement that touches a copy table keeps the old content of the pages it
// changes, in case it must be undone; with the table's many indexes that is tens of kilobytes
// per row, written to a temporary file by default. While a BulkWrite lives that journal is kept
// in memory instead, which makes an import several times faster, and the log is copied into
// the database file every 40 MB rather than every 4 MB, so that index pages changed by several
// batches are copied once. On PostgreSQL the trigram indexes of the catalogue's text search
// also answer exact matches, and the planner takes them for a title even when its trigrams are
// shared by most of the catalogue (a millisecond and more per row, growing with the catalogue);
// they can only be read by bitmap scans, which are off while a BulkWrite lives, so exact
// look-ups go by the ordinary indexes. Create it outside any transaction.
class BulkWrite {
public:
    explicit BulkWrite(const Database &db);
    ~BulkWrite();
    BulkWrite(const BulkWrite &) = delete;
    BulkWrite &operator=(const BulkWrite &) = delete;
private:
    const Database &db_;
    bool changed_ = false;
    QVariant tempStore_;    // SQLite's settings to restore
    QVariant checkpoint_;
};

// Serialises work that several workstations may start at the same moment (schema upgrade,
// start-up sweeps). A session-level advisory lock on PostgreSQL; nothing on SQLite, whose
// writers are serialised by the file lock.
class AdvisoryLock {
public:
    AdvisoryLock(const Database &db, qint64 key);
    ~AdvisoryLock();
    AdvisoryLock(const AdvisoryLock &) = delete;
    AdvisoryLock &operator=(const AdvisoryLock &) = delete;
    static constexpr qint64 SchemaKey = 0x51554C4C01;   // upgrade and sweeps
private:
    const Database &db_;
    qint64 key_;
    bool held_ = false;
};
