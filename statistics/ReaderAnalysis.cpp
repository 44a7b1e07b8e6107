/*
 * Groups the reader table by one of four columns and totals each group's head count, deposits and
 * loans. column and buttonText map an attribute index to a column and a button text through two
 * parallel tables. run first turns the missing values of that column into empty texts and then
 * runs one grouping statement.
 */
#include "ReaderAnalysis.h"

#include "Database.h"
#include "MessageSink.h"

#include <QSqlQuery>

namespace {
const char *const kColumns[ReaderAnalysis::AttributeCount] = {"状态", "性别", "类型", "单位部门"};
const char *const kTexts[ReaderAnalysis::AttributeCount] = {"按读者状态统计分析", "按读者性别统计分析",
                                                            "按读者类型统计分析", "按单位部门统计分析"};
} // namespace

QString ReaderAnalysis::column(int attribute)
{
    // An index outside 0..3 is clamped, so -1 reads 状态 and 9 reads 单位部门.
    return QString::fromUtf8(kColumns[qBound(0, attribute, AttributeCount - 1)]);
}

QString ReaderAnalysis::buttonText(int attribute)
{
    return QString::fromUtf8(kTexts[qBound(0, attribute, AttributeCount - 1)]);
}

QList<ReaderAnalysis::Row> ReaderAnalysis::run(int attribute, bool *ok) const
{
    const QString G = column(attribute);
    const Dialect &d = db_.dialect();
    QList<Row> rows;
    try {
        // Missing values become empty texts; the rows are found through the column's index where
        // it has one (see CollectionAnalysis).
        db_.exec(QStringLiteral("update 读者资料 set %1='' where id in (select id from 读者资料 where %1 is null)").arg(G));
        // Counts and sums use the dialect's zero-defaulting forms, so a group without deposits
        // shows 0 rather than null.
        QSqlQuery q = db_.run(QStringLiteral("select %1,%2,%3,%4 from 读者资料 group by %1 order by 1 desc")
                                  .arg(G, d.countOrZero(QStringLiteral("id")), d.sumOrZero(QStringLiteral("押金")),
                                       d.sumOrZero(QStringLiteral("借阅次数"))));
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toLongLong(), Money::fromDb(q.value(2)),
                         q.value(3).toLongLong()});
    } catch (const DbError &e) {
        // ok is set on both paths when a pointer is given. On error, the rows read before the
        // failure are returned.
        if (ok) *ok = false;
        sink_.notify(e.message(), MsgKind::Error);
        return rows;
    }
    if (ok) *ok = true;
    return rows;
}
