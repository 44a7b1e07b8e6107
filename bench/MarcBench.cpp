/*
 * Benchmarks CNMARC import: YAZ writes N synthetic book records in GBK to an ISO 2709 file, then
 * yaz-marcdump's conversion of that file is timed against the in-process MarcReader, MarcRecord
 * and MarcExtractor parse, and finally parse plus MarcImporter batches are timed into a freshly
 * built SQLite or PostgreSQL database. The file is read into memory once, and those bytes feed
 * every parse. Both wall time and CPU time are reported: std::clock for this process and getrusage
 * for the child. Each engine gets a database rebuilt from nothing, so earlier runs never affect an
 * import.
 */
#include "MarcBench.h"

#include "BaseDatabase.h"
#include "BenchTools.h"
#include "Clock.h"
#include "Database.h"
#include "MarcExtractor.h"
#include "MarcImporter.h"
#include "MarcReader.h"
#include "MessageSink.h"
#include "SchemaUpgrade.h"
#include "TIniIo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>
#include <sys/resource.h>

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>

using BenchTools::postgresConfig;

namespace {

// Call numbers, cycled by title: title % 10 picks the one for field 690 $a.
const char *const kClasses[] = {"I247.5", "K825", "TP311", "O13", "G623.2", "H319.4", "F27", "R47", "J22", "D920.4"};
// Publisher name and city pairs, chosen by title % 5; record() puts the city (pub[1]) in 210 $a
// and the name (pub[0]) in 210 $c.
const char *const kPublishers[][2] = {{"人民文学出版社", "北京"}, {"上海译文出版社", "上海"}, {"机械工业出版社", "北京"},
                                      {"浙江少年儿童出版社", "杭州"}, {"中华书局", "北京"}};

// One CNMARC book record as YAZ writes it, field text in GBK.
QByteArray record(yaz_marc_t mt, WRBUF buf, QStringEncoder &gbk, qint64 i)
{
    // The YAZ handle and buffer are shared across calls, so the record left by the previous call
    // is cleared first.
    yaz_marc_reset(mt);
    int a, b, c, d, e, f;
    // The six integers receive values derived from the leader; nothing here reads them.
    yaz_marc_set_leader(mt, "00000nam0 2200000   450 ", &a, &b, &c, &d, &e, &f);
    // Adds one data field with two-character indicators; each subfield is passed as its code byte
    // followed by the GBK bytes of its text.
    auto field = [&](const char *tag, const char *ind, std::initializer_list<std::pair<char, QString>> subfields) {
        yaz_marc_add_datafield(mt, tag, ind, 2);
        for (const auto &[code, text] : subfields) {
            const QByteArray data = QByteArray(1, code) + gbk.encode(text);
            yaz_marc_add_subfield(mt, data.constData(), size_t(data.size()));
        }
    };
    const QString n = QString::number(i);
    // Numbering starts at 1, so title 0 gets only i = 1 and 2, while i = 3, 4 and 5 share title 1;
    // every field except 330 depends on title alone.
    const qint64 title = i / 3;   // three copies of each title
    const auto &pub = kPublishers[title % 5];
    // Price example: title 1 gives CNY11.50 (10 + 1, and 50 for odd titles), title 2 gives
    // CNY12.00, with the second part padded to two digits.
    field("010", "  ", {{'a', QStringLiteral("978-7-%1-%2-0").arg(100 + title % 800).arg(10000 + title % 89999)},
                        {'d', QStringLiteral("CNY%1.%2").arg(10 + title % 90).arg(title % 2 ? 50 : 0, 2, 10, QLatin1Char('0'))}});
    field("101", "0 ", {{'a', QStringLiteral("chi")}});
    field("200", "1 ", {{'a', QStringLiteral("馆藏图书第%1种").arg(title)}, {'f', QStringLiteral("作者%1著").arg(title % 997)}});
    field("210", "  ", {{'a', QString::fromUtf8(pub[1])}, {'c', QString::fromUtf8(pub[0])}, {'d', QString::number(1990 + title % 35)}});
    field("215", "  ", {{'a', QStringLiteral("%1页").arg(100 + title % 500)}, {'d', QStringLiteral("21cm")}});
    field("606", "0 ", {{'a', QStringLiteral("中国文学")}, {'x', QStringLiteral("作品集")}});
    field("690", "  ", {{'a', QString::fromLatin1(kClasses[title % 10])}, {'v', QStringLiteral("5")}});
    // The summary carries the record number, so copies of one title still differ in their bytes.
    field("330", "  ", {{'a', QStringLiteral("本书是第%1号样本记录的内容简介，用于测量导入速度。").arg(n)}});
    // Rewinding empties the shared buffer so it holds only this record's ISO 2709 bytes.
    wrbuf_rewind(buf);
    yaz_marc_write_iso2709(mt, buf);
    // The bytes are copied out because the next call overwrites the buffer.
    return QByteArray(wrbuf_buf(buf), qsizetype(wrbuf_len(buf)));
}

// A fresh database in the current layout, or nullptr with error set.
std::unique_ptr<Database> freshDatabase(const QString &engine, const QString &folder, QString *error)
{
    auto db = std::make_unique<Database>(QStringLiteral("marc-bench-") + engine);
    if (engine == QLatin1String("sqlite")) {
        const QString path = folder + QStringLiteral("/marc-bench.db");
        // Any file from an earlier run is deleted and an empty one created, so the database starts
        // with no tables.
        QFile::remove(path);
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly)) { *error = empty.errorString(); return nullptr; }
        empty.close();
        DbConfig c;
        c.kind = TDBObject::pSQLite;
        c.sqlitePath = path;
        if (!db->open(c)) { *error = db->lastError(); return nullptr; }
    } else {
        const QString name = QStringLiteral("quillory_bench_marc");
        {
            // An administrative connection to the postgres database drops and recreates the bench
            // database; its scope ends before the bench connection opens.
            Database admin(QStringLiteral("marc-bench-admin"));
            if (!admin.open(postgresConfig(QStringLiteral("postgres")))) { *error = admin.lastError(); return nullptr; }
            // The bench database is dropped unconditionally, so every run imports into an empty
            // one.
            admin.exec(QStringLiteral("drop database if exists %1").arg(name));
            admin.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name));
        }
        if (!db->open(postgresConfig(name))) { *error = db->lastError(); return nullptr; }
    }
    // Base tables come first, then UpgradeSchema brings them to the current layout.
    BaseDatabase::createBaseTables(*db);
    // A set.ini holding only an [UPDATE] section is written in the data folder, and its ISBN key
    // is set true before UpgradeSchema reads it.
    QFile ini(folder + QStringLiteral("/set.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[UPDATE]\n") < 0) { *error = ini.errorString(); return nullptr; }
    ini.close();
    TIniIo io;
    io.setIniFilePath(ini.fileName());
    io.WriteBoolKey(QStringLiteral("UPDATE"), QStringLiteral("ISBN"), true);
    UpgradeSchema(*db, io);
    return db;
}

// One field list per record the reader finds; spans that MarcRecord::parse rejects are skipped
// silently, which is why the caller compares the row count with the record count.
QList<QStringList> parseAll(QByteArrayView data)
{
    QList<QStringList> rows;
    MarcExtractor extractor(MarcKind::Book, MarcCharset::Gbk);
    MarcReader reader(data);
    while (const std::optional<MarcSpan> s = reader.next())
        if (const std::optional<MarcRecord> r = MarcRecord::parse(data.sliced(s->offset, s->length)))
            rows.append(extractor.extract(*r));
    return rows;
}

// CPU seconds this process has used: on a machine shared with other work the wall clock
// counts the waits for a processor too.
double cpuSeconds()
{
    // std::clock counts processor time of this process; dividing by CLOCKS_PER_SEC gives seconds.
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// CPU seconds the finished child processes (yaz-marcdump) have used.
double childCpuSeconds()
{
    // RUSAGE_CHILDREN covers only children already waited for, so this is read before the start
    // and after waitForFinished; user and system times are summed, with microseconds scaled to
    // seconds.
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int runMarcBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream log(stderr);
    qint64 records = 100000;
    QString engines = QStringLiteral("both");
    QString dataDir;
    // Each option consumes the following argument; an unknown option, or a --records value that is
    // not a number or is below 1, prints usage and returns 2. A trailing option with no value
    // takes an empty string.
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        bool ok = true;
        if (a == QLatin1String("--records")) { records = next.toLongLong(&ok); ++i; }
        else if (a == QLatin1String("--engine")) { engines = next; ++i; }
        else if (a == QLatin1String("--data")) { dataDir = next; ++i; }
        else ok = false;
        if (!ok || records < 1) {
            log << "quillory-bench marc-import: bad argument " << a << "\n"
                << "usage: quillory-bench marc-import [--records N] [--engine sqlite|postgres|both] [--data DIR]\n";
            return 2;
        }
    }
    if (dataDir.isEmpty()) dataDir = QDir::tempPath() + QStringLiteral("/quillory-bench");
    QDir().mkpath(dataDir);
    const QString path = dataDir + QStringLiteral("/marc-bench.iso");

    // The file: N records in GBK, one per line.
    {
        QElapsedTimer t;
        t.start();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) { log << "cannot write " << path << "\n"; return 1; }
        QStringEncoder gbk("GB18030");
        yaz_marc_t mt = yaz_marc_create();
        WRBUF buf = wrbuf_alloc();
        // Records are numbered from 1, and each record's bytes are followed by a newline.
        for (qint64 i = 1; i <= records; ++i) f.write(record(mt, buf, gbk, i) + '\n');
        wrbuf_destroy(buf);
        yaz_marc_destroy(mt);
        log << "# " << records << " records, " << f.size() / 1024 << " KiB, written in " << t.elapsed() / 1000.0 << " s\n";
    }
    QFile f(path);
    // The whole file is held in memory; the same bytes are parsed in the timing below and again
    // inside each engine's import.
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();

    // yaz-marcdump's own parse of the same file, GBK to UTF-8 in its line format.
    QElapsedTimer t;
    QProcess yaz;
    // Both output streams go to the null device, so the timing covers yaz-marcdump's parse and its
    // GBK to UTF-8 conversion, with no cost for collecting output.
    yaz.setStandardOutputFile(QProcess::nullDevice());
    yaz.setStandardErrorFile(QProcess::nullDevice());
    const double yazCpuStart = childCpuSeconds();
    t.start();
    yaz.start(QStringLiteral("yaz-marcdump"), {QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    // A timeout of -1 waits for as long as the child runs.
    yaz.waitForFinished(-1);
    const double yazSeconds = t.nsecsElapsed() / 1e9;
    // The child's CPU time is the difference between the RUSAGE_CHILDREN totals taken around the
    // run.
    const double yazCpu = childCpuSeconds() - yazCpuStart;

    t.restart();
    const double parseCpuStart = cpuSeconds();
    QList<QStringList> rows = parseAll(data);
    const double parseSeconds = t.nsecsElapsed() / 1e9;
    const double parseCpu = cpuSeconds() - parseCpuStart;
    if (rows.size() != records) log << "# parsed " << rows.size() << " of " << records << " records\n";
    // Worked example: 100000 records parsed in 2 s by ours and 1 s by yaz-marcdump give 50000 and
    // 100000 records per second, and ratio = 100000 / 50000 = 2.00, so ours takes twice as long.
    const double ours = records / parseSeconds, theirs = records / yazSeconds;
    out << "parse records_per_s=" << qRound64(ours) << " yaz_records_per_s=" << qRound64(theirs)
        << " ratio=" << QString::number(theirs / ours, 'f', 2) << "  (ours " << parseSeconds << " s, yaz-marcdump "
        << yazSeconds << " s; ratio = time ours / time yaz; ours " << parseCpu << " s of CPU)\n"
        << "parse cpu_ratio=" << QString::number(parseCpu / yazCpu, 'f', 2) << "  (CPU seconds ours " << parseCpu
        << " / yaz-marcdump " << yazCpu << ")\n";
    out.flush();

    // Importer messages go to this sink for as long as scope lives.
    ScriptedMessageSink messages;
    ScopedMessageSink scope(&messages);
    // A fixed clock makes every date the importer writes the same on each run.
    FixedClock clock{QDateTime(QDate(2024, 6, 15), QTime(9, 0))};
    QStringList which;
    // With --engine both, PostgreSQL is skipped when PGHOST is empty; naming postgres alone tries
    // it regardless.
    if (engines == QLatin1String("both") || engines == QLatin1String("sqlite")) which << QStringLiteral("sqlite");
    if (engines == QLatin1String("both") || engines == QLatin1String("postgres")) {
        if (qEnvironmentVariableIsEmpty("PGHOST") && engines == QLatin1String("both"))
            log << "# postgres skipped: PGHOST is not set\n";
        else which << QStringLiteral("postgres");
    }
    for (const QString &engine : which) {
        QString error;
        std::unique_ptr<Database> db;
        try {
            db = freshDatabase(engine, dataDir, &error);
        } catch (const DbError &e) {
            error = e.message();
        }
        // The first engine that cannot be set up ends the whole run with 1, so later engines are
        // not measured.
        if (!db) { log << "# " << engine << ": " << error << "\n"; return 1; }
        const MarcImporter importer(*db, clock, messages, MarcKind::Book, 6);
        t.restart();
        const double cpuStart = cpuSeconds();
        // Parsing is repeated inside the timed region, so the import rate covers parse and import
        // together.
        const QList<QStringList> parsed = parseAll(data);
        int imported = 0, failed = 0;
        const int batch = MarcImporter::batchSize(*db);
        // Rows go in slices of the engine's batch size; a batch that reports stopped ends the
        // import, and the counts then cover only the batches done.
        for (qsizetype at = 0; at < parsed.size(); at += batch) {
            const MarcImporter::BatchResult r = importer.importBatch(parsed.mid(at, batch));
            imported += r.imported;
            failed += int(r.failures.size());
            if (r.stopped) break;
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpuStart;
        out << "import engine=" << engine << " records_per_s=" << qRound64(imported / seconds) << " imported=" << imported
            << " failed=" << failed << " seconds=" << seconds << " cpu_s=" << cpu
            << " records_per_cpu_s=" << qRound64(imported / cpu) << "\n";
        out.flush();
    }
    return 0;
}
