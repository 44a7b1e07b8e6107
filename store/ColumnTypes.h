#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The type class of every column of every table, as the program uses it (the drivers report
// money, dates and booleans as text on SQLite, so types come from here, never from the driver).
enum class ColumnType { Key, Text, LongText, Integer, Money, Date, Boolean, Picture };

struct ColumnDef {
    QString name;
    ColumnType type;
    QString ddl;          // schema-language type, e.g. "nvarchar(50) NULL", "money default 0"
    bool upgrade = false; // added by the schema upgrade, not in the oldest layout
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;   // in table order; the key first
    bool base = true;           // false: created by the schema upgrade
};

namespace ColumnTypes {
// Every table of the database, base tables first, in their column order.
const QList<TableDef> &tables();
// The table of that name (letter case ignored), or nullptr.
const TableDef *table(const QString &name);
// The type of a column; Text when the table or column is unknown (found tells which).
ColumnType typeOf(const QString &table, const QString &column, bool *found = nullptr);
// The 50 permission columns of 用户管理, the 47 base ones first.
QStringList permissionColumns();
// The 47 permission columns of the oldest layout, in menu order.
QStringList basePermissionColumns();
}
