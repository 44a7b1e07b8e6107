/*
 * Runs the stats benchmark: it parses the sample options, opens the sample library and makes sure
 * the figure indexes exist. It then times each statistics action of the program against the bare
 * SQL that answers the same question. Each action pairs a callable running the program's own code
 * with a list of plain queries, its floor. Both run once untimed, then repeat times in turn, and
 * their medians give one output line with the ratio. All actions share one database, a fixed clock
 * at noon of the sample's last lending day, and a scripted sink whose texts go to stderr at the
 * end.
 */
#include "StatsBench.h"

#include "BenchTools.h"
#include "BatchAnalysis.h"
#include "ClassAnalysis.h"
#include "Clock.h"
#include "CollectionAnalysis.h"
#include "Database.h"
#include "DayFigures.h"
#include "MessageSink.h"
#include "MoneyStatistics.h"
#include "Rankings.h"
#include "ReaderAnalysis.h"
#include "SampleLibrary.h"
#include "SchemaUpgrade.h"
#include "SqlDate.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace BenchTools;

// Returns 2 on bad arguments, 1 when the library cannot be opened or any database statement fails,
// and 0 after every action was printed.
int runStatsBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream log(stderr);
    SampleOptions definition;
    int repeat = 5;
    if (!parseSampleArgs(QStringLiteral("stats"), args, definition, repeat, log)) return 2;
    ScriptedMessageSink messages;
    // messages is declared before scope, so scope is destroyed first and never outlives the sink
    // it was given.
    ScopedMessageSink scope(&messages);
    std::unique_ptr<Database> opened = openSample(QStringLiteral("stats"), definition, log);
    if (!opened) return 1;
    const Database &db = *opened;
    const Dialect &d = db.dialect();
    // A library made before these indexes existed gets them as the upgrade would give them.
    try {
        // Statistics are refreshed only when at least one index was created, so an already indexed
        // library is not analysed again on every run.
        if (CreateFigureIndexes(db) > 0) db.exec(QStringLiteral("analyze"));
    } catch (const DbError &e) {
        log << "quillory-bench stats: " << e.message() << "\n";
        return 1;
    }

    try {
        // "Today" is the last lending day of the sample, so the day has its loans and returns.
        const QDate day = SqlDate::toDate(db.scalar(QStringLiteral("select max(借出日期) from 图书借阅信息")));
        FixedClock clock(QDateTime(day, QTime(12, 0)));
        // D and D1 bound a half-open day, from today to the next day exclusive; Y starts one year
        // back, so year() covers a year plus today.
        const QString D = d.dateLiteral(day), D1 = d.dateLiteral(day.addDays(1));
        const QString Y = d.dateLiteral(day.addYears(-1));
        log << "# copies " << definition.copies << ", engine " << definition.engine << ", today " << SqlDate::date(day)
            << ", repeat " << repeat << "\n";

        // name is printed, ours runs the program's code, and floor holds the queries bareSql times
        // as its baseline.
        struct Action {
            QString name;
            std::function<void()> ours;
            QStringList floor;
        };
        QList<Action> actions;

        auto on = [&](const QString &col) { return QStringLiteral("%1>=%2 and %1<%3").arg(col, D, D1); };
        auto year = [&](const QString &col) { return QStringLiteral("%1>=%2 and %1<%3").arg(col, Y, D1); };
        // The aggregates come from the dialect, so every floor query uses the count and sum form
        // of the engine in use.
        const QString C = d.countOrZero(QStringLiteral("id"));
        auto S = [&](const char *x) { return d.sumOrZero(QString::fromUtf8(x)); };
        // Today's figures: new books and periodicals, new readers with their deposits, then, per
        // loan table, loans, returns with rent and fines, and open loans past due; last come the
        // package top-ups.
        QStringList dayFloor;
        for (const char *t : {"图书资料", "期刊资料"})
            dayFloor << QStringLiteral("select %1 from %2 where %3").arg(C, QString::fromUtf8(t), on(QStringLiteral("入库时间")));
        dayFloor << QStringLiteral("select %1,%2 from 读者资料 where %3").arg(C, S("押金"), on(QStringLiteral("办证日期")));
        for (const char *t : {"图书借阅信息", "期刊借阅信息"}) {
            const QString T = QString::fromUtf8(t);
            dayFloor << QStringLiteral("select %1 from %2 where %3").arg(C, T, on(QStringLiteral("借出日期")))
                     << QStringLiteral("select %1,%2,%3 from %4 where %5").arg(C, S("借阅租金"), S("超期罚金"), T, on(QStringLiteral("实还日期")))
                     << QStringLiteral("select %1 from %2 where 应还日期<%3 and 状态='未还'").arg(C, T, D);
        }
        dayFloor << QStringLiteral("select %1 from 包租充值 where %2").arg(S("充值金额"), on(QStringLiteral("充值日期")));
        actions.append({QStringLiteral("day-figures"), [&] { DayFigures(db, clock, messages).today(); }, dayFloor});

        // The money floor sums the same sources as the day floor, but over the year window.
        QStringList moneyFloor{
            QStringLiteral("select %1 from 读者资料 where %2").arg(S("押金"), year(QStringLiteral("办证日期"))),
            QStringLiteral("select %1,%2 from 图书借阅信息 where %3").arg(S("借阅租金"), S("超期罚金"), year(QStringLiteral("实还日期"))),
            QStringLiteral("select %1,%2 from 期刊借阅信息 where %3").arg(S("借阅租金"), S("超期罚金"), year(QStringLiteral("实还日期"))),
            QStringLiteral("select %1 from 包租充值 where %2").arg(S("充值金额"), year(QStringLiteral("充值日期")))};
        actions.append({QStringLiteral("money-year"), [&] {
                             MoneyStatistics m(db, clock, messages);
                             m.compute(m.normalise(day.addYears(-1), day));
                         }, moneyFloor});

        // One analysis object serves every attribute action; it lives in this try block, so the
        // references the lambdas hold stay valid through the timing loop.
        CollectionAnalysis books(db, CollectionAnalysis::Kind::Books, messages);
        for (int i = 0; i < CollectionAnalysis::AttributeCount; ++i) {
            const QString g = CollectionAnalysis::column(CollectionAnalysis::Kind::Books, i);
            // The question has two parts: the grouping of the copies and the copies lent now per
            // group. Their bare form per engine: SQLite groups from the column's covering index and
            // counts the few open loans apart; PostgreSQL scans the copies once for both.
            const QString sums = QStringLiteral("%1,%2,%3").arg(S("c.定价"), d.countOrZero(QStringLiteral("c.id")), S("c.借出次数"));
            const QStringList floor = db.kind() == TDBObject::pPostgres
                ? QStringList{QStringLiteral("select c.%1,%2,coalesce(sum(o.n),0) from 图书资料 c left join (select 图书编号,"
                                             "count(*) as n from 图书借阅信息 where 状态='未还' group by 图书编号) o "
                                             "on o.图书编号=c.图书编号 group by c.%1").arg(g, sums)}
                : QStringList{QStringLiteral("select c.%1,%2 from 图书资料 c group by c.%1").arg(g, sums),
                              QStringLiteral("select c.%1,count(*) from 图书借阅信息 l cross join 图书资料 c "
                                             "where l.状态='未还' and c.图书编号=l.图书编号 group by c.%1").arg(g)};
            // i is captured by value so each action keeps its own attribute index; by reference
            // they would all see the loop variable after the loop ended.
            actions.append({QStringLiteral("analyse-%1").arg(g), [&books, i] { books.run(i); }, floor});
        }
        ReaderAnalysis readers(db, messages);
        for (int i = 0; i < ReaderAnalysis::AttributeCount; ++i) {
            const QString g = ReaderAnalysis::column(i);
            actions.append({QStringLiteral("readers-%1").arg(g), [&readers, i] { readers.run(i); },
                            {QStringLiteral("select %1,%2,%3,%4 from 读者资料 group by %1").arg(g, C, S("押金"), S("借阅次数"))}});
        }
        actions.append({QStringLiteral("classes"), [&] { ClassAnalysis(db, messages).run(); },
                        {QStringLiteral("select 分类号,图书名称,count(*),%1 from 图书资料 group by 分类号,图书名称").arg(S("定价"))}});
        actions.append({QStringLiteral("batches"), [&] { BatchAnalysis(db, messages).run(); },
                        {QStringLiteral("select 批次,图书名称,min(图书编号),max(图书编号),%1,%2 from 图书资料 group by 批次,图书名称")
                             .arg(C, S("定价"))}});
        actions.append({QStringLiteral("rank-books"), [&] { Rankings(db, messages).top20(Rankings::Kind::Books); },
                        {QStringLiteral("select 图书名称,%1 from 图书资料 group by 图书名称").arg(S("借出次数"))}});
        actions.append({QStringLiteral("rank-readers"), [&] { Rankings(db, messages).top20(Rankings::Kind::Readers); },
                        {QStringLiteral("select 姓名,借阅次数 from 读者资料")}});

        for (const Action &a : actions) {
            a.ours();                       // warm-up (and the first write of missing values)
            // The floor gets a warm-up too, so neither side is timed on cold caches.
            bareSql(db, a.floor);
            QList<double> ours, floor;
            // Ours and floor alternate within each round, so drift in caches or load affects both
            // series alike.
            for (int r = 0; r < repeat; ++r) {
                ours << timed(a.ours);
                floor << bareSql(db, a.floor);
            }
            // The ratio is 0 when the floor median is 0, avoiding a division by zero; ours 12.0 ms
            // against floor 4.0 ms prints ratio=3.00.
            const double o = median(ours), f = median(floor);
            out << a.name << " ratio=" << QString::number(f > 0 ? o / f : 0, 'f', 2) << " ours_ms="
                << QString::number(o, 'f', 1) << " floor_ms=" << QString::number(f, 'f', 1) << "\n";
            // Flushing makes each result line appear as soon as its action ends.
            out.flush();
        }
    } catch (const DbError &e) {
        // The failing statement's SQL is printed under its message.
        log << "quillory-bench stats: " << e.message() << "\n" << e.sql() << "\n";
        return 1;
    }
    // Messages the actions raised are listed only once at the end, joined by " | ".
    if (!messages.log.isEmpty()) log << "# messages: " << messages.texts().join(QStringLiteral(" | ")) << "\n";
    return 0;
}
