#pragma once
// Lets the user choose which columns of a grid are shown (and so exported and printed).

#include <QDialog>

class QPushButton;
class QTableView;
class QTreeWidget;

class TfrmChoseDBGridEhColumns : public QDialog {
    Q_OBJECT
public:
    // Lists the grid's columns in the order shown, checked when visible. A grid with frozen
    // columns (dynamic property "frozenColumns" > 0) must keep that many plus one visible.
    explicit TfrmChoseDBGridEhColumns(QTableView *grid, QWidget *parent = nullptr);

    int minimumColumns() const { return minimum_; }
    int checkedCount() const;

    QTreeWidget *ColomnsList = nullptr;
    QPushButton *SelectAllButton = nullptr;   // 全部选中(&A)
    QPushButton *InvertButton = nullptr;      // 反向选中(&B)
    QPushButton *UnselectButton = nullptr;    // 取消选中(&C)
    QPushButton *OkButton = nullptr;          // 确定操作(&S)
    QPushButton *QuitButton = nullptr;        // 取消退出(&Q)

public slots:
    void SelectAllButtonClick();
    void InvertButtonClick();
    void UnselectButtonClick();
    // Applies the choice and closes, unless fewer columns are checked than the minimum.
    void OkButtonClick();
    void QuitButtonClick();

private:
    void fill();

    QTableView *grid_;
    int minimum_ = 0;
};
