#pragma once
#include <QString>
#include <memory>

class Database;
class QTextStream;

// Where the benchmark's sample library lives and how big it is.
struct SampleOptions {
    QString engine = QStringLiteral("sqlite");   // "sqlite" or "postgres"
    qint64 copies = 100000;                       // rows of 图书资料
    QString dataDir;                              // SQLite files ("" = $TMPDIR/quillory-bench)
};

// A generated library in the current layout (base tables and upgrade):
// - 图书资料: `copies` copies, five per title;
// - 读者类型: 学生, 教师, 普通读者 and the package type 包租读者;
// - 读者资料: one reader per 10 copies (at least 50, at most 100 000); the readers of the
//   package type hold a package (包租=true, 当前可用量 left), with their rows in 包租充值;
// - 图书借阅信息: 2.5 loans per copy, the newest 3 % not yet returned; every tenth loan was
//   renewed once (图书续借记录); 预定记录: one reservation per two readers, mostly fulfilled.
// SQLite: one file per size and layout version under the data folder; PostgreSQL
// (PGHOST/PGPORT/PGUSER): database quillory_bench, created when missing. A library generated
// with the same options and layout version (recorded in bench_layout) is reused, any other is
// replaced. Returns the open database, or nullptr with *error set.
std::unique_ptr<Database> openSampleLibrary(const SampleOptions &definition, QTextStream &log, QString *error);

// The number of loan rows and readers a library of that many copies holds.
qint64 sampleLoanCount(qint64 copies);
qint64 sampleReaderCount(qint64 copies);
