#pragma once
#include "CirculationKind.h"
#include "Money.h"
#include "OpenLoans.h"

#include <QDate>
#include <QList>
#include <QString>

class Clock;
class Database;
class MessageSink;

// What the return of one loan costs on a given day.
struct ReturnCharge {
    QDate pricedOn;             // the day the figures are for: the return date they are written with
    int loanDays = 0;           // today − lending date; 0 when the lending date lies ahead
    int days = 1;               // 天数 shown and stored: loanDays, but at least 1
    Money rent;                 // daily rent × loanDays, to the cent (a same-day return costs 0.00)
    bool rentCharged = false;   // the type has a daily rent above 0
    int overdueDays = 0;        // 超期: days past the due date, 0 when not overdue
    Money fine;                 // daily fine × overdue days, to the cent
    bool fineCharged = false;   // overdue and the type has a daily fine above 0

    // The list's texts: "10", "1.00" (or "0" without a rate), "3", "1.50" (or "0").
    QString daysText() const { return QString::number(days); }
    QString rentText() const { return rentCharged ? rent.toPlain() : QStringLiteral("0"); }
    QString overdueText() const { return QString::number(overdueDays); }
    QString fineText() const { return fineCharged ? fine.toPlain() : QStringLiteral("0"); }
};

// One row of the return list: the loan and what it costs.
struct ReturnLine {
    OpenLoan loan;
    ReturnCharge charge;
};

// The return desk of books or periodicals without its widgets: looks up a reader's open loans,
// prices them, and closes the ticked loans in one transaction. Messages go to the sink given;
// the date comes from the clock.
class Returning {
public:
    Returning(const Database &db, const CirculationKind &kind, const Clock &clock, MessageSink &sink);

    const CirculationKind &kind() const { return kind_; }
    QDate today() const;

    // The look-up of the desk (see OpenLoans::load); the rows are priced as of today.
    DeskLoad LoadLoans(const QString &text, OpenLoans::By by) const;
    QList<ReturnLine> price(const QList<OpenLoan> &loans) const;
    static ReturnCharge charge(const OpenLoan &loan, const QDate &today);

    struct Totals {
        Money rent, fine;
        Money sum() const { return rent + fine; }
    };
    static Totals totals(const QList<ReturnLine> &ticked);

    enum class Outcome {
        Returned,       // committed; "…归还操作成功！" was shown
        NoReader,       // no reader loaded (warning shown)
        NothingTicked,  // no row ticked (warning shown)
        Declined,       // the operator answered no
        Stale,          // a loan was returned elsewhere meanwhile: nothing written (warning shown)
        Failed,         // the database refused: nothing written (error shown)
    };
    // Closes the ticked loans of the reader with the figures they were listed with, dated the day
    // those figures were computed for (a list loaded before midnight and returned after it keeps
    // its day and its figures), and puts each copy back on the shelf unless another open loan
    // holds it. All or nothing.
    Outcome ReturnTickedCopies(const QString &readerNumber, const QList<ReturnLine> &ticked,
                               const QString &operatorName) const;

private:
    const Database &db_;
    const CirculationKind &kind_;
    const Clock &clock_;
    MessageSink &sink_;
};
