/*
 * Sums the money taken over an interval of days: deposits of new cards, rent and fines of returned
 * books and periodicals, and fixed-rent recharges. normalise turns the dates the user gave into an
 * interval. compute runs one aggregate query per source over that interval and stops at the first
 * DbError, which is sent to the sink.
 */
#include "MoneyStatistics.h"

#include "Clock.h"
#include "Database.h"
#include "DayRange.h"
#include "MessageSink.h"

#include <QSqlQuery>
#include <utility>

MoneyStatistics::Interval MoneyStatistics::normalise(const QDate &begin, const QDate &end) const
{
    // A missing begin falls back to a fixed early day and a missing end to the clock's today. A
    // reversed pair is swapped, so an end before the begin still covers the days between.
    Interval i{begin.isValid() ? begin : QDate(2000, 1, 1), end.isValid() ? end : clock_.today()};
    if (i.end < i.begin)
        std::swap(i.begin, i.end);
    return i;
}

MoneyFigures MoneyStatistics::compute(const Interval &interval, bool *ok) const
{
    MoneyFigures r;
    const Dialect &d = db_.dialect();
    const QVariantList binds = DayRange::binds(interval.begin, interval.end);
    auto sum = [&](const QString &column, const QString &table, const QString &dateColumn) {
        return Money::fromDb(db_.scalar(QStringLiteral("select %1 from %2 where %3")
                                            .arg(d.sumOrZero(column), table, DayRange::condition(dateColumn)),
                                        binds));
    };
    auto returns = [&](const QString &table, Money &rent, Money &fine) {
        QSqlQuery q = db_.run(QStringLiteral("select %1,%2 from %3 where %4")
                                  .arg(d.sumOrZero(QStringLiteral("借阅租金")), d.sumOrZero(QStringLiteral("超期罚金")),
                                       table, DayRange::condition(QStringLiteral("实还日期"))),
                              binds);
        if (q.next()) {
            rent = Money::fromDb(q.value(0));
            fine = Money::fromDb(q.value(1));
        }
    };
    try {
        r.deposits = sum(QStringLiteral("押金"), QStringLiteral("读者资料"), QStringLiteral("办证日期"));
        returns(QStringLiteral("图书借阅信息"), r.bookRent, r.bookFine);
        returns(QStringLiteral("期刊借阅信息"), r.magazineRent, r.magazineFine);
        r.fixedRent = sum(QStringLiteral("充值金额"), QStringLiteral("包租充值"), QStringLiteral("充值日期"));
    } catch (const DbError &e) {
        if (ok) *ok = false;
        sink_.notify(e.message(), MsgKind::Error);
        return r;
    }
    if (ok) *ok = true;
    return r;
}
