/*
 * Tests the two start-up sweeps against a fresh database for each engine row. Each test creates
 * only the tables it needs, seeds rows through Seed, and runs SweepReaderStatus or
 * SweepReservations with a FixedClock, so date cut-offs never depend on the real day. It then
 * reads number-to-status maps back and compares them with the expected column of its case table.
 * Each sweep is run a second time to show that a repeat start changes nothing, and the reader
 * sweep is shown to undo its first statement when its second one fails.
 */
#include "Clock.h"
#include "Database.h"
#include "RecordHelpers.h"
#include "SchemaEditor.h"
#include "Seed.h"
#include "SqlDate.h"
#include "Sweeps.h"
#include "TestDb.h"

#include <QTest>

// The two start-up sweeps: expired cards and used-up packages, lapsed reservations.
class TestSweeps : public QObject {
    Q_OBJECT
private slots:
    // Every slot below runs once for each engine row added here, and init applies
    // SKIP_UNLESS_ENGINE before each run.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void readerStatusSweep();
    void readerSweepIsOneTransaction();
    void reservationSweep();
};

// The spec is a |-separated list of name*type pairs. The four count columns and 包租 default to
// 0/FALSE, so a seeded reader only needs to set what its case varies.
static void makeReaderTables(Database &db)
{
    SchemaEditor::createTableIfMissing(db, "读者资料",
        "ID*int identity(1,1)|编号*nvarchar(50) NULL|姓名*nvarchar(50) NULL|类型*nvarchar(50) NULL|"
        "状态*nvarchar(50) NULL|有效期限制*nvarchar(50) NULL|截止日期*datetime NULL|"
        "当前包租量*int default 0|当前可用量*int default 0|当前已用量*int default 0|包租*bit default FALSE");
}

// readerSweepIsOneTransaction leaves this table out on purpose, so that the sweep's package
// statement fails.
static void makePackageTable(Database &db)
{
    SchemaEditor::createTableIfMissing(db, "包租充值",
        "id*int identity(1,1)|状态*nvarchar(20) NULL|读者编号*nvarchar(50) NULL|姓名*nvarchar(20) NULL|"
        "性别*nvarchar(10) NULL|读者类型*nvarchar(20) NULL|充值日期*datetime NULL|充值金额*money default 0|"
        "包租量*int default 0|可用量*int default 0|已用量*int default 0|生效日期*datetime NULL|失效日期*datetime NULL|"
        "备注*nvarchar(255) NULL|操作员*nvarchar(20) NULL");
}

// Maps column 0 to column 1 for every row the query returns. QMap::insert replaces on a repeated
// key, so callers use unique keys (reader numbers, 备注 tags, copy numbers).
static QMap<QString, QString> statuses(Database &db, const QString &sql)
{
    QMap<QString, QString> m;
    QSqlQuery q = db.run(sql);
    while (q.next()) m.insert(q.value(0).toString(), q.value(1).toString());
    return m;
}

void TestSweeps::readerStatusSweep()
{
    TestDb t(currentEngine());
    Database &db = t.db();
    makeReaderTables(db);
    makePackageTable(db);
    // 2024-05-10 08:30: R02 expires at 15:30 on this same day and is still expected 过期, so expiry
    // is decided by date and not by the exact time.
    FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(8, 30)));

    struct Reader {
        const char *number, *status, *limit;
        QVariant expiry, fixedRent, left;
        const char *expected;
    };
    // Typed null QVariants, so the expiry or 当前可用量 column is stored as NULL rather than as an
    // empty string or 0.
    const QVariant none(QMetaType(QMetaType::QString));
    const QVariant noInt(QMetaType(QMetaType::Int));
    // limit 有 means the expiry date is checked and 无 means it is not; fixedRent sets
    // packageHolder; left is written to 当前可用量. R11, already 过期 with an old date, must stay 过期.
    const Reader readers[] = {
        {"R01", "正常", "有", "2024-05-10", false, 0, "过期"},            // expires on the date itself
        {"R02", "正常", "有", "2024-05-10 15:30:00", false, 0, "过期"},   // stored with a time of day
        {"R03", "正常", "有", "2024-05-11", false, 0, "正常"},            // tomorrow: still valid
        {"R04", "正常", "无", "2020-01-01", false, 0, "正常"},            // 无 never expires
        {"R05", "等待", "无", none, true, 0, "过期"},                     // package used up, even waiting
        {"R06", "正常", "无", none, true, noInt, "过期"},                 // no count counts as nothing left
        {"R07", "正常", "无", none, true, 3, "正常"},                     // loans left
        {"R08", "挂失", "有", "2020-01-01", false, 0, "挂失"},            // lost cards stay lost
        {"R09", "注销", "无", none, true, 0, "注销"},                     // cancelled cards stay cancelled
        {"R10", "正常", "无", none, false, 0, "正常"},                    // not fixed-rent: count ignored
        {"R11", "过期", "有", "2020-01-01", false, 0, "过期"},
    };
    for (const Reader &r : readers)
        Seed::add(db, Seed::Reader{.number = r.number, .status = QString::fromUtf8(r.status),
                                   .packageHolder = r.fixedRent.toBool(), .packageSize = 0, .packageUsed = 0,
                                   .limit = QString::fromUtf8(r.limit), .expiry = r.expiry,
                                   .extra = {{"当前可用量", r.left}}});
    // Each package is tagged with its name in 备注 so it can be read back by that tag. Only packages
    // of fixed-rent readers that the sweep turns 过期 become 失效; P4 stays 有效 because R01 expired by
    // date without a package.
    const char *packages[][3] = {
        {"P1", "R05", "失效"},  // fixed-rent reader expired: package closed
        {"P2", "R06", "失效"},
        {"P3", "R07", "有效"},  // reader still valid
        {"P4", "R01", "有效"},  // reader expired by date but not fixed-rent
        {"P5", "R09", "有效"},  // cancelled card untouched
    };
    for (const auto &p : packages)
        Seed::add(db, Seed::Package{.reader = p[1], .size = 0, .left = 0, .extra = {{"备注", p[0]}}});

    // One sweep handles both tables, so the reader and package checks below are made together.
    SweepReaderStatus(db, clock);

    const auto readerStatus = statuses(db, "select 编号,状态 from 读者资料");
    for (const Reader &r : readers)
        QVERIFY2(readerStatus.value(r.number) == QString::fromUtf8(r.expected), r.number);
    const auto packageStatus = statuses(db, "select 备注,状态 from 包租充值");
    for (const auto &p : packages)
        QVERIFY2(packageStatus.value(p[0]) == QString::fromUtf8(p[2]), p[0]);

    // A second start changes nothing.
    SweepReaderStatus(db, clock);
    QCOMPARE(statuses(db, "select 编号,状态 from 读者资料"), readerStatus);
    QCOMPARE(statuses(db, "select 备注,状态 from 包租充值"), packageStatus);
    // Depth 0 shows the sweep closes every transaction it opens.
    QCOMPARE(db.transactionDepth(), 0);
}

void TestSweeps::readerSweepIsOneTransaction()
{
    // Without the package table the second statement fails: the first one must not stay.
    TestDb t(currentEngine());
    Database &db = t.db();
    makeReaderTables(db);
    // The status is left at Seed's default, which the check after the failure expects to be 正常.
    // With limit 有 and an expiry in 2020, the first statement would turn R01 to 过期.
    Seed::add(db, Seed::Reader{.number = QStringLiteral("R01"), .limit = QStringLiteral("有"), .expiry = "2020-01-01"});
    FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(8, 30)));
    // The package statement fails on the missing 包租充值 table and DbError comes out of the sweep.
    // R01 still reading 正常 shows the reader update was rolled back with it.
    QVERIFY_THROWS_EXCEPTION(DbError, SweepReaderStatus(db, clock));
    QCOMPARE(db.scalar("select 状态 from 读者资料").toString(), QStringLiteral("正常"));
    QCOMPARE(db.transactionDepth(), 0);
}

void TestSweeps::reservationSweep()
{
    TestDb t(currentEngine());
    Database &db = t.db();
    SchemaEditor::createTableIfMissing(db, "预定记录",
        "id*int identity(1,1)|读者编号*nvarchar(50) NULL|读者姓名*nvarchar(50) NULL|书籍编号*nvarchar(50) NULL|"
        "书籍名称*nvarchar(50) NULL|类型*nvarchar(50) NULL|预定日期*datetime NULL|状态*nvarchar(50) NULL");
    SchemaEditor::createTableIfMissing(db, "图书资料",
        "ID*int identity(1,1)|状态*nvarchar(50) NULL|图书编号*nvarchar(50) NULL|图书名称*nvarchar(225) NULL");
    SchemaEditor::createTableIfMissing(db, "期刊资料",
        "ID*int identity(1,1)|状态*nvarchar(50) NULL|期刊编号*nvarchar(50) NULL|期刊名称*nvarchar(225) NULL");

    // A working day far from the real one: the sweep must count from the clock it is given.
    FixedClock clock(QDateTime(QDate(2019, 3, 1), QTime(8, 0)));
    const QDate today = clock.today();
    // ServerDate must give the clock's day, 2019-03-01, and not the real one.
    QCOMPARE(RecordHelpers::ServerDate(db, clock), today);
    // Example: day(4, " 23:59:00") is the date 2019-02-25 (2019 has no 29 February) followed by
    // 23:59:00.
    auto day = [&](int back, const char *time) { return SqlDate::date(today.addDays(-back)) + time; };

    struct Case {
        const char *copy, *kind, *copyStatus;
        QString reserved;
        const char *reservation, *expectedCopy, *expectedReservation;
    };
    // B1 and B2 differ only by one day at 23:59, so the cut-off lies between three and four whole
    // days. B3 and B4 show that a lapsed reservation releases its copy back to 在馆 only when the
    // reservation was 有效 and the copy still 预定.
    const Case cases[] = {
        {"B1", "图书", "预定", day(3, " 23:59:00"), "有效", "预定", "有效"},  // three days old: kept
        {"B2", "图书", "预定", day(4, " 23:59:00"), "有效", "在馆", "失效"},  // four days old: swept
        {"B3", "图书", "借出", day(4, ""), "有效", "借出", "失效"},           // lent meanwhile: stays lent
        {"B4", "图书", "预定", day(5, ""), "生效", "预定", "失效"},           // fulfilled: copy not released
        {"M1", "期刊", "预定", day(4, ""), "有效", "在馆", "失效"},
        {"M2", "期刊", "预定", day(0, ""), "有效", "预定", "有效"},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromUtf8(c.kind);
        // periodical puts the copy in 期刊资料 instead of 图书资料, and the reservation's 类型 matches.
        Seed::add(db, Seed::Copy{.number = c.copy, .status = QString::fromUtf8(c.copyStatus),
                                 .periodical = kind == QStringLiteral("期刊")});
        Seed::add(db, Seed::Reservation{.copy = c.copy, .type = kind, .status = QString::fromUtf8(c.reservation),
                                        .extra = {{"预定日期", c.reserved}}});
    }

    // Both runs check the same expectations, so the second run must leave every status as the
    // first run left it.
    for (int run = 0; run < 2; ++run) {   // the second start changes nothing
        SweepReservations(db, clock);
        // union all joins both copy tables into one map; book and journal numbers are distinct, so
        // no key is overwritten.
        const auto copies = statuses(db, "select 图书编号,状态 from 图书资料 union all select 期刊编号,状态 from 期刊资料");
        const auto reservations = statuses(db, "select 书籍编号,状态 from 预定记录");
        for (const Case &c : cases) {
            QVERIFY2(copies.value(c.copy) == QString::fromUtf8(c.expectedCopy), c.copy);
            QVERIFY2(reservations.value(c.copy) == QString::fromUtf8(c.expectedReservation), c.copy);
        }
    }
}

QTEST_MAIN(TestSweeps)
#include "tst_sweeps.moc"
