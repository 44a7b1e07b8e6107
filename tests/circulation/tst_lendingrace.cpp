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
#include <functional>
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

// What the desks of a race ended with.
struct Race {
    QList<Lending::Lend> results[2];   // per desk, one a round
    QString setupError[2];             // a connection that did not open, a reader or copy not taken
};

// Two desks, each on its own connection in its own thread, lend round after round in step. A
// round: both wait for the round before to be over, each lists what listFor(who, round) names
// (the reader, then the copies), both wait for each other and lend at the same moment, both
// wait again, and after(who, what the lending returned, desk, connection) runs on each desk.
Race race(const DbConfig &config, const QString &name, int rounds,
          const std::function<QStringList(int who, int round)> &listFor,
          const std::function<void(int who, Lending::Lend lent, Desk &d, const Database &db)> &after = {})
{
    Race r;
    std::barrier sync(2);
    auto desk = [&](int who) {
        Database db(QStringLiteral("%1-%2").arg(name).arg(who));
        const bool opened = db.open(config);
        if (!opened) r.setupError[who] = db.lastError();
        Desk d(db);
        for (int i = 0; i < rounds; ++i) {
            sync.arrive_and_wait();
            if (opened) {
                d.lending.reset();
                const QStringList listed = listFor(who, i);
                if (d.lending.loadReader(listed.first()) != Lending::Load::Loaded) r.setupError[who] = d.sink.last();
                for (const QString &copy : listed.mid(1))
                    if (d.lending.findCopies(copy, Lending::ByNumber) != Lending::Find::Added)
                        r.setupError[who] = d.sink.last();
                d.sink.clear();
            }
            sync.arrive_and_wait();
            if (opened) r.results[who] << d.lending.lendListedCopies();
            sync.arrive_and_wait();
            if (opened && after) after(who, r.results[who].last(), d, db);
        }
    };
    std::thread t0(desk, 0), t1(desk, 1);
    t0.join();
    t1.join();
    return r;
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

    QStringList refusals[2];
    const Race r = race(config, QStringLiteral("race"), rounds,
        [](int who, int i) { return QStringList{who == 0 ? QStringLiteral("A") : QStringLiteral("B"), QStringLiteral("C%1").arg(i + 1)}; },
        [&](int who, Lending::Lend lent, Desk &d, const Database &) {
            if (lent == Lending::Lend::Refused) refusals[who] << d.sink.last();
        });
    QCOMPARE(r.setupError[0], QString());
    QCOMPARE(r.setupError[1], QString());

    int lent = 0;
    for (int i = 0; i < rounds; ++i) {
        const bool a = r.results[0].at(i) == Lending::Lend::Lent;
        const bool b = r.results[1].at(i) == Lending::Lend::Lent;
        QVERIFY2(a != b, qPrintable(QStringLiteral("round %1: %2 / %3").arg(i + 1).arg(int(r.results[0].at(i))).arg(int(r.results[1].at(i)))));
        QCOMPARE(r.results[a ? 1 : 0].at(i), Lending::Lend::Refused);
        ++lent;
    }
    for (const QStringList &desk : refusals)
        for (const QString &m : desk) QVERIFY2(m.startsWith(QStringLiteral("本书已借出！\n图书编号：C")), qPrintable(m));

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

    QStringList refusals;
    const Race r = race(config, QStringLiteral("quota"), rounds,
        [](int who, int i) { return QStringList{QStringLiteral("S"), QStringLiteral("C%1").arg(2 * i + who + 1)}; },
        [&](int who, Lending::Lend lent, Desk &d, const Database &db) {
            if (who != 0) return;
            if (lent == Lending::Lend::Refused) refusals << d.sink.last();
            // Between rounds desk 0 gives the book back, so the reader may borrow one again.
            db.exec(QStringLiteral("update 图书借阅信息 set 状态='已还' where 读者编号='S'"));
        });
    QCOMPARE(r.setupError[0], QString());
    QCOMPARE(r.setupError[1], QString());
    for (int i = 0; i < rounds; ++i) {
        const bool a = r.results[0].at(i) == Lending::Lend::Lent;
        const bool b = r.results[1].at(i) == Lending::Lend::Lent;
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

    QStringList messages[2];
    const Race r = race(config, QStringLiteral("opposite"), rounds,
        [](int who, int i) {
            QStringList copies{QStringLiteral("C%1").arg(2 * i + 1), QStringLiteral("C%1").arg(2 * i + 2)};
            if (who == 1) std::reverse(copies.begin(), copies.end());
            return QStringList{who == 0 ? QStringLiteral("A") : QStringLiteral("B")} + copies;
        },
        [&](int who, Lending::Lend, Desk &d, const Database &) {
            for (const ScriptedMessageSink::Entry &e : d.sink.log)
                if (!e.question) messages[who] << e.kind + QLatin1Char(':') + e.text;
        });
    QCOMPARE(r.setupError[0], QString());
    QCOMPARE(r.setupError[1], QString());
    for (int i = 0; i < rounds; ++i) {
        const bool a = r.results[0].at(i) == Lending::Lend::Lent;
        const bool b = r.results[1].at(i) == Lending::Lend::Lent;
        QVERIFY2(a != b, qPrintable(QStringLiteral("round %1: %2 / %3 %4 %5").arg(i + 1).arg(int(r.results[0].at(i)))
                                        .arg(int(r.results[1].at(i))).arg(messages[0].join('|'), messages[1].join('|'))));
        QCOMPARE(r.results[a ? 1 : 0].at(i), Lending::Lend::Refused);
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
