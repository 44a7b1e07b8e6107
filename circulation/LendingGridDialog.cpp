/*
 * Holds a small grid's rows in memory and shows them in a read-only table dialog. The model serves
 * each row's texts, optional per-cell colours, a bold first column and the row key under
 * Qt::UserRole, and sortBy reorders the held rows in place. The dialog builds the table, a footer
 * counting rows in the given unit, and a button row filled through addButton. Rows reach the grid
 * only through setRows, which also refits the columns. A header click goes to TBast::SortByTitle,
 * with "ID" named as the key field.
 */
#include "LendingGridDialog.h"

#include "GridLook.h"
#include "TBast.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

LendingGridModel::LendingGridModel(const QStringList &fields, QObject *parent)
    : QAbstractTableModel(parent), fields_(fields)
{
}

void LendingGridModel::setRows(const QList<LendingGridRow> &rows)
{
    // rows_ is replaced wholesale, so the whole model is reset and any view drops its selection
    // and current index.
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int LendingGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children, so any valid parent reports no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int LendingGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant LendingGridModel::data(const QModelIndex &index, int role) const
{
    // An index past the rows gives an empty variant instead of reaching at() out of range.
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const LendingGridRow &r = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A row with fewer cells than fields shows blanks in the missing columns.
        return index.column() < r.cells.size() ? r.cells.at(index.column()) : QString();
    case Qt::ForegroundRole:
        // An invalid colour, or no colour list at all, leaves the view's own text colour.
        if (index.column() < r.colours.size() && r.colours.at(index.column()).isValid())
            return r.colours.at(index.column());
        return {};
    case Qt::FontRole:
        // Column 0 is drawn bold in every row.
        if (index.column() == 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::UserRole:
        // The row key, for callers that read it back from an index of the grid.
        return r.id;
    default:
        return {};
    }
}

QVariant LendingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // FieldNameRole answers with the field too, so sorting code can map a column back to its field
    // name.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == FieldNameRole)
        && section >= 0 && section < fields_.size())
        return fields_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString LendingGridModel::fieldName(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_.at(column) : QString();
}

bool LendingGridModel::sortBy(const QString &field, Qt::SortOrder order)
{
    // "ID" matches in any case and sorts by the key, not by a column, so it works even when no
    // column is named ID.
    const bool byKey = field.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    const int column = int(fields_.indexOf(field));
    // An unknown field sorts nothing, and false tells the caller.
    if (!byKey && column < 0) return false;
    // Numbers inside copy numbers sort as numbers (B9 before B10); Chinese by pinyin.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    beginResetModel();
    // stable_sort keeps rows that compare equal in their previous order, so sorting by one column
    // and then another keeps the first order within ties.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const LendingGridRow &a, const LendingGridRow &b) {
        if (byKey) return order == Qt::AscendingOrder ? a.id < b.id : a.id > b.id;
        // value() gives an empty string for a missing cell, so short rows never read past their
        // cells.
        const QString x = a.cells.value(column), y = b.cells.value(column);
        const int c = collator.compare(x, y);
        // Descending tests c > 0 instead of negating c < 0, so equal texts are "not less" both
        // ways, as the sort requires.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    endResetModel();
    return true;
}

LendingGridDialog::LendingGridDialog(const QString &caption, const QStringList &fields, const QString &unit, QWidget *parent)
    : QDialog(parent), unit_(unit)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(760, 420);

    model_ = new LendingGridModel(fields, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DataGrid"));
    grid_->setModel(model_);
    // The grid is for choosing, not editing: whole rows, one at a time.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    GridLook::StyleGrid(grid_);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &LendingGridDialog::DataGridTitleClick);

    auto *footer = new QHBoxLayout;
    auto *footerCaption = new QLabel(QStringLiteral("汇总:"), this);
    footerCaption->setObjectName(QStringLiteral("FooterCaption"));
    // Until setRows runs, the footer shows zero rows in the given unit.
    footerCount_ = new QLabel(QStringLiteral("0") + unit_, this);
    footerCount_->setObjectName(QStringLiteral("FooterCount"));
    QFont bold = footerCount_->font();
    bold.setBold(true);
    footerCaption->setFont(bold);
    footerCount_->setFont(bold);
    footer->addWidget(footerCaption);
    footer->addWidget(footerCount_);
    footer->addStretch(1);

    buttons_ = new QHBoxLayout;
    // The leading stretch pushes every button added later to the right end.
    buttons_->addStretch(1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(8);
    // Stretch factor 1 gives the grid all the height left over.
    root->addWidget(grid_, 1);
    root->addLayout(footer);
    root->addLayout(buttons_);
}

int LendingGridDialog::rowCount() const
{
    return model_->rowCount();
}

void LendingGridDialog::setRows(const QList<LendingGridRow> &rows, int stretch, bool selectFirst)
{
    model_->setRows(rows);
    // The count is of the rows passed in, so it matches the grid after the reset.
    footerCount_->setText(QString::number(rows.size()) + unit_);
    QHeaderView *header = grid_->horizontalHeader();
    // Each column is first fitted to its contents, then widened by 18 pixels of slack beyond its
    // text.
    grid_->resizeColumnsToContents();
    for (int c = 0; c < model_->columnCount(); ++c)
        header->resizeSection(c, header->sectionSize(c) + 18);
    header->setStretchLastSection(false);
    // An out-of-range stretch, such as -1, leaves every column at its fitted width.
    if (stretch >= 0 && stretch < model_->columnCount())
        header->setSectionResizeMode(stretch, QHeaderView::Stretch);
    // Selecting row 0 also makes it current, so currentRow() then returns 0.
    if (selectFirst && !rows.isEmpty()) grid_->selectRow(0);
}

QPushButton *LendingGridDialog::addButton(const QString &text, const QString &name, bool isDefault)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setMinimumSize(100, 30);
    // Only the button marked default answers Enter; the others don't take over as default even
    // when they get the focus.
    b->setAutoDefault(isDefault);
    b->setDefault(isDefault);
    buttons_->addWidget(b);
    return b;
}

int LendingGridDialog::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    // The current index is invalid before any row is chosen and after a reset of the model.
    return i.isValid() ? i.row() : -1;
}

void LendingGridDialog::DataGridTitleClick(int column)
{
    TBast::SortByTitle(grid_, column, QStringLiteral("ID"));
}
