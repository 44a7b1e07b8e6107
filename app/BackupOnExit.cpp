#include "BackupOnExit.h"

#include "Clock.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "TIniIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

QString todayName(const QString &suffix)
{
    return Clock::current().today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("数据库备份文件") + suffix;
}

// Replaces target by source in one step, so a reader of the backup folder never sees half a file.
bool replaceFile(const QString &source, const QString &target)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(source).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
    return !ec;
}

QString temporaryName(const QString &folder, const QString &finalName)
{
    return QDir(folder).filePath(QStringLiteral(".%1.%2.tmp").arg(finalName).arg(QCoreApplication::applicationPid()));
}

// SQLite: a consistent copy of the database through VACUUM INTO (the live file may still have
// recent commits in its write-ahead log, so it is never copied as a file).
bool backupSqlite(const Globals &g)
{
    const QString folder = g.BackupPath.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    const QString target = QDir(folder).filePath(todayName(QStringLiteral(".BAK")));
    const QString temp = temporaryName(folder, todayName(QStringLiteral(".BAK")));
    QFile::remove(temp);

    try {
        std::unique_ptr<Database> own;
        const Database *db = g.db;
        if (!db || !db->isOpen() || db->kind() != TDBObject::pSQLite) {
            DbConfig c;
            c.kind = TDBObject::pSQLite;
            c.sqlitePath = g.AccessDbPath;
            own = std::make_unique<Database>(QStringLiteral("backup-on-exit"));
            if (!own->open(c)) return false;
            db = own.get();
        }
        db->run(QStringLiteral("VACUUM INTO ?"), {temp});
    } catch (const DbError &) {
        QFile::remove(temp);
        return false;
    }
    // The copy holds what the database holds (password hashes included): owner only, as the database.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    if (!QFileInfo::exists(temp) || !replaceFile(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QString pgDumpProgram()
{
    // The newest installed client can dump every older server.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString p = lib.filePath(v + QStringLiteral("/bin/pg_dump"));
        if (QFileInfo(p).isExecutable()) return p;
    }
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

// PostgreSQL on the server machine: pg_dump in its custom format. Failures are not reported.
void backupPostgres(const Globals &g)
{
    if (!g.db) return;
    const DbConfig c = g.db->config();
    const QString program = pgDumpProgram();
    const QString folder = g.BackupPath.trimmed();
    if (program.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    const QString target = QDir(folder).filePath(todayName(QStringLiteral(".SQLBAK")));
    const QString temp = temporaryName(folder, todayName(QStringLiteral(".SQLBAK")));

    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!c.noPassword && !c.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), c.password);
    dump.setProcessEnvironment(env);
    QStringList args{QStringLiteral("-Fc"), QStringLiteral("--no-password"),
                     QStringLiteral("-h"), c.host(), QStringLiteral("-p"), QString::number(c.port()),
                     QStringLiteral("-f"), temp};
    if (!c.user.isEmpty()) args << QStringLiteral("-U") << c.user;
    args << QStringLiteral("--") << c.database;
    dump.start(program, args);
    if (dump.waitForStarted() && dump.waitForFinished(-1) && dump.exitStatus() == QProcess::NormalExit
        && dump.exitCode() == 0) {
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
        if (replaceFile(temp, target)) return;
    }
    QFile::remove(temp);
}

} // namespace

void BackupOnExit(const Globals &g)
{
    if (!g.ini) return;
    try {
        if (!g.ini->ReadBoolKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("BACKUPONEXIT"))) return;
    } catch (const IniError &) {
        return;
    }
    if (g.DbKindText.trimmed() == QLatin1String("ACCESS")) {
        if (!backupSqlite(g))
            MessageSink::current().notify(QStringLiteral("备份失败！"), QStringLiteral("error"));
        return;
    }
    if (g.SiteRole.trimmed() == QLatin1String("SVER"))
        backupPostgres(g);
}
