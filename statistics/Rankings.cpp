/*
 * Builds and runs the top-twenty statements of the lending rankings and names the screens that
 * show them. Book and magazine titles add up the loan counts of all copies with one name through
 * the dialect's sum-or-zero form, while readers are ranked on their own count. top20 runs the
 * statement from sql and turns each result row into an Entry.
 */
#include "Rankings.h"

#include "Database.h"
#include "MessageSink.h"

#include <QSqlQuery>

QString Rankings::sql(const Database &db, Kind kind)
{
    const Dialect &d = db.dialect();
    switch (kind) {
    case Kind::Books:
        return QStringLiteral("select 图书名称,%1 from 图书资料 group by 图书名称 order by 2 desc,1 nulls last limit 20")
            .arg(d.sumOrZero(QStringLiteral("借出次数")));
    case Kind::Magazines:
        return QStringLiteral("select 期刊名称,%1 from 期刊资料 group by 期刊名称 order by 2 desc,1 nulls last limit 20")
            .arg(d.sumOrZero(QStringLiteral("借出次数")));
    case Kind::Readers:
        break;
    }
    // Readers, and any Kind value outside the cases above, end here. "nulls last" applies to the
    // name column, so a missing name sorts after the named readers with the same count.
    return QStringLiteral("select 姓名,coalesce(借阅次数,0) from 读者资料 order by 2 desc,1 nulls last limit 20");
}

QList<Rankings::Entry> Rankings::top20(Kind kind, bool *ok) const
{
    QList<Entry> out;
    try {
        QSqlQuery q = db_.run(sql(db_, kind));
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toLongLong()});
    } catch (const DbError &e) {
        // ok is set on both paths when a pointer is given. On failure the error text goes to the
        // sink and whatever was appended so far is returned.
        if (ok) *ok = false;
        sink_.notify(e.message(), MsgKind::Error);
        return out;
    }
    if (ok) *ok = true;
    return out;
}

QString Rankings::windowCaption(Kind kind)
{
    switch (kind) {
    case Kind::Books: return QStringLiteral("图书借阅排名");
    case Kind::Magazines: return QStringLiteral("期刊借阅排名");
    case Kind::Readers: break;
    }
    return QStringLiteral("读者借阅排名");
}

QString Rankings::chartTitle(Kind kind)
{
    // For example, Books gives 图书借阅排名前二十名.
    return windowCaption(kind) + QStringLiteral("前二十名");
}
