/*
 * Wraps the shared Database connection for screens. Messages go to the current MessageSink, and
 * every query helper first checks the connection through requireConnection. The combo-box forms
 * copy a box's items into a string list, run the list form on it and write the result back. Table
 * and field names are spliced into the SQL text; only ValueExists binds its value as a parameter.
 */
#include "TBast.h"

#include "Clock.h"
#include "Database.h"
#include "MessageSink.h"
#include "SchemaEditor.h"

#include <QComboBox>

TBast::TBast(QObject *parent) : QObject(parent) {}

void TBast::Notify(const QString &text, MsgKind kind, const QString &caption) const { MessageSink::current().notify(text, kind, caption); }

bool TBast::Ask(const QString &text, AskKind kind, AskIcon icon, const QString &caption) const { return MessageSink::current().ask(text, kind, icon, caption); }

// Every database helper passes through this check first. A null or closed connection shows the
// error box once per call, and the caller then returns its neutral result.
bool TBast::requireConnection() const
{
    if (db_ && db_->isOpen())
        return true;
    Notify(QStringLiteral("没有找到数据源！"), MsgKind::Error);
    return false;
}

void TBast::FillListBySql(QStringList &list, const QString &sql) const
{
    if (!requireConnection())
        return;
    QSqlQuery q = db_->run(sql);
    // The list is cleared only after the statement has run, so a statement that throws leaves the
    // caller's list as it was.
    list.clear();
    while (q.next())
        list << q.value(0).toString().trimmed();
}

bool TBast::FillDistinctList(QStringList &list, const QString &table, const QString &field) const
{
    if (!requireConnection())
        return false;
    QSqlQuery q = db_->run(QStringLiteral("select distinct %1 from %2").arg(field, table));
    QStringList values;
    while (q.next())
        values << q.value(0).toString().trimmed();
    if (values.isEmpty())
        return false;   // an empty table keeps the old entries
    list = values;
    // Returns true only when there are at least two distinct values; a column with one distinct
    // value still replaces the list but returns false.
    return values.size() >= 2;
}

void TBast::FillChoiceList(QStringList &list, const QString &table, const QString &field) const
{
    if (!requireConnection())
        return;
    QSqlQuery q = db_->run(QStringLiteral("select %1 from %2").arg(field, table));
    list.clear();
    while (q.next())
        list << q.value(0).toString().trimmed();
    // The choice "编辑" always closes the list, after every table value.
    list << QStringLiteral("编辑");
}

bool TBast::ValueExists(const QString &table, const QString &field, const QString &value) const
{
    if (!requireConnection())
        return false;
    // The value is trimmed and bound as a parameter, so " A " matches a stored "A".
    return db_->exists(QStringLiteral("select %1 from %2 where %1=?").arg(field, table), {value.trimmed()});
}

void TBast::NextSerial(const QString &table, const QString &orderField, QString &out, int width,
                       const QString &valueField) const
{
    const QString sql = QStringLiteral("select %1 from %2 order by %3 desc").arg(valueField, table, orderField);
    QVariant last;
    if (requireConnection()) {
        try {
            QSqlQuery q = db_->run(sql);
            if (q.next())
                last = q.value(0);
        } catch (const DbError &) {
            Notify(QStringLiteral("SQL内容:") + sql.trimmed() + QStringLiteral("参数有误！"), MsgKind::Error);
        }
    }
    // Numbering restarts at 1 when there is no connection, no row, a failed statement, a null
    // value, or a value that is not a whole number.
    qlonglong next = 1;
    if (last.isValid() && !last.isNull()) {
        bool ok = false;
        const qlonglong n = last.toString().trimmed().toLongLong(&ok);
        // Example: newest value "0041" with width 5 gives 42, padded to "00042"; with width 2, a
        // next value of 123 stays "123".
        if (ok)
            next = n + 1;
    }
    QString text = QString::number(next);
    // Pad to the width; a longer number is never cut.
    if (width > 0 && text.size() < width)
        text = text.rightJustified(width, QLatin1Char('0'));
    out = text;
}

void TBast::FillYearList(QStringList &list, int n) const
{
    // Produces n+1 entries, newest first: n=3 in year Y gives Y, Y-1, Y-2, Y-3; a zero or negative
    // n means 10.
    if (n <= 0)
        n = 10;
    const int year = Clock::current().today().year();
    list.clear();
    for (int i = 0; i <= n; ++i)
        list << QString::number(year - i);
}

namespace {
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void replaceItems(QComboBox *box, const QStringList &items)
{
    // Clearing the box loses its text, so the text is saved first and put back afterwards. An
    // editable box gets it back as edit text; a fixed box selects the matching item, or none
    // (index -1) when the new items lack it.
    const QString text = box->currentText();
    // Signals stay blocked while the box is rebuilt, so listeners never see the intermediate
    // clear. The previous blocked state is restored rather than the box simply being unblocked.
    const bool blocked = box->blockSignals(true);
    box->clear();
    box->addItems(items);
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(box->findText(text));
    box->blockSignals(blocked);
}
}

void TBast::FillListBySql(QComboBox *box, const QString &sql) const
{
    // Because the list starts from the box's current items, a missing connection writes the same
    // items back.
    QStringList items = itemsOf(box);
    FillListBySql(items, sql);
    replaceItems(box, items);
}

bool TBast::FillDistinctList(QComboBox *box, const QString &table, const QString &field) const
{
    QStringList items = itemsOf(box);
    const bool result = FillDistinctList(items, table, field);
    replaceItems(box, items);
    return result;
}

void TBast::FillChoiceList(QComboBox *box, const QString &table, const QString &field) const
{
    QStringList items = itemsOf(box);
    FillChoiceList(items, table, field);
    replaceItems(box, items);
}

bool TBast::AddMissingColumns(const QString &table, const QString &definition) const
{
    if (!requireConnection())
        return false;
    return SchemaEditor::addMissingColumns(*db_, table, definition);
}

void TBast::CreateTableIfMissing(const QString &table, const QString &definition) const
{
    if (!requireConnection())
        return;
    SchemaEditor::createTableIfMissing(*db_, table, definition);
}
