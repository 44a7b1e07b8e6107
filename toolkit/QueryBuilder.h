#pragma once
#include <QString>
#include <QStringList>

class Database;
class MessageSink;
class QComboBox;
class QWidget;

// The condition query builder of every list and browsing screen (高级查询).
//
// fieldSpec, mode 0: a comma list of columns to hide from the builder ("ID", "ID,密码,照片").
// fieldSpec, mode 1: the screen's own select list, comma-separated; an item may be an
//   expression followed by " as " and an alias.
// preset: a condition every statement keeps (optional).
//
// Shows the builder modally and returns the statement built ("select * from T where ..." in
// mode 0), or currentSql unchanged when the user cancelled. The statement is not run; values
// are written into it only as escaped literals. A table or select list that does not fit the
// database is reported to sink and leaves currentSql as it was.
QString RunQueryBuilder(const Database &db, MessageSink &sink, const QString &table, const QString &fieldSpec, int mode,
                        const QString &currentSql, const QString &preset = QString(),
                        QWidget *parent = nullptr);

// The lookup-list editor behind the "编辑" entry of an editable drop-down filled from a
// one-column lookup table (table/field, e.g. 存放位置/位置). It rewrites the table in one
// transaction; on saving, the list receives the saved values followed by "编辑". Cancelling or a
// failed save leaves table and list as they were. The combo-box form replaces the items and then
// clears the drop-down's edit text (which would otherwise read "编辑").
void EditChoiceList(const Database &db, QComboBox *box, const QString &table, const QString &field,
                    QWidget *parent = nullptr);
void EditChoiceList(const Database &db, QStringList &list, const QString &table, const QString &field,
                    QWidget *parent = nullptr);
