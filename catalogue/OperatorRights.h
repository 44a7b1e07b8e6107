#pragma once
#include <QString>

class Database;

// Whether an operator may use a function of the main menu, read from the operator's row of
// 用户管理. The catalogue's choosers ask it when an editor opens them, so that a user who may
// not maintain a list from the main window cannot maintain it through an editor either.
namespace OperatorRights {

// True when the operator's row holds true in the permission column (a column name from code).
// No row or a null flag grants nothing. A failing statement throws DbError.
bool mayUse(const Database &db, const QString &operatorName, const QString &permissionColumn);

} // namespace OperatorRights
