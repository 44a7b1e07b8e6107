#include "ClassAnalysis.h"

#include "Database.h"

#include <QSqlQuery>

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
    return collect<Row>(sql(db_), 1, [](const QSqlQuery &q, Row &r) { r.caption = q.value(0).toString(); }, ok);
}
