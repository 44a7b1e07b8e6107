#include "BatchAnalysis.h"

#include "CollectionShare.h"
#include "Database.h"
#include "MessageSink.h"

#include <QSqlQuery>

BatchAnalysis::BatchAnalysis(const Database &db, MessageSink &sink)
    : db_(db), sink_(sink), total_(CollectionShare::total(db, QStringLiteral("图书资料")))
{
}

QString BatchAnalysis::sql(const Database &db)
{
    const Dialect &d = db.dialect();
    return QStringLiteral("select 批次,min(s),max(e),count(*),sum(n),sum(p) from (select 批次,图书名称,"
                          "min(图书编号) as s,max(图书编号) as e,%1 as n,%2 as p from 图书资料 group by 批次,图书名称) x "
                          "group by 批次 order by 1 nulls first")
        .arg(d.countOrZero(QStringLiteral("id")), d.sumOrZero(QStringLiteral("定价")));
}

QList<BatchAnalysis::Row> BatchAnalysis::run(bool *ok) const
{
    QList<Row> rows;
    try {
        QSqlQuery q = db_.run(sql(db_));
        while (q.next()) {
            Row r;
            r.batch = q.value(0).toString();
            r.range = q.value(1).toString() + QStringLiteral(" - ") + q.value(2).toString();
            r.titles = q.value(3).toLongLong();
            r.copies = q.value(4).toLongLong();
            r.total = Money::fromDb(q.value(5));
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
