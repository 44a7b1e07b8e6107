/*
 * Builds or reuses a deterministic sample library for the benchmarks: reader types, readers with
 * packages and reservations, book copies, loans and renewals, with every value computed from its
 * row number. openSampleLibrary picks a SQLite file or a PostgreSQL database. It reuses that store
 * when the bench_layout marker matches the layout version and copy count, and otherwise
 * regenerates it through generate. generate drops the ix_ and search indexes, bulk-loads each
 * table with BatchInsert inside inChunks transactions, and then rebuilds the indexes. It gathers
 * statistics and writes the marker last.
 */
#include "SampleLibrary.h"

#include "BaseDatabase.h"
#include "BenchTools.h"
#include "Database.h"
#include "Money.h"
#include "SchemaUpgrade.h"
#include "SearchIndex.h"
#include "SqlDate.h"
#include "TIniIo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

using BenchTools::postgresConfig;

namespace {

// ---- Sample values: pure functions of a row number, so loans can repeat what a copy or a
// reader holds without looking it up. ----

const char *const kPrefixes[] = {"中国", "世界", "现代", "古代", "实用", "简明", "基础", "高等"};
// With 8 prefixes, 16 subjects and 6 suffixes there are 768 title stems, and bookTitle walks them.
const char *const kSubjects[] = {"文学史", "数学", "物理学", "化学", "经济学", "哲学", "历史", "地理",
                                 "计算机科学", "音乐", "美术", "教育学", "心理学", "医学", "农业技术", "机械设计"};
const char *const kSuffixes[] = {"", "教程", "概论", "导论", "研究", "手册"};
// Pairs of class letter and class name; classOf chooses among the 22 by title.
const char *const kClasses[][2] = {
    {"A", "马列主义"}, {"B", "哲学"}, {"C", "社会科学总论"}, {"D", "政治法律"}, {"E", "军事"}, {"F", "经济"},
    {"G", "文化教育"}, {"H", "语言文字"}, {"I", "文学"}, {"J", "艺术"}, {"K", "历史地理"}, {"N", "自然科学总论"},
    {"O", "数理化"}, {"P", "天文地球"}, {"Q", "生物科学"}, {"R", "医药卫生"}, {"S", "农业科学"}, {"T", "工业技术"},
    {"U", "交通运输"}, {"V", "航空航天"}, {"X", "环境科学"}, {"Z", "综合性图书"}};
// The 16 surnames and the 24 given names below combine in personName.
const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
const char *const kGivens[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳", "勇", "军", "杰", "娟", "涛",
                               "明", "超", "秀英", "桂英", "志强", "建华", "晓东", "海燕", "文博"};
// Publisher name and city pairs, chosen by title modulo 8.
const char *const kPublishers[][2] = {{"人民文学出版社", "北京"}, {"商务印书馆", "北京"}, {"中华书局", "北京"},
                                      {"科学出版社", "北京"}, {"上海译文出版社", "上海"}, {"译林出版社", "南京"},
                                      {"浙江教育出版社", "杭州"}, {"四川人民出版社", "成都"}};
// The last type is the package type: its readers borrow from a prepaid package.
const char *const kTypes[] = {"学生", "教师", "普通读者", "包租读者"};
// Index of the package type in kTypes; typeOf and packageReader both use r % 4, so readers 3, 7,
// 11 and so on are package readers.
const qint64 kPackageType = 3;

// Raised whenever the generated content changes, so that older sample libraries are replaced.
const int kLayoutVersion = 2;
// Marks a finished library with its layout version and copy count.
const QString kLayoutTable = QStringLiteral("bench_layout");

// Element count of a built-in array, as qint64 for the modulo arithmetic below.
template <typename T, size_t N> constexpr qint64 countOf(T (&)[N]) { return qint64(N); }

QString u(const char *s) { return QString::fromUtf8(s); }

// Generated dates are placed by counting days from kFirstDay, mostly modulo kSpanDays.
const QDate kFirstDay(2015, 1, 1);
const int kSpanDays = 3650;
// Copies 1 to 5 share title 0, copies 6 to 10 share title 1, and so on.
const int kCopiesPerTitle = 5;

qint64 titleOf(qint64 copy) { return (copy - 1) / kCopiesPerTitle; }
// Eight-digit zero-padded copy number: copy 42 gives 00000042.
QString bookNumber(qint64 copy) { return QStringLiteral("%1").arg(copy, 8, 10, QLatin1Char('0')); }
QString bookTitle(qint64 copy)
{
    // The three indexes below are the mixed-radix digits of t modulo 768, and 7919 shares no
    // factor with 768, so the titles in each run of 768 get distinct stems. The volume suffix
    // separates the runs, starting at 第2卷 for titles 768 to 1535.
    const qint64 t = titleOf(copy) * 7919;
    QString s = u(kPrefixes[t % countOf(kPrefixes)]) + u(kSubjects[(t / 8) % countOf(kSubjects)])
        + u(kSuffixes[(t / 128) % countOf(kSuffixes)]);
    const qint64 volume = titleOf(copy) / 768;
    if (volume > 0) s += QStringLiteral("（第%1卷）").arg(volume + 1);
    return s;
}
QString isbn(qint64 copy)
{
    // Twelve digits: 9787 and the title modulo 10^8, zero-padded to eight, so all copies of a
    // title share one ISBN.
    const QString body = QStringLiteral("9787%1").arg(titleOf(copy) % 100000000, 8, 10, QLatin1Char('0'));
    int sum = 0;
    // ISBN-13 check digit with weights alternating 1 and 3. Title 0 gives 9787 and eight zeros:
    // sum 9 + 21 + 8 + 21 = 59, check (10 - 9) % 10 = 1, so the result is 9787000000001.
    for (int i = 0; i < 12; ++i) sum += (body.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}
// 13 times title modulo 22; since 13 and 22 are coprime, any 22 consecutive titles cover every
// class once.
int classOf(qint64 copy) { return int((titleOf(copy) * 13) % countOf(kClasses)); }
QString readerNumber(qint64 r) { return QStringLiteral("R%1").arg(r, 6, 10, QLatin1Char('0')); }
// Surname by n % 16, given name by 31n % 24.
QString personName(qint64 n) { return u(kSurnames[n % countOf(kSurnames)]) + u(kGivens[(n * 31) % countOf(kGivens)]); }
QString sexOf(qint64 r) { return r % 2 ? QStringLiteral("男") : QStringLiteral("女"); }
QString typeOf(qint64 r) { return u(kTypes[r % countOf(kTypes)]); }

// One reader per ten copies, at least 50 and at most 100000: 100 copies give 50 readers, 10000
// copies give 1000.
qint64 readerCount(qint64 copies) { return std::clamp<qint64>(copies / 10, 50, 100000); }
bool packageReader(qint64 r) { return r % countOf(kTypes) == kPackageType; }

// A small pseudo-random step (the same library on every run).
quint64 mix(quint64 x)
{
    x ^= x >> 33; x *= 0xff51afd7ed558ccdULL; x ^= x >> 33; x *= 0xc4ceb9fe1a85ec53ULL; x ^= x >> 33;
    return x;
}

// Multi-row inserts through one prepared statement reused for every full batch.
class BatchInsert {
public:
    // Rows per statement keep each statement at about 3000 bound values or fewer, with at least
    // one row: 16 columns give 187 rows (2992 values). The full-batch statement is prepared once
    // here, and a failed prepare throws DbError naming the table.
    BatchInsert(const Database &db, const QString &table, const QStringList &columns)
        : db_(db), table_(table), columns_(columns), batch_(std::max(1, 3000 / int(columns.size()))), full_(db.handle())
    {
        if (!full_.prepare(sqlFor(batch_))) throw DbError(full_.lastError().text(), table);
    }
    void add(const QVariantList &row)
    {
        // Values are appended flat, so each row must carry exactly one value per column or the
        // bindings fall out of step with the placeholders.
        pending_ += row;
        // A full batch runs at once through the prepared statement, and the buffer starts over.
        if (++rows_ == batch_) {
            run(full_);
            pending_.clear();
            rows_ = 0;
        }
    }
    void finish()
    {
        // Leftover rows, fewer than a batch, get a statement prepared for their exact count; with
        // none pending, nothing runs.
        if (rows_ == 0) return;
        QSqlQuery rest(db_.handle());
        if (!rest.prepare(sqlFor(rows_))) throw DbError(rest.lastError().text(), table_);
        run(rest);
        pending_.clear();
        rows_ = 0;
    }

private:
    QString sqlFor(int rows) const
    {
        // Example: columns a,b and 2 rows give insert into T (a,b) values (?,?),(?,?).
        const QString one = QLatin1Char('(') + QStringList(columns_.size(), QStringLiteral("?")).join(',') + QLatin1Char(')');
        return QStringLiteral("insert into %1 (%2) values ").arg(table_, columns_.join(','))
            + QStringList(rows, one).join(',');
    }
    void run(QSqlQuery &q)
    {
        // Placeholder positions follow the flattened row order.
        for (int i = 0; i < pending_.size(); ++i) q.bindValue(i, pending_.at(i));
        if (!q.exec()) throw DbError(q.lastError().text(), table_);
    }
    // The database is held by reference, so it must outlive the inserter.
    const Database &db_;
    QString table_;
    QStringList columns_;
    int batch_;
    QSqlQuery full_;
    QVariantList pending_;
    int rows_ = 0;
};

// Runs fill(i) for i in 1..count, committing every chunk so the journal stays small.
template <typename F> void inChunks(const Database &db, qint64 count, F fill)
{
    // No rows means no transaction and no flush call.
    if (count <= 0) return;
    // Example: 250000 rows run as 1..100000, 100001..200000 and 200001..250000, three
    // transactions; fill(0) runs last in each, so pending rows are written before that chunk
    // commits.
    const qint64 chunk = 100000;
    for (qint64 start = 1; start <= count; start += chunk) {
        Transaction tx(db);
        for (qint64 i = start; i < start + chunk && i <= count; ++i) fill(i);
        fill(0);   // 0: flush
        tx.commit();
    }
}

// An index name and the statement that recreates it.
struct SavedIndex { QString name; QString ddl; };

// The secondary indexes of a table (ours are named ix_...); dropped during the bulk load and
// built again afterwards, which is much faster than keeping them up to date row by row.
QList<SavedIndex> secondaryIndexes(const Database &db, const QString &table)
{
    QList<SavedIndex> out;
    // In SQLite's sqlite_master, indexes created automatically for constraints have no sql and are
    // left out; PostgreSQL is read through pg_indexes for the public schema.
    QSqlQuery q = db.kind() == TDBObject::pSQLite
        ? db.run(QStringLiteral("select name, sql from sqlite_master where type='index' and tbl_name=? and sql is not null"),
                 {table})
        : db.run(QStringLiteral("select indexname, indexdef from pg_indexes where schemaname='public' and tablename=?"),
                 {table});
    while (q.next())
        if (q.value(0).toString().startsWith(QLatin1String("ix_"))) out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Creates the current layout on an empty database: the base tables, then the upgrade (with a
// throw-away set.ini whose one-time ISBN rewrite is marked done: there are no copies yet).
void createLayout(const Database &db)
{
    BaseDatabase::createBaseTables(db);
    // The temporary folder and its set.ini are removed when this function returns; only
    // UpgradeSchema reads the file.
    QTemporaryDir dir;
    if (!dir.isValid()) throw DbError(QStringLiteral("cannot create a temporary folder for set.ini"), QString());
    QFile f(dir.filePath(QStringLiteral("set.ini")));
    if (!f.open(QIODevice::WriteOnly) || f.write("[UPDATE]\n") < 0)
        throw DbError(QStringLiteral("cannot write %1").arg(f.fileName()), QString());
    f.close();
    TIniIo ini;
    ini.setIniFilePath(f.fileName());
    ini.WriteBoolKey(QStringLiteral("UPDATE"), QStringLiteral("ISBN"), true);
    UpgradeSchema(db, ini);
}

void generate(const Database &db, qint64 copies, QTextStream &log)
{
    QElapsedTimer timer;
    timer.start();
    createLayout(db);
    // The trigram indexes of the copies are filled once after the load, not row by row.
    SearchIndex::drop(db);
    const QStringList bulkTables{QStringLiteral("图书资料"), QStringLiteral("读者资料"), QStringLiteral("图书借阅信息"),
                                 QStringLiteral("图书续借记录"), QStringLiteral("预定记录"), QStringLiteral("包租充值")};
    QList<SavedIndex> indexes;
    // Indexes of all bulk tables are collected before any is dropped; the saved DDL is replayed
    // after the load.
    for (const QString &t : bulkTables) indexes += secondaryIndexes(db, t);
    for (const SavedIndex &ix : indexes) db.exec(QStringLiteral("drop index ") + ix.name);

    {
        Transaction tx(db);
        // Four reader types; type i may borrow 5 + 5i books, and only the package type gets a
        // package fee and a volume of 50.
        for (qint64 i = 0; i < countOf(kTypes); ++i) {
            const bool package = i == kPackageType;
            db.exec(QStringLiteral("insert into 读者类型 (类型名称,办证押金,图书可借数量,期刊可借数量,图书可借天数,期刊可借天数,"
                                   "图书每日租金,期刊每日租金,图书超期罚金,期刊超期罚金,期限限制,有效期限,包租,包租金,包租量) "
                                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {u(kTypes[i]), Money::fromYuan(100).toDb(), 5 + 5 * int(i), 3, 30, 15, Money::fromYuan(0, 10).toDb(),
                     Money::fromYuan(0, 10).toDb(), Money::fromYuan(0, 20).toDb(), Money::fromYuan(0, 20).toDb(),
                     QStringLiteral("有"), 12, package, package ? Money::fromYuan(100).toDb() : Money().toDb(),
                     package ? 50 : 0});
        }
        tx.commit();
    }

    const qint64 readers = readerCount(copies);
    BatchInsert readerRows(db, QStringLiteral("读者资料"),
                           {"编号", "姓名", "性别", "类型", "状态", "押金", "有效期限制", "办证日期", "截止日期",
                            "单位部门", "联系电话", "借阅次数", "包租", "当前包租量", "当前可用量", "当前已用量"});
    BatchInsert packageRows(db, QStringLiteral("包租充值"),
                            {"状态", "读者编号", "姓名", "性别", "读者类型", "充值日期", "充值金额", "包租量", "可用量",
                             "已用量", "生效日期", "失效日期", "操作员"});
    BatchInsert reservationRows(db, QStringLiteral("预定记录"),
                                {"读者编号", "读者姓名", "书籍编号", "书籍名称", "类型", "预定日期", "状态"});
    qint64 packages = 0, reservations = 0;
    // Readers, their packages and their reservations are written in one chunked pass; r = 0 is the
    // flush call from inChunks.
    inChunks(db, readers, [&](qint64 r) {
        if (r == 0) { readerRows.finish(); packageRows.finish(); reservationRows.finish(); return; }
        const QDate issued = kFirstDay.addDays(r % kSpanDays);
        const bool package = packageReader(r);
        // A package reader's counters: used = r % 30 and available = 50 - used, so reader 3 has
        // used 3 and has 47 left.
        const int used = int(r % 30);
        readerRows.add({readerNumber(r), personName(r), sexOf(r), typeOf(r), QStringLiteral("正常"),
                        Money::fromYuan(100).toDb(), QStringLiteral("有"), SqlDate::bindDate(issued),
                        SqlDate::bindDate(issued.addYears(12)), QStringLiteral("第%1班").arg(r % 40 + 1),
                        QStringLiteral("1380000%1").arg(r % 10000, 4, 10, QLatin1Char('0')), int(r % 50), package,
                        package ? 50 : 0, package ? 50 - used : 0, package ? used : 0});
        if (package) {
            // An older package used up, then the one in force.
            for (int k = 0; k < 2; ++k) {
                const QDate paid = issued.addMonths(k * 6);
                packageRows.add({k ? QStringLiteral("有效") : QStringLiteral("失效"), readerNumber(r), personName(r), sexOf(r),
                                 typeOf(r), SqlDate::bindDate(paid), Money::fromYuan(100).toDb(), 50, k ? 50 - used : 0,
                                 k ? used : 50, SqlDate::bindDate(paid), SqlDate::bindDate(paid.addYears(1)),
                                 QStringLiteral("超级用户")});
                ++packages;
            }
        }
        // Each even reader reserves one copy chosen by mix; the copy rows are inserted later,
        // which works because bookNumber and bookTitle depend on the copy number alone.
        if (r % 2 == 0) {
            const qint64 copy = qint64(mix(quint64(r)) % quint64(copies)) + 1;
            reservationRows.add({readerNumber(r), personName(r), bookNumber(copy), bookTitle(copy), QStringLiteral("图书"),
                                 SqlDate::bindDate(issued.addDays(30)),
                                 r % 50 == 0 ? QStringLiteral("有效") : r % 3 ? QStringLiteral("生效") : QStringLiteral("失效")});
            ++reservations;
        }
    });
    log << "# readers: " << readers << " rows, packages: " << packages << ", reservations: " << reservations << ", "
        << timer.elapsed() / 1000.0 << " s\n";
    log.flush();

    BatchInsert bookRows(db, QStringLiteral("图书资料"),
                         {"状态", "图书编号", "图书名称", "标准ISBN", "ISBN", "作者信息", "分类号", "分类名", "种次号", "索书号",
                          "定价", "出版社", "出版地", "出版年", "页码", "开本", "版次", "语种", "存放位置", "入库时间",
                          "借出次数"});
    inChunks(db, copies, [&](qint64 i) {
        if (i == 0) { bookRows.finish(); return; }
        const int c = classOf(i);
        const qint64 t = titleOf(i);
        // Running number within a class is t / 22 + 1; since each block of 22 titles covers every
        // class once, class and running number together identify one title.
        const qint64 running = t / countOf(kClasses) + 1;
        const auto &pub = kPublishers[t % countOf(kPublishers)];
        // About one copy in 30, picked by mix, is marked 借出; the call number repeats the class
        // code followed by /running.
        bookRows.add({mix(quint64(i)) % 30 == 0 ? QStringLiteral("借出") : QStringLiteral("在馆"), bookNumber(i),
                      bookTitle(i), isbn(i), isbn(i), personName(t * 7 + 3) + QStringLiteral("著"),
                      u(kClasses[c][0]) + QString::number(t % 9 + 1), u(kClasses[c][1]), int(running),
                      u(kClasses[c][0]) + QString::number(t % 9 + 1) + QLatin1Char('/') + QString::number(running),
                      Money::fromYuan(20 + t % 80, int(t % 2) * 50).toDb(), u(pub[0]), u(pub[1]),
                      QString::number(1990 + t % 35), QString::number(120 + t % 600), QStringLiteral("16开"),
                      QStringLiteral("第1版"), QStringLiteral("中文"), QStringLiteral("第%1书库").arg(c % 4 + 1),
                      SqlDate::bindDate(kFirstDay.addDays(i % kSpanDays)), int(mix(quint64(i)) % 40)});
    });
    log << "# copies: " << copies << " rows, " << timer.elapsed() / 1000.0 << " s\n";
    log.flush();

    const qint64 loans = sampleLoanCount(copies);
    // Three percent of loans stay open: 1000 copies give 2500 loans, of which 75 are open.
    const qint64 open = loans * 3 / 100;
    BatchInsert loanRows(db, QStringLiteral("图书借阅信息"),
                         {"状态", "读者类型", "读者编号", "姓名", "性别", "图书编号", "图书名称", "标准ISBN", "分类名",
                          "借出日期", "应还日期", "实还日期", "借阅天数", "借阅租金", "超期天数", "超期罚金", "操作员"});
    BatchInsert renewalRows(db, QStringLiteral("图书续借记录"),
                            {"续借日期", "读者编号", "读者类型", "读者姓名", "读者性别", "图书编号", "图书名称", "标准ISBN",
                             "分类名", "借阅日期", "续借前应还日期", "续借后应还日期", "操作员"});
    qint64 renewals = 0;
    inChunks(db, loans, [&](qint64 j) {
        if (j == 0) { loanRows.finish(); renewalRows.finish(); return; }
        // One mixed hash per loan: its low bits pick the copy, the bits from 20 up pick the
        // reader, and the bits from 40 up pick the loan length.
        const quint64 h = mix(quint64(j) * 2654435761ULL);
        const qint64 copy = qint64(h % quint64(copies)) + 1;
        const qint64 reader = qint64((h >> 20) % quint64(readers)) + 1;
        // Lending dates rise with j across the span: loan j falls j * 3650 / loans days after
        // kFirstDay, so the last loan falls on day 3650.
        const QDate lent = kFirstDay.addDays(j * kSpanDays / loans);
        // Only the highest-numbered loans, which are also the most recent, stay unreturned.
        const bool returned = j <= loans - open;
        // Returned loans last 1 to 45 days and are overdue past 30; open loans have 0 days and a
        // null return date typed as a string.
        const int days = returned ? int(1 + (h >> 40) % 45) : 0;
        const int overdue = std::max(0, days - 30);
        loanRows.add({returned ? QStringLiteral("已还") : QStringLiteral("未还"), typeOf(reader), readerNumber(reader),
                      personName(reader), sexOf(reader), bookNumber(copy), bookTitle(copy), isbn(copy),
                      u(kClasses[classOf(copy)][1]), SqlDate::bindDate(lent), SqlDate::bindDate(lent.addDays(30)),
                      returned ? SqlDate::bindDate(lent.addDays(days)) : QVariant(QMetaType(QMetaType::QString)), days,
                      Money::fromUnits(days * 1000).toDb(), overdue, Money::fromUnits(overdue * 2000).toDb(),
                      QStringLiteral("超级用户")});
        // Every tenth loan gets one renewal 20 days after lending, which moves the due date from
        // lent + 30 to renewal + 30 days.
        if (j % 10 == 0) {
            const QDate on = lent.addDays(20);
            renewalRows.add({SqlDate::bindDate(on), readerNumber(reader), typeOf(reader), personName(reader), sexOf(reader),
                             bookNumber(copy), bookTitle(copy), isbn(copy), u(kClasses[classOf(copy)][1]),
                             SqlDate::bindDate(lent), SqlDate::bindDate(lent.addDays(30)), SqlDate::bindDate(on.addDays(30)),
                             QStringLiteral("超级用户")});
            ++renewals;
        }
    });
    log << "# loans: " << loans << " rows, renewals: " << renewals << ", " << timer.elapsed() / 1000.0 << " s\n";
    log.flush();

    // Indexes come back only after all rows are in, followed by the search index and statistics.
    for (const SavedIndex &ix : indexes) db.exec(ix.ddl);
    SearchIndex::ensure(db);
    db.exec(QStringLiteral("analyze"));
    {
        // The marker is written last, so hasLayout never accepts an interrupted generation.
        Transaction tx(db);
        db.exec(QStringLiteral("create table %1 (version int, copies bigint)").arg(kLayoutTable));
        db.exec(QStringLiteral("insert into %1 (version, copies) values (?, ?)").arg(kLayoutTable), {kLayoutVersion, copies});
        tx.commit();
    }
    log << "# indexes and statistics: " << timer.elapsed() / 1000.0 << " s\n";
    log.flush();
}

// A library generated by this layout version with these options. The desk benchmark adds rows
// while it runs and removes them afterwards, so the row counts are not the test.
bool hasLayout(const Database &db, qint64 copies)
{
    try {
        // Any failure during the check counts as no layout, so the caller regenerates.
        if (!db.hasTable(kLayoutTable)) return false;
        QSqlQuery q = db.run(QStringLiteral("select version, copies from %1").arg(kLayoutTable));
        return q.next() && q.value(0).toInt() == kLayoutVersion && q.value(1).toLongLong() == copies;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace

// Two and a half loans per copy, rounded down: 1001 copies give 2502.
qint64 sampleLoanCount(qint64 copies) { return copies * 5 / 2; }
qint64 sampleReaderCount(qint64 copies) { return readerCount(copies); }

std::unique_ptr<Database> openSampleLibrary(const SampleOptions &definition, QTextStream &log, QString *error)
{
    auto db = std::make_unique<Database>(QStringLiteral("bench"));
    try {
        if (definition.engine == QLatin1String("sqlite")) {
            QString dir = definition.dataDir;
            // Default folder: quillory-bench under TMPDIR, or under the system temporary path when
            // TMPDIR is unset.
            if (dir.isEmpty())
                dir = QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(QStringLiteral("quillory-bench"));
            if (!QDir().mkpath(dir)) {
                *error = QStringLiteral("cannot create the data folder %1").arg(dir);
                return nullptr;
            }
            DbConfig c;
            c.kind = TDBObject::pSQLite;
            // Files of an older layout are not read any more: remove the one of this size.
            const QString old = QDir(dir).filePath(QStringLiteral("paging-%1.db").arg(definition.copies));
            // Removes paging-N.db for this copy count along with its WAL and shared-memory files.
            for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(old + QLatin1String(suffix));
            // The file name carries the layout version and copy count, for example
            // sample-v2-1000.db.
            c.sqlitePath = QDir(dir).filePath(QStringLiteral("sample-v%1-%2.db").arg(kLayoutVersion).arg(definition.copies));
            // The file is reused only if it exists, opens and carries a matching marker; otherwise
            // it is closed and rebuilt from an empty file.
            if (QFile::exists(c.sqlitePath) && db->open(c) && hasLayout(*db, definition.copies)) {
                log << "# reusing " << c.sqlitePath << "\n";
                log.flush();
                return db;
            }
            db->close();
            for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(c.sqlitePath + QLatin1String(suffix));
            QFile f(c.sqlitePath);
            if (!f.open(QIODevice::WriteOnly)) {
                *error = QStringLiteral("cannot write %1").arg(c.sqlitePath);
                return nullptr;
            }
            f.close();
            if (!db->open(c)) {
                *error = db->lastError();
                return nullptr;
            }
            log << "# generating " << c.sqlitePath << "\n";
            // For the load only, synchronous writes are off and the page cache is about 200 MB (a
            // negative cache_size counts KiB); afterwards the WAL is checkpointed and truncated.
            db->run(QStringLiteral("PRAGMA synchronous=OFF"));
            db->run(QStringLiteral("PRAGMA cache_size=-200000"));
            generate(*db, definition.copies, log);
            db->run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db->run(QStringLiteral("PRAGMA synchronous=FULL"));   // as Database::open leaves it
            return db;
        }

        if (definition.engine != QLatin1String("postgres")) {
            *error = QStringLiteral("unknown engine %1 (sqlite or postgres)").arg(definition.engine);
            return nullptr;
        }
        const QString name = QStringLiteral("quillory_bench");
        {
            Database admin(QStringLiteral("bench-admin"));
            if (!admin.open(postgresConfig(QStringLiteral("postgres")))) {
                *error = admin.lastError();
                return nullptr;
            }
            // An existing PostgreSQL database is kept, and one is created only when absent; its
            // marker is checked next.
            if (!admin.exists(QStringLiteral("select 1 from pg_database where datname=?"), {name}))
                admin.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name));
        }
        if (!db->open(postgresConfig(name))) {
            *error = db->lastError();
            return nullptr;
        }
        if (hasLayout(*db, definition.copies)) {
            log << "# reusing database " << name << "\n";
            return db;
        }
        log << "# generating database " << name << "\n";
        // A mismatched or partial library is cleared by dropping every table with cascade before
        // regenerating.
        for (const QString &t : db->tables()) db->exec(QStringLiteral("drop table if exists %1 cascade").arg(t));
        generate(*db, definition.copies, log);
        return db;
    } catch (const DbError &e) {
        *error = e.message();
        return nullptr;
    }
}
