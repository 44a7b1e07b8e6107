/*
 * Wraps one named Qt SQL connection to either an SQLite file or a PostgreSQL server, and runs
 * every statement through it, turning failures into DbError. Statements without values are
 * executed directly; those with values go through statements_, a cache of prepared queries keyed
 * by SQL text. A cached statement that fails inside a PostgreSQL transaction is moved to retired_
 * until the outermost Transaction ends. Transaction shares depth_ with the Database, so only the
 * outermost one begins, commits or rolls back, and close() empties both caches and resets the
 * depth. BulkWrite and AdvisoryLock change session settings or take a lock when built and undo
 * that when destroyed, swallowing errors there.
 */
#include "Database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

// A leading '/' marks a socket folder, returned whole; otherwise the text before the last colon,
// so "db.local:5433" gives "db.local" and "db.local" stays as it is.
QString DbConfig::host() const
{
    const QString s = server.trimmed();
    if (s.startsWith('/')) return s;
    const qsizetype colon = s.lastIndexOf(':');
    return colon < 0 ? s : s.left(colon);
}

// "db.local:5433" gives 5433, while "db.local" and "db.local:x" give 5432. For a socket folder the
// port comes from PGPORT when that parses as a number.
int DbConfig::port() const
{
    const QString s = server.trimmed();
    if (s.startsWith('/')) {
        bool ok = false;
        const int p = qEnvironmentVariable("PGPORT").toInt(&ok);
        return ok ? p : 5432;
    }
    const qsizetype colon = s.lastIndexOf(':');
    if (colon < 0) return 5432;
    bool ok = false;
    const int p = s.mid(colon + 1).toInt(&ok);
    return ok ? p : 5432;
}

Database::Database(const QString &connectionName) : connectionName_(connectionName) {}

Database::~Database()
{
    // close() drops the cached queries first, so no query of this connection is left when the name
    // is removed.
    close();
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(connectionName_, false); }

bool Database::isOpen() const { return QSqlDatabase::contains(connectionName_) && handle().isOpen(); }

void Database::close()
{
    // The kept and retired queries belong to the connection being closed. Resetting depth_ makes a
    // later open start outside any transaction.
    statements_.clear();
    retired_.clear();
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase db = handle();
        if (db.isOpen()) db.close();
    }
    depth_ = 0;
}

bool Database::open(const DbConfig &config)
{
    close();
    // The old registration is removed so that addDatabase below can reuse the same connection name
    // with a new driver.
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
    config_ = config;
    dialect_ = Dialect(config.kind);
    lastError_.clear();

    if (config.kind == TDBObject::pSQLite) {
        // Checked first because SQLite would otherwise create a new, empty file at that path.
        if (!QFileInfo::exists(config.sqlitePath)) {
            lastError_ = QStringLiteral("数据库文件不存在：%1").arg(config.sqlitePath);
            return false;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(config.sqlitePath);
        // A connection that finds the file locked by another writer waits up to 10 seconds before
        // failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            lastError_ = db.lastError().text();
            return false;
        }
        // Narrowed after the open, and the result is not checked.
        QFile::setPermissions(config.sqlitePath, QFile::ReadOwner | QFile::WriteOwner);
        try {
            // A file that is not a database fails here rather than at the first screen.
            run(QStringLiteral("select count(*) from sqlite_master"));
            run(QStringLiteral("PRAGMA journal_mode=WAL"));
            // Every commit reaches the disk before it is reported: a loan shown as lent stays
            // lent after a power cut (NORMAL may lose the last commits of the log).
            run(QStringLiteral("PRAGMA synchronous=FULL"));
            // 64 MB of pages kept in memory (the default is 2 MB): a catalogue of a million
            // copies and its indexes are read and written with far fewer trips to the file.
            run(QStringLiteral("PRAGMA cache_size=-65536"));
        } catch (const DbError &e) {
            lastError_ = e.message();
            // On failure the connection is closed, so isOpen() reports false even though the name
            // stays registered.
            db.close();
            return false;
        }
        return true;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    db.setHostName(config.host());
    db.setPort(config.port());
    db.setDatabaseName(config.database);
    db.setUserName(config.user);
    if (!config.noPassword)
        db.setPassword(config.password);
    // Gives up after 8 seconds against a server that does not answer.
    db.setConnectOptions(QStringLiteral("connect_timeout=8"));
    if (!db.open()) {
        lastError_ = db.lastError().text();
        return false;
    }
    try {
        // This is also the first statement sent to the server, so a session that cannot run
        // commands fails here.
        run(QStringLiteral("set client_min_messages to warning"));
    } catch (const DbError &e) {
        lastError_ = e.message();
        db.close();
        return false;
    }
    return true;
}

// Every call builds a new forward-only query; nothing is cached here. Values are bound
// positionally, in list order.
QSqlQuery Database::run(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        retire(q);
        throw DbError(error.text(), sql, error.nativeErrorCode());
    }
    return q;
}

void Database::retire(const QSqlQuery &q) const
{
    // Outside a transaction, or on SQLite, the copy is not kept and is freed when the caller's
    // query goes out of scope.
    if (depth_ > 0 && kind() == TDBObject::pPostgres) retired_.append(q);
}

QSqlQuery &Database::prepared(const QString &sql) const
{
    // The first call for a given SQL text prepares and stores the query; later calls return that
    // same stored query. A failed prepare throws and stores nothing, so the next call tries again.
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
        it = statements_.insert(sql, std::move(q));
    }
    return *it;
}

QSqlQuery &Database::execCached(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery &q = prepared(sql);
    // Values are bound by index 0..n-1, replacing those of the previous run of the same statement.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        // Taken out of the cache, so the next call with this text prepares afresh.
        retire(statements_.take(sql));
        throw DbError(error.text(), sql, error.nativeErrorCode());
    }
    return q;
}

int Database::exec(const QString &sql, const QVariantList &binds) const
{
    if (binds.isEmpty()) {
        // Statements without values are mostly schema changes; a prepared statement planned
        // before a table changed could no longer run, so the kept ones are dropped.
        const QString head = sql.trimmed().left(6).toUpper();
        if (head.startsWith(QLatin1String("ALTER")) || head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("DROP")))
            statements_.clear();
        QSqlQuery q = run(sql, binds);
        // Qt reports -1 when the driver cannot tell the count.
        return q.numRowsAffected();
    }
    QSqlQuery &q = execCached(sql, binds);
    const int rows = q.numRowsAffected();
    // Releases the result set, so the cached statement stays prepared and can run again with the
    // next values.
    q.finish();
    return rows;
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds) const
{
    if (binds.isEmpty()) {
        QSqlQuery q = run(sql, binds);
        return q.next() ? q.value(0) : QVariant();
    }
    QSqlQuery &q = execCached(sql, binds);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

bool Database::exists(const QString &sql, const QVariantList &binds) const
{
    if (binds.isEmpty()) {
        QSqlQuery q = run(sql, binds);
        return q.next();
    }
    QSqlQuery &q = execCached(sql, binds);
    const bool found = q.next();
    q.finish();
    return found;
}

QVariantList Database::firstRow(const QString &sql, const QVariantList &binds) const
{
    // Reads only the first row; any further rows are discarded.
    auto read = [](QSqlQuery &q) {
        QVariantList row;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
        return row;
    };
    if (binds.isEmpty()) {
        QSqlQuery q = run(sql, binds);
        return read(q);
    }
    QSqlQuery &q = execCached(sql, binds);
    const QVariantList row = read(q);
    q.finish();
    return row;
}

QStringList Database::tables() const
{
    if (kind() == TDBObject::pPostgres) {
        QStringList names;
        QSqlQuery q = run(QStringLiteral("select table_name from information_schema.tables "
                                         "where table_schema = current_schema() and table_type='BASE TABLE' order by table_name"));
        while (q.next()) names << q.value(0).toString();
        return names;
    }
    QStringList names;
    // Ordinary tables only: a full-text index (a virtual table and the shadow tables it keeps its
    // data in) belongs to its table and is written only through it.
    QSqlQuery q = run(QStringLiteral("select name from pragma_table_list where schema='main' and type='table' "
                                     "and name not like 'sqlite_%' order by name"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

bool Database::hasTable(const QString &table) const
{
    // Lists every table on each call, which is one query per check.
    return tables().contains(table.trimmed(), Qt::CaseInsensitive);
}

QStringList Database::columns(const QString &table) const
{
    // "where 1=0" returns no rows, but the record still carries the column names. The table name
    // is pasted into the text, and an unknown table throws.
    QSqlQuery q = run(QStringLiteral("select * from %1 where 1=0").arg(table.trimmed()));
    const QSqlRecord r = q.record();
    QStringList names;
    for (int i = 0; i < r.count(); ++i) names << r.fieldName(i);
    return names;
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    return columns(table).contains(column.trimmed(), Qt::CaseInsensitive);
}

void Database::serialiseWriters(const QString &table) const
{
    // SQLite: BEGIN IMMEDIATE took the file's write lock already. PostgreSQL: this mode
    // conflicts with itself and with every insert, update and delete of the table, and is
    // released at commit or rollback; plain reads go on.
    if (depth_ == 0)
        throw DbError(QStringLiteral("lock outside a transaction"), table);
    // On SQLite nothing is run, because BEGIN IMMEDIATE already holds the write lock.
    if (kind() == TDBObject::pPostgres)
        run(QStringLiteral("lock table %1 in share row exclusive mode").arg(table.trimmed()));
}

Transaction::Transaction(const Database &db) : db_(db)
{
    // If BEGIN throws, depth_ is not raised, and the destructor of this half-built object never
    // runs.
    outer_ = db_.depth_ == 0;
    if (outer_)
        db_.run(db_.kind() == TDBObject::pSQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    ++db_.depth_;
}

Transaction::~Transaction()
{
    if (done_) return;
    // An inner Transaction that was not committed only lowers the depth, so its work is undone
    // only when the outermost one rolls back.
    --db_.depth_;
    if (outer_) {
        // Errors are swallowed because a destructor must not throw. Retired queries can be freed
        // once the rollback is done.
        try { db_.run(QStringLiteral("ROLLBACK")); } catch (const DbError &) {}
        db_.retired_.clear();
    }
}

void Transaction::commit()
{
    if (done_) return;
    if (outer_) {
        // If COMMIT throws, done_ stays false and the depth is not lowered, so the destructor then
        // lowers it and rolls back.
        db_.run(QStringLiteral("COMMIT"));
        db_.retired_.clear();
    }
    --db_.depth_;
    done_ = true;
}

BulkWrite::BulkWrite(const Database &db) : db_(db)
{
    // Inside a transaction nothing is changed and changed_ stays false, so the destructor restores
    // nothing.
    if (db_.transactionDepth() > 0) return;
    if (db_.kind() == TDBObject::pPostgres) {
        db_.run(QStringLiteral("SET enable_bitmapscan = off"));
        db_.run(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
        changed_ = true;
        return;
    }
    // The current values are read before changing them so the destructor can put them back.
    tempStore_ = db_.scalar(QStringLiteral("PRAGMA temp_store"));
    checkpoint_ = db_.scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
    db_.run(QStringLiteral("PRAGMA temp_store=MEMORY"));
    db_.run(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
    changed_ = true;
}

BulkWrite::~BulkWrite()
{
    if (!changed_) return;
    try {
        if (db_.kind() == TDBObject::pPostgres) {
            db_.run(QStringLiteral("RESET enable_bitmapscan"));
            db_.run(QStringLiteral("RESET plan_cache_mode"));
            return;
        }
        // temp_store reads back as a number, so the same number is written back.
        db_.run(QStringLiteral("PRAGMA temp_store=%1").arg(tempStore_.toInt()));
        db_.run(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(checkpoint_.toInt()));
    } catch (const DbError &) {
    }
}

AdvisoryLock::AdvisoryLock(const Database &db, qint64 key) : db_(db), key_(key)
{
    if (db_.kind() == TDBObject::pPostgres) {
        // pg_advisory_lock waits until the key is free. held_ is set only after it succeeds, so a
        // failure throws out of the constructor and no unlock follows.
        db_.run(QStringLiteral("select pg_advisory_lock(?)"), {key_});
        held_ = true;
    }
}

AdvisoryLock::~AdvisoryLock()
{
    if (!held_) return;
    try { db_.run(QStringLiteral("select pg_advisory_unlock(?)"), {key_}); } catch (const DbError &) {}
}
