#pragma once
#include "SortableModel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QVariantList>

// The read-only table of an analysis: raw values per row (text, counts, Money units, shares),
// shown in each column's format ("￥1,234.50", "12本", "25.00%") and summed in its footer.
// Title clicks sort the rows through SortableModel (TBast::SortByTitle).
class FigureTableModel : public QAbstractTableModel, public SortableModel {
    Q_OBJECT
public:
    enum class Format { Text, Count, Money, Percent };
    enum class Footer { None, RowCount, Sum };
    struct Column {
        QString field;              // the field name sorting and export use
        QString title;              // header text
        Format format = Format::Text;
        QString unit;               // after counts ("本", "种", "人", "次")
        Footer footer = Footer::None;
        QString footerText;         // RowCount: "汇总：%1条记录"
        QColor footerColour;        // invalid: the default colour
    };

    explicit FigureTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return columns_; }
    // Money values are given as Money::units() (qint64), shares as double.
    void setRows(const QList<QVariantList> &rows);
    const QList<QVariantList> &rows() const { return rows_; }

    QString text(int row, int column) const;
    QString footerText(int column) const;
    QColor footerColour(int column) const { return columns_.value(column).footerColour; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString fieldName(int column) const override;
    bool sortBy(const QString &field, Qt::SortOrder order) override;

signals:
    void footerChanged();

private:
    QString format(const QVariant &v, const Column &c) const;
    QList<Column> columns_;
    QList<QVariantList> rows_;
};
