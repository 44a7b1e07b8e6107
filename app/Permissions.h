#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;

// One function an operator may or may not use: the page of the user screen it is listed on,
// the caption of its check box there, the boolean column of 用户管理 that holds it, and the
// objectName of the main-menu item it enables.
struct PermissionFunction {
    QString page;
    QString caption;
    QString column;
    QString menuItem;
};

// The 50 gated functions, page by page in the order of the user screen.
const QList<PermissionFunction> &PermissionFunctions();
// The six pages of the user screen, in order.
QStringList PermissionPages();
// The function held in a column, or nullptr.
const PermissionFunction *PermissionByColumn(const QString &column);

// The permission columns that are true in the operator's row of 用户管理. No row, a missing
// column or a null value grants nothing. A failing statement throws DbError.
QSet<QString> LoadPermissions(const Database &db, const QString &operatorName);
