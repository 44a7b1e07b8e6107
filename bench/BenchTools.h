#pragma once
#include "SampleLibrary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Database;
class QElapsedTimer;
class QTextStream;
struct DbConfig;

// What every scenario of the benchmark does the same way: timing, the bare statements it compares
// with, the connection to the PostgreSQL server of the environment and the common options.
namespace BenchTools {

double median(QList<double> values);
double msSince(const QElapsedTimer &started);
double timed(const std::function<void()> &action);

// The bare SQL of an action: each statement run on the connection, every value of every row
// read, nothing of ours around it. Returns the milliseconds it took.
double bareSql(const Database &db, const QStringList &statements);

// The server of PGHOST/PGPORT/PGUSER (PGPASSWORD if set), that database.
DbConfig postgresConfig(const QString &database);

// An option of one scenario besides the common ones. A flag has no value name; take gets the
// value (empty for a flag) and says whether it was good.
struct Option {
    QString name;
    QString valueName;
    std::function<bool(const QString &value)> take;
};

// --page-size P (at least 1).
Option pageSizeOption(int &pageSize);

// Reads --engine, --copies, --data and --repeat (1..9999) and the scenario's own options. On a
// bad argument prints it and the usage line and returns false.
bool parseSampleArgs(const QString &scenario, const QStringList &args, SampleOptions &sample, int &repeat,
                     QTextStream &log, const QList<Option> &own = {});

// The sample library of those options, or nullptr after saying why.
std::unique_ptr<Database> openSample(const QString &scenario, const SampleOptions &sample, QTextStream &log);

} // namespace BenchTools
