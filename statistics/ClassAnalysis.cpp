#include "ClassAnalysis.h"

#include "Database.h"

#include <QSqlQuery>

QString ClassAnalysis::sql(const Database &db)
{
    // Copies and prices per class number and title first, read in the order of the index on
    // (分类号, 图书名称, 定价) without visiting the table; then per first character of the class
    // number and title (a title filed under two class numbers of one root class is one title
    // there); then per first character, so that only those few rows meet the root classes.
    const Dialect &d = db.dialect();
    return QStringLiteral("select coalesce(z.mark,'')||'-'||coalesce(z.name,''),sum(w.t),sum(w.n),sum(w.p) "
                          "from (select m,count(*) as t,sum(n) as n,sum(p) as p "
                          "from (select %1 as m,图书名称,sum(n) as n,sum(p) as p "
                          "from (select 分类号 as c,图书名称,count(*) as n,%2 as p from 图书资料 group by 分类号,图书名称) y "
                          "group by %1,图书名称) x group by m) w "
                          "join ZTR_FLAG z on z.mark=w.m group by z.mark,z.name order by z.mark,z.name")
        .arg(d.substringExpr(QStringLiteral("c"), 1, 1), d.sumOrZero(QStringLiteral("定价")));
}

QList<ClassAnalysis::Row> ClassAnalysis::run(bool *ok) const
{
    return collect<Row>(sql(db_), 1, [](const QSqlQuery &q, Row &r) { r.caption = q.value(0).toString(); }, ok);
}
