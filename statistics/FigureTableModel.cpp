/*
 * Holds an analysis table as column descriptions plus rows of raw values, and renders them in each
 * column's format for the view, the footer and sorting. setColumns and setRows reset the model and
 * then emit footerChanged, so the footers are recomputed from the new rows. sortBy reorders the
 * rows in place under a reset.
 */
#include "FigureTableModel.h"

#include "Money.h"

#include <QFont>
#include <algorithm>

void FigureTableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    columns_ = columns;
    // Rows are dropped together with the columns, so setRows is needed after every setColumns to
    // show data.
    rows_.clear();
    endResetModel();
    emit footerChanged();
}

void FigureTableModel::setRows(const QList<QVariantList> &rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
    emit footerChanged();
}

QString FigureTableModel::format(const QVariant &v, const Column &c) const
{
    switch (c.format) {
    case Format::Text: return v.toString();
    // A count of 12 with unit 本 reads 12本; a share of 25 reads 25.00%.
    case Format::Count: return QString::number(v.toLongLong()) + c.unit;
    case Format::Money: return Money::fromUnits(v.toLongLong()).toDisplay();
    case Format::Percent: return QString::number(v.toDouble(), 'f', 2) + QLatin1Char('%');
    }
    return {};
}

QString FigureTableModel::text(int row, int column) const
{
    // Out-of-range cells read as empty text rather than failing.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size()) return {};
    return format(rows_[row].value(column), columns_[column]);
}

QString FigureTableModel::footerText(int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    const Column &c = columns_[column];
    switch (c.footer) {
    case Footer::None: return {};
    // With the text 汇总：%1条记录 and three rows, the footer reads 汇总：3条记录.
    case Footer::RowCount: return c.footerText.arg(rows_.size());
    case Footer::Sum: {
        qint64 sum = 0;
        // Values are summed as integers and then formatted like the cells, so Money units 150 and
        // 250 give the display of 400 units.
        for (const QVariantList &r : rows_) sum += r.value(column).toLongLong();
        return format(sum, c);
    }
    }
    return {};
}

int FigureTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int FigureTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant FigureTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    const Column &c = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int((c.format == Format::Text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::FontRole:
        // Only the first column is bold.
        if (index.column() == 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

QVariant FigureTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    if (role == FieldNameRole) return columns_[section].field;
    return {};
}

QString FigureTableModel::fieldName(int column) const { return columns_.value(column).field; }

bool FigureTableModel::sortBy(const QString &field, Qt::SortOrder order)
{
    int col = -1;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) col = i;
    if (col < 0) return false;
    const bool text = columns_[col].format == Format::Text;
    beginResetModel();
    std::stable_sort(rows_.begin(), rows_.end(), [&](const QVariantList &a, const QVariantList &b) {
        const QVariant &x = a.value(col), &y = b.value(col);
        const bool less = text ? x.toString() < y.toString() : x.toDouble() < y.toDouble();
        // Descending compares the other way round instead of negating less, so equal rows stay
        // equal and the stable sort keeps their previous order.
        const bool more = text ? y.toString() < x.toString() : y.toDouble() < x.toDouble();
        return order == Qt::AscendingOrder ? less : more;
    });
    endResetModel();
    return true;
}
