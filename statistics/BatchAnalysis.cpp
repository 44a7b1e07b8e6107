/*
 * Builds the batch query for the database's dialect and maps each result row to a Row.
 */
#include "BatchAnalysis.h"

#include "Database.h"

#include <QSqlQuery>

QString BatchAnalysis::sql(const Database &db)
{
    const Dialect &d = db.dialect();
    // The inner query yields one row per title of a batch, so the outer count(*) counts titles and
    // sum(n) counts copies.
    return QStringLiteral("select 批次,min(s),max(e),count(*),sum(n),sum(p) from (select 批次,图书名称,"
                          "min(图书编号) as s,max(图书编号) as e,%1 as n,%2 as p from 图书资料 group by 批次,图书名称) x "
                          "group by 批次 order by 1 nulls first")
        .arg(d.countOrZero(QStringLiteral("id")), d.sumOrZero(QStringLiteral("定价")));
}

QList<BatchAnalysis::Row> BatchAnalysis::run(bool *ok) const
{
    return collect<Row>(sql(db_), 3, [](const QSqlQuery &q, Row &r) {
        r.batch = q.value(0).toString();
        r.range = q.value(1).toString() + QStringLiteral(" - ") + q.value(2).toString();
    }, ok);
}
