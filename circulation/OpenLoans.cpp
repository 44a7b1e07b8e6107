#include "OpenLoans.h"

#include "Database.h"
#include "LoanStatus.h"
#include "RecordHelpers.h"
#include "SqlDate.h"

#include <QSet>

namespace OpenLoans {

QList<OpenLoan> ofReader(const Database &db, const CirculationKind &kind, const QString &readerNumber)
{
    QList<OpenLoan> loans;
    const QString number = readerNumber.trimmed();
    if (number.isEmpty()) return loans;

    // The terms come through a left join, so that a loan whose type no longer exists is still
    // listed. The status test is written as an expression on purpose: SQLite, which keeps no
    // statistics unless asked, would otherwise look the rows up through the status index (every
    // open loan of the library) instead of the reader-number index (this reader's loans).
    const QString issue = kind.issueColumn.isEmpty() ? QStringLiteral("''") : QStringLiteral("t.") + kind.issueColumn;
    const QString sql = QStringLiteral(
        "select t.id, t.读者编号, t.姓名, t.性别, t.读者类型, t.%1, t.%2, t.标准ISBN, %3, t.分类名, t.借出日期, t.应还日期, "
        "r.类型名称, r.%4, r.%5, r.%6, r.%7 "
        "from %8 t left join 读者类型 r on r.类型名称=t.读者类型 "
        "where t.读者编号=? and t.状态||''=? order by t.id, r.ID")
        .arg(kind.copyNumber, kind.copyTitle, issue, kind.quotaTerm, kind.daysTerm, kind.rentTerm, kind.fineTerm,
             kind.loanTable);
    QSqlQuery q = db.run(sql, {number, LoanStatus::open()});
    QSet<qint64> seen;
    while (q.next()) {
        OpenLoan l;
        l.id = q.value(0).toLongLong();
        // Two types of one name would list the loan twice; the oldest type row counts.
        if (seen.contains(l.id)) continue;
        seen.insert(l.id);
        l.readerNumber = q.value(1).toString().trimmed();
        l.readerName = q.value(2).toString().trimmed();
        l.readerSex = q.value(3).toString().trimmed();
        l.readerType = q.value(4).toString();
        l.copyNumber = q.value(5).toString().trimmed();
        l.title = q.value(6).toString().trimmed();
        l.isbn = q.value(7).toString().trimmed();
        l.issue = q.value(8).toString().trimmed();
        l.className = q.value(9).toString().trimmed();
        l.lentOn = SqlDate::toDate(q.value(10));
        l.dueOn = SqlDate::toDate(q.value(11));
        l.typeFound = !q.value(12).isNull();
        l.quota = q.value(13).toInt();
        l.periodDays = q.value(14).toInt();
        l.dailyRent = Money::fromDb(q.value(15));
        l.dailyFine = Money::fromDb(q.value(16));
        loans << l;
    }
    return loans;
}

QString holderOf(const Database &db, const CirculationKind &kind, const QString &copyNumber)
{
    const RecordHelpers::Holder h = kind.loanTable == CirculationKind::books().loanTable
        ? RecordHelpers::FindBookHolder(db, copyNumber)
        : RecordHelpers::FindMagazineHolder(db, copyNumber);
    return h.found ? h.readerNumber : QString();
}

bool renewedOn(const Database &db, const CirculationKind &kind, const QString &copyNumber, const QDate &day)
{
    // The renewal log is indexed on the copy number, so this is one index lookup. 续借日期 may
    // carry a time of day: the day is the range from its midnight to the next.
    return db.exists(QStringLiteral("select 1 from %1 where %2=? and 续借日期>=? and 续借日期<?")
                         .arg(kind.renewalTable, kind.copyNumber),
                     {copyNumber.trimmed(), SqlDate::bindDate(day), SqlDate::bindDate(day.addDays(1))});
}

DeskLoad load(const Database &db, const CirculationKind &kind, const QString &text, By by)
{
    DeskLoad d;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        d.result = DeskLoad::Blank;
        d.message = by == By::ReaderNumber ? QStringLiteral("请输入读者编号！")
                                           : QStringLiteral("请输入%1编号！").arg(kind.noun);
        return d;
    }
    d.readerNumber = typed;
    if (by == By::CopyNumber) {
        d.readerNumber = holderOf(db, kind, typed);
        if (d.readerNumber.isEmpty()) {
            d.result = DeskLoad::NoHolder;
            d.message = QStringLiteral("未检索到拥有此编号的%1的借出信息，请检查%1编号输入是否正确！").arg(kind.noun);
            return d;
        }
        d.tickCopy = typed;
    }
    d.loans = ofReader(db, kind, d.readerNumber);
    if (d.loans.isEmpty()) {
        d.result = DeskLoad::NoLoans;
        d.message = QStringLiteral("未检索到拥有此编号的读者的借阅信息，请检查读者编号输入是否正确！");
        return d;
    }
    d.result = DeskLoad::Loaded;
    return d;
}

} // namespace OpenLoans
