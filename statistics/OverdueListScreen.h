#pragma once
#include "OverdueLoans.h"

#include <QDialog>

class Database;
class PageModel;
class QPushButton;
class QTableView;

// TfrmBookRentOutTime / TfrmMagazineRentOutTime: the overdue loans in one unpaged grid with the
// count under it, 打印(&P) (portrait) and 返回(&Q).
class OverdueListScreen : public QDialog {
    Q_OBJECT
public:
    OverdueListScreen(const Database &db, bool magazines, const OverdueLoans::Page &page, QWidget *parent = nullptr);

    // The entry of the menu (mode 1) and of the start-up (mode 0): loads the list and shows it
    // modally when a loan is overdue.
    static void open(QWidget *parent, bool magazines, int mode);

    static QString title(bool magazines);   // "图书到期未还信息"
    QTableView *grid() const { return DataGrid; }
    PageModel *model() const { return model_; }

public slots:
    void PrintButtonClick();    // 打印(&P)
    void QuitButtonClick();     // 返回(&Q)

private:
    bool magazines_;
    PageModel *model_ = nullptr;
    QTableView *DataGrid = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *QuitButton = nullptr;
};
