/*
 * Asks 用户管理 whether the operator's row holds the database dialect's true value in the given
 * permission column.
 */
#include "OperatorRights.h"

#include "Database.h"

namespace OperatorRights {

bool mayUse(const Database &db, const QString &operatorName, const QString &permissionColumn)
{
    return db.exists(QStringLiteral("select 1 from 用户管理 where 用户名=? and %1=%2")
                         .arg(permissionColumn, db.dialect().trueValue()),
                     {operatorName});
}

} // namespace OperatorRights
