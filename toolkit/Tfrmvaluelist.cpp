/*
 * Shows the distinct values of one field in a one-column, read-only list and lets the user pick
 * one. refresh runs the query with the filter text and keeps the raw result in values_; fill sorts
 * a copy by sortState_ and rebuilds the model from it. Because of that split, typing in the filter
 * runs a new query, while a title click only reorders the rows already fetched. The dialog ends
 * through accept or reject, and the caller reads selectedValue afterwards.
 */
#include "Tfrmvaluelist.h"
#include "Database.h"
#include "MessageSink.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// db_ is held by reference, so the Database must outlive the dialog.
Tfrmvaluelist::Tfrmvaluelist(const Database &db, const QString &table, const QueryField &field, const QString &preset,
                             QWidget *parent)
    : QDialog(parent), db_(db), table_(table), field_(field), preset_(preset)
{
    setObjectName(QStringLiteral("Tfrmvaluelist"));
    setWindowTitle(field.display);
    setModal(true);

    auto *filterLabel = new QLabel(QStringLiteral("过滤:"), this);
    dxEdit1 = new QLineEdit(this);
    dxEdit1->setObjectName(QStringLiteral("dxEdit1"));
    dxEdit1->setClearButtonEnabled(true);
    filterLabel->setBuddy(dxEdit1);

    model_ = new QStandardItemModel(0, 1, this);
    model_->setHorizontalHeaderLabels({field.display});
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // Titles are clickable, but no sort mark is shown until the first click, because the list
    // opens in the database's order (sortState_ 0).
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    DBGridEh1->horizontalHeader()->setSortIndicatorShown(false);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setAlternatingRowColors(true);

    SelectButton = new QPushButton(QStringLiteral("选择"), this);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    SelectButton->setDefault(true);
    SelectButton->setAutoDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(dxEdit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SelectButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(360, 440);

    connect(dxEdit1, &QLineEdit::textChanged, this, &Tfrmvaluelist::dxEdit1Change);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfrmvaluelist::DBGridEh1TitleClick);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &Tfrmvaluelist::DBGridEh1DblClick);
    connect(SelectButton, &QPushButton::clicked, this, &Tfrmvaluelist::SelectButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &Tfrmvaluelist::CancelButtonClick);

    // Runs last because refresh reads dxEdit1's text, which is empty at this point, so the first
    // query is unfiltered.
    refresh();
}

void Tfrmvaluelist::refresh()
{
    QStringList values;
    // When the query throws DbError, the message is shown and values stays empty, so the grid is
    // cleared instead of keeping rows from an older filter.
    try {
        values = QueryConditions::distinctValues(db_, table_, field_, preset_, dxEdit1->text());
    } catch (const DbError &e) {
        MessageSink::current().notify(e.message(), MsgKind::Error);
    }
    // The unsorted result is kept so that DBGridEh1TitleClick can reorder it without querying
    // again.
    values_ = values;
    fill(values_);
}

void Tfrmvaluelist::fill(const QStringList &values)
{
    QStringList shown = values;
    // For state 2 the collator's arguments are swapped, which gives descending order without a
    // second comparator.
    if (sortState_ != 0) {
        // Chinese values in pinyin order, as people look them up.
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        // stable_sort keeps the database's order among values the collator treats as equal.
        std::stable_sort(shown.begin(), shown.end(), [&](const QString &a, const QString &b) {
            return sortState_ == 1 ? collator.compare(a, b) < 0 : collator.compare(b, a) < 0;
        });
    }
    model_->removeRows(0, model_->rowCount());
    for (const QString &v : shown) {
        auto *item = new QStandardItem(v);
        item->setEditable(false);
        model_->appendRow(item);
    }
    // The top row is made current, so 选择 pressed without a click returns the first value; when the
    // list is empty nothing is current and selectedValue returns "".
    if (!shown.isEmpty())
        DBGridEh1->setCurrentIndex(model_->index(0, 0));
}

// Connected to textChanged, so every keystroke runs the query again and resets the list from its
// new result.
void Tfrmvaluelist::dxEdit1Change() { refresh(); }

void Tfrmvaluelist::DBGridEh1TitleClick(int column)
{
    if (column != 0)
        return;
    // The state goes 0 → 1, 1 → 2, 2 → 1; once sorted, the list does not return to the database's
    // order.
    sortState_ = sortState_ == 1 ? 2 : 1;
    QHeaderView *header = DBGridEh1->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, sortState_ == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    fill(values_);
}

void Tfrmvaluelist::DBGridEh1DblClick()
{
    // Nothing is chosen unless there is a current row, so a double-click on an empty list does not
    // close the dialog.
    if (DBGridEh1->currentIndex().isValid())
        SelectButtonClick();
}

void Tfrmvaluelist::SelectButtonClick() { accept(); }

void Tfrmvaluelist::CancelButtonClick() { reject(); }

QString Tfrmvaluelist::selectedValue() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? model_->data(model_->index(i.row(), 0)).toString() : QString();
}

// Reads the model rather than values_, so the values come in the displayed (sorted) order.
QStringList Tfrmvaluelist::values() const
{
    QStringList out;
    for (int r = 0; r < model_->rowCount(); ++r)
        out << model_->data(model_->index(r, 0)).toString();
    return out;
}
