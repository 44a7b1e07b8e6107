#include "BrowseBench.h"

#include "BenchTools.h"
#include "Database.h"
#include "MessageSink.h"
#include "Pager.h"
#include "SampleLibrary.h"
#include "SearchIndex.h"
#include "TextSearch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace BenchTools;

namespace {

const QString Table = QStringLiteral("图书资料");

// The count statement ShowPage runs before the first page of a new condition.
QString countSql(const Database &db, const QString &condition)
{
    return QStringLiteral("select ") + db.dialect().countOrZero(QStringLiteral("*")) + QStringLiteral(" as DataCount from ")
        + Table + (condition.isEmpty() ? QString() : QStringLiteral(" where (") + condition + QLatin1Char(')'));
}

// The class filter of the tree: the class and every class whose code starts with it, the code's
// own % and _ taken literally.
QString classCondition(const Database &db, const QString &code)
{
    QString pattern = ContainsPattern(code);
    pattern.remove(0, 1);   // a prefix: no % in front
    return QStringLiteral("分类号 %1 %2 escape '\\'").arg(db.dialect().like(), db.dialect().textLiteral(pattern));
}

struct Search {
    QString action;
    QString column;
    QString term;
};

// Fragments a librarian would type, taken from one copy of the library: a run of five characters
// of its title, its author's name without the 著 the sample appends (a name of three characters,
// so that the index can answer), seven digits of its ISBN.
QList<Search> searchesFor(const Database &db, qint64 copies)
{
    QSqlQuery q = db.run(QStringLiteral("select 图书名称, 作者信息, 标准ISBN from 图书资料 where ID>=? and length(作者信息)>=4 "
                                        "order by ID limit 1"),
                         {copies * 2 / 3});
    if (!q.next()) throw DbError(QStringLiteral("the sample library holds no copies"));
    const QString title = q.value(0).toString();
    QString author = q.value(1).toString();
    if (author.endsWith(QStringLiteral("著"))) author.chop(1);
    const QString isbn = q.value(2).toString();
    return {{QStringLiteral("title"), QStringLiteral("图书名称"), title.mid(2, 5)},
            {QStringLiteral("author"), QStringLiteral("作者信息"), author},
            {QStringLiteral("isbn"), QStringLiteral("标准ISBN"), isbn.mid(5, 7)}};
}

} // namespace

int runBrowseBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream log(stderr);
    SampleOptions definition;
    int repeat = 30;
    int pageSize = 100;
    if (!parseSampleArgs(QStringLiteral("browse"), args, definition, repeat, log, {pageSizeOption(pageSize)})) return 2;

    ScriptedMessageSink messages;
    ScopedMessageSink scope(&messages);

    QElapsedTimer setup;
    setup.start();
    std::unique_ptr<Database> db = openSample(QStringLiteral("browse"), definition, log);
    if (!db) return 1;

    QList<Search> searches;
    QHash<QString, QString> conditions;   // action -> where handed to ShowPage
    try {
        // A library generated before the search indexes existed gets them as the upgrade would.
        QElapsedTimer t;
        t.start();
        const int created = SearchIndex::ensure(*db);
        if (created > 0) {
            log << "# search indexes created: " << created << ", " << t.elapsed() / 1000.0 << " s\n";
            db->exec(QStringLiteral("analyze"));
        }
        searches = searchesFor(*db, definition.copies);
        conditions[QStringLiteral("class")] = classCondition(*db, QStringLiteral("I"));
        for (const Search &s : searches) conditions[s.action] = ContainsCondition(*db, Table, s.column, s.term);
    } catch (const DbError &e) {
        log << "quillory-bench browse: " << e.message() << "\n";
        return 1;
    }

    out << "# browse engine=" << definition.engine << " copies=" << definition.copies << " page_size=" << pageSize
        << " repeat=" << repeat << " setup_s=" << QString::number(setup.elapsed() / 1000.0, 'f', 1)
        << " indexed=" << (SearchIndex::serves(*db, Table, QStringLiteral("图书名称")) ? "yes" : "no") << "\n";
    for (const Search &s : searches)
        out << "# " << s.action << ": " << s.column << " contains \"" << s.term << "\"\n";
    out.flush();

    PageQuery base;
    base.table = Table;
    base.fields = QStringLiteral("*");
    base.key = QStringLiteral("ID");
    base.pageSize = pageSize;
    const QStringList actions{QStringLiteral("open"), QStringLiteral("class"), QStringLiteral("next"), QStringLiteral("last"),
                              QStringLiteral("title"), QStringLiteral("author"), QStringLiteral("isbn")};
    QHash<QString, QList<double>> ours, floor;
    QHash<QString, QStringList> statements;   // the statements of each action, from the first round
    QHash<QString, int> pages;

    try {
        // Round 0 warms the caches and records the statements; the bare SQL runs before our call
        // in odd rounds and after it in even ones.
        for (int round = 0; round <= repeat; ++round) {
            PageState state;
            PageQuery query = base;
            auto measure = [&](const QString &name, bool recount, PageAction action) {
                const bool floorFirst = round % 2 == 1;
                double bare = 0;
                if (floorFirst) bare = bareSql(*db, statements.value(name));
                QElapsedTimer t;
                t.start();
                const PageResult r = ShowPage(*db, messages, query, action, state, recount);
                const double mine = msSince(t);
                if (!r.shown()) throw DbError(QStringLiteral("page command %1 was not shown: %2").arg(name, r.error));
                if (round == 0) {
                    statements[name] = recount ? QStringList{countSql(*db, query.where), r.sql} : QStringList{r.sql};
                    pages[name] = state.pageCount;
                }
                if (!floorFirst) bare = bareSql(*db, statements.value(name));
                if (round > 0) {
                    ours[name] << mine;
                    floor[name] << bare;
                }
            };
            measure(QStringLiteral("open"), true, FirstPage);
            // Selecting a class in the tree, then paging through it.
            query.where = conditions.value(QStringLiteral("class"));
            state = PageState();
            measure(QStringLiteral("class"), true, FirstPage);
            measure(QStringLiteral("next"), false, NextPage);
            measure(QStringLiteral("last"), false, LastPage);
            for (const Search &s : searches) {
                query.where = conditions.value(s.action);
                state = PageState();
                measure(s.action, true, FirstPage);
            }
        }
    } catch (const DbError &e) {
        log << "quillory-bench browse: " << e.message() << "\n";
        return 1;
    }

    for (const QString &a : actions) {
        const double mine = median(ours.value(a));
        const double bare = median(floor.value(a));
        out << a << " ratio=" << QString::number(bare > 0 ? mine / bare : 0, 'f', 2)
            << " ours_ms=" << QString::number(mine, 'f', 3) << " floor_ms=" << QString::number(bare, 'f', 3) << "\n";
    }
    out.flush();

    // The same searches as a plain like scan of every row, what they cost without the index
    // (a few rounds: each reads the whole table).
    try {
        for (const Search &s : searches) {
            const TextMatch scan = ContainsScan(*db, s.column, s.term);
            QString condition = scan.sql;
            condition.replace(QLatin1Char('?'), db->dialect().textLiteral(scan.values.value(0).toString()));
            const QStringList plain{countSql(*db, condition),
                                    QStringLiteral("select * from ") + Table + QStringLiteral(" where (") + condition
                                        + QStringLiteral(") order by ID desc limit ") + QString::number(pageSize)};
            // PostgreSQL would answer the plain ilike from the GIN index too: switched off here.
            if (db->dialect().isPostgres()) db->run(QStringLiteral("set enable_bitmapscan=off"));
            QList<double> times;
            for (int i = 0; i < 3; ++i) times << bareSql(*db, plain);
            if (db->dialect().isPostgres()) db->run(QStringLiteral("set enable_bitmapscan=on"));
            const int rows = db->scalar(countSql(*db, condition)).toInt();
            out << "# " << s.action << " without the index: scan_ms=" << QString::number(median(times), 'f', 3)
                << " rows=" << rows << " pages=" << pages.value(s.action) << "\n";
        }
    } catch (const DbError &e) {
        log << "quillory-bench browse: " << e.message() << " " << e.sql() << "\n";
        return 1;
    }
    out.flush();
    return 0;
}
