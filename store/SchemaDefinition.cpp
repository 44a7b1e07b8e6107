/*
 * Returns the columns in the order they are written. An item with no "*" becomes a name with a
 * null type, and both sides of a "*" are trimmed again.
 */
#include "SchemaDefinition.h"

#include <QStringList>

namespace SchemaDefinition {

QList<SchemaColumn> parse(const QString &definition)
{
    QList<SchemaColumn> columns;
    for (const QString &raw : definition.split('|')) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        const qsizetype star = item.indexOf('*');
        if (star < 0)
            columns.append({item, QString()});
        else
            columns.append({item.left(star).trimmed(), item.mid(star + 1).trimmed()});
    }
    return columns;
}

}
