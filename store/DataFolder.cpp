#include "DataFolder.h"
#include "BaseDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

// Takes every right of group and others away; the owner keeps his. A path that is not ours to
// change (another owner) is left as it is.
void ownerOnly(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists()) return;
    const QFileDevice::Permissions now = fi.permissions();
    const QFileDevice::Permissions owner = now & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    if (owner != now) QFile::setPermissions(path, owner);
}

}

namespace DataFolder {

QString appDir()
{
    QString dir = qEnvironmentVariable("QUILLORY_HOME").trimmed();
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/quillory");
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

QString lockFilePath(const QString &appDirPath)
{
    QString root = appDirPath;
    if (!root.endsWith('/')) root += '/';
    return root + QStringLiteral("quillory.lock");
}

bool prepare(const QString &appDirPath, QString *error)
{
    QString root = appDirPath;
    if (!root.endsWith('/')) root += '/';
    const QString shown = QDir::toNativeSeparators(root);
    auto fail = [error](const QString &message) {
        if (error) *error = message;
        return false;
    };

    const QString databaseDir = root + QStringLiteral("database");
    const QString backupDir = root + QStringLiteral("backup");
    for (const QString &dir : {root, databaseDir, backupDir}) {
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("无法创建数据文件夹“%1”，请检查该文件夹的位置和写入权限！")
                            .arg(QDir::toNativeSeparators(dir)));
    }
    // set.ini may hold the server password and the database and its backups every reader's
    // data: nobody but the owner gets in, also into a folder laid out by an older version.
    for (const QString &dir : {root, databaseDir, backupDir})
        ownerOnly(dir);
    // The database folder must take new files (SQLite keeps its journal beside the database).
    {
        QTemporaryFile probe(databaseDir + QStringLiteral("/.probe-XXXXXX"));
        if (!probe.open())
            return fail(QStringLiteral("数据文件夹“%1”无法写入，请检查该文件夹的写入权限！").arg(shown));
    }

    const QString ini = databaseDir + QStringLiteral("/set.ini");
    const QString dbFile = databaseDir + QStringLiteral("/db.dat");
    if (QFileInfo::exists(ini)) {
        // An installed folder: a missing database is reported when it is opened, never
        // replaced by an empty one here.
        ownerOnly(ini);
        ownerOnly(dbFile);
        return true;
    }

    // A new data folder: the base database first, set.ini last, so that a folder whose set-up
    // broke off is laid out again at the next start.
    if (!QFileInfo::exists(dbFile)) {
        QString why;
        if (!BaseDatabase::createSqliteFile(dbFile, &why))
            return fail(why);
    }
    QSaveFile f(ini);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || f.write("[KP]\nISFIRSTRUN=1\n") < 0
        || !f.commit())
        return fail(QStringLiteral("无法写入配置文件“%1”：%2").arg(QDir::toNativeSeparators(ini), f.errorString()));
    ownerOnly(dbFile);
    return true;
}

}
