#include "DataFolder.h"
#include "BaseDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace DataFolder {

QString appDir()
{
    QString dir = qEnvironmentVariable("QUILLORY_HOME").trimmed();
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/quillory");
    if (!dir.endsWith('/')) dir += '/';
    return dir;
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
    for (const QString &dir : {root, databaseDir, root + QStringLiteral("backup")}) {
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("无法创建数据文件夹“%1”，请检查该文件夹的位置和写入权限！")
                            .arg(QDir::toNativeSeparators(dir)));
    }
    // The database folder must take new files (SQLite keeps its journal beside the database).
    {
        QTemporaryFile probe(databaseDir + QStringLiteral("/.probe-XXXXXX"));
        if (!probe.open())
            return fail(QStringLiteral("数据文件夹“%1”无法写入，请检查该文件夹的写入权限！").arg(shown));
    }

    const QString ini = databaseDir + QStringLiteral("/set.ini");
    if (!QFileInfo::exists(ini)) {
        QSaveFile f(ini);
        if (!f.open(QIODevice::WriteOnly) || f.write("[KP]\nISFIRSTRUN=1\n") < 0 || !f.commit())
            return fail(QStringLiteral("无法写入配置文件“%1”：%2").arg(QDir::toNativeSeparators(ini), f.errorString()));
    }

    const QString dbFile = databaseDir + QStringLiteral("/db.dat");
    if (!QFileInfo::exists(dbFile)) {
        QString why;
        if (!BaseDatabase::createSqliteFile(dbFile, &why))
            return fail(why);
    }
    return true;
}

}
