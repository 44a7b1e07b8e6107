/*
 * Benchmarks the paging commands of the loan list. A sample library is opened, then ShowPage runs
 * open, next, last, previous and first in repeated rounds, and each call's time is compared with
 * running its own recorded SQL bare through bareSql. Round 0 only warms up and captures the
 * statements. Later rounds fill per-action lists, and their medians are printed. A page command
 * that does not show its page aborts the run through DbError.
 */
#include "PagingBench.h"

#include "BenchTools.h"
#include "Database.h"
#include "MessageSink.h"
#include "Pager.h"
#include "SampleLibrary.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>

using namespace BenchTools;

namespace {

// The loan table is paged by its ID column, with all fields selected.
const QString Table = QStringLiteral("图书借阅信息");
const QString Fields = QStringLiteral("*");
const QString Key = QStringLiteral("ID");

} // namespace

int runPagingBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream log(stderr);
    SampleOptions definition;
    int repeat = 30;
    int pageSize = 100;
    // parseSampleArgs handles the shared sample options plus --page-size; a bad argument returns
    // 2.
    if (!parseSampleArgs(QStringLiteral("paging"), args, definition, repeat, log, {pageSizeOption(pageSize)})) return 2;

    // Page commands report through the message sink; nothing here may open a box.
    ScriptedMessageSink messages;
    ScopedMessageSink scope(&messages);

    QElapsedTimer setup;
    setup.start();
    // A null database means the library could not be opened or generated, and the run ends with 1.
    std::unique_ptr<Database> db = openSample(QStringLiteral("paging"), definition, log);
    if (!db) return 1;
    out << "# paging engine=" << definition.engine << " copies=" << definition.copies << " loans=" << sampleLoanCount(definition.copies)
        << " page_size=" << pageSize << " repeat=" << repeat << " setup_s=" << QString::number(setup.elapsed() / 1000.0, 'f', 1)
        << "\n";
    out.flush();

    PageQuery query;
    query.table = Table;
    query.fields = Fields;
    query.key = Key;
    query.pageSize = pageSize;
    // The row count expression comes from the engine's dialect.
    const QString countSql = QStringLiteral("select ") + db->dialect().countOrZero(QStringLiteral("*"))
        + QStringLiteral(" as DataCount from ") + Table;
    // This is the printing order; the measuring order within a round differs.
    const QStringList actions{QStringLiteral("open"), QStringLiteral("first"), QStringLiteral("next"),
                              QStringLiteral("last"), QStringLiteral("previous")};
    QHash<QString, QList<double>> ours, floor;
    QHash<QString, QStringList> statements;   // the statements of each command, from the first round
    QString lastLabel;

    try {
        // Round 0 warms the caches and records the statements; the bare SQL runs before our call
        // in odd rounds and after it in even ones, so neither side always meets warmer caches.
        for (int round = 0; round <= repeat; ++round) {
            // A new PageState each round makes open start from the first page again.
            PageState state;
            auto measure = [&](const QString &name, bool recount, PageAction action) {
                // Round 0 is even, so its bare SQL runs after our call, once that round's
                // statements are recorded; odd rounds replay the recording before our call.
                const bool floorFirst = round % 2 == 1;
                double bare = 0;
                if (floorFirst) bare = bareSql(*db, statements.value(name));
                QElapsedTimer t;
                t.start();
                const PageResult r = ShowPage(*db, messages, query, action, state, recount);
                const double mine = msSince(t);
                // A page that is not shown aborts the whole benchmark through the catch below.
                if (!r.shown()) throw DbError(QStringLiteral("page command %1 was not shown: %2").arg(name, r.error));
                // Open recounts, so its floor runs the count query and then the page query; the
                // other commands replay only their page query.
                if (round == 0) statements[name] = recount ? QStringList{countSql, r.sql} : QStringList{r.sql};
                if (!floorFirst) bare = bareSql(*db, statements.value(name));
                if (round > 0) {
                    ours[name] << mine;
                    floor[name] << bare;
                }
                lastLabel = r.label;
            };
            // Within a round, open lands on the first page, then next, last, previous and first
            // again, so previous always starts from the last page.
            measure(QStringLiteral("open"), true, FirstPage);
            measure(QStringLiteral("next"), false, NextPage);
            measure(QStringLiteral("last"), false, LastPage);
            measure(QStringLiteral("previous"), false, PriorPage);
            measure(QStringLiteral("first"), false, FirstPage);
            if (round == 0) {
                // pageCount and remainder describe the page layout found in round 0.
                out << "# pages=" << state.pageCount << " last_page_rows=" << state.remainder << "\n";
                out.flush();
            }
        }
    } catch (const DbError &e) {
        log << "quillory-bench paging: " << e.message() << "\n";
        return 1;
    }

    for (const QString &a : actions) {
        const double mine = median(ours.value(a));
        const double bare = median(floor.value(a));
        // A zero floor prints ratio 0 instead of dividing.
        out << a << " ratio=" << QString::number(bare > 0 ? mine / bare : 0, 'f', 2)
            << " ours_ms=" << QString::number(mine, 'f', 3) << " floor_ms=" << QString::number(bare, 'f', 3) << "\n";
    }
    // Compares reaching the last page with reaching the first, to show whether position in the
    // table costs time.
    const double first = median(ours.value(QStringLiteral("first")));
    out << "# position: last_ms/first_ms=" << QString::number(first > 0 ? median(ours.value(QStringLiteral("last"))) / first : 0, 'f', 2)
        << "\n";
    out.flush();
    return 0;
}
