/*
 * Splits a spec exactly as SchemaDefinition::parse does: "|" items are trimmed and blanks dropped,
 * each item is cut at its first "*", and the type is null when there is no "*".
 */
#include "SchemaSpec.h"

#include <QStringList>

namespace SchemaSpec {

QList<SchemaColumn> parse(const QString &spec)
{
    QList<SchemaColumn> columns;
    for (const QString &raw : spec.split('|')) {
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
