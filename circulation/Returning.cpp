#include "Returning.h"

#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "SqlDate.h"

#include <algorithm>

namespace {

// A loan that is no longer open when the command runs.
struct StaleLoan {
    QString copy;
};

} // namespace

Returning::Returning(const Database &db, const CirculationKind &kind, const Clock &clock, MessageSink &sink)
    : db_(db), kind_(kind), clock_(clock), sink_(sink)
{
}

QDate Returning::today() const { return clock_.today(); }

DeskLoad Returning::LoadLoans(const QString &text, OpenLoans::By by) const
{
    return OpenLoans::load(db_, kind_, text, by);
}

ReturnCharge Returning::charge(const OpenLoan &loan, const QDate &today)
{
    ReturnCharge c;
    c.pricedOn = today;
    // A lending date ahead of today (workstation clocks disagree) counts as lent today.
    c.loanDays = loan.lentOn.isValid() ? std::max<qint64>(0, loan.lentOn.daysTo(today)) : 0;
    c.days = std::max(1, c.loanDays);
    c.rentCharged = loan.dailyRent > Money();
    if (c.rentCharged) c.rent = (loan.dailyRent * c.loanDays).roundedToCents();
    const qint64 over = loan.dueOn.isValid() ? loan.dueOn.daysTo(today) : 0;
    if (over >= 1) {
        c.overdueDays = int(over);
        c.fineCharged = loan.dailyFine > Money();
        if (c.fineCharged) c.fine = (loan.dailyFine * over).roundedToCents();
    }
    return c;
}

QList<ReturnLine> Returning::price(const QList<OpenLoan> &loans) const
{
    const QDate day = today();
    QList<ReturnLine> lines;
    lines.reserve(loans.size());
    for (const OpenLoan &l : loans) lines.append({l, charge(l, day)});
    return lines;
}

Returning::Totals Returning::totals(const QList<ReturnLine> &ticked)
{
    Totals t;
    for (const ReturnLine &line : ticked) {
        t.rent += line.charge.rent;
        t.fine += line.charge.fine;
    }
    return t;
}

Returning::Outcome Returning::ReturnTickedCopies(const QString &readerNumber, const QList<ReturnLine> &ticked,
                                                 const QString &operatorName) const
{
    MessageSink &sink = sink_;
    const QString noun = kind_.noun;
    if (readerNumber.trimmed().isEmpty()) {
        sink.notify(QStringLiteral("请先输入需要归还%1的读者编号或者输入需要被归还的%1编号调出读者信息及其借阅信息，"
                                   "然后再进行归还操作！").arg(noun),
                    MsgKind::Warn);
        return Outcome::NoReader;
    }
    if (ticked.isEmpty()) {
        sink.notify(QStringLiteral("请先在%1借阅列表中给需要进行归还操作的%1打钩！").arg(noun), MsgKind::Warn);
        return Outcome::NothingTicked;
    }
    if (!sink.ask(QStringLiteral("是否确定归还%1借阅列表中已经打钩选中的%2本%1？").arg(noun).arg(ticked.size()),
                  AskKind::OkCancel))
        return Outcome::Declined;

    const QString open = LoanStatus::open();
    const QString closeLoan = QStringLiteral(
        "update %1 set 状态=?,实还日期=?,借阅天数=?,借阅租金=?,超期天数=?,超期罚金=?,操作员=? where id=? and 状态=?")
        .arg(kind_.loanTable);
    // The copy goes back on the shelf only when no other open loan holds it (it may have been
    // lent again, or be on two loans after a mishap elsewhere). Loans name the copy by its trimmed
    // number, as lending writes it.
    const QString onShelf = CopyStatus::onShelf();
    const QString shelve = QStringLiteral(
        "update %1 set 状态=? where %2=? and not exists (select 1 from %3 where %2=? and 状态=?)")
        .arg(kind_.copyTable, kind_.copyNumber, kind_.loanTable);
    const QString hasNumber = QStringLiteral("select 1 from %1 where %2=?").arg(kind_.copyTable, kind_.copyNumber);
    // A copy whose stored number still carries blanks (lent before lending trimmed it) is found by
    // its trimmed number and loses the blanks as it is shelved.
    const QString shelveUntrimmed = QStringLiteral(
        "update %1 set 状态=?,%2=trim(%2) where id=(select min(id) from %1 where trim(%2)=?) "
        "and not exists (select 1 from %3 where %2=? and 状态=?)")
        .arg(kind_.copyTable, kind_.copyNumber, kind_.loanTable);
    try {
        Transaction tx(db_);
        for (const ReturnLine &line : ticked) {
            const ReturnCharge &c = line.charge;
            const QVariant returnedOn = SqlDate::bindDate(c.pricedOn.isValid() ? c.pricedOn : today());
            // Closed only while still open: a second desk, a second click or a list loaded before
            // somebody else returned the copy changes nothing.
            const int closed = db_.exec(closeLoan, {LoanStatus::returned(), returnedOn, c.days, c.rent.toDb(),
                                                    c.overdueDays, c.fine.toDb(), operatorName, line.loan.id, open});
            if (closed != 1) throw StaleLoan{OpenLoans::caption(line.loan)};
            const QString copy = line.loan.copyNumber.trimmed();
            if (db_.exec(shelve, {onShelf, copy, copy, open}) == 0 && !db_.exists(hasNumber, {copy}))
                db_.exec(shelveUntrimmed, {onShelf, copy, copy, open});
        }
        tx.commit();
    } catch (const StaleLoan &s) {
        sink.notify(QStringLiteral("编号为[%1]的%2已经归还，本次归还操作没有执行，请重新调出读者的借阅信息！")
                        .arg(s.copy, noun),
                    MsgKind::Warn);
        return Outcome::Stale;
    } catch (const DbError &e) {
        sink.notify(QStringLiteral("%1归还操作失败，所有数据保持不变。\n%2").arg(noun, e.message()), MsgKind::Error);
        return Outcome::Failed;
    }
    sink.notify(QStringLiteral("%1归还操作成功！").arg(noun), MsgKind::Infor);
    return Outcome::Returned;
}
