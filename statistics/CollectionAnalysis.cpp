#include "CollectionAnalysis.h"

#include "CollectionShare.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"

#include <QHash>
#include <QSqlQuery>

namespace {

struct Attribute {
    const char *bookText, *bookColumn, *magText, *magColumn;
};

const Attribute kAttributes[CollectionAnalysis::AttributeCount] = {
    {"按图书名称统计分析", "图书名称", "按期刊名称统计分析", "期刊名称"},
    {"按图书类型统计分析", "分类名", "按期刊类型统计分析", "分类名"},
    {"按作者信息统计分析", "作者信息", "按主编信息统计分析", "主编信息"},
    {"按出版社名统计分析", "出版社", "按出版社名统计分析", "出版社"},
    {"按图书语种统计分析", "语种", "按期刊语种统计分析", "语种"},
    {"按图书开本统计分析", "开本", "按期刊开本统计分析", "开本"},
    {"按印刷版面统计分析", "印刷版面", "按印刷版面统计分析", "印刷版面"},
    {"按存放位置统计分析", "存放位置", "按存放位置统计分析", "存放位置"},
};

} // namespace

CollectionAnalysis::CollectionAnalysis(const Database &db, Kind kind, MessageSink &sink)
    : db_(db), kind_(kind), sink_(sink), total_(CollectionShare::total(db, table(kind)))
{
}

QString CollectionAnalysis::table(Kind kind)
{
    return kind == Kind::Books ? QStringLiteral("图书资料") : QStringLiteral("期刊资料");
}

QString CollectionAnalysis::windowCaption(Kind kind)
{
    return kind == Kind::Books ? QStringLiteral("图书数据分析统计") : QStringLiteral("期刊数据分析统计");
}

QString CollectionAnalysis::column(Kind kind, int attribute)
{
    const Attribute &a = kAttributes[qBound(0, attribute, AttributeCount - 1)];
    return QString::fromUtf8(kind == Kind::Books ? a.bookColumn : a.magColumn);
}

QString CollectionAnalysis::buttonText(Kind kind, int attribute)
{
    const Attribute &a = kAttributes[qBound(0, attribute, AttributeCount - 1)];
    return QString::fromUtf8(kind == Kind::Books ? a.bookText : a.magText);
}

QList<CollectionAnalysis::Row> CollectionAnalysis::run(int attribute, bool *ok) const
{
    const QString T = table(kind_);
    const QString L = kind_ == Kind::Books ? QStringLiteral("图书借阅信息") : QStringLiteral("期刊借阅信息");
    const QString K = kind_ == Kind::Books ? QStringLiteral("图书编号") : QStringLiteral("期刊编号");
    const QString G = column(kind_, attribute);
    const Dialect &d = db_.dialect();
    QList<Row> rows;
    try {
        // Missing values become empty texts, so they form one group with the empty ones. Only the
        // null rows are written: rewriting the empty ones would change nothing. The rows are found
        // through the index on the column: a plain "where G is null" makes SQLite scan the whole
        // table when the column holds one value in every row (its statistics then promise no gain).
        db_.exec(QStringLiteral("update %1 set %2='' where id in (select id from %1 where %2 is null)").arg(T, G));

        // Copies lent now: the open loans of each group's copies, as a left join of every copy
        // with its open-loan count adds them up.
        const QString sums = QStringLiteral("%1,%2,%3").arg(d.sumOrZero(QStringLiteral("c.定价")),
                                                          d.countOrZero(QStringLiteral("c.id")),
                                                          d.sumOrZero(QStringLiteral("c.借出次数")));
        QHash<QString, qint64> onLoan;
        const bool onePass = db_.kind() == TDBObject::pPostgres;
        // PostgreSQL reads every copy for the grouping anyway (its index-only scan buys nothing
        // over a parallel scan) and would read them all again to join the open loans: one pass
        // takes both, the open loans hashed by copy.
        QSqlQuery q = [&] {
            if (onePass)
                return db_.run(QStringLiteral("select c.%1,%2,coalesce(sum(o.n),0) from %3 c left join "
                                              "(select %4,count(*) as n from %5 where 状态=? group by %4) o on o.%4=c.%4 "
                                              "group by c.%1 order by 1 desc")
                                   .arg(G, sums, T, K, L),
                               {LoanStatus::open()});
            // SQLite answers the grouping from the covering index of the column without visiting
            // the table; the few open loans are counted apart, their copies looked up by number
            // (the cross join keeps the loans outside) rather than every copy probed for a loan.
            // Read first: there are fewer of them than groups.
            QSqlQuery lent = db_.run(QStringLiteral("select c.%1,count(*) from %3 l cross join %2 c "
                                                    "where l.状态=? and c.%4=l.%4 group by c.%1")
                                         .arg(G, T, L, K),
                                     {LoanStatus::open()});
            while (lent.next())
                onLoan.insert(lent.value(0).toString(), lent.value(1).toLongLong());
            return db_.run(QStringLiteral("select c.%1,%2 from %3 c group by c.%1 order by 1 desc").arg(G, sums, T));
        }();
        while (q.next()) {
            Row r;
            r.value = q.value(0).toString();
            r.totalPrice = Money::fromDb(q.value(1));
            r.copies = q.value(2).toLongLong();
            r.share = CollectionShare::percent(r.copies, total_);
            r.timesLent = q.value(3).toLongLong();
            r.onLoan = onePass ? q.value(4).toLongLong() : onLoan.value(r.value);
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
