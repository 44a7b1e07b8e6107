/*
 * Implements the renewal desk's LoanDesk hooks. Lookups go to the Renewal engine, and each loaded
 * loan becomes a row of title, ISBN, issue for periodicals, class name and the two dates. The
 * quota and period fields show what Renewal computes from the loaded loans. A row is ticked on
 * load and may be ticked only when the engine reports its copy was not renewed today, and
 * ticksChanged checks again on each new tick. RenewTickedCopies hands the ticked loans, the reader
 * number and the operator to the engine and resets the desk only when they were renewed.
 */
#include "TfrmReletBook.h"
#include "ModalScreen.h"

#include "Clock.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"

#include <QLineEdit>

TfrmReletBook::TfrmReletBook(const Database &db, QWidget *parent)
    : TfrmReletBook(db, CirculationKind::books(), parent)
{
}

// The captions embed kind.noun, so this one constructor serves books and periodicals; engine_ is
// built on the desk's clock and message sink.
TfrmReletBook::TfrmReletBook(const Database &db, const CirculationKind &kind, QWidget *parent)
    : LoanDesk(db, kind, QStringLiteral("续借%1").arg(kind.noun), QStringLiteral("续借列表中打钩的%1(&S)").arg(kind.noun),
               QStringLiteral("退出当前续借%1操作(&Q)").arg(kind.noun), parent),
      engine_(db, kind, deskClock(), deskSink())
{
    setObjectName(QStringLiteral("frmReletBook"));
    CountLimit = addField("CountLimit", QStringLiteral("可借数量："), 2, 0);
    DateLimit = addField("DateLimit", QStringLiteral("可借天数："), 2, 1);
    setUpList();
    // resetDesk writes to CountLimit and DateLimit, so it can only run after both fields are
    // added; inside this constructor the call resolves to this class's version.
    resetDesk();
}

void TfrmReletBook::open(QWidget *parent)
{
    OpenModal<TfrmReletBook>(parent);
}

DeskLoad TfrmReletBook::lookUp(const QString &text, OpenLoans::By by) const { return engine_.LoadLoans(text, by); }

QStringList TfrmReletBook::columnCaptions() const
{
    QStringList c{kind().copyTitle, kind().isbnCaption};
    // Periodicals add the issue caption here, and rowCells adds the issue cell under the same
    // test, so cells stay under their captions.
    if (kind().isMagazine()) c << kind().issueColumn;
    c << QStringLiteral("分类名") << QStringLiteral("借阅日期") << QStringLiteral("应还日期");
    return c;
}

QStringList TfrmReletBook::rowCells(int row) const
{
    const OpenLoan &loan = loans().at(row);
    QStringList c{loan.title, loan.isbn};
    if (kind().isMagazine()) c << loan.issue;
    c << loan.className << loan.lentOn.toString(QStringLiteral("yyyy-MM-dd"))
      << loan.dueOn.toString(QStringLiteral("yyyy-MM-dd"));
    return c;
}

void TfrmReletBook::loansLoaded(const DeskLoad &load)
{
    CountLimit->setText(QStringLiteral("%1本").arg(Renewal::remainingQuota(load.loans)));
    DateLimit->setText(QStringLiteral("%1天").arg(Renewal::loanPeriod(load.loans)));
}

bool TfrmReletBook::RenewedToday(int row) const { return engine_.RenewedToday(loans().at(row).copyNumber); }

bool TfrmReletBook::tickOnLoad(int row) const { return !RenewedToday(row); }

bool TfrmReletBook::mayTick(int row) const { return !RenewedToday(row); }

void TfrmReletBook::ticksChanged(int row, bool ticked)
{
    // Only a new tick on a real row needs the check; unticking and row -1 are left alone.
    if (row < 0 || !ticked) return;
    bool renewed = false;
    try {
        renewed = RenewedToday(row);
    } catch (const DbError &e) {
        setTicked(row, false);
        MessageSink::current().notify(e.message(), MsgKind::Error);
        return;
    }
    if (renewed) {
        setTicked(row, false);
        MessageSink::current().notify(engine_.renewedTodayWarning(OpenLoans::caption(loans().at(row))),
                                      MsgKind::Warn);
    }
}

void TfrmReletBook::resetDesk()
{
    CountLimit->setText(QStringLiteral("0本"));
    DateLimit->setText(QStringLiteral("0天"));
}

void TfrmReletBook::RenewTickedCopies()
{
    QList<OpenLoan> ticked;
    // Collects the loans behind the ticked rows, in tickedRows order.
    for (int row : tickedRows()) ticked << loans().at(row);
    switch (engine_.RenewTickedCopies(R_Num->text(), ticked, operatorName())) {
    case Renewal::Outcome::Renewed:
        ReSet();
        break;
    case Renewal::Outcome::NoReader:
        // With no reader found, focus returns to the reader-number input for another entry.
        Input_ReaderNum->setFocus();
        break;
    default:
        // Refused or failed: nothing was written and the desk stays as it was.
        break;
    }
}
