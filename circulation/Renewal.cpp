/*
 * Implements the renewal engine on top of OpenLoans. Look-ups and the once-a-day test pass the
 * desk's kind to OpenLoans, and every date comes from the clock at the moment it is asked.
 * RenewTickedCopies works in a fixed order: it checks the reader, the ticks and the reader types,
 * asks for confirmation, and only then opens one transaction for the whole batch. Inside it each
 * loan is read again, checked again and then written. A RenewalRefused or a DbError leaves the
 * transaction uncommitted, so no part of the batch is kept.
 */
#include "Renewal.h"

#include "Clock.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "SqlDate.h"

#include <algorithm>

namespace {

// Why a renewal stopped before its commit.
struct RenewalRefused {
    // The warning text. It is thrown from inside the transaction, so the transaction's scope has
    // ended by the time the handler shows it.
    QString message;
};

} // namespace

Renewal::Renewal(const Database &db, const CirculationKind &kind, const Clock &clock, MessageSink &sink)
    : db_(db), kind_(kind), clock_(clock), sink_(sink)
{
}

QDate Renewal::today() const { return clock_.today(); }

DeskLoad Renewal::LoadLoans(const QString &text, OpenLoans::By by) const
{
    return OpenLoans::load(db_, kind_, text, by);
}

bool Renewal::RenewedToday(const QString &copyNumber) const
{
    return OpenLoans::renewedOn(db_, kind_, copyNumber, today());
}

QDate Renewal::newDue(const OpenLoan &loan) const { return dueAfterRenewal(loan.dueOn, loan.periodDays); }

QDate Renewal::dueAfterRenewal(const QDate &due, int periodDays) const
{
    // A negative period counts as 0, so the new due date is never before today. With a period of
    // 30: a loan due in 5 days moves to today + 30; a loan due in 40 days keeps its date; a null
    // due date gets today + 30.
    const QDate renewed = today().addDays(std::max(0, periodDays));
    // A renewal never shortens a loan (a period made shorter since, or a loan renewed early).
    return due.isValid() && due > renewed ? due : renewed;
}

QString Renewal::typeMissingWarning(const OpenLoan &loan) const
{
    return QStringLiteral("编号为[%1]的%2借阅时的读者类型[%3]已不存在，无法确定续借天数，本次续借操作没有执行！")
        .arg(OpenLoans::caption(loan), kind_.noun, loan.readerType.trimmed());
}

int Renewal::remainingQuota(const QList<OpenLoan> &loans)
{
    // Counts the listed open loans against the first loan's quota. An empty list gives 0, and the
    // result can go negative: a quota of 5 with 7 open loans gives -2.
    return loans.isEmpty() ? 0 : loans.first().quota - int(loans.size());
}

// Taken from the first loan only, like the quota; 0 for an empty list.
int Renewal::loanPeriod(const QList<OpenLoan> &loans) { return loans.isEmpty() ? 0 : loans.first().periodDays; }

QString Renewal::renewedTodayWarning(const QString &copyCaption) const
{
    return QStringLiteral("编号为[%1]的%2今日已经被进行过一次续借操作！").arg(copyCaption, kind_.noun);
}

Renewal::Outcome Renewal::RenewTickedCopies(const QString &readerNumber, const QList<OpenLoan> &ticked,
                                            const QString &operatorName) const
{
    MessageSink &sink = sink_;
    const QString noun = kind_.noun;
    const QString reader = readerNumber.trimmed();
    if (reader.isEmpty()) {
        sink.notify(QStringLiteral("请先输入需要续借%1的读者编号或者输入需要被续借的%1编号调出读者信息及其借阅信息，"
                                   "然后再进行续借操作！").arg(noun),
                    MsgKind::Warn);
        return Outcome::NoReader;
    }
    if (ticked.isEmpty()) {
        sink.notify(QStringLiteral("请先在%1借阅列表中给需要进行续借操作的%1打钩！").arg(noun), MsgKind::Warn);
        return Outcome::NothingTicked;
    }
    // A loan whose reader type is gone has no loan period to renew it by.
    for (const OpenLoan &loan : ticked) {
        // This test uses the flags from the loaded list. It warns before the confirmation
        // question, so the operator is never asked to confirm a renewal that cannot happen.
        if (!loan.typeFound) {
            sink.notify(typeMissingWarning(loan), MsgKind::Warn);
            return Outcome::TypeMissing;
        }
    }
    if (!sink.ask(QStringLiteral("是否确定续借%1借阅列表中已经打钩选中的%2本%1？").arg(noun).arg(ticked.size()),
                  AskKind::OkCancel))
        return Outcome::Declined;

    const QString open = LoanStatus::open();
    // Taking the loan row first also makes a second desk renewing the same loan wait here until
    // this one ends; its look-ups below then see this renewal.
    const QString takeLoan = QStringLiteral("select 应还日期 from %1 where id=? and 状态=?%2")
        .arg(kind_.loanTable, db_.dialect().isPostgres() ? QStringLiteral(" for update") : QString());
    // The oldest type row of a name wins, the same choice ofReader makes when two types share a
    // name.
    const QString period = QStringLiteral("select %1 from 读者类型 where 类型名称=? order by ID limit 1").arg(kind_.daysTerm);
    const QString moveDue = QStringLiteral("update %1 set 应还日期=? where id=?").arg(kind_.loanTable);
    // coalesce turns a null count into 1; without it a null would stay null.
    const QString countLoan = QStringLiteral("update 读者资料 set 借阅次数=coalesce(借阅次数,0)+1 where 编号=?");
    const bool issue = !kind_.issueColumn.isEmpty();
    // The issue column and its placeholder are added only for kinds that have an issue column, so
    // the placeholders always match the binds built below.
    const QString log = QStringLiteral(
        "insert into %1 (续借日期,读者编号,读者类型,读者姓名,读者性别,%2,%3,标准ISBN,%4分类名,借阅日期,"
        "续借前应还日期,续借后应还日期,操作员) values (?,?,?,?,?,?,?,?,%5?,?,?,?,?)")
        .arg(kind_.renewalTable, kind_.copyNumber, kind_.copyTitle,
             issue ? kind_.issueColumn + QLatin1Char(',') : QString(), issue ? QStringLiteral("?,") : QString());
    try {
        Transaction tx(db_);
        // Taken once, so every row of one batch carries the same renewal day, even when the loop
        // runs past midnight.
        const QDate day = today();
        for (const OpenLoan &loan : ticked) {
            const QVariant stored = db_.scalar(takeLoan, {loan.id, open});
            // No row with this id is still open: the loan was returned after the list was loaded.
            if (!stored.isValid())
                throw RenewalRefused{QStringLiteral("编号为[%1]的%2已经归还，本次续借操作没有执行，请重新调出读者的借阅信息！")
                                         .arg(OpenLoans::caption(loan), noun)};
            if (OpenLoans::renewedOn(db_, kind_, loan.copyNumber, day))
                throw RenewalRefused{renewedTodayWarning(OpenLoans::caption(loan))};
            // The period of the loan's type as it stands now; the type may have gone meanwhile.
            const QVariant days = db_.scalar(period, {loan.readerType});
            if (!days.isValid())
                throw RenewalRefused{typeMissingWarning(loan)};
            // The due date comes from the row just read, not from loan.dueOn, so a date another
            // desk has moved since the list was loaded is the one used.
            const QDate before = SqlDate::toDate(stored);
            const QDate due = dueAfterRenewal(before, days.toInt());
            db_.exec(moveDue, {SqlDate::bindDate(due), loan.id});
            // The reader's count goes up by one for each renewed loan, not once per batch.
            db_.exec(countLoan, {reader});
            QVariantList binds{SqlDate::bindDate(day), reader, loan.readerType, loan.readerName, loan.readerSex,
                               loan.copyNumber.trimmed(), loan.title, loan.isbn};
            if (issue) binds << loan.issue;
            binds << loan.className << SqlDate::bindDate(loan.lentOn) << SqlDate::bindDate(before)
                  << SqlDate::bindDate(due) << operatorName;
            db_.exec(log, binds);
        }
        // Reached only after every ticked loan has passed all its checks and been written.
        tx.commit();
    } catch (const RenewalRefused &r) {
        sink.notify(r.message, MsgKind::Warn);
        return Outcome::Refused;
    } catch (const DbError &e) {
        sink.notify(QStringLiteral("%1续借操作失败，所有数据保持不变。\n%2").arg(noun, e.message()), MsgKind::Error);
        return Outcome::Failed;
    }
    sink.notify(QStringLiteral("%1续借操作成功！").arg(noun), MsgKind::Infor);
    return Outcome::Renewed;
}
