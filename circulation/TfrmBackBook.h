#pragma once
#include "LoanDesk.h"
#include "Returning.h"

class QLabel;

// 归还图书: the return desk. The operator calls up a reader's open loans by reader number or by
// the number of a copy he holds, ticks the copies handed back, sees their rent and fines, and
// closes the ticked loans in one command. A loan whose reader type no longer exists is priced at
// 0; its row is marked and a note under the list names it, so the operator sees why.
// TfrmBackMagazine is the same desk over periodicals.
class TfrmBackBook : public LoanDesk {
    Q_OBJECT
public:
    explicit TfrmBackBook(const Database &db, QWidget *parent = nullptr);

    // Opens the desk modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

    // The listed rows with their charges, and the totals of the ticked ones.
    const QList<ReturnLine> &lines() const { return lines_; }
    Returning::Totals totals() const;

public slots:
    void UpdateTotals();
    void ReturnTickedCopies();
    void CommitClick() override { ReturnTickedCopies(); }

protected:
    TfrmBackBook(const Database &db, const CirculationKind &kind, QWidget *parent);

    DeskLoad lookUp(const QString &text, OpenLoans::By by) const override;
    QStringList columnCaptions() const override;
    QStringList rowCells(int row) const override;
    QList<int> figureColumns() const override;
    void loansLoaded(const DeskLoad &load) override;
    void ticksChanged(int row, bool ticked) override;
    void resetDesk() override;
    void decorateRow(QTreeWidgetItem *item, int row) const override;

private:
    void showRates(const Money &rent, const Money &fine);
    // Why a loan costs nothing: its reader type no longer exists.
    QString typeMissingText(const OpenLoan &loan) const;

    Returning engine_;
    QList<ReturnLine> lines_;
    QLineEdit *R_Rent = nullptr;
    QLineEdit *R_Mulct = nullptr;
    QLabel *T_Rent = nullptr;
    QLabel *T_Mulct = nullptr;
    QLabel *T_Sum = nullptr;
    QLabel *TypeNote = nullptr;     // names the listed loans priced without a type
};
