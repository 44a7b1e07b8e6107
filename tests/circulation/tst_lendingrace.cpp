// Two desks (two connections) lending at the same time: never two loans of one copy, never a
// quota exceeded.
#include "Clock.h"
#include "CurrentDb.h"
#include "Lending.h"
#include "CirculationFixture.h"
#include "MessageSink.h"
#include "TestDb.h"

#include <QTest>
#include <algorithm>
#include <barrier>
#include <thread>

using namespace LendingFixture;

namespace {

struct Desk {
    ScriptedMessageSink sink;
    FixedClock clock{QDateTime(QDate(2024, 3, 10), QTime(10, 0))};
    Lending lending;
    explicit Desk(const Database &db) : lending(db, CirculationKind::books(), clock, sink) {}
};

void seed(const Database &db, int copies)
{
    readerType(db, QStringLiteral("学生"), 100, 30);
    readerType(db, QStringLiteral("一本"), 1, 30);
    reader(db, QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("学生"));
    reader(db, QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("学生"));
    reader(db, QStringLiteral("S"), QStringLiteral("丙"), QStringLiteral("一本"));
    for (int i = 1; i <= copies; ++i) book(db, QStringLiteral("C%1").arg(i), QStringLiteral("书%1").arg(i));
}

} // namespace

class tst_lendingrace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void interleaved_data();
    void interleaved();
    void threadedSameCopy();
    void threadedSameReaderLastLoan();
    void threadedOverlappingListsOppositeOrder();
};

// Both desks list the same copy while it is on the shelf; the one that lends first gets it, the
// other is refused at its commit and writes nothing.
void tst_lendingrace::interleaved_data()
{
    QTest::addColumn<bool>("firstDeskFirst");
    QTest::newRow("desk A lends first") << true;
    QTest::newRow("desk B lends first") << false;
}

void tst_lendingrace::interleaved()
{
    QFETCH(bool, firstDeskFirst);
    CurrentDb c(currentEngine());
    seed(c.db(), 1);
    std::unique_ptr<Database> second = c.test().openAnother(QStringLiteral("desk-b"));

    Desk a(c.db()), b(*second);
    QCOMPARE(a.lending.loadReader(QStringLiteral("A")), Lending::Load::Loaded);
    QCOMPARE(b.lending.loadReader(QStringLiteral("B")), Lending::Load::Loaded);
    QCOMPARE(a.lending.findCopies(QStringLiteral("C1"), Lending::ByNumber), Lending::Find::Added);
    QCOMPARE(b.lending.findCopies(QStringLiteral("C1"), Lending::ByNumber), Lending::Find::Added);

    Desk &winner = firstDeskFirst ? a : b;
    Desk &loser = firstDeskFirst ? b : a;
    const QString winnerReader = firstDeskFirst ? QStringLiteral("A") : QStringLiteral("B");
    const QString loserReader = firstDeskFirst ? QStringLiteral("B") : QStringLiteral("A");
    QCOMPARE(winner.lending.lendListedCopies(), Lending::Lend::Lent);
    loser.sink.clear();
    QCOMPARE(loser.lending.lendListedCopies(), Lending::Lend::Refused);
    QCOMPARE(loser.sink.last(), QStringLiteral("本书已借出！\n图书编号：C1"));

    const Database &db = c.db();
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书借阅信息")), 1);
    QCOMPARE(str(db, QStringLiteral("select 读者编号 from 图书借阅信息")), winnerReader);
    QCOMPARE(str(db, QStringLiteral("select 状态 from 图书资料")), QStringLiteral("借出"));
    QCOMPARE(count(db, QStringLiteral("select 借出次数 from 图书资料")), 1);
    QCOMPARE(count(db, QStringLiteral("select 借阅次数 from 读者资料 where 编号=?"), {winnerReader}), 1);
    QVERIFY(db.scalar(QStringLiteral("select 借阅次数 from 读者资料 where 编号=?"), {loserReader}).isNull());
    // The refused desk keeps its reader and list for the operator to change.
    QCOMPARE(loser.lending.list().size(), 1);
}

// Two threads, each with its own connection, lend the same copy at the same moment, round after
// round: each copy is lent exactly once.
void tst_lendingrace::threadedSameCopy()
{
    const int rounds = 12;
    CurrentDb c(currentEngine());
    seed(c.db(), rounds);
    const DbConfig config = c.test().config();

    std::barrier sync(2);
    QList<Lending::Lend> results[2];
    QStringList refusals[2];
    QString setupError[2];
    auto desk = [&](int who) {
        Database db(QStringLiteral("race-%1").arg(who));
        if (!db.open(config)) {
            setupError[who] = db.lastError();
            for (int i = 0; i < rounds; ++i) { sync.arrive_and_wait(); }
            return;
        }
        Desk d(db);
        const QString readerNumber = who == 0 ? QStringLiteral("A") : QStringLiteral("B");
        for (int i = 1; i <= rounds; ++i) {
            d.lending.reset();
            if (d.lending.loadReader(readerNumber) != Lending::Load::Loaded
                || d.lending.findCopies(QStringLiteral("C%1").arg(i), Lending::ByNumber) != Lending::Find::Added)
                setupError[who] = d.sink.last();
            d.sink.clear();
            sync.arrive_and_wait();
            results[who] << d.lending.lendListedCopies();
            if (results[who].last() == Lending::Lend::Refused) refusals[who] << d.sink.last();
        }
    };
    std::thread t0(desk, 0), t1(desk, 1);
    t0.join();
    t1.join();
    QCOMPARE(setupError[0], QString());
    QCOMPARE(setupError[1], QString());

    int lent = 0;
    for (int i = 0; i < rounds; ++i) {
        const bool a = results[0].at(i) == Lending::Lend::Lent;
        const bool b = results[1].at(i) == Lending::Lend::Lent;
        QVERIFY2(a != b, qPrintable(QStringLiteral("round %1: %2 / %3").arg(i + 1).arg(int(results[0].at(i))).arg(int(results[1].at(i)))));
        QCOMPARE(results[a ? 1 : 0].at(i), Lending::Lend::Refused);
        ++lent;
    }
    for (const QStringList &r : refusals)
        for (const QString &m : r) QVERIFY2(m.startsWith(QStringLiteral("本书已借出！\n图书编号：C")), qPrintable(m));

    const Database &db = c.db();
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书借阅信息")), rounds);
    QCOMPARE(count(db, QStringLiteral("select count(distinct 图书编号) from 图书借阅信息")), rounds);
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书资料 where 状态='借出' and 借出次数=1")), rounds);
    QCOMPARE(count(db, QStringLiteral("select sum(借阅次数) from 读者资料")), lent);
}

// Two desks lend to one reader who may hold one more book, each a different copy, at the same
// moment: the quota counted inside the lending lets only one through.
void tst_lendingrace::threadedSameReaderLastLoan()
{
    const int rounds = 6;
    CurrentDb c(currentEngine());
    seed(c.db(), 2 * rounds);
    const DbConfig config = c.test().config();

    std::barrier sync(2);
    QList<Lending::Lend> results[2];
    QStringList refusals;
    QString setupError[2];
    auto desk = [&](int who) {
        Database db(QStringLiteral("quota-%1").arg(who));
        const bool opened = db.open(config);
        if (!opened) setupError[who] = db.lastError();
        Desk d(db);
        for (int i = 0; i < rounds; ++i) {
            sync.arrive_and_wait();   // the main loop of each round: the loan of the round before is returned
            if (opened) {
                d.lending.reset();
                if (d.lending.loadReader(QStringLiteral("S")) != Lending::Load::Loaded
                    || d.lending.findCopies(QStringLiteral("C%1").arg(2 * i + who + 1), Lending::ByNumber) != Lending::Find::Added)
                    setupError[who] = d.sink.last();
                d.sink.clear();
            }
            sync.arrive_and_wait();
            if (opened) {
                results[who] << d.lending.lendListedCopies();
                if (results[who].last() == Lending::Lend::Refused && who == 0) refusals << d.sink.last();
            }
            sync.arrive_and_wait();
            // Between rounds desk 0 gives the book back, so the reader may borrow one again.
            if (opened && who == 0)
                db.exec(QStringLiteral("update 图书借阅信息 set 状态='已还' where 读者编号='S'"));
        }
    };
    std::thread t0(desk, 0), t1(desk, 1);
    t0.join();
    t1.join();
    QCOMPARE(setupError[0], QString());
    QCOMPARE(setupError[1], QString());
    for (int i = 0; i < rounds; ++i) {
        const bool a = results[0].at(i) == Lending::Lend::Lent;
        const bool b = results[1].at(i) == Lending::Lend::Lent;
        QVERIFY2(a != b, qPrintable(QStringLiteral("round %1").arg(i + 1)));
    }
    for (const QString &m : refusals) QCOMPARE(m, QStringLiteral("当前读者目前只能借阅0本图书！"));
    const Database &db = c.db();
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书借阅信息")), rounds);
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书资料 where 状态='借出'")), rounds);
    QCOMPARE(count(db, QStringLiteral("select 借阅次数 from 读者资料 where 编号='S'")), rounds);
}

// Two desks lend the same two copies at the same moment, listed in opposite order, round after
// round: one desk lends both, the other is refused with the desk's own message (never a database
// error), and no copy is lent twice.
void tst_lendingrace::threadedOverlappingListsOppositeOrder()
{
    const int rounds = 10;
    CurrentDb c(currentEngine());
    seed(c.db(), 2 * rounds);
    const DbConfig config = c.test().config();

    std::barrier sync(2);
    QList<Lending::Lend> results[2];
    QStringList messages[2];
    QString setupError[2];
    auto desk = [&](int who) {
        Database db(QStringLiteral("opposite-%1").arg(who));
        const bool opened = db.open(config);
        if (!opened) setupError[who] = db.lastError();
        Desk d(db);
        for (int i = 0; i < rounds; ++i) {
            if (opened) {
                d.lending.reset();
                QStringList copies{QStringLiteral("C%1").arg(2 * i + 1), QStringLiteral("C%1").arg(2 * i + 2)};
                if (who == 1) std::reverse(copies.begin(), copies.end());
                if (d.lending.loadReader(who == 0 ? QStringLiteral("A") : QStringLiteral("B")) != Lending::Load::Loaded)
                    setupError[who] = d.sink.last();
                for (const QString &copy : copies)
                    if (d.lending.findCopies(copy, Lending::ByNumber) != Lending::Find::Added) setupError[who] = d.sink.last();
                d.sink.clear();
            }
            sync.arrive_and_wait();
            if (opened) {
                results[who] << d.lending.lendListedCopies();
                for (const ScriptedMessageSink::Entry &e : d.sink.log)
                    if (!e.question) messages[who] << e.kind + QLatin1Char(':') + e.text;
            }
        }
    };
    std::thread t0(desk, 0), t1(desk, 1);
    t0.join();
    t1.join();
    QCOMPARE(setupError[0], QString());
    QCOMPARE(setupError[1], QString());
    for (int i = 0; i < rounds; ++i) {
        const bool a = results[0].at(i) == Lending::Lend::Lent;
        const bool b = results[1].at(i) == Lending::Lend::Lent;
        QVERIFY2(a != b, qPrintable(QStringLiteral("round %1: %2 / %3 %4 %5").arg(i + 1).arg(int(results[0].at(i)))
                                        .arg(int(results[1].at(i))).arg(messages[0].join('|'), messages[1].join('|'))));
        QCOMPARE(results[a ? 1 : 0].at(i), Lending::Lend::Refused);
    }
    for (const QStringList &m : messages)
        for (const QString &text : m)
            QVERIFY2(text.startsWith(QStringLiteral("infor:图书借出操作成功！"))
                         || text.startsWith(QStringLiteral("warn:本书已借出！\n图书编号：C")),
                     qPrintable(text));
    const Database &db = c.db();
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书借阅信息")), 2 * rounds);
    QCOMPARE(count(db, QStringLiteral("select count(distinct 图书编号) from 图书借阅信息")), 2 * rounds);
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书资料 where 状态='借出' and 借出次数=1")), 2 * rounds);
}

QTEST_GUILESS_MAIN(tst_lendingrace)
#include "tst_lendingrace.moc"
