/*
 * Reads the overdue loans of one kind and decides whether the list is worth opening. load fills a
 * Page, and offer then judges that Page alone, so offer must be given load's result.
 */
#include "OverdueLoans.h"

#include "Clock.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "SqlDate.h"

#include <QSqlQuery>

OverdueLoans::Page OverdueLoans::load(bool magazines) const
{
    Page page;
    try {
        // Only loans in the open status whose due date is strictly before today are read, with
        // today bound in the SQL date form.
        QSqlQuery q = db_.run(QStringLiteral("select * from %1 where 状态=? and 应还日期<? order by ID")
                                  .arg(magazines ? QStringLiteral("期刊借阅信息") : QStringLiteral("图书借阅信息")),
                              {LoanStatus::open(), SqlDate::bindDate(clock_.today())});
        page.columns = q.record();
        while (q.next())
            page.rows.append(q.record());
    } catch (const DbError &e) {
        // ok is cleared so that offer adds no "none overdue" message after the error message.
        page.ok = false;
        sink_.notify(e.message(), MsgKind::Error);
    }
    return page;
}

bool OverdueLoans::offer(const Page &page, bool magazines, bool fromMenu) const
{
    if (!page.rows.isEmpty())
        return true;
    if (fromMenu && page.ok)
        sink_.notify(magazines ? QStringLiteral("暂无到期未还的期刊信息!") : QStringLiteral("暂无到期未还的图书信息!"),
                     MsgKind::Infor);
    return false;
}
