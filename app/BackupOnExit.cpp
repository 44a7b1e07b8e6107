#include "BackupOnExit.h"

#include "BackupRestore.h"
#include "Clock.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"
#include "TIniIo.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One file a day: a second exit on the same day replaces the first backup of that day.
QString todayFile(const QDate &today, const QString &folder, const QString &extension)
{
    return QDir(folder).filePath(today.toString(QStringLiteral("yyyy-MM-dd"))
                                 + QStringLiteral("数据库备份文件") + extension);
}

bool backupSqlite(const Globals &g, const QDate &today)
{
    const QString folder = g.BackupPath.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    DbConfig config;
    config.kind = TDBObject::pSQLite;
    config.sqlitePath = g.AccessDbPath;
    Database closed(QStringLiteral("backup-on-exit"));
    const Database &db = g.db ? *g.db : closed;
    QString error;
    return BackupRestore::writeSqliteBackup(db, config, todayFile(today, folder, QStringLiteral(".BAK")), &error);
}

// PostgreSQL on the server machine: pg_dump's custom archive. Failures are not reported: the
// program is ending and the server keeps the data.
void backupPostgres(const Globals &g, const QDate &today)
{
    const QString folder = g.BackupPath.trimmed();
    if (!g.db || folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    QString error;
    BackupRestore::writePostgresBackup(g.db->config(), todayFile(today, folder, QStringLiteral(".SQLBAK")), &error);
}

} // namespace

void BackupOnExit(const Globals &g, const Clock &clock, MessageSink &sink)
{
    if (!g.ini) return;
    try {
        if (!g.ini->ReadBoolKey(QStringLiteral("SYSPARAMETER"), QStringLiteral("BACKUPONEXIT"))) return;
    } catch (const IniError &) {
        return;
    }
    if (!g.db) return;
    if (g.db->kind() == TDBObject::pSQLite) {
        if (!backupSqlite(g, clock.today()))
            sink.notify(QStringLiteral("备份失败！"), MsgKind::Error);
        return;
    }
    if (g.SiteRole.trimmed() == QLatin1String("SVER"))
        backupPostgres(g, clock.today());
}
