#pragma once
#include "QueryConditions.h"

#include <QDialog>
#include <QStringList>

class Database;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The value picker of the query builder: the distinct values of one field, narrowed by a filter
// while the user types. 选择 (or a double-click) closes it with the current value; 取消 closes
// it without one, so the caller's editor keeps what it had.
class Tfrmvaluelist : public QDialog {
    Q_OBJECT
public:
    Tfrmvaluelist(const Database &db, const QString &table, const QueryField &field, const QString &preset = {},
                  QWidget *parent = nullptr);

    // The value of the current row ("" when the list is empty).
    QString selectedValue() const;
    // The values as listed, top to bottom.
    QStringList values() const;
    // 0 unsorted (the database's order), 1 ascending, 2 descending.
    int sortState() const { return sortState_; }

public slots:
    void dxEdit1Change();                  // reruns the query with the filter text
    void DBGridEh1TitleClick(int column);  // ascending, then descending
    void DBGridEh1DblClick();              // as 选择
    void SelectButtonClick();
    void CancelButtonClick();

private:
    void refresh();
    void fill(const QStringList &values);

    const Database &db_;
    QString table_;
    QueryField field_;
    QString preset_;
    QStringList values_;
    int sortState_ = 0;

    QLineEdit *dxEdit1 = nullptr;
    QTableView *DBGridEh1 = nullptr;
    QStandardItemModel *model_ = nullptr;
    QPushButton *SelectButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
