#pragma once
#include "SortableModel.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QCollator>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <cstddef>

// The field names of a column table, each entry naming its field in `field` (UTF-8).
template <class Column, std::size_t N>
QStringList FieldsOf(const Column (&columns)[N])
{
    QStringList fields;
    for (const Column &c : columns) fields << QString::fromUtf8(c.field);
    return fields;
}

// The grid model of a settings list: read-only rows of one record type, each with an int id
// (Qt::UserRole in the models built on it). Title clicks sort the rows in place through
// SortableModel; a subclass names its columns' fields and says what they show and how a column
// compares.
template <class Row>
class RowListModel : public QAbstractTableModel, public SortableModel {
public:
    explicit RowListModel(const QStringList &fields, QObject *parent = nullptr)
        : QAbstractTableModel(parent), fields_(fields)
    {
    }

    void setRows(const QList<Row> &rows)
    {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    const QList<Row> &rows() const { return rows_; }
    // The row holding that ID, -1 when none does.
    int rowOf(int id) const
    {
        for (int r = 0; r < rows_.size(); ++r)
            if (rows_.at(r).id == id) return r;
        return -1;
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(fields_.size());
    }
    QString fieldName(int column) const override { return fields_.value(column); }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Shows rows in grid: a title sort chosen before stays in force, footer counts them
    // ("合计:3个") and the row of selectId becomes current (the first row when none has it).
    void show(const QList<Row> &rows, QTableView *grid, QLabel *footer, int selectId)
    {
        setRows(rows);
        const QHeaderView *header = grid->horizontalHeader();
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() >= 0)
            sortBy(fieldName(header->sortIndicatorSection()), header->sortIndicatorOrder());
        footer->setText(QStringLiteral("合计:%1个").arg(rowCount()));
        if (rowCount() > 0) {
            const int row = rowOf(selectId);
            grid->setCurrentIndex(index(row >= 0 ? row : 0, 0));
        }
    }
    // The ID of the row current in grid, 0 when there is none.
    int currentId(const QTableView *grid) const
    {
        const QModelIndex i = grid->currentIndex();
        if (!i.isValid() || i.row() >= rows_.size()) return 0;
        return rows_.at(i.row()).id;
    }
    // Makes the row of that ID current in grid, when a row has it.
    void select(QTableView *grid, int id) const
    {
        const int row = rowOf(id);
        if (row >= 0) grid->setCurrentIndex(index(row, 0));
    }
    // After a delete: the row at the deleted one's place (or the last) becomes current.
    void selectNear(QTableView *grid, int row) const
    {
        if (rowCount() > 0) grid->setCurrentIndex(index(std::min(row, rowCount() - 1), 0));
    }

protected:
    // The column showing that field, -1 when none does.
    int columnOf(const QString &field) const
    {
        for (int c = 0; c < columnCount(); ++c)
            if (fieldName(c) == field) return c;
        return -1;
    }

    // Text compares as the operator reads it: Chinese order, numbers by their value.
    static QCollator textCollator()
    {
        QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        collator.setNumericMode(true);
        return collator;
    }

    // Sorts the rows stably by compare (below 0: a first) in that order. The selected rows stay
    // selected wherever they went.
    template <class Compare>
    void sortRows(Compare compare, Qt::SortOrder order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QList<int> ids;
        for (const QModelIndex &i : before) ids << rows_.at(i.row()).id;
        std::stable_sort(rows_.begin(), rows_.end(), [&](const Row &a, const Row &b) {
            const int c = compare(a, b);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        QModelIndexList after;
        for (int k = 0; k < before.size(); ++k) after << index(rowOf(ids.at(k)), before.at(k).column());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    QList<Row> rows_;

private:
    QStringList fields_;
};
