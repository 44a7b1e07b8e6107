/*
 * Times five circulation-desk commands (loading a reader, adding copies to a list, and lending,
 * renewing and returning five copies) through the program's Lending, Renewal and Returning
 * classes, next to a floor of the same statements run directly. runDeskBench reads the options and
 * opens the sample library. It inserts two readers per round and picks ten shelved copies per
 * round that no open loan holds; each round gives one reader and five copies to our side and
 * another pair to the floor. Floor prepares those statements once as Bare objects, with BEGIN and
 * COMMIT as Plain text, and three FixedClock objects pin the lending, renewal and return days.
 * cleanUp runs before the rounds and again afterwards, and on success the median of each side per
 * action is printed with their ratio.
 */
#include "DeskBench.h"

#include "BenchTools.h"
#include "CirculationKind.h"
#include "Clock.h"
#include "Database.h"
#include "Lending.h"
#include "MessageSink.h"
#include "OpenLoans.h"
#include "Renewal.h"
#include "Returning.h"
#include "SampleLibrary.h"
#include "SqlDate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>

using namespace BenchTools;

namespace {

// Everything the benchmark writes belongs to readers numbered DESK00000 and up, so that one
// range of the reader-number indexes finds it again for the clean-up.
const QString kFrom = QStringLiteral("DESK");
// The exclusive upper bound of the range: every number starting with DESK sorts below DESL, since
// K comes before L, so DESK00031 is inside and DESL is not.
const QString kTo = QStringLiteral("DESL");
// The operator name that both sides write into their loan and renewal rows.
const QString kOperator = QStringLiteral("desk-bench");
// The type given to every benchmark reader; the floor's reader query joins 读者类型 on this name for
// its quota and loan days.
const QString kBenchType = QStringLiteral("教师");
// Copies per reader per round; the checks before renew-5 and return-5 require exactly this many
// open loans.
const int kListSize = 5;

// Lending, renewal and return happen on three different days, so that the renewal is not
// refused as a second one on the lending day and the return has days to charge.
const QDate kLendDay(2025, 3, 3);
// With the lending day 2025-03-03, the renewal falls on 03-13 and the return on 03-23.
const QDate kRenewDay = kLendDay.addDays(10);
const QDate kReturnDay = kLendDay.addDays(20);

// Zero-pads the index to five digits: deskReader(7) gives DESK00007.
QString deskReader(int i) { return kFrom + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')); }

// A failure of the benchmark itself rather than of a statement; runDeskBench catches it apart from
// DbError and exits with status 1.
struct BenchFailure {
    QString message;
};

// Checks the outcome of one of our commands and reports the last message the sink recorded, for
// example "lend-5 failed: " followed by that message.
void require(bool ok, const QString &what, const ScriptedMessageSink &messages)
{
    if (!ok) throw BenchFailure{QStringLiteral("%1 failed: %2").arg(what, messages.last())};
}

// Removes what an earlier run (or this one) wrote: its loans, renewals and readers; its copies
// go back on the shelf first.
void cleanUp(const Database &db)
{
    const QVariantList range{kFrom, kTo};
    Transaction tx(db);
    // The copies must go back on the shelf before their loan rows are deleted, because the
    // subquery finds the copies through those loan rows.
    db.exec(QStringLiteral("update 图书资料 set 状态=? where 图书编号 in (select 图书编号 from 图书借阅信息 "
                           "where 读者编号>=? and 读者编号<? and 状态=?)"),
            {QStringLiteral("在馆"), kFrom, kTo, QStringLiteral("未还")});
    // Deletes child rows before the readers themselves, all bound to the same DESK..DESL range.
    db.exec(QStringLiteral("delete from 图书借阅信息 where 读者编号>=? and 读者编号<?"), range);
    db.exec(QStringLiteral("delete from 图书续借记录 where 读者编号>=? and 读者编号<?"), range);
    db.exec(QStringLiteral("delete from 预定记录 where 读者编号>=? and 读者编号<?"), range);
    db.exec(QStringLiteral("delete from 读者资料 where 编号>=? and 编号<?"), range);
    // The whole clean-up is committed as one transaction.
    tx.commit();
}

// One prepared statement of the floor, run with positional values; every value of every row
// is read.
// With prepareEachTime set, every run prepares the statement again, as Database::run does: the
// difference to the prepared floor is the cost of preparing.
bool prepareEachTime = false;

// Holds one QSqlQuery prepared once, so a timed run pays only for binding, executing and reading,
// unless prepareEachTime is set.
class Bare {
public:
    Bare(const Database &db, const QString &sql) : q_(db.handle()), sql_(sql)
    {
        // Preparing in the constructor means a statement the server rejects fails when Floor is
        // built, before any timing starts.
        prepare();
    }
    void prepare()
    {
        // Qt requires forward-only to be set before the query is prepared; it spares the driver
        // from keeping rows for scrolling back.
        q_.setForwardOnly(true);
        if (!q_.prepare(sql_)) throw DbError(q_.lastError().text(), sql_);
    }
    int run(const QVariantList &binds = {})
    {
        if (prepareEachTime) prepare();
        // Values are bound by position, so binds must follow the order of the ? marks in sql_.
        for (int i = 0; i < binds.size(); ++i) q_.bindValue(i, binds.at(i));
        if (!q_.exec()) throw DbError(q_.lastError().text(), sql_);
        int rows = 0;
        // A select reads every column of every row, and its result is the row count. The floor
        // checks on it, for example that the reader query returns exactly 1.
        if (q_.isSelect()) {
            const int columns = q_.record().count();
            while (q_.next()) {
                ++rows;
                for (int c = 0; c < columns; ++c) last_ = q_.value(c);
            }
        } else {
            // For the conditional updates this is 0 when their condition fails, for example
            // markLent on a copy already 借出; expect turns that into a failure.
            rows = q_.numRowsAffected();
        }
        // Releases the result set so the same prepared statement can be bound and executed again
        // in the next run.
        q_.finish();
        return rows;
    }
    // The prepared statement itself, for a caller that keeps the values of the row it reads.
    QSqlQuery &query()
    {
        // Re-prepares here too, so the add-copy floor, which reads the row itself, pays the same
        // preparing cost as run().
        if (prepareEachTime) prepare();
        return q_;
    }

private:
    QSqlQuery q_;
    QString sql_;
    // Receives every value read in run(); nothing reads it back.
    QVariant last_;
};

// BEGIN and COMMIT: run as text (PostgreSQL cannot prepare them), as Transaction does.
class Plain {
public:
    // Nothing is prepared here: each run sends the text again with exec.
    Plain(const Database &db, const QString &sql) : q_(db.handle()), sql_(sql) {}
    void run()
    {
        if (!q_.exec(sql_)) throw DbError(q_.lastError().text(), sql_);
    }

private:
    QSqlQuery q_;
    QString sql_;
};

// The bare statements of the five desk commands.
struct Floor {
    // Builds and prepares every floor statement once. On SQLite, BEGIN IMMEDIATE takes the write
    // lock at the start of the transaction. lockReader is run only on PostgreSQL (see lend-5), so
    // its SQLite text is only ever prepared.
    explicit Floor(const Database &db)
        : begin(db, db.kind() == TDBObject::pSQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")),
          commit(db, QStringLiteral("COMMIT")),
          reader(db, QStringLiteral("select 读者资料.状态,读者资料.编号,读者资料.姓名,读者资料.性别,读者资料.类型,"
                                    "读者类型.图书可借数量,读者类型.图书可借天数,读者资料.包租,读者类型.包租,读者资料.当前包租量,"
                                    "读者资料.当前可用量 from 读者资料 join 读者类型 on 读者资料.类型=读者类型.类型名称 "
                                    "where 读者资料.编号=?")),
          lockReader(db, db.kind() == TDBObject::pSQLite
                             ? QStringLiteral("select 1")
                             : QStringLiteral("select 读者资料.ID from 读者资料 where 编号=? for update")),
          openLoans(db, QStringLiteral("select count(*) from 图书借阅信息 where 读者编号=? and 状态=?")),
          reservations(db, QStringLiteral("select 书籍编号 from 预定记录 where 读者编号=? and 状态=? and 类型=?")),
          copy(db, QStringLiteral("select id,状态,图书编号,图书名称,标准ISBN,分类名 from 图书资料 where 图书编号=?")),
          insertLoan(db, QStringLiteral("insert into 图书借阅信息 (状态,读者类型,读者编号,姓名,性别,图书编号,图书名称,标准ISBN,"
                                        "分类名,借出日期,应还日期,操作员) values (?,?,?,?,?,?,?,?,?,?,?,?)")),
          markLent(db, QStringLiteral("update 图书资料 set 状态=?,借出次数=coalesce(借出次数,0)+1 where id=? and 状态<>?")),
          countLoans(db, QStringLiteral("update 读者资料 set 借阅次数=coalesce(借阅次数,0)+? where 编号=?")),
          moveDue(db, QStringLiteral("update 图书借阅信息 set 应还日期=? where id=? and 状态=?")),
          renewedToday(db, QStringLiteral("select 1 from 图书续借记录 where 图书编号=? and 续借日期=?")),
          logRenewal(db, QStringLiteral("insert into 图书续借记录 (续借日期,读者编号,读者类型,读者姓名,读者性别,图书编号,图书名称,"
                                        "标准ISBN,分类名,借阅日期,续借前应还日期,续借后应还日期,操作员) "
                                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?)")),
          closeLoan(db, QStringLiteral("update 图书借阅信息 set 状态=?,实还日期=?,借阅天数=?,借阅租金=?,超期天数=?,超期罚金=?,"
                                       "操作员=? where id=? and 状态=?")),
          shelve(db, QStringLiteral("update 图书资料 set 状态=? where 图书编号=? and not exists "
                                    "(select 1 from 图书借阅信息 where 图书编号=? and 状态=?)"))
    {
    }
    // begin and commit are Plain, while all the other statements are prepared Bare objects.
    Plain begin, commit;
    // markLent, moveDue and closeLoan carry a status condition in their where clause, so they
    // affect 0 rows when the copy or loan is not in the state expected, and the floor checks for
    // 1.
    Bare reader, lockReader, openLoans, reservations, copy, insertLoan, markLent, countLoans, moveDue,
        renewedToday, logRenewal, closeLoan, shelve;
};

// The status of a loan not yet returned, bound wherever a statement looks for open loans.
const QString kOpen = QStringLiteral("未还");

// The copy fields the floor's add-copy reads and its lend-5 writes into the loan rows.
struct FloorCopy {
    qint64 id = 0;
    QString number, title, isbn, className;
};

// The floor's own check: the floor writes no messages, so only the name of the step is reported.
void expect(bool ok, const QString &what)
{
    if (!ok) throw BenchFailure{QStringLiteral("floor: %1 failed").arg(what)};
}

} // namespace

// Returns 2 on a bad argument and 1 on any failure, including a failed clean-up; results are
// printed only when everything succeeded.
int runDeskBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream log(stderr);
    SampleOptions definition;
    int repeat = 30;
    // A flag with no value: it sets the file-wide prepareEachTime, which Bare reads on every run
    // and query().
    const QList<Option> own{{QStringLiteral("--prepare-floor-each-time"), QString(), [&](const QString &) {
                                 prepareEachTime = true;
                                 return true;
                             }}};
    if (!parseSampleArgs(QStringLiteral("desk"), args, definition, repeat, log, own)) return 2;

    // Every question is answered yes; nothing may open a box.
    ScriptedMessageSink messages;
    // The answer the sink gives to every question, so the commands never stop to ask.
    messages.defaultAnswer = true;
    ScopedMessageSink scope(&messages);

    QElapsedTimer setup;
    setup.start();
    std::unique_ptr<Database> db = openSample(QStringLiteral("desk"), definition, log);
    if (!db) return 1;
    out << "# desk engine=" << definition.engine << " copies=" << definition.copies
        << " readers=" << sampleReaderCount(definition.copies) << " loans=" << sampleLoanCount(definition.copies)
        << " repeat=" << repeat << (prepareEachTime ? " floor=prepared-each-time" : "") << " setup_s=" << QString::number(setup.elapsed() / 1000.0, 'f', 1) << "\n";
    out.flush();

    // The same circulation kind drives Lending, Renewal, Returning and OpenLoans::ofReader.
    const CirculationKind &books = CirculationKind::books();
    const QStringList actions{QStringLiteral("load-reader"), QStringLiteral("add-copy"), QStringLiteral("lend-5"),
                              QStringLiteral("renew-5"), QStringLiteral("return-5")};
    QHash<QString, QList<double>> ours, floor;
    int status = 0;

    try {
        // Clears what an aborted earlier run left behind, which could otherwise collide with the
        // reader numbers inserted below.
        cleanUp(*db);
        // Round 0 warms the caches. Each round lends to two fresh readers (ours, floor) five copies
        // each that nobody holds, renews and returns them.
        const int rounds = repeat + 1;
        {
            Transaction tx(*db);
            // Even indexes are ours and odd ones the floor's: with repeat 30 there are 31 rounds,
            // so 62 readers, DESK00000 to DESK00061.
            for (int i = 0; i < 2 * rounds; ++i)
                db->exec(QStringLiteral("insert into 读者资料 (编号,姓名,性别,类型,状态,押金,有效期限制,办证日期,截止日期,借阅次数,"
                                        "包租,当前包租量,当前可用量,当前已用量) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {deskReader(i), QStringLiteral("测试%1").arg(i), QStringLiteral("男"), kBenchType,
                          QStringLiteral("正常"), 0, QStringLiteral("有"), SqlDate::bindDate(kLendDay.addYears(-1)),
                          SqlDate::bindDate(kLendDay.addYears(5)), 0, false, 0, 0, 0});
            tx.commit();
        }
        QStringList copies;
        {
            // Takes the newest shelved copies that no open loan holds, ten per round: 310 copies
            // for 31 rounds.
            QSqlQuery q = db->run(QStringLiteral("select 图书编号 from 图书资料 c where 状态=? and not exists "
                                                 "(select 1 from 图书借阅信息 l where l.图书编号=c.图书编号 and l.状态=?) "
                                                 "order by id desc limit ?"),
                                  {QStringLiteral("在馆"), kOpen, 2 * kListSize * rounds});
            while (q.next()) copies << q.value(0).toString();
        }
        // Stops before any timing if the library cannot supply ten free copies per round.
        if (copies.size() < 2 * kListSize * rounds)
            throw BenchFailure{QStringLiteral("only %1 copies on the shelf with no open loan").arg(copies.size())};

        // Prepared after the readers are inserted, and kept for all rounds.
        Floor bare(*db);
        // The three clocks are fixed at 09:00 on their days, so every round lends, renews and
        // returns on the same dates.
        FixedClock lendClock(QDateTime(kLendDay, QTime(9, 0)));
        FixedClock renewClock(QDateTime(kRenewDay, QTime(9, 0)));
        FixedClock returnClock(QDateTime(kReturnDay, QTime(9, 0)));
        // Renewal and Returning serve every round; Lending is built anew in each round for that
        // round's reader.
        const Renewal renewal(*db, books, renewClock, messages);
        const Returning returning(*db, books, returnClock, messages);

        for (int round = 0; round < rounds; ++round) {
            const QString ourReader = deskReader(2 * round);
            const QString floorReader = deskReader(2 * round + 1);
            // In round 3, ours gets DESK00006 with copies 30 to 34 and the floor gets DESK00007
            // with copies 35 to 39.
            const QStringList ourCopies = copies.mid(2 * kListSize * round, kListSize);
            const QStringList floorCopies = copies.mid(2 * kListSize * round + kListSize, kListSize);
            const bool floorFirst = round % 2 == 1;
            // Round 0 only warms the caches: its times are dropped.
            auto record = [&](const QString &action, double mine, double base) {
                if (round == 0) return;
                ours[action] << mine;
                floor[action] << base;
            };
            // Runs both sides of one command, the floor first in odd rounds.
            auto both = [&](const std::function<double()> &mine, const std::function<double()> &base) {
                // Alternating the order means neither side always runs against caches the other
                // has just warmed.
                double a = 0, b = 0;
                if (floorFirst) { b = base(); a = mine(); }
                else { a = mine(); b = base(); }
                return std::pair<double, double>{a, b};
            };

            Lending lending(*db, books, lendClock, messages);
            lending.setOperatorName(kOperator);
            // Filled by the floor's add-copy and used by the floor's lend-5 in the same round.
            QList<FloorCopy> floorList;

            // load-reader: the reader with his type's terms, his open loans, his reservations.
            auto [loadMine, loadBase] = both(
                [&] {
                    return timed([&] { require(lending.loadReader(ourReader) == Lending::Load::Loaded, "load-reader", messages); });
                },
                [&] {
                    return timed([&] {
                        // The floor's load is the reader row, which must be exactly one, then the
                        // open-loan count and the reservations, each read in full.
                        expect(bare.reader.run({floorReader}) == 1, "reader");
                        bare.openLoans.run({floorReader, kOpen});
                        bare.reservations.run({floorReader, QStringLiteral("有效"), QStringLiteral("图书")});
                    });
                });
            record(QStringLiteral("load-reader"), loadMine, loadBase);

            // add-copy: one copy by its number into the list.
            for (int i = 0; i < kListSize; ++i) {
                // Each copy is timed on its own, so add-copy collects five samples per counted
                // round.
                auto [mine, base] = both(
                    [&] {
                        return timed([&] {
                            require(lending.findCopies(ourCopies.at(i), Lending::ByNumber) == Lending::Find::Added,
                                    "add-copy", messages);
                        });
                    },
                    [&] {
                        return timed([&] {
                            // Uses the query directly instead of run() because the row's values
                            // are kept for the loan rows.
                            QSqlQuery &q = bare.copy.query();
                            q.bindValue(0, floorCopies.at(i));
                            expect(q.exec() && q.next(), "copy");
                            FloorCopy c{q.value(0).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                                        q.value(4).toString(), q.value(5).toString()};
                            (void)q.value(1);
                            // Called as run() does, so the statement can be executed again for the
                            // next copy.
                            q.finish();
                            floorList << c;
                        });
                    });
                record(QStringLiteral("add-copy"), mine, base);
            }

            // lend-5: one transaction: the reader and his quota again (locked on PostgreSQL), per
            // copy the loan row and the conditional update of the copy, the reader's counter.
            auto [lendMine, lendBase] = both(
                [&] {
                    return timed([&] { require(lending.lendListedCopies() == Lending::Lend::Lent, "lend-5", messages); });
                },
                [&] {
                    return timed([&] {
                        bare.begin.run();
                        // Locks the reader row first, as the comment on lend-5 describes; on other
                        // engines this step is skipped.
                        if (db->kind() == TDBObject::pPostgres) bare.lockReader.run({floorReader});
                        expect(bare.reader.run({floorReader}) == 1, "reader");
                        bare.openLoans.run({floorReader, kOpen});
                        const QVariant lentOn = SqlDate::bindDate(kLendDay);
                        // The floor's due date is always the lending day plus 30 days.
                        const QVariant due = SqlDate::bindDate(kLendDay.addDays(30));
                        for (const FloorCopy &c : floorList) {
                            bare.insertLoan.run({kOpen, kBenchType, floorReader, QStringLiteral("测试"), QStringLiteral("男"),
                                                 c.number, c.title, c.isbn, c.className, lentOn, due, kOperator});
                            // Exactly one copy must change: one not already 借出, whose lending
                            // count then rises by one.
                            expect(bare.markLent.run({QStringLiteral("借出"), c.id, QStringLiteral("借出")}) == 1, "mark lent");
                        }
                        // Raises the reader's counter once, by the number of copies lent (five).
                        bare.countLoans.run({int(floorList.size()), floorReader});
                        bare.commit.run();
                    });
                });
            record(QStringLiteral("lend-5"), lendMine, lendBase);

            // renew-5: per loan the due date (conditional), the once-a-day test, the reader's
            // counter and the log row; one transaction. The loans are looked up beforehand, as
            // the desk lists them before anything is ticked.
            const DeskLoad ourRenewLoad = renewal.LoadLoans(ourReader, OpenLoans::By::ReaderNumber);
            // The floor's open loans are read outside the timing, as ours are just above.
            const QList<OpenLoan> floorLoans = OpenLoans::ofReader(*db, books, floorReader);
            // Each side must hold exactly the five loans its lend-5 wrote.
            if (ourRenewLoad.loans.size() != kListSize || floorLoans.size() != kListSize)
                throw BenchFailure{QStringLiteral("renew-5: expected %1 open loans").arg(kListSize)};
            auto [renewMine, renewBase] = both(
                [&] {
                    return timed([&] {
                        require(renewal.RenewTickedCopies(ourReader, ourRenewLoad.loans, kOperator) == Renewal::Outcome::Renewed,
                                "renew-5", messages);
                    });
                },
                [&] {
                    return timed([&] {
                        bare.begin.run();
                        const QVariant day = SqlDate::bindDate(kRenewDay);
                        for (const OpenLoan &l : floorLoans) {
                            // Each loan's new due date is the renewal day plus that loan's own
                            // period.
                            const QVariant due = SqlDate::bindDate(kRenewDay.addDays(l.periodDays));
                            expect(bare.moveDue.run({due, l.id, kOpen}) == 1, "move due");
                            // The once-a-day test: no renewal row may exist yet for this copy on
                            // this day.
                            expect(bare.renewedToday.run({l.copyNumber, day}) == 0, "renewed today");
                            // The counter rises by 1 for each renewed loan.
                            bare.countLoans.run({1, floorReader});
                            bare.logRenewal.run({day, floorReader, l.readerType, l.readerName, l.readerSex, l.copyNumber,
                                                 l.title, l.isbn, l.className, SqlDate::bindDate(l.lentOn),
                                                 SqlDate::bindDate(l.dueOn), due, kOperator});
                        }
                        bare.commit.run();
                    });
                });
            record(QStringLiteral("renew-5"), renewMine, renewBase);

            // return-5: per loan the conditional close and the copy back on the shelf unless
            // another open loan holds it; one transaction.
            const DeskLoad ourReturnLoad = returning.LoadLoans(ourReader, OpenLoans::By::ReaderNumber);
            // Charges are priced outside the timing, and the floor's lines are priced by the same
            // Returning, so both sides write charges computed the same way.
            const QList<ReturnLine> ourLines = returning.price(ourReturnLoad.loans);
            const QList<ReturnLine> floorLines = returning.price(OpenLoans::ofReader(*db, books, floorReader));
            if (ourLines.size() != kListSize || floorLines.size() != kListSize)
                throw BenchFailure{QStringLiteral("return-5: expected %1 open loans").arg(kListSize)};
            auto [returnMine, returnBase] = both(
                [&] {
                    return timed([&] {
                        require(returning.ReturnTickedCopies(ourReader, ourLines, kOperator) == Returning::Outcome::Returned,
                                "return-5", messages);
                    });
                },
                [&] {
                    return timed([&] {
                        bare.begin.run();
                        const QVariant day = SqlDate::bindDate(kReturnDay);
                        for (const ReturnLine &line : floorLines) {
                            const ReturnCharge &c = line.charge;
                            // Closes the loan with its priced days, rent, overdue days and fine,
                            // only if it is still open; exactly one row must change.
                            expect(bare.closeLoan.run({QStringLiteral("已还"), day, c.days, c.rent.toDb(), c.overdueDays,
                                                       c.fine.toDb(), kOperator, line.loan.id, kOpen}) == 1,
                                   "close loan");
                            // The copy number is bound twice, for the outer update and for the
                            // subquery. The copy goes back to 在馆 only if no other open loan holds
                            // it, and the row count is not checked.
                            bare.shelve.run({QStringLiteral("在馆"), line.loan.copyNumber, line.loan.copyNumber, kOpen});
                        }
                        bare.commit.run();
                    });
                });
            record(QStringLiteral("return-5"), returnMine, returnBase);
            // Cleared at the end of every round, so the last message require reports comes from
            // the current round.
            messages.clear();
        }
    } catch (const BenchFailure &f) {
        log << "quillory-bench desk: " << f.message << "\n";
        status = 1;
    } catch (const DbError &e) {
        log << "quillory-bench desk: " << e.message() << "\n";
        status = 1;
    }
    try {
        // A floor transaction broken off by a failure is still open (Transaction does not know it).
        if (status != 0 && db->transactionDepth() == 0) QSqlQuery(db->handle()).exec(QStringLiteral("ROLLBACK"));
        // Runs after a failure as well, so the DESK readers, their loans and the copies they held
        // do not stay in the library.
        cleanUp(*db);
    } catch (const DbError &e) {
        log << "quillory-bench desk: clean-up failed: " << e.message() << "\n";
        status = 1;
    }
    // After any failure no result line is printed, only the messages in the log.
    if (status != 0) return status;

    for (const QString &a : actions) {
        const double mine = median(ours.value(a));
        const double base = median(floor.value(a));
        // The ratio is ours over the floor, so 1.8 ms against 1.2 ms prints 1.50; a zero floor
        // median prints 0.
        out << a << " ratio=" << QString::number(base > 0 ? mine / base : 0, 'f', 2)
            << " ours_ms=" << QString::number(mine, 'f', 3) << " floor_ms=" << QString::number(base, 'f', 3) << "\n";
    }
    out.flush();
    return 0;
}
