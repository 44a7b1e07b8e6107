#pragma once
#include "CirculationKind.h"
#include "OpenLoans.h"

#include <QDate>
#include <QList>
#include <QString>

class Clock;
class Database;
class MessageSink;

// The renewal desk of books or periodicals without its widgets: looks up a reader's open loans
// and renews the ticked ones in one transaction. A renewal moves the due date to today plus the
// loan period of the loan's reader type (never to an earlier date than it had), counts one more
// loan on the reader and writes one row of the renewal log; a copy is renewed at most once a
// day, and a loan whose type no longer exists is not renewed. Messages go to the sink given;
// the date comes from the clock.
class Renewal {
public:
    Renewal(const Database &db, const CirculationKind &kind, const Clock &clock, MessageSink &sink);

    const CirculationKind &kind() const { return kind_; }
    QDate today() const;

    // The look-up of the desk (see OpenLoans::load).
    DeskLoad LoadLoans(const QString &text, OpenLoans::By by) const;
    // The copy was renewed today.
    bool RenewedToday(const QString &copyNumber) const;
    // The due date a renewal today gives the loan: today plus the period of its type, or the
    // due date it has when that is later (a renewal never shortens a loan).
    QDate newDue(const OpenLoan &loan) const;
    // 可借数量 and 可借天数 of the desk: the first loan's type quota minus the open loans, and its
    // loan period.
    static int remainingQuota(const QList<OpenLoan> &loans);
    static int loanPeriod(const QList<OpenLoan> &loans);

    // The warning shown when a copy renewed today is ticked.
    QString renewedTodayWarning(const QString &copyCaption) const;
    // The warning for a loan whose reader type no longer exists (it names the type).
    QString typeMissingWarning(const OpenLoan &loan) const;

    enum class Outcome {
        Renewed,        // committed; "…续借操作成功！" was shown
        NoReader,       // no reader loaded (warning shown)
        NothingTicked,  // no row ticked (warning shown)
        Declined,       // the operator answered no
        Refused,        // a loan was returned or renewed elsewhere meanwhile, or its type went: nothing
                        // written (warning shown)
        TypeMissing,    // a ticked loan names a reader type that no longer exists: nothing written
                        // (warning shown)
        Failed,         // the database refused: nothing written (error shown)
    };
    // Renews the ticked loans of the reader. The once-a-day rule is tested again here, after the
    // loan row is taken, so that two desks or two clicks never renew a copy twice on one day.
    Outcome RenewTickedCopies(const QString &readerNumber, const QList<OpenLoan> &ticked,
                              const QString &operatorName) const;

private:
    QDate dueAfterRenewal(const QDate &due, int periodDays) const;

    const Database &db_;
    const CirculationKind &kind_;
    const Clock &clock_;
    MessageSink &sink_;
};
