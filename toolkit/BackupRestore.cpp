/*
 * Backs up, restores and compacts the application's database, taking a SQLite path or a PostgreSQL
 * path according to config_.kind. The public entry points backup, restore and compact dispatch to
 * per-engine methods, which ask the user for a file through desktop_ and sink_, check it, do the
 * work and report the outcome through sink_. Every backup is first written to a temporary file in
 * the target folder, then renamed over the target, so a failed run never leaves a partial backup
 * behind. A SQLite restore copies and checks the chosen file before closing db_, keeps the old
 * database beside it and swaps the copy in. A PostgreSQL restore checks the archive's table list
 * and any other sessions, then runs pg_restore as one transaction. A successful restore restarts
 * the program; a failure after db_.close() calls reopen.
 */
#include "BackupRestore.h"

#include "Clock.h"
#include "Desktop.h"
#include "MessageSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {
// Short aliases, so that sink_.notify calls read as notify(text, Warn).
constexpr MsgKind Infor = MsgKind::Infor;
constexpr MsgKind Warn = MsgKind::Warn;
constexpr MsgKind Error = MsgKind::Error;

QString backupDone() { return QStringLiteral("备份成功！"); }
QString databaseMissing() { return QStringLiteral("未找到数据库文件，请检查数据库文件是否丢失！"); }
QString restoreDone() { return QStringLiteral("数据还原完成,软件将重新启动！"); }
QString compactDone() { return QStringLiteral("数据数据库文件压缩成功！"); }
QString compactFailed() { return QStringLiteral("数据压缩失败，原因可能是因为当前数据库文件以其他方式被打开！"); }
QString databaseInUse() { return QStringLiteral("数据正在使用，请先把各个客户端的应用程序先关闭了才能进行数据还原！"); }

// Only paths shown to the user are converted to the platform's separators; file operations keep
// Qt's '/' form.
QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Moves source over target in one step: whoever opens target sees the old or the new file, never
// half of one.
bool replaceFile(const QString &source, const QString &target, QString *error)
{
    // The error_code overload reports failure through ec instead of throwing. An existing target
    // is replaced, but rename cannot cross file systems, which is why callers create the source in
    // the target's own folder.
    std::error_code ec;
    // QFile::encodeName gives the path in the file system's local 8-bit encoding, the narrow form
    // std::filesystem::path accepts.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(source).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
    // error may be null here, unlike in copyFile, which writes to it without checking.
    if (ec && error) *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// A copy of a file that is not open for writing; false with *error set.
bool copyFile(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.errorString();
        return false;
    }
    // Permissions are set while the file is still empty, so a copy of the database is never
    // readable by others, even partly written.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    while (!in.atEnd()) {
        // Reads 1 MiB (1 << 20 = 1048576 bytes) at a time, so a large database is never held in
        // memory whole.
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk with no error means the end was reached; an empty chunk with an error is
        // a failed read.
        if (chunk.isEmpty() && in.error() != QFile::NoError) {
            *error = in.errorString();
            return false;
        }
        // A short write counts as a failure, as on a full disk.
        if (out.write(chunk) != chunk.size()) {
            *error = out.errorString();
            return false;
        }
    }
    // Buffered data is flushed here so a write error can still be reported; close() itself returns
    // nothing.
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    out.close();
    return true;
}

// An empty file of a new name in folder (VACUUM INTO and pg_dump write into it), removed when
// the object goes unless it was renamed away.
std::unique_ptr<QTemporaryFile> newTempFile(const QString &folder, const QString &prefix)
{
    // QTemporaryFile replaces XXXXXX with unique characters, so two backups running at once never
    // share a name.
    auto temp = std::make_unique<QTemporaryFile>(QDir(folder).filePath(prefix + QStringLiteral("-XXXXXX.tmp")));
    // open() creates the file. nullptr tells callers the folder cannot take a new file.
    if (!temp->open()) return nullptr;
    // Closed so that SQLite or pg_dump can write to the path; the object keeps the name and the
    // ownership.
    temp->close();
    return temp;
}

// The names of the tables a pg_restore --list table of contents creates.
QStringList archiveTables(const QString &listing)
{
    QStringList names;
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        // Lines starting with ';' are the listing's comment header.
        if (line.startsWith(QLatin1Char(';'))) continue;
        // simplified() collapses runs of spaces, so each field becomes exactly one word.
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        // "<id>; <catalog oid> <oid> TABLE <schema> <name> <owner>"
        const qsizetype at = words.indexOf(QStringLiteral("TABLE"));
        // Example: "215; 1259 16390 TABLE public 读者资料 postgres" gives TABLE at index 3 and the
        // name at index 5. A line ending too soon after TABLE is skipped.
        if (at >= 0 && at + 2 < words.size()) names << words.at(at + 2);
    }
    return names;
}

// Appends each wanted name that is absent from have, ignoring case, and returns true only when
// missing ends up empty. Example: have {a}, wanted {A, B} gives missing {B} and false. missing
// should be empty on entry.
bool containsAll(const QStringList &have, const QStringList &wanted, QStringList *missing)
{
    for (const QString &w : wanted)
        if (!have.contains(w, Qt::CaseInsensitive)) *missing << w;
    return missing->isEmpty();
}
}

BackupRestore::BackupRestore(Database &db, const DbConfig &config, const Clock &clock, MessageSink &sink,
                             Desktop &desktop, const QString &backupFolder, QWidget *dialogParent)
    : db_(db), config_(config), clock_(clock), sink_(sink), desktop_(desktop), backupFolder_(backupFolder), parent_(dialogParent)
{
}

// pSQLite goes to the SQLite methods; every other kind goes to the PostgreSQL ones.
void BackupRestore::backup()
{
    if (config_.kind == TDBObject::pSQLite) BackupAccessFile();
    else BackupSqlServer();
}

void BackupRestore::restore()
{
    if (config_.kind == TDBObject::pSQLite) RestoreAccessFile();
    else RestoreSqlServer();
}

bool BackupRestore::compact()
{
    return config_.kind == TDBObject::pSQLite ? CompactAccessFile() : CompactSqlServer();
}

// Only the tail is compared, ignoring case: "x.bak" with "BAK" is returned as is, "x" becomes
// "x.BAK", and "xbak" is also returned as is.
QString BackupRestore::withExtension(const QString &fileName, const QString &extension)
{
    if (fileName.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0) return fileName;
    return fileName + QLatin1Char('.') + extension;
}

QString BackupRestore::defaultBackupName() const
{
    // The date comes from clock_, not the system date, so the suggested name follows the injected
    // clock.
    return clock_.today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("数据库备份文件");
}

QStringList BackupRestore::requiredTables()
{
    // Both restore paths refuse a file that lacks any of these tables.
    return {QStringLiteral("用户管理"), QStringLiteral("图书资料"), QStringLiteral("读者资料")};
}

QString BackupRestore::postgresProgram(const QString &name)
{
    // The newest installed client can dump and restore every older server.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    // Version folders sort numerically, newest first: "12", "16", "15" become 16, 15, 12. A name
    // that is not a plain integer converts to 0 and sorts last.
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString p = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(p).isExecutable()) return p;
    }
    // Falls back to a PATH search. An empty result is taken by callers to mean the client tools
    // are not installed.
    return QStandardPaths::findExecutable(name);
}

QString BackupRestore::chooseBackupTarget(const QString &extension)
{
    // An empty backupFolder_ offers just the bare name, leaving the starting folder to the dialog.
    const QString start = backupFolder_.trimmed().isEmpty() ? defaultBackupName()
                                                            : QDir(backupFolder_).filePath(defaultBackupName());
    QString file = desktop_.saveFileName(parent_, QStringLiteral("数据备份："), start,
                                         QStringLiteral("数据库备份文件 (*.%1)").arg(extension));
    // An empty result means the user cancelled, or declined to replace an existing file.
    if (file.trimmed().isEmpty()) return {};
    // The extension is added before the existence check, so the check sees the name that will
    // actually be written.
    file = withExtension(file, extension);
    if (QFileInfo::exists(file)
        && !sink_.ask(QStringLiteral("已有同名备份文件：\n\n") + native(file) + QStringLiteral("\n\n是否替换原有备份文件？"),
                      AskKind::YesNo, AskIcon::Warning))
        return {};
    return file;
}

QString BackupRestore::chooseRestoreSource(const QString &extension)
{
    // Empty means cancelled or not confirmed; callers stop without a message.
    const QString file = desktop_.openFileName(parent_, QStringLiteral("数据还原："), backupFolder_,
                                               QStringLiteral("数据库备份文件 (*.%1)").arg(extension));
    if (file.trimmed().isEmpty()) return {};
    if (!sink_.ask(QStringLiteral("是否确定要以：\n\n") + native(file) + QStringLiteral("\n\n为数据源还原数据？"),
                   AskKind::YesNo))
        return {};
    return file;
}

QString BackupRestore::folderProblem(const QString &file) const
{
    // Checks the folder of the chosen file before any temporary file is created in it. An empty
    // result means no problem.
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isDir())
        return QStringLiteral("备份文件夹不存在：%1\n请检查备份路径，或先建立该文件夹。").arg(native(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("备份文件夹不能写入：%1\n请检查该文件夹的权限。").arg(native(folder.filePath()));
    return {};
}

void BackupRestore::reopen()
{
    // Opens only when closed, so failure paths can call it whether or not db_.close() already ran.
    if (!db_.isOpen()) db_.open(config_);
}


// ---- Backup files, shared by the menu backup and the backup at exit ----

bool BackupRestore::writeSqliteBackup(const Database &db, const DbConfig &config, const QString &file, QString *error)
{
    // Created beside the target, so replaceFile's rename stays on one file system.
    const auto temp = newTempFile(QFileInfo(file).absolutePath(), QStringLiteral(".quillory-backup"));
    if (!temp) {
        *error = QStringLiteral("数据备份失败：无法在备份文件夹中建立文件。");
        return false;
    }
    try {
        // A consistent copy through the open connection; without one, through a connection of our own.
        std::unique_ptr<Database> own;
        const Database *source = &db;
        // db is used only when it is an open SQLite connection. Otherwise a connection with a
        // unique name is opened, so it cannot collide with existing ones; it is dropped when the
        // try block ends.
        if (!db.isOpen() || db.kind() != TDBObject::pSQLite) {
            own = std::make_unique<Database>(QStringLiteral("quillory-backup-") + QUuid::createUuid().toString(QUuid::Id128));
            if (!own->open(config)) {
                *error = databaseMissing();
                return false;
            }
            source = own.get();
        }
        // SQLite's VACUUM INTO accepts a target that is missing or empty, which is why newTempFile
        // leaves an empty closed file.
        source->run(QStringLiteral("VACUUM INTO ?"), {temp->fileName()});
    } catch (const DbError &e) {
        *error = QStringLiteral("数据备份失败：") + e.message();
        return false;
    }
    // The copy holds what the database holds (password hashes included): owner only, as the database.
    QFile::setPermissions(temp->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    QString reason;
    // A zero-size copy counts as a failure; reason is then empty, so the message carries only the
    // path.
    if (QFileInfo(temp->fileName()).size() == 0 || !replaceFile(temp->fileName(), file, &reason)) {
        *error = QStringLiteral("数据备份失败：无法写入备份文件%1\n%2").arg(native(file), reason);
        return false;
    }
    return true;
}

bool BackupRestore::writePostgresBackup(const DbConfig &config, const QString &file, QString *error)
{
    const QString program = postgresProgram(QStringLiteral("pg_dump"));
    if (program.isEmpty()) {
        *error = QStringLiteral("数据备份失败：未找到PostgreSQL的备份程序pg_dump，请先安装PostgreSQL客户端程序。");
        return false;
    }
    const auto temp = newTempFile(QFileInfo(file).absolutePath(), QStringLiteral(".quillory-backup"));
    if (!temp) {
        *error = QStringLiteral("数据备份失败：无法在备份文件夹中建立文件。");
        return false;
    }
    QString reason;
    // -Fc writes the custom archive format that pg_restore reads. "--" ends the options, so a
    // database name beginning with '-' is not taken as one.
    const QStringList args = QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), temp->fileName()}
                             + connectionArguments(config) + QStringList{QStringLiteral("--"), config.database};
    if (!runPostgresTool(config, program, args, nullptr, &reason)) {
        *error = QStringLiteral("数据备份失败：\n") + reason;
        return false;
    }
    // A clean exit that wrote nothing still counts as a failed backup.
    if (QFileInfo(temp->fileName()).size() == 0) {
        *error = QStringLiteral("数据备份失败：pg_dump没有写出任何数据。");
        return false;
    }
    QFile::setPermissions(temp->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    if (!replaceFile(temp->fileName(), file, &reason)) {
        *error = QStringLiteral("数据备份失败：无法写入备份文件%1\n%2").arg(native(file), reason);
        return false;
    }
    return true;
}

// ---- SQLite ----

void BackupRestore::BackupAccessFile()
{
    const QString file = chooseBackupTarget(QStringLiteral("BAK"));
    if (file.isEmpty()) return;
    // The target is chosen first; only then is the database file checked, and then its folder.
    if (config_.sqlitePath.isEmpty() || !QFileInfo(config_.sqlitePath).isFile()) {
        sink_.notify(databaseMissing(), Warn);
        return;
    }
    if (const QString problem = folderProblem(file); !problem.isEmpty()) {
        sink_.notify(problem, Error);
        return;
    }
    // Lets the closed dialog repaint before the blocking copy, without accepting clicks.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString error;
    if (!writeSqliteBackup(db_, config_, file, &error)) {
        sink_.notify(error, Error);
        return;
    }
    sink_.notify(backupDone(), Infor);
}

QString BackupRestore::checkSqliteDatabase(const QString &path) const
{
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取该文件：") + f.errorString();
        // Every SQLite database file begins with this 16-byte header; the inner block closes f
        // before SQLite opens the path.
        if (f.read(16) != QByteArray("SQLite format 3\0", 16)) return QStringLiteral("该文件不是数据库文件。");
    }
    const QString name = QStringLiteral("quillory-restore-check-") + QUuid::createUuid().toString(QUuid::Id128);
    QString problem;
    {
        // Inside a scope, so check and its queries are destroyed before removeDatabase, as Qt
        // requires.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(path);
        if (!check.open()) {
            problem = QStringLiteral("无法打开该数据库文件：") + check.lastError().text();
        } else {
            QSqlQuery q(check);
            // integrity_check returns a single "ok" row for a sound file; otherwise it returns
            // rows describing damage, and only the first is shown.
            if (!q.exec(QStringLiteral("pragma integrity_check")) || !q.next()) {
                problem = QStringLiteral("该文件不是可用的数据库文件：") + q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                problem = QStringLiteral("该数据库文件已损坏：") + q.value(0).toString();
            } else {
                QStringList tables;
                QSqlQuery t(check);
                // If this query fails, tables stays empty and every required table is reported
                // missing.
                t.exec(QStringLiteral("select name from sqlite_master where type='table'"));
                while (t.next()) tables << t.value(0).toString();
                QStringList missing;
                if (!containsAll(tables, requiredTables(), &missing))
                    problem = QStringLiteral("该文件不是本系统的数据库（缺少数据表：%1）。").arg(missing.join(QStringLiteral("、")));
            }
            q.finish();
            check.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Opening the copy may create these companions named after it. They are removed so none is
    // left behind once the copy is renamed or deleted.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return problem;
}

void BackupRestore::RestoreAccessFile()
{
    const QString source = chooseRestoreSource(QStringLiteral("BAK"));
    if (source.isEmpty()) return;
    const QString dbPath = config_.sqlitePath;
    if (dbPath.isEmpty()) {
        sink_.notify(databaseMissing(), Warn);
        return;
    }
    const QString refused = QStringLiteral("不能用该文件还原数据：\n%1\n%2");
    if (!QFileInfo(source).isFile()) {
        sink_.notify(refused.arg(native(source), QStringLiteral("文件不存在。")), Error);
        return;
    }
    const QString dbFolder = QFileInfo(dbPath).absolutePath();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The copy is checked and then put in place, so what was checked is what is used, and the
    // chosen backup file itself is never opened for writing.
    const auto temp = newTempFile(dbFolder, QStringLiteral(".db.dat.restore"));
    QString error;
    if (!temp) {
        sink_.notify(QStringLiteral("数据还原失败：无法在数据库文件夹%1中建立文件。").arg(native(dbFolder)), Error);
        return;
    }
    if (!copyFile(source, temp->fileName(), &error)) {
        sink_.notify(refused.arg(native(source), error), Error);
        return;
    }
    if (const QString problem = checkSqliteDatabase(temp->fileName()); !problem.isEmpty()) {
        sink_.notify(refused.arg(native(source), problem), Error);
        return;
    }

    // Closed before the probe, so this program's own connection does not count as another user.
    db_.close();
    // Another program (another instance, a database tool) that has the file open would go on
    // writing into the replaced file and lose its work: nobody else may hold it.
    if (QFileInfo::exists(dbPath) && sqliteFileInUse(dbPath)) {
        reopen();
        sink_.notify(databaseInUse(), Warn);
        return;
    }
    // Keep the replaced database beside it, its write-ahead log with it.
    if (QFileInfo::exists(dbPath)) {
        // Example: a stamp exists already, so the loop tries stamp-1, stamp-2 and so on until it
        // finds an unused name.
        const QString stamp = clock_.now().toString(QStringLiteral("yyyyMMddHHmmss"));
        QString keep = dbPath + QLatin1Char('.') + stamp + QStringLiteral(".bak");
        for (int n = 1; QFileInfo::exists(keep); ++n)
            keep = dbPath + QLatin1Char('.') + stamp + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bak");
        const QString wal = dbPath + QStringLiteral("-wal");
        // Copied, not moved, so the live database stays in place until replaceFile swaps it in a
        // single step.
        if (!copyFile(dbPath, keep, &error) || (QFileInfo::exists(wal) && !copyFile(wal, keep + QStringLiteral("-wal"), &error))) {
            // Removes a partly written keep file, so no incomplete copy is left to look like a
            // good one.
            QFile::remove(keep);
            reopen();
            sink_.notify(QStringLiteral("数据还原失败：无法保留原数据库文件。\n") + error, Error);
            return;
        }
    }
    if (!replaceFile(temp->fileName(), dbPath, &error)) {
        reopen();
        sink_.notify(QStringLiteral("数据还原失败：") + error, Error);
        return;
    }
    // The old file's log and index would be applied to the new file: they go.
    QFile::remove(dbPath + QStringLiteral("-wal"));
    QFile::remove(dbPath + QStringLiteral("-shm"));
    sink_.notify(restoreDone(), Infor);
    // Restarting makes the program open the restored file afresh.
    desktop_.restartProgram();
}

bool BackupRestore::sqliteFileInUse(const QString &path)
{
    // A connection in exclusive locking mode gets its exclusive lock only while no other
    // connection, of this process or another, has the file open (a connection in WAL mode
    // keeps a shared lock for as long as it is open). Only "busy" and "locked" mean in use;
    // another failure (a damaged file) is left to the restore that replaces it.
    const QString name = QStringLiteral("quillory-in-use-") + QUuid::createUuid().toString(QUuid::Id128);
    bool inUse = false;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        probe.setDatabaseName(path);
        // Waits up to 1000 ms for a lock before giving up with busy.
        probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (probe.open()) {
            QSqlQuery q(probe);
            // Statements run in order, and the first one that fails decides the result.
            for (const char *sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "select count(*) from sqlite_master"}) {
                if (q.exec(QString::fromLatin1(sql))) continue;
                const QString code = q.lastError().nativeErrorCode();
                // 5 and 6 are SQLite's result codes for busy and locked.
                inUse = code == QLatin1String("5") || code == QLatin1String("6");
                break;
            }
            q.finish();
            // The result is ignored, since BEGIN EXCLUSIVE may never have succeeded.
            q.exec(QStringLiteral("ROLLBACK"));
            probe.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return inUse;
}

bool BackupRestore::CompactAccessFile()
{
    try {
        std::unique_ptr<Database> own;
        const Database *target = &db_;
        // An open db_ is vacuumed whatever its kind. When db_ is closed, only a SQLite config gets
        // its own connection; any other config throws, leading to the same failure message.
        if (!db_.isOpen()) {
            own = std::make_unique<Database>(QStringLiteral("quillory-compact-") + QUuid::createUuid().toString(QUuid::Id128));
            if (config_.kind != TDBObject::pSQLite || !own->open(config_)) throw DbError(own->lastError());
            target = own.get();
        }
        // VACUUM rebuilds the file to release free pages, and fails while another connection holds
        // a transaction open on it.
        target->run(QStringLiteral("VACUUM"));
    } catch (const DbError &) {
        sink_.notify(compactFailed(), Error);
        return false;
    }
    sink_.notify(compactDone(), Infor);
    return true;
}

// ---- PostgreSQL ----

QStringList BackupRestore::connectionArguments(const DbConfig &config)
{
    // The tools never stop to prompt for a password; runPostgresTool passes one through
    // PGPASSWORD.
    QStringList args{QStringLiteral("--no-password")};
    // An empty host leaves the choice to the client's default connection.
    if (!config.host().isEmpty()) args << QStringLiteral("-h") << config.host();
    args << QStringLiteral("-p") << QString::number(config.port());
    if (!config.user.isEmpty()) args << QStringLiteral("-U") << config.user;
    return args;
}

bool BackupRestore::runPostgresTool(const DbConfig &config, const QString &program, const QStringList &arguments,
                                    QString *output, QString *error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password is set only when the config has one and noPassword is false.
    if (!config.noPassword && !config.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), config.password);
    // libpq waits at most 8 seconds for a connection, so an unreachable server ends the tool
    // instead of hanging.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("8"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // The 30 s limit covers only starting the process, not its run.
    if (!p.waitForStarted(30000)) {
        *error = QStringLiteral("无法启动%1：%2").arg(native(program), p.errorString());
        return false;
    }
    // The window keeps painting while the tool works; the user cannot start anything else.
    while (!p.waitForFinished(100))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // A crash or a nonzero exit fails. The message prefers stderr, and otherwise reads like
    // "pg_dump 异常结束（1）".
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = err.isEmpty() ? QStringLiteral("%1 异常结束（%2）").arg(QFileInfo(program).fileName()).arg(p.exitCode()) : err;
        return false;
    }
    return true;
}

void BackupRestore::BackupSqlServer()
{
    const QString file = chooseBackupTarget(QStringLiteral("SQLBAK"));
    if (file.isEmpty()) return;
    // No database-exists check as on SQLite: pg_dump reports connection problems itself.
    if (const QString problem = folderProblem(file); !problem.isEmpty()) {
        sink_.notify(problem, Error);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString error;
    if (!writePostgresBackup(config_, file, &error)) {
        sink_.notify(error, Error);
        return;
    }
    sink_.notify(backupDone(), Infor);
}

void BackupRestore::RestoreSqlServer()
{
    const QString source = chooseRestoreSource(QStringLiteral("SQLBAK"));
    if (source.isEmpty()) return;
    const QString refused = QStringLiteral("不能用该文件还原数据：\n%1\n%2");
    if (!QFileInfo(source).isFile()) {
        sink_.notify(refused.arg(native(source), QStringLiteral("文件不存在。")), Error);
        return;
    }
    const QString restoreProgram = postgresProgram(QStringLiteral("pg_restore"));
    if (restoreProgram.isEmpty()) {
        sink_.notify(QStringLiteral("数据还原失败：未找到PostgreSQL的还原程序pg_restore，请先安装PostgreSQL客户端程序。"), Error);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Only an archive of ours: pg_restore reads its table of contents, which names our tables.
    QString listing, error;
    // --list reads only the archive and touches no database, so it is a cheap test that the file
    // is an archive pg_restore understands.
    if (!runPostgresTool(config_, restoreProgram, {QStringLiteral("--list"), QStringLiteral("--"), source}, &listing, &error)) {
        sink_.notify(refused.arg(native(source), QStringLiteral("该文件不是PostgreSQL备份文件。\n") + error), Error);
        return;
    }
    QStringList missing;
    if (!containsAll(archiveTables(listing), requiredTables(), &missing)) {
        sink_.notify(refused.arg(native(source), QStringLiteral("该文件不是本系统的数据库备份（缺少数据表：%1）。")
                                                     .arg(missing.join(QStringLiteral("、")))),
                     Error);
        return;
    }

    // Nobody else may be working in the database while it is replaced.
    try {
        // The count needs a connection; db_ may have been closed by an earlier failure.
        reopen();
        // Counts client sessions on this database other than this one; the server's background
        // processes are not client backends and are left out.
        const int others = db_.scalar(QStringLiteral(
            "select count(*) from pg_stat_activity where datname = current_database() "
            "and pid <> pg_backend_pid() and backend_type = 'client backend'")).toInt();
        if (others > 0) {
            sink_.notify(databaseInUse(), Warn);
            return;
        }
    } catch (const DbError &e) {
        sink_.notify(QStringLiteral("数据还原失败：") + e.message(), Error);
        return;
    }

    // db_ stays closed through the restart on success and is reopened only on failure.
    db_.close();
    // --clean --if-exists drops each object before recreating it, without erroring on absent ones.
    // --single-transaction makes the whole restore commit or roll back as one, and --no-owner
    // leaves objects to the connecting user.
    const QStringList args = QStringList{QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                         QStringLiteral("--single-transaction"), QStringLiteral("--no-owner")}
                             + connectionArguments(config_)
                             + QStringList{QStringLiteral("-d"), config_.database, QStringLiteral("--"), source};
    if (!runPostgresTool(config_, restoreProgram, args, nullptr, &error)) {
        // One transaction: the database is as it was.
        reopen();
        sink_.notify(QStringLiteral("数据还原失败，数据库保持原样：\n") + error, Error);
        return;
    }
    sink_.notify(restoreDone(), Infor);
    desktop_.restartProgram();
}

bool BackupRestore::CompactSqlServer()
{
    try {
        reopen();
        // VACUUM (ANALYZE) reclaims dead rows and refreshes planner statistics; reopen makes sure
        // a connection exists first.
        db_.run(QStringLiteral("VACUUM (ANALYZE)"));
    } catch (const DbError &) {
        sink_.notify(compactFailed(), Error);
        return false;
    }
    sink_.notify(compactDone(), Infor);
    return true;
}
