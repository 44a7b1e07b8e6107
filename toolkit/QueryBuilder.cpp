/*
 * Connects list screens to the condition builder dialog and to the lookup-list editor.
 * RunQueryBuilder loads the fields, shows the builder and returns its statement or the current
 * one. EditChoiceList runs the editor and refills a string list or a combo box with the saved
 * values.
 */
#include "QueryBuilder.h"
#include "Database.h"
#include "MessageSink.h"
#include "QueryConditions.h"
#include "TfrmEditDataForChoice.h"
#include "Tfrmsearches.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <optional>

QString RunQueryBuilder(const Database &db, MessageSink &sink, const QString &table, const QString &fieldSpec, int mode,
                        const QString &currentSql, const QString &preset, QWidget *parent)
{
    // An optional lets the conditions be constructed inside the try and used after it.
    std::optional<QueryConditions> conditions;
    try {
        conditions.emplace(QueryConditions::load(db, table, fieldSpec, mode, preset));
    } catch (const DbError &e) {
        // The table or the select list does not fit the database: say so and leave the list alone.
        sink.notify(e.message(), MsgKind::Error);
        return currentSql;
    }
    Tfrmsearches builder(db, *conditions, parent);
    // An accepted dialog that produced no statement is treated like a cancel.
    if (builder.exec() == QDialog::Accepted && !builder.statement().isEmpty())
        return builder.statement();
    return currentSql;
}

void EditChoiceList(const Database &db, QStringList &list, const QString &table, const QString &field, QWidget *parent)
{
    TfrmEditDataForChoice editor(db, table, field, parent);
    if (editor.exec() == QDialog::Accepted)
        list = editor.savedList();
}

void EditChoiceList(const Database &db, QComboBox *box, const QString &table, const QString &field, QWidget *parent)
{
    if (!box)
        return;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EditChoiceList(db, items, table, field, parent ? parent : box->window());
    {
        // Signals are blocked only while the items are replaced; the index and text reset after
        // the block do emit.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(-1);
    box->clearEditText();
}
