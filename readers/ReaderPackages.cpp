/*
 * Finds and closes readers' fixed-rent packages in 包租充值 and words the warnings that name the
 * holders. The two lookups keep only 有效 rows whose 失效日期 is null or from tomorrow on. They merge
 * each holder's rows into one Running carrying the latest end, and a missing end outranks any
 * date. endOf and endOfType turn those rows into ended ones; endOfType also clears its holders' 包租
 * mark and counters. Every statement runs through the shared Database inside the caller's
 * transaction.
 */
#include "ReaderPackages.h"

#include "Clock.h"
#include "Database.h"
#include "PackageStatus.h"
#include "SqlDate.h"

#include <QMap>
#include <QSqlQuery>

namespace {

// The most readers a warning names; the rest are counted.
const int kNamed = 10;

// Empty for an open-ended package, so the warning then shows no end date.
QString endText(const QDate &end)
{
    return end.isValid() ? QStringLiteral("(失效日期%1)").arg(SqlDate::date(end)) : QString();
}

} // namespace

ReaderPackages::ReaderPackages(const Database &db, const Clock &clock) : db_(db), clock_(clock) {}

// 失效日期 may carry a time of day: a period ends on its day, as the sweep counts it, so only
// an end from tomorrow on is still running.
QString ReaderPackages::tomorrow() const { return SqlDate::date(clock_.today().addDays(1)); }

std::optional<ReaderPackages::Running> ReaderPackages::runningOf(const QString &storedNumber, bool held) const
{
    // Without the stored 包租 mark no row is consulted, even if 有效 rows remain.
    if (!held) return std::nullopt;
    // Package rows carry the number as the recharge desk wrote it (trimmed).
    QSqlQuery q = db_.run(QStringLiteral("select 失效日期 from 包租充值 where 读者编号 in (?,?) and 状态=? "
                                         "and (失效日期 is null or 失效日期>=?)"),
                          {storedNumber, storedNumber.trimmed(), PackageStatus::valid(), tomorrow()});
    // Several running rows collapse into one entry, numbered with the trimmed stored number.
    std::optional<Running> running;
    while (q.next()) {
        const QDate end = SqlDate::toDate(q.value(0));
        // An invalid end means no end and is kept once seen. For example, rows ending on day 10,
        // then one without an end, then day 5, give no end.
        if (!running) {
            running = Running{storedNumber.trimmed(), end};
        } else if (running->end.isValid() && (!end.isValid() || end > running->end)) {
            running->end = end;
        }
    }
    return running;
}

QList<ReaderPackages::Running> ReaderPackages::runningOfType(const QString &typeName) const
{
    const QString T = db_.dialect().trueValue();
    QSqlQuery q = db_.run(QStringLiteral("select r.编号,p.失效日期 from 读者资料 r, 包租充值 p "
                                         "where p.读者编号=r.编号 and r.类型=? and r.包租=%1 and p.状态=? "
                                         "and (p.失效日期 is null or p.失效日期>=?)")
                              .arg(T),
                          {typeName, PackageStatus::valid(), tomorrow()});
    // One entry per holder, with the latest end of his running rows.
    QMap<QString, Running> byNumber;
    // The same merge as runningOf, keyed by the trimmed number so that " 0005" and "0005" count as
    // one holder.
    while (q.next()) {
        const QString number = q.value(0).toString().trimmed();
        const QDate end = SqlDate::toDate(q.value(1));
        auto it = byNumber.find(number);
        if (it == byNumber.end())
            byNumber.insert(number, Running{number, end});
        else if (it->end.isValid() && (!end.isValid() || end > it->end))
            it->end = end;
    }
    // QMap hands the holders back sorted by number, which is the order typeRefusal names them in.
    return byNumber.values();
}

void ReaderPackages::endOf(const QString &storedNumber) const
{
    // Matching both the stored and the trimmed number also reaches rows the recharge desk wrote
    // trimmed.
    db_.exec(QStringLiteral("update 包租充值 set 状态=? where 状态=? and 读者编号 in (?,?)"),
             {PackageStatus::ended(), PackageStatus::valid(), storedNumber, storedNumber.trimmed()});
}

void ReaderPackages::endOfType(const QString &typeName) const
{
    const QString T = db_.dialect().trueValue();
    const QString F = db_.dialect().falseValue();
    db_.exec(QStringLiteral("update 包租充值 set 状态=? where 状态=? and 读者编号 in "
                            "(select 编号 from 读者资料 where 类型=? and 包租=%1)")
                 .arg(T),
             {PackageStatus::ended(), PackageStatus::valid(), typeName});
    // This must follow the row update: the first statement finds holders by 包租 true, which this
    // one clears.
    db_.exec(QStringLiteral("update 读者资料 set 包租=%1,当前包租量=0,当前可用量=0,当前已用量=0 "
                            "where 类型=? and 包租=%2")
                 .arg(F, T),
             {typeName});
}

QString ReaderPackages::readerRefusal(const Running &running)
{
    return QStringLiteral("读者编号为[%1]的读者的包租尚未到期%2，不能修改读者类型！请在包租到期或用完后再修改。")
        .arg(running.number, endText(running.end));
}

QString ReaderPackages::typeRefusal(const QString &typeName, const QList<Running> &running)
{
    QStringList named;
    for (int i = 0; i < running.size() && i < kNamed; ++i)
        named << QStringLiteral("[%1]%2").arg(running.at(i).number, endText(running.at(i).end));
    QString list = named.join(QStringLiteral("、"));
    // Example: with 12 holders, ten are named and "等12位读者" counts all twelve.
    if (running.size() > kNamed) list += QStringLiteral("等%1位读者").arg(running.size());
    return QStringLiteral("读者类型[%1]还有读者的包租尚未到期：读者编号%2，不能取消该类型的包租模式！"
                          "请在这些读者的包租到期或用完后再取消。")
        .arg(typeName, list);
}
