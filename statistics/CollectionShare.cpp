/*
 * Counts the rows of a copies table for the share columns, giving 0 when the query fails.
 */
#include "CollectionShare.h"

#include "Database.h"

qint64 CollectionShare::total(const Database &db, const QString &table)
{
    try {
        return db.scalar(QStringLiteral("select %1 from %2").arg(db.dialect().countOrZero(QStringLiteral("id")), table))
            .toLongLong();
    } catch (const DbError &) {
        return 0;
    }
}
