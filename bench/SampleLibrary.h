#pragma once
#include <QString>
#include <memory>

class Database;
class QTextStream;

// Where the benchmark's sample library lives and how big it is.
struct SampleOptions {
    QString engine = QStringLiteral("sqlite");   // "sqlite" or "postgres"
    qint64 copies = 100000;                       // rows of 图书资料; about as many loans
    QString dataDir;                              // SQLite files ("" = $TMPDIR/quillory-bench)
};

// A generated library: 图书资料 with `copies` copies, 读者资料 with one reader per 20 copies,
// 图书借阅信息 with `copies` loans (newest 3% not yet returned), in the base layout. SQLite: one
// file per size under the data folder; PostgreSQL (PGHOST/PGPORT/PGUSER): database
// quillory_bench, created when missing. A library of the right size is reused, any other is
// replaced. Returns the open database, or nullptr with *error set.
std::unique_ptr<Database> openSampleLibrary(const SampleOptions &definition, QTextStream &log, QString *error);

// The number of loan rows a library of that many copies holds.
qint64 sampleLoanCount(qint64 copies);
