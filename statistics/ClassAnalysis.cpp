#include "ClassAnalysis.h"

#include "CollectionShare.h"
#include "Database.h"
#include "MessageSink.h"

#include <QSqlQuery>

ClassAnalysis::ClassAnalysis(const Database &db, MessageSink &sink)
    : db_(db), sink_(sink), total_(CollectionShare::total(db, QStringLiteral("图书资料")))
{
}

QString ClassAnalysis::sql(const Database &db)
{
    // Titles and copies per first character of the class number first, then the few groups
    // matched with the root classes: the join never visits a copy twice.
    const Dialect &d = db.dialect();
    const QString first = d.substringExpr(QStringLiteral("分类号"), 1, 1);
    return QStringLiteral("select coalesce(z.mark,'')||'-'||coalesce(z.name,''),count(*),sum(x.n),sum(x.p) "
                          "from (select %1 as m,图书名称,%2 as n,%3 as p from 图书资料 group by %1,图书名称) x "
                          "join ZTR_FLAG z on z.mark=x.m group by z.mark,z.name order by z.mark,z.name")
        .arg(first, d.countOrZero(QStringLiteral("id")), d.sumOrZero(QStringLiteral("定价")));
}

QList<ClassAnalysis::Row> ClassAnalysis::run(bool *ok) const
{
    QList<Row> rows;
    try {
        QSqlQuery q = db_.run(sql(db_));
        while (q.next()) {
            Row r;
            r.caption = q.value(0).toString();
            r.titles = q.value(1).toLongLong();
            r.copies = q.value(2).toLongLong();
            r.total = Money::fromDb(q.value(3));
            r.share = CollectionShare::percent(r.copies, total_);
            rows.append(r);
        }
    } catch (const DbError &e) {
        if (ok) *ok = false;
        sink_.notify(e.message(), MsgKind::Error);
        return rows;
    }
    if (ok) *ok = true;
    return rows;
}
