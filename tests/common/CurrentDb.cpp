/*
 * Gives a fresh test database the current layout: writes set.ini into its folder, points the ini
 * reader at it, creates the base tables, then upgrades.
 */
#include "CurrentDb.h"

#include "BaseDatabase.h"
#include "SchemaUpgrade.h"

#include <QFile>

CurrentDb::CurrentDb(TDBObject kind, const QByteArray &iniText) : test_(kind)
{
    QFile f(test_.folder() + QStringLiteral("/set.ini"));
    if (!f.open(QIODevice::WriteOnly) || f.write(iniText) != iniText.size())
        qFatal("cannot write set.ini");
    f.close();
    ini_.setIniFilePath(f.fileName());
    BaseDatabase::createBaseTables(test_.db());
    UpgradeSchema(test_.db(), ini_);
}
