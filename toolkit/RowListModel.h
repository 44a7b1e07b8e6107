#pragma once
#include "SortableModel.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QList>
#include <QLocale>
#include <algorithm>

// The grid model of a settings list: read-only rows of one record type, each with an int id
// (Qt::UserRole in the models built on it). Title clicks sort the rows in place through
// SortableModel; a subclass says what its columns show and how a column compares.
template <class Row>
class RowListModel : public QAbstractTableModel, public SortableModel {
public:
    explicit RowListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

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
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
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
};
