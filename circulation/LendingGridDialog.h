#pragma once
#include "SortableModel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <QList>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

// One row of a lending grid: its key, its texts and, where wanted, a colour per cell.
struct LendingGridRow {
    qint64 id = 0;
    int tag = 0;                // the caller's index of the row (e.g. into the copies found)
    QStringList cells;
    QList<QColor> colours;      // empty or one per cell; an invalid colour keeps the default
};

// The rows of a small read-only grid, held in memory. Title clicks sort them through
// SortableModel; the field "ID" gives back the key order, newest first.
class LendingGridModel : public QAbstractTableModel, public SortableModel {
    Q_OBJECT
public:
    explicit LendingGridModel(const QStringList &fields, QObject *parent = nullptr);
    void setRows(const QList<LendingGridRow> &rows);
    const LendingGridRow &row(int r) const { return rows_.at(r); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString fieldName(int column) const override;
    bool sortBy(const QString &field, Qt::SortOrder order) override;

private:
    QStringList fields_;
    QList<LendingGridRow> rows_;
};

// The grid dialogs of the lending desks (the copy chooser, the unreturned list): a read-only
// grid with title-click sorting, a footer "汇总:" with the number of rows, and a button row.
class LendingGridDialog : public QDialog {
    Q_OBJECT
public:
    QTableView *grid() const { return grid_; }
    LendingGridModel *model() const { return model_; }
    int rowCount() const;

public slots:
    void DataGridTitleClick(int column);

protected:
    LendingGridDialog(const QString &caption, const QStringList &fields, const QString &unit, QWidget *parent);
    // Shows the rows; the column stretch takes the width left over (the title). With selectFirst
    // the first row is current, ready for Enter.
    void setRows(const QList<LendingGridRow> &rows, int stretch, bool selectFirst);
    // A button at the right of the button row.
    QPushButton *addButton(const QString &text, const QString &name, bool isDefault);
    // The row under the cursor of the grid, -1 when there is none.
    int currentRow() const;

private:
    QTableView *grid_ = nullptr;
    LendingGridModel *model_ = nullptr;
    QLabel *footerCount_ = nullptr;
    QHBoxLayout *buttons_ = nullptr;
    QString unit_;
};
