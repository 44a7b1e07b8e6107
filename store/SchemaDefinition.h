#pragma once
#include <QList>
#include <QString>

// The schema language of table and column definitions: items "name*type" separated by "|".
// Items are trimmed, empty items skipped; the name is the text before the first "*", the type
// everything after it. In a table definition the first item is the primary key.
struct SchemaColumn {
    QString name;
    QString type;
};

namespace SchemaDefinition {
QList<SchemaColumn> parse(const QString &definition);
}
