#pragma once
#include "CirculationKind.h"
#include "Clock.h"
#include "CurrentClock.h"
#include "MessageSink.h"
#include "OpenLoans.h"

#include <QDialog>
#include <QList>

class Database;
class PictureBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// What the renewal and the return desks share: the look-up of a reader's open loans by reader
// number (F2) or by the number of a copy he holds (F3), the reader fields with the photo, the
// list of loans with tick boxes, the buttons 选中全部 / 取消选中 / 清空信息 / the desk's command /
// 退出 (Esc), and the operator and clock labels. Each desk adds its own fields, columns and
// command.
class LoanDesk : public QDialog {
    Q_OBJECT
public:
    const CirculationKind &kind() const { return kind_; }
    // A reader's loans are shown.
    bool readerShown() const { return readerShown_; }
    // The loans listed, top to bottom, and the ones ticked.
    const QList<OpenLoan> &loans() const { return loans_; }
    QList<int> tickedRows() const;
    QTreeWidget *list() const { return BookList; }

public slots:
    // Looks up the loans by the text of Input_ReaderNum or Input_BookNum.
    void LoadLoans(OpenLoans::By by);
    // Empties the reader, the photo, the list and the inputs; focus to Input_ReaderNum.
    void ReSet();
    void CheckAllClick();     // 选中全部(&A)
    void UncheckAllClick();   // 取消选中(&Z)
    virtual void CommitClick() = 0;   // 归还… / 续借… 列表中打钩的…(&S)

protected:
    LoanDesk(const Database &db, const CirculationKind &kind, const QString &caption, const QString &commandText,
             const QString &quitText, QWidget *parent);

    // The look-up of the desk's engine.
    virtual DeskLoad lookUp(const QString &text, OpenLoans::By by) const = 0;
    // The list's column captions after the copy number.
    virtual QStringList columnCaptions() const = 0;
    // The cells of one row after the copy number.
    virtual QStringList rowCells(int row) const = 0;
    // Columns whose cells are right-aligned (figures).
    virtual QList<int> figureColumns() const { return {}; }
    // A load replaced the loans: fill the desk's own fields (the rows are not yet in the list).
    virtual void loansLoaded(const DeskLoad &load) = 0;
    // Lets the desk mark a row of the list as it is added.
    virtual void decorateRow(QTreeWidgetItem *item, int row) const { Q_UNUSED(item); Q_UNUSED(row); }
    // Whether a row loaded by its copy number is ticked.
    virtual bool tickOnLoad(int row) const { Q_UNUSED(row); return true; }
    // A tick was set or cleared by the operator (one row) or by a command (row -1).
    virtual void ticksChanged(int row, bool ticked) = 0;
    // Whether 选中全部 ticks a row.
    virtual bool mayTick(int row) const { Q_UNUSED(row); return true; }
    // The desk's own part of ReSet.
    virtual void resetDesk() = 0;

    // Lays out the list's columns; the desk's constructor calls it.
    void setUpList();
    // The reader field area (four rows of label/field pairs; the desk adds its own at row 2 and 3).
    QGridLayout *readerGrid() const { return readerGrid_; }
    // The row beneath the list (the return desk's totals).
    QHBoxLayout *summaryRow() const { return summaryRow_; }
    // A read-only field of the reader area.
    QLineEdit *addField(const char *name, const QString &caption, int row, int column);
    // Sets a row's tick without reporting it as the operator's.
    void setTicked(int row, bool ticked);
    bool isTicked(int row) const;
    const Database &db() const { return db_; }
    QString operatorName() const { return operatorName_; }
    // The clock and message sink the desk hands its engine: whatever is current when they are used.
    const Clock &deskClock() const { return deskClock_; }
    MessageSink &deskSink() { return deskSink_; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QLineEdit *Input_ReaderNum = nullptr;
    QLineEdit *Input_BookNum = nullptr;
    QPushButton *B_ReaderNum = nullptr;
    QPushButton *B_BookNum = nullptr;
    QLineEdit *R_Num = nullptr;
    QLineEdit *R_Name = nullptr;
    QLineEdit *R_Sex = nullptr;
    QLineEdit *R_Type = nullptr;
    PictureBox *Pic = nullptr;
    QTreeWidget *BookList = nullptr;
    QPushButton *B_CheckAll = nullptr;
    QPushButton *B_UncheckAll = nullptr;
    QPushButton *B_ReSet = nullptr;
    QPushButton *B_Commit = nullptr;
    QPushButton *B_Quit = nullptr;
    QLabel *showadmin = nullptr;
    QLabel *showdatetime = nullptr;

private:
    void showLoans(const DeskLoad &load);
    void showPhoto(const QString &readerNumber);
    void itemChanged(QTreeWidgetItem *item, int column);
    bool warnIfEmpty();

    const Database &db_;
    const CirculationKind &kind_;
    CurrentClock deskClock_;
    CurrentMessageSink deskSink_;
    QString operatorName_;
    QList<OpenLoan> loans_;
    bool readerShown_ = false;
    bool loading_ = false;      // a look-up (and its message box) is under way
    bool settingTicks_ = false; // ticks are being set by the program
    QGridLayout *readerGrid_ = nullptr;
    QHBoxLayout *summaryRow_ = nullptr;
    QTimer *clock_ = nullptr;
};
