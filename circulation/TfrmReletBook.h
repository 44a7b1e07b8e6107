#pragma once
#include "LoanDesk.h"
#include "Renewal.h"

// 续借图书: the renewal desk. The operator calls up a reader's open loans by reader number or by
// the number of a copy he holds, ticks the loans to renew and renews them in one command. A copy
// renewed today cannot be ticked. TfrmReletMagazine is the same desk over periodicals.
class TfrmReletBook : public LoanDesk {
    Q_OBJECT
public:
    explicit TfrmReletBook(const Database &db, QWidget *parent = nullptr);

    // Opens the desk modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

public slots:
    void RenewTickedCopies();
    void CommitClick() override { RenewTickedCopies(); }

protected:
    TfrmReletBook(const Database &db, const CirculationKind &kind, QWidget *parent);

    DeskLoad lookUp(const QString &text, OpenLoans::By by) const override;
    QStringList columnCaptions() const override;
    QStringList rowCells(int row) const override;
    void loansLoaded(const DeskLoad &load) override;
    bool tickOnLoad(int row) const override;
    void ticksChanged(int row, bool ticked) override;
    bool mayTick(int row) const override;
    void resetDesk() override;

private:
    bool RenewedToday(int row) const;

    Renewal engine_;
    QLineEdit *CountLimit = nullptr;
    QLineEdit *DateLimit = nullptr;
};
