#pragma once
#include "ColumnTypes.h"
#include "SortableModel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlRecord>
#include <QStringList>
#include <QTableView>

// One summary under a column of a paged list (the footer row).
struct FooterItem {
    enum Kind {
        Label,  // text as given ("本页汇总:")
        Count,  // rows on the page, followed by text ("条记录")
        Sum     // sum of the column on the page; money as "￥1,234.50", other numbers followed by text
    };
    QString field;
    Kind kind = Count;
    QString text;
};

// The rows of one page of a record list, read-only, for a QTableView. Values are shown by the
// column types of the table (ColumnTypes): money "￥1,234.50", dates yyyy-MM-dd, flags 是/否.
// Each cell carries the row's key in Qt::UserRole. Title clicks sort the page through
// SortableModel (TBast::SortByTitle); a footer row (PageFooter) shows the page's summaries.
class PageModel : public QAbstractTableModel, public SortableModel {
    Q_OBJECT
public:
    explicit PageModel(const QString &table, QObject *parent = nullptr);

    QString table() const { return table_; }
    // The key column (default "ID"); it is not shown unless listed in setColumns.
    void setKeyField(const QString &key);
    QString keyField() const { return key_; }
    // The columns shown, in order. Empty: every column of the page but the key. Fields the page
    // does not hold are left out.
    void setColumns(const QStringList &fields);
    // The ColourByStatus list for the text colour of the first column ("" for none).
    void setStatusList(const QString &list);
    void setFirstColumnBold(bool bold);
    // A unit written after the numbers of a column ("天", "本"); also used by its footer sum.
    void setUnit(const QString &field, const QString &unit);
    // The summaries. Without any: the row count ("n条记录") under the first column and the sum of
    // every money column.
    void setFooter(const QList<FooterItem> &items);

    // Replaces the page: the statement's columns (also when no row came back) and its rows.
    void setPage(const QSqlRecord &columns, const QList<QSqlRecord> &rows);
    void clear();

    const QList<QSqlRecord> &rows() const { return rows_; }
    QStringList shownFields() const { return shown_; }
    QVariant value(int row, const QString &field) const;
    QString displayText(int row, const QString &field) const;
    // The footer text under a column ("" when it has none).
    QString footerText(int column) const;
    ColumnType typeOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString fieldName(int column) const override;
    bool sortBy(const QString &field, Qt::SortOrder order) override;

signals:
    void footerChanged();

private:
    void rebuildColumns();
    QString format(const QVariant &v, const QString &field) const;
    Qt::Alignment alignment(const QString &field) const;

    QString table_;
    QString key_ = QStringLiteral("ID");
    QStringList wanted_;
    QStringList shown_;
    QList<int> recordIndex_;      // shown column -> index in the records
    QSqlRecord columns_;
    QList<QSqlRecord> rows_;
    QString statusList_;
    bool firstBold_ = false;
    QHash<QString, QString> units_;
    QList<FooterItem> footer_;
};

// The footer row of a grid over a PageModel: a one-row table placed under the grid whose columns
// follow the grid's widths, order, hidden columns and horizontal scrolling.
class PageFooter : public QTableView {
    Q_OBJECT
public:
    PageFooter(QTableView *grid, PageModel *model, QWidget *parent = nullptr);
    // Copies the grid's column geometry; called by itself whenever the grid changes.
    void sync();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QTableView> grid_;
};
