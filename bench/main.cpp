// quillory-bench: benchmarks on generated sample libraries.
//   quillory-bench --list              names the scenarios
//   quillory-bench SCENARIO [options]  runs one
#include "BrowseBench.h"
#include "DeskBench.h"
#include "MarcBench.h"
#include "PagingBench.h"
#include "StatsBench.h"

#include <QCoreApplication>
#include <QTextStream>
#include <functional>

namespace {

// name is matched against the first argument, summary is printed by --list, and run gets the
// remaining arguments and returns the exit code.
struct Scenario {
    const char *name;
    const char *summary;
    std::function<int(const QStringList &)> run;
};

// The table is built once, on the first call, and --list prints it in this order.
const QList<Scenario> &scenarios()
{
    static const QList<Scenario> all{
        {"paging", "page commands (open, first, next, last, previous) of the book loan list; "
                   "--engine sqlite|postgres --copies N --data DIR --repeat R --page-size P",
         runPagingBench},
        {"desk", "book desk commands (load-reader, add-copy, lend-5, renew-5, return-5) on fresh readers and "
                 "copies; --engine sqlite|postgres --copies N --data DIR --repeat R",
         runDeskBench},
        {"marc-import", "N generated CNMARC book records (GBK) parsed, next to yaz-marcdump, and imported into a fresh "
                        "database; --records N --engine sqlite|postgres|both --data DIR",
         runMarcBench},
        {"browse", "book browser on the copies (open, class, next, last, title, author, isbn); "
                   "--engine sqlite|postgres --copies N --data DIR --repeat R --page-size P",
         runBrowseBench},
        {"stats", "today's figures, money over a year, collection and reader analyses, classes, batches, rankings; "
                  "--engine sqlite|postgres --copies N --data DIR --repeat R",
         runStatsBench},
    };
    return all;
}

// Exit code 2 is the same one the scenarios return for bad options.
int usage(QTextStream &err)
{
    err << "usage: quillory-bench --list | quillory-bench SCENARIO [options]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The program name is dropped, so args holds only what the user typed.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage(err);
    // --list is recognised only as the first argument, and anything after it is ignored.
    if (args.first() == QLatin1String("--list")) {
        for (const Scenario &s : scenarios()) out << s.name << "\t" << s.summary << "\n";
        return 0;
    }
    // takeFirst removes the scenario name, so the scenario sees only its own options.
    const QString name = args.takeFirst();
    // The comparison is exact and case-sensitive.
    for (const Scenario &s : scenarios())
        if (name == QLatin1String(s.name)) return s.run(args);
    err << "quillory-bench: unknown scenario " << name << "\n";
    return usage(err);
}
