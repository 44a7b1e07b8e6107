/*
 * Reads one day's figures from the copies, readers, loan and recharge tables with one aggregate
 * query per figure group, each limited to the day by DayRange. compute builds small query lambdas
 * that share the day's binds and fills a DayFiguresResult in a fixed order. The first DbError
 * stops it and is sent to the sink, and the figures read so far are kept. today only passes the
 * clock's date to compute.
 */
#include "DayFigures.h"

#include "Clock.h"
#include "Database.h"
#include "DayRange.h"
#include "LoanStatus.h"
#include "MessageSink.h"

#include <QSqlQuery>

namespace {

// Books and periodicals keep their loans in separate tables with the same columns, so one flag
// picks the table.
QString loanTable(bool magazines)
{
    return magazines ? QStringLiteral("期刊借阅信息") : QStringLiteral("图书借阅信息");
}

} // namespace

DayFiguresResult DayFigures::today() const
{
    return compute(clock_.today());
}

DayFiguresResult DayFigures::compute(const QDate &day, bool *ok) const
{
    DayFiguresResult r;
    const Dialect &d = db_.dialect();
    // For a day D the binds are D and D+1, so every query here matches values written at any time
    // on D.
    const QVariantList onDay = DayRange::binds(day, day);
    auto count = [&](const QString &table, const QString &column) {
        return db_.scalar(QStringLiteral("select %1 from %2 where %3")
                              .arg(d.countOrZero(QStringLiteral("id")), table, DayRange::condition(column)),
                          onDay).toLongLong();
    };
    // Counts the loans with the open status that fell due before the day, whenever they were lent,
    // so the status read is the one stored now, even for a past day.
    auto overdue = [&](const QString &table) {
        return db_.scalar(QStringLiteral("select %1 from %2 where 应还日期<? and 状态=?")
                              .arg(d.countOrZero(QStringLiteral("id")), table),
                          {SqlDate::bindDate(day), LoanStatus::open()}).toLongLong();
    };
    // Rent and fines are summed over the loans returned on the day; the outputs keep their zero
    // defaults if the query yields no row.
    auto returns = [&](bool magazines, qint64 &n, Money &rent, Money &fine) {
        QSqlQuery q = db_.run(QStringLiteral("select %1,%2,%3 from %4 where %5")
                                  .arg(d.countOrZero(QStringLiteral("id")), d.sumOrZero(QStringLiteral("借阅租金")),
                                       d.sumOrZero(QStringLiteral("超期罚金")), loanTable(magazines),
                                       DayRange::condition(QStringLiteral("实还日期"))),
                              onDay);
        if (q.next()) {
            n = q.value(0).toLongLong();
            rent = Money::fromDb(q.value(1));
            fine = Money::fromDb(q.value(2));
        }
    };
    try {
        r.newBooks = count(QStringLiteral("图书资料"), QStringLiteral("入库时间"));
        r.newMagazines = count(QStringLiteral("期刊资料"), QStringLiteral("入库时间"));
        {
            QSqlQuery q = db_.run(QStringLiteral("select %1,%2 from 读者资料 where %3")
                                      .arg(d.countOrZero(QStringLiteral("id")), d.sumOrZero(QStringLiteral("押金")),
                                           DayRange::condition(QStringLiteral("办证日期"))),
                                  onDay);
            if (q.next()) {
                r.newReaders = q.value(0).toLongLong();
                r.deposits = Money::fromDb(q.value(1));
            }
        }
        r.booksLent = count(loanTable(false), QStringLiteral("借出日期"));
        returns(false, r.booksReturned, r.bookRent, r.bookFine);
        r.booksOverdue = overdue(loanTable(false));
        r.magazinesLent = count(loanTable(true), QStringLiteral("借出日期"));
        returns(true, r.magazinesReturned, r.magazineRent, r.magazineFine);
        r.magazinesOverdue = overdue(loanTable(true));
        r.fixedRent = Money::fromDb(db_.scalar(QStringLiteral("select %1 from 包租充值 where %2")
                                                   .arg(d.sumOrZero(QStringLiteral("充值金额")),
                                                        DayRange::condition(QStringLiteral("充值日期"))),
                                               onDay));
    } catch (const DbError &e) {
        if (ok) *ok = false;
        sink_.notify(e.message(), MsgKind::Error);
        return r;
    }
    if (ok) *ok = true;
    return r;
}
