/*
 * Helpers for the bench scenarios: wall-clock timing of an action or of raw SQL, the median of
 * timing samples, a PostgreSQL configuration taken from the standard PG environment variables,
 * opening the sample library with any error logged, and command-line parsing. parseSampleArgs
 * reads the shared options into SampleOptions and the repeat count. Any other argument is matched
 * against the scenario's own Option entries, whose take callback stores and validates the value,
 * as pageSizeOption shows.
 */
#include "BenchTools.h"

#include "Database.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>

namespace BenchTools {

double median(QList<double> v)
{
    // The list is taken by value, so sorting leaves the caller's list alone. {3,1,2} gives 2;
    // {4,1,3,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5; an empty list gives 0.
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// Nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
double msSince(const QElapsedTimer &started) { return double(started.nsecsElapsed()) / 1e6; }

double timed(const std::function<void()> &action)
{
    QElapsedTimer t;
    t.start();
    action();
    return msSince(t);
}

double bareSql(const Database &db, const QStringList &statements)
{
    QElapsedTimer t;
    t.start();
    for (const QString &sql : statements) {
        // Runs on the raw handle, bypassing Database's own query calls. Forward-only, and every
        // value of every row is read, so fetch cost is part of the time. The first failing
        // statement throws DbError.
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        if (!q.exec(sql)) throw DbError(QStringLiteral("floor statement failed"), sql);
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c) (void)q.value(c);
    }
    return msSince(t);
}

DbConfig postgresConfig(const QString &database)
{
    DbConfig c;
    c.kind = TDBObject::pPostgres;
    c.server = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    // A PGHOST starting with '/' is a socket directory and gets no port. PGHOST=db with
    // PGPORT=5433 gives "db:5433".
    if (!qEnvironmentVariableIsEmpty("PGPORT") && !c.server.startsWith(QLatin1Char('/')))
        c.server += QLatin1Char(':') + qEnvironmentVariable("PGPORT");
    c.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    c.password = qEnvironmentVariable("PGPASSWORD");
    // An unset or empty PGPASSWORD means connect without a password.
    c.noPassword = c.password.isEmpty();
    c.database = database;
    return c;
}

Option pageSizeOption(int &pageSize)
{
    return {QStringLiteral("--page-size"), QStringLiteral("P"), [&pageSize](const QString &v) {
                bool ok = false;
                // pageSize is assigned even when the value is refused. "0" or "abc" fail, "20"
                // passes. The reference must outlive the returned Option.
                pageSize = v.toInt(&ok);
                return ok && pageSize >= 1;
            }};
}

std::unique_ptr<Database> openSample(const QString &scenario, const SampleOptions &sample, QTextStream &log)
{
    QString error;
    std::unique_ptr<Database> db = openSampleLibrary(sample, log, &error);
    // On failure a null pointer is returned after the error is logged under the scenario's name.
    if (!db) log << "quillory-bench " << scenario << ": " << error << "\n";
    return db;
}

bool parseSampleArgs(const QString &scenario, const QStringList &args, SampleOptions &sample, int &repeat,
                     QTextStream &log, const QList<Option> &own)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        // next is empty when the flag is the last argument. A trailing "--copies" then fails to
        // parse and prints the usage; a trailing "--engine" sets an empty engine, which is not
        // checked here.
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        bool ok = true;
        if (a == QLatin1String("--engine")) { sample.engine = next; ++i; }
        else if (a == QLatin1String("--copies")) { sample.copies = next.toLongLong(&ok); ++i; }
        else if (a == QLatin1String("--data")) { sample.dataDir = next; ++i; }
        else if (a == QLatin1String("--repeat")) { repeat = next.toInt(&ok); ++i; }
        else {
            // Scenario options are matched by exact name. A valueless option is given an empty
            // string and does not consume the next argument.
            const auto o = std::find_if(own.begin(), own.end(), [&](const Option &x) { return x.name == a; });
            if (o == own.end()) ok = false;
            else if (o->valueName.isEmpty()) ok = o->take(QString());
            else { ok = o->take(next); ++i; }
        }
        // Checked after each argument, so parsing stops at the first bad one. repeat must be 1 to
        // 9999, copies at least 1, and the usage line lists the scenario's own options after the
        // shared ones.
        if (!ok || sample.copies < 1 || repeat < 1 || repeat > 9999) {
            QString usage = QStringLiteral("usage: quillory-bench %1 [--engine sqlite|postgres] [--copies N] [--data DIR] [--repeat R]")
                                .arg(scenario);
            for (const Option &x : own)
                usage += x.valueName.isEmpty() ? QStringLiteral(" [%1]").arg(x.name)
                                               : QStringLiteral(" [%1 %2]").arg(x.name, x.valueName);
            log << "quillory-bench " << scenario << ": bad argument " << a << "\n" << usage << "\n";
            return false;
        }
    }
    return true;
}

} // namespace BenchTools
