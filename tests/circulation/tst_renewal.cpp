/*
 * Drives Renewal, which extends open loans of books or periodicals, against a seeded LoanLibrary
 * on each database engine. Each test stocks reader R001 with two loans and lists them through
 * LoadLoans. It then renews a ticked subset with RenewTickedCopies and reads back the loan rows,
 * the reader's counter, the renewal log and the message sink to see what was committed. Some tests
 * change things between listing and commit: a second connection, a moved clock, a returned copy, a
 * renamed table or a deleted reader type. In those cases the refusal has to come from the commit
 * itself, not from the list the desk holds.
 */
#include "CirculationFixture.h"
#include "Renewal.h"
#include "Returning.h"
#include "TestDb.h"

#include <QTest>

// The renewal engine of books and periodicals: the new due date, the log row and the counter,
// the once-a-day rule at the desk and again at commit, all or nothing.
class TestRenewal : public QObject {
    Q_OBJECT

    // A reader R001 of type 学生 (quota 5, 30 days) holding C001 and C002, lent 25 days ago.
    static void stock(LoanLibrary &lib, const CirculationKind &k, const QVariant &loans = 7)
    {
        // The loans argument becomes the reader's 借阅次数 counter; renews passes a null int here to
        // see how an empty counter is counted.
        lib.addStudents({QStringLiteral("R001")}, loans);
        // Offsets are relative to lib.today(): C001 was lent 25 days ago and is due in 5 days;
        // C002 was lent 40 days ago and fell due 10 days ago. Later tests compare against
        // t.addDays(5) and t.addDays(-10) to prove a loan was left untouched.
        lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -25, 5);
        lib.lend(k, QStringLiteral("R001"), QStringLiteral("C002"), -40, -10);
    }

    static QList<OpenLoan> loansOf(const Renewal &desk)
    {
        // Lists R001's open loans of the desk's kind; the tests rely on index 0 being C001 and
        // index 1 being C002.
        return desk.LoadLoans(QStringLiteral("R001"), OpenLoans::By::ReaderNumber).loans;
    }

private slots:
    // Each test runs once per engine row added here, and init passes each row through
    // SKIP_UNLESS_ENGINE before the test body.
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void renews_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<QList<int>>("rows");       // rows ticked: 0 due in 5 days, 1 ten days overdue
        QTest::addColumn<QVariant>("loansBefore");  // 读者资料.借阅次数
        // addKindRows makes a books and a periodicals variant of each row and fills magazines
        // itself; the lambda appends rows and loansBefore in the declared column order.
        addKindRows("due in five days", [](QTestData &r) { r << QList<int>{0} << QVariant(7); });
        addKindRows("overdue", [](QTestData &r) { r << QList<int>{1} << QVariant(7); });
        // A null int QVariant stands for an empty counter; the expectation loansBefore.toInt() + 2
        // counts it as zero, so the counter must read 2 afterwards.
        addKindRows("both, counter empty", [](QTestData &r) { r << QList<int>{0, 1} << QVariant(QMetaType(QMetaType::Int)); });
    }
    void renews()
    {
        QFETCH(bool, magazines);
        QFETCH(QList<int>, rows);
        QFETCH(QVariant, loansBefore);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        stock(lib, k, loansBefore);
        const QDate t = lib.today();
        Renewal desk(lib.db, k, lib.clock, lib.sink);
        const QList<OpenLoan> loans = loansOf(desk);
        QCOMPARE(loans.size(), 2);
        // A quota of 5 minus the 2 open loans gives 3; the 30-day period comes from the 学生 type
        // the loans were lent under.
        QCOMPARE(Renewal::remainingQuota(loans), 3);
        QCOMPARE(Renewal::loanPeriod(loans), 30);
        QList<OpenLoan> ticked;
        for (int r : rows) ticked << loans.at(r);

        // The padded reader number still renews, and the log row below stores plain R001.
        QCOMPARE(desk.RenewTickedCopies(QStringLiteral(" R001 "), ticked, QStringLiteral("续借员")), Renewal::Outcome::Renewed);
        QCOMPARE(lib.sink.last(), k.noun + QStringLiteral("续借操作成功！"));
        // Today plus the period, not the old due date plus the period.
        for (const OpenLoan &l : ticked)
            QCOMPARE(SqlDate::toDate(lib.loanValue(k, l.id, QStringLiteral("应还日期"))), t.addDays(30));
        // The counter rises by one per renewed copy: 7 + 1 for a single row, or an empty counter +
        // 2 = 2 for both.
        QCOMPARE(lib.readerLoans(QStringLiteral("R001")), loansBefore.toInt() + int(rows.size()));
        QCOMPARE(lib.renewals(k), int(rows.size()));

        const OpenLoan &l = ticked.first();
        const QString issue = magazines ? QStringLiteral("刊次,") : QString();
        // The log columns differ by kind: the copy number, title and category columns come from k,
        // and only the periodical table has 刊次, so the select inserts it conditionally.
        QSqlQuery q = lib.db.run(QStringLiteral("select 续借日期,读者编号,读者类型,读者姓名,读者性别,%1,%2,标准ISBN,%3分类名,"
                                                "借阅日期,续借前应还日期,续借后应还日期,操作员 from %4 where %1=?")
                                     .arg(k.copyNumber, k.copyTitle, issue, k.renewalTable),
                                 {l.copyNumber});
        QVERIFY(q.next());
        // c walks the select list in order; the conditional increment for 刊次 keeps the later
        // columns aligned for both kinds.
        int c = 0;
        QCOMPARE(SqlDate::toDate(q.value(c++)), t);
        QCOMPARE(q.value(c++).toString(), QStringLiteral("R001"));
        QCOMPARE(q.value(c++).toString(), QStringLiteral("学生"));
        QCOMPARE(q.value(c++).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(c++).toString(), QStringLiteral("男"));
        QCOMPARE(q.value(c++).toString(), l.copyNumber);
        QCOMPARE(q.value(c++).toString(), QStringLiteral("题名") + l.copyNumber);
        QCOMPARE(q.value(c++).toString(), QStringLiteral("978-7-111-07663-0"));
        if (magazines) QCOMPARE(q.value(c++).toString(), QStringLiteral("12"));
        QCOMPARE(q.value(c++).toString(), QStringLiteral("文学"));
        QCOMPARE(SqlDate::toDate(q.value(c++)), l.lentOn);
        // 续借前应还日期 keeps the due date as listed before the renewal, while 续借后应还日期 holds the new
        // one, today + 30.
        QCOMPARE(SqlDate::toDate(q.value(c++)), l.dueOn);
        QCOMPARE(SqlDate::toDate(q.value(c++)), t.addDays(30));
        QCOMPARE(q.value(c++).toString(), QStringLiteral("续借员"));
    }

    // Once a day per copy: a second renewal the same day is refused, with nothing written; the
    // next day it goes through.
    void onceADay_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<bool>("secondWorkstation");
        addKindRows("same desk", [](QTestData &r) { r << false; });
        addKindRows("second workstation", [](QTestData &r) { r << true; });
    }
    void onceADay()
    {
        QFETCH(bool, magazines);
        QFETCH(bool, secondWorkstation);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        stock(lib, k);
        const QDate t = lib.today();
        // With secondWorkstation, desk b works on its own connection, so its view of C001 can only
        // come from what desk a committed.
        std::unique_ptr<Database> other = secondWorkstation ? lib.current.test().openAnother(QStringLiteral("desk2"))
                                                            : nullptr;
        Renewal a(lib.db, k, lib.clock, lib.sink);
        Renewal b(other ? *other : lib.db, k, lib.clock, lib.sink);
        // Both desks list the loans before either renews: the rule must hold at commit.
        const QList<OpenLoan> seenByA = loansOf(a);
        const QList<OpenLoan> seenByB = loansOf(b);
        QVERIFY(!b.RenewedToday(QStringLiteral("C001")));
        QCOMPARE(a.RenewTickedCopies(QStringLiteral("R001"), {seenByA[0]}, QStringLiteral("甲")), Renewal::Outcome::Renewed);
        // C001 now counts as renewed today for desk b as well, whichever connection it uses; C002
        // is not affected.
        QVERIFY(b.RenewedToday(QStringLiteral("C001")));
        QVERIFY(!b.RenewedToday(QStringLiteral("C002")));

        lib.sink.clear();
        QCOMPARE(b.RenewTickedCopies(QStringLiteral("R001"), {seenByB[1], seenByB[0]}, QStringLiteral("乙")),
                 Renewal::Outcome::Refused);
        QCOMPARE(lib.sink.log.last().text, QStringLiteral("编号为[C001]的%1今日已经被进行过一次续借操作！").arg(k.noun));
        QCOMPARE(lib.sink.log.last().kind, QStringLiteral("warn"));
        // Only a's renewal is logged and the counter is 7 + 1 = 8, so none of b's command was
        // written.
        QCOMPARE(lib.renewals(k), 1);
        QCOMPARE(lib.readerLoans(QStringLiteral("R001")), 8);
        // C002 came first in the refused command and was rolled back with it.
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, seenByB[1].id, QStringLiteral("应还日期"))), t.addDays(-10));

        // Moving the fixed clock one day on means the earlier log row no longer counts for C001.
        lib.clock.setDate(t.addDays(1));
        QVERIFY(!b.RenewedToday(QStringLiteral("C001")));
        QCOMPARE(b.RenewTickedCopies(QStringLiteral("R001"), loansOf(b), QStringLiteral("乙")), Renewal::Outcome::Renewed);
        // One row from the earlier day plus two from b's command gives 3.
        QCOMPARE(lib.renewals(k), 3);
        // The new due date is counted from the new day: (t + 1) + 30 = t + 31.
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, seenByB[0].id, QStringLiteral("应还日期"))), t.addDays(31));
    }

    // A list loaded before the copy was returned renews nothing.
    void returnedMeanwhile()
    {
        const CirculationKind &k = CirculationKind::books();
        LoanLibrary lib;
        stock(lib, k);
        Renewal desk(lib.db, k, lib.clock, lib.sink);
        const QList<OpenLoan> loans = loansOf(desk);
        // Returning shares the database and clock, and it takes C001 back after the renewal desk
        // has loaded its list.
        Returning back(lib.db, k, lib.clock, lib.sink);
        QCOMPARE(back.ReturnTickedCopies(QStringLiteral("R001"), back.price({loans[0]}), QStringLiteral("甲")),
                 Returning::Outcome::Returned);
        lib.sink.clear();
        // The stale list still holds C001, so the whole command is refused: C002, also ticked,
        // keeps its due date of ten days ago and the counter stays at 7.
        QCOMPARE(desk.RenewTickedCopies(QStringLiteral("R001"), loans, QStringLiteral("甲")), Renewal::Outcome::Refused);
        QVERIFY(lib.sink.last().startsWith(QStringLiteral("编号为[C001]的图书已经归还")));
        QCOMPARE(lib.renewals(k), 0);
        QCOMPARE(lib.readerLoans(QStringLiteral("R001")), 7);
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, loans[1].id, QStringLiteral("应还日期"))), lib.today().addDays(-10));
    }

    void databaseFailureRollsBack_data()
    {
        QTest::addColumn<bool>("magazines");
        addKindRows("log table missing", [](QTestData &) {});
    }
    void databaseFailureRollsBack()
    {
        QFETCH(bool, magazines);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        stock(lib, k);
        Renewal desk(lib.db, k, lib.clock, lib.sink);
        const QList<OpenLoan> loans = loansOf(desk);
        // With the log table renamed, writing the renewal log fails with a database error rather
        // than a rule refusal; the table is named back before the loan checks.
        lib.db.exec(QStringLiteral("alter table %1 rename to 旧表").arg(k.renewalTable));
        // The loan and counter checks below show that no due date or counter change survived the
        // failed command.
        QCOMPARE(desk.RenewTickedCopies(QStringLiteral("R001"), loans, QStringLiteral("甲")), Renewal::Outcome::Failed);
        QCOMPARE(lib.sink.log.last().kind, QStringLiteral("error"));
        QVERIFY(lib.sink.last().startsWith(k.noun + QStringLiteral("续借操作失败")));
        lib.db.exec(QStringLiteral("alter table 旧表 rename to %1").arg(k.renewalTable));
        QCOMPARE(lib.readerLoans(QStringLiteral("R001")), 7);
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, loans[0].id, QStringLiteral("应还日期"))), lib.today().addDays(5));
    }

    // A loan whose reader type no longer exists has no period to renew it by: refused, naming the
    // type, nothing written; whether the type went before the desk listed the loan or after.
    void loanOfAVanishedTypeIsNotRenewed_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<bool>("goneBeforeListing");
        QTest::addColumn<int>("outcome");
        // If the type is gone before listing, LoadLoans marks the loan typeFound false and the
        // command stops with TypeMissing. If it is gone after listing, the list looks normal and
        // the commit refuses. Both cases show the same warning.
        addKindRows("type gone before listing", [](QTestData &r) { r << true << int(Renewal::Outcome::TypeMissing); });
        addKindRows("type gone after listing", [](QTestData &r) { r << false << int(Renewal::Outcome::Refused); });
    }
    void loanOfAVanishedTypeIsNotRenewed()
    {
        QFETCH(bool, magazines);
        QFETCH(bool, goneBeforeListing);
        QFETCH(int, outcome);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        stock(lib, k);
        const QString removeType = QStringLiteral("delete from 读者类型 where 类型名称='学生'");
        if (goneBeforeListing) lib.db.exec(removeType);
        Renewal desk(lib.db, k, lib.clock, lib.sink);
        const QList<OpenLoan> loans = loansOf(desk);
        QCOMPARE(loans.size(), 2);
        QCOMPARE(loans[0].typeFound, !goneBeforeListing);
        if (!goneBeforeListing) lib.db.exec(removeType);

        QCOMPARE(int(desk.RenewTickedCopies(QStringLiteral("R001"), loans, QStringLiteral("甲"))), outcome);
        QCOMPARE(lib.sink.log.last().kind, QStringLiteral("warn"));
        QCOMPARE(lib.sink.last(),
                 QStringLiteral("编号为[C001]的%1借阅时的读者类型[学生]已不存在，无法确定续借天数，本次续借操作没有执行！").arg(k.noun));
        QCOMPARE(lib.renewals(k), 0);
        QCOMPARE(lib.readerLoans(QStringLiteral("R001")), 7);
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, loans[0].id, QStringLiteral("应还日期"))), lib.today().addDays(5));
        // The message names C001, the first ticked loan, and C002 is left unrenewed as well.
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, loans[1].id, QStringLiteral("应还日期"))), lib.today().addDays(-10));
    }

    // A renewal never shortens a loan: a loan due after today plus the period keeps its due date.
    void renewalNeverShortensALoan_data()
    {
        QTest::addColumn<bool>("magazines");
        addKindRows("due in forty days, period thirty", [](QTestData &) {});
    }
    void renewalNeverShortensALoan()
    {
        QFETCH(bool, magazines);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        lib.addStudents({QStringLiteral("R001")}, 7);
        const QDate t = lib.today();
        // C001 is due in 40 days, beyond today + 30; C002 is due in 5 days, within it.
        const qint64 late = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C001"), -5, 40);
        const qint64 soon = lib.lend(k, QStringLiteral("R001"), QStringLiteral("C002"), -25, 5);
        Renewal desk(lib.db, k, lib.clock, lib.sink);
        const QList<OpenLoan> loans = loansOf(desk);
        // newDue takes the later of the current due date and today + period: later of t+40 and
        // t+30 gives t+40; later of t+5 and t+30 gives t+30.
        QCOMPARE(desk.newDue(loans[0]), t.addDays(40));
        QCOMPARE(desk.newDue(loans[1]), t.addDays(30));
        QCOMPARE(desk.RenewTickedCopies(QStringLiteral("R001"), loans, QStringLiteral("甲")), Renewal::Outcome::Renewed);
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, late, QStringLiteral("应还日期"))), t.addDays(40));
        QCOMPARE(SqlDate::toDate(lib.loanValue(k, soon, QStringLiteral("应还日期"))), t.addDays(30));
        // C001's log row records t + 40 as the after date even though the date did not move.
        QCOMPARE(SqlDate::toDate(lib.db.scalar(QStringLiteral("select 续借后应还日期 from %1 where %2='C001'")
                                                   .arg(k.renewalTable, k.copyNumber))),
                 t.addDays(40));
    }

    // A renewal logged with a time of day still counts for its whole day (and only that day).
    void renewalLoggedWithATimeCounts_data()
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<QString>("loggedAt");    // 续借日期 of an earlier renewal of C001
        QTest::addColumn<bool>("renewedToday");
        // The first two times fall on the clock's day; the last two lie one second outside it, on
        // the days either side.
        addKindRows("this morning", [](QTestData &r) { r << QStringLiteral("2024-03-11 09:30:00") << true; });
        addKindRows("just before midnight", [](QTestData &r) { r << QStringLiteral("2024-03-11 23:59:59") << true; });
        addKindRows("yesterday evening", [](QTestData &r) { r << QStringLiteral("2024-03-10 23:59:59") << false; });
        addKindRows("tomorrow at midnight", [](QTestData &r) { r << QStringLiteral("2024-03-12 00:00:00") << false; });
    }
    void renewalLoggedWithATimeCounts()
    {
        QFETCH(bool, magazines);
        QFETCH(QString, loggedAt);
        QFETCH(bool, renewedToday);
        const CirculationKind &k = kindOf(magazines);
        LoanLibrary lib;
        // The data rows only mean "today" if the fixture's clock is on this exact day.
        QCOMPARE(lib.today(), QDate(2024, 3, 11));
        stock(lib, k);
        // Adds a bare log row with only date, reader and copy, whose date carries a time of day.
        lib.db.exec(QStringLiteral("insert into %1 (续借日期,读者编号,%2) values (?,?,?)").arg(k.renewalTable, k.copyNumber),
                    {loggedAt, QStringLiteral("R001"), QStringLiteral("C001")});
        Renewal desk(lib.db, k, lib.clock, lib.sink);
        QCOMPARE(desk.RenewedToday(QStringLiteral("C001")), renewedToday);
        const QList<OpenLoan> loans = loansOf(desk);
        const Renewal::Outcome result = desk.RenewTickedCopies(QStringLiteral("R001"), {loans[0]}, QStringLiteral("甲"));
        if (renewedToday) {
            QCOMPARE(result, Renewal::Outcome::Refused);
            QCOMPARE(lib.sink.last(), QStringLiteral("编号为[C001]的%1今日已经被进行过一次续借操作！").arg(k.noun));
            // Only the seeded row remains: the refused renewal logged nothing.
            QCOMPARE(lib.renewals(k), 1);
        } else {
            QCOMPARE(result, Renewal::Outcome::Renewed);
            // The seeded row plus the new renewal.
            QCOMPARE(lib.renewals(k), 2);
        }
    }

    void refusals_data()
    {
        // DeskRefusal supplies the shared desk-refusal rows; the Renewal outcomes passed here are
        // the ones those rows expect for no reader, nothing ticked and a declined question.
        DeskRefusal::addRows(QStringLiteral("续借"), QString(), 2, int(Renewal::Outcome::NoReader),
                             int(Renewal::Outcome::NothingTicked), int(Renewal::Outcome::Declined));
    }
    void refusals()
    {
        const DeskRefusal row = DeskRefusal::fetch();
        const CirculationKind &k = kindOf(row.magazines);
        LoanLibrary lib;
        stock(lib, k);
        Renewal desk(lib.db, k, lib.clock, lib.sink);
        const QList<OpenLoan> loans = loansOf(desk);
        // defaultAnswer answers any confirmation the desk asks for this row.
        lib.sink.defaultAnswer = row.confirm;
        QCOMPARE(int(desk.RenewTickedCopies(row.reader, row.tick ? loans : QList<OpenLoan>(), QStringLiteral("甲"))), row.outcome);
        // Each row shows exactly one message, the row's text with the kind's noun filled in, and
        // writes nothing.
        QCOMPARE(lib.sink.texts(), QStringList{row.message.arg(k.noun)});
        QCOMPARE(lib.renewals(k), 0);
        QCOMPARE(lib.readerLoans(QStringLiteral("R001")), 7);
    }
};

// QTEST_GUILESS_MAIN runs the engine tests under a QCoreApplication; no widgets are involved.
QTEST_GUILESS_MAIN(TestRenewal)
#include "tst_renewal.moc"
