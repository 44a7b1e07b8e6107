/*
 * Tests the Lending engine on every engine row added by addEngineRows, with a fresh database per
 * test seeded through the LendingFixture helpers. Each test builds a Desk (engine, scripted
 * message sink, fixed clock) and follows the operator's order: loadReader, then findCopies to fill
 * the list, then lendListedCopies, which asks a question and then writes. Results are checked
 * three ways: the returned enum, the texts and kinds the sink recorded, and the database rows.
 * snapshot, taken before and after a step, proves that a refused or failed lending wrote nothing.
 * Tests that play a second desk open another connection and change rows between listing and
 * lending.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Lending.h"
#include "CirculationFixture.h"
#include "MessageSink.h"
#include "SqlDate.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QTest>

using namespace LendingFixture;

namespace {

// Every lent-on and due date is checked against this date. A due date is kToday plus the reader
// type's loan days, e.g. 45 days gives 2024-04-24.
const QDate kToday(2024, 3, 10);

// One desk: the engine with its own message log and a clock standing on kToday.
struct Desk {
    // Records each message and question the engine shows. Tests read log, texts() and last(), and
    // call clear() before the step under test so that only that step's messages are compared.
    ScriptedMessageSink sink;
    // Only the date matters to the checks: listed copies get lentOn equal to kToday.
    FixedClock clock{QDateTime(kToday, QTime(10, 30))};
    // Declared after sink and clock so that both exist before the constructor hands references to
    // them to the engine.
    Lending lending;
    // Each chooser call appends its hit list, so a search with several hits can be checked without
    // a dialog.
    QList<QList<LendingCopy>> chooserCalls;

    // Books are the default kind; the periodical tests pass CirculationKind::magazines() instead.
    Desk(const Database &db, const CirculationKind &kind = CirculationKind::books()) : lending(db, kind, clock, sink)
    {
        // This name is written to each loan row's 操作员 column, as lendWritesEveryRow checks.
        lending.setOperatorName(QStringLiteral("管理员"));
        // The lambda captures this, so a Desk must stay where it was built for chooser calls to
        // land in its own chooserCalls.
        lending.setChooser([this](const QList<LendingCopy> &hits) { chooserCalls << hits; });
    }
    // Copy numbers of the current list in list order, the form most assertions compare.
    QStringList numbers() const
    {
        QStringList out;
        for (const LendingCopy &c : lending.list()) out << c.number;
        return out;
    }
};

// Everything a lending may write, to prove that a refused or failed one wrote nothing.
QString snapshot(const Database &db)
{
    QStringList parts;
    // Each result row becomes one line of values joined by '|', and each query ends with a "--"
    // marker. A changed count or a changed column in any row therefore changes the returned text.
    auto dump = [&](const QString &sql) {
        QSqlQuery q = db.run(sql);
        while (q.next()) {
            QStringList row;
            // Every column is turned into text, so a null and an empty string look alike in the
            // snapshot.
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
            parts << row.join('|');
        }
        parts << QStringLiteral("--");
    };
    // Loan tables are compared by count only, since a refused lending must add no rows. The copy,
    // reader, package and reservation tables are dumped by id with the columns a lending updates.
    dump(QStringLiteral("select count(*) from 图书借阅信息"));
    dump(QStringLiteral("select count(*) from 期刊借阅信息"));
    dump(QStringLiteral("select 图书编号,状态,借出次数 from 图书资料 order by id"));
    dump(QStringLiteral("select 期刊编号,状态,借出次数 from 期刊资料 order by id"));
    dump(QStringLiteral("select 编号,状态,借阅次数,当前可用量,当前已用量 from 读者资料 order by id"));
    dump(QStringLiteral("select id,状态,可用量,已用量 from 包租充值 order by id"));
    dump(QStringLiteral("select id,状态 from 预定记录 order by id"));
    return parts.join('\n');
}

} // namespace

// init runs SKIP_UNLESS_ENGINE before each test, for each row that initTestCase_data adds.
class tst_lending : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    // The reader: remaining quota, refusals of unknown numbers and blocked cards.
    void loadReader_data();
    void loadReader();
    void quotaLimitsTheList();
    // The lending itself: every row and counter, due date, the desk reset, the messages.
    void lendWritesEveryRow();
    void packageHolderUsesUpHisPackage();
    void reservationsAreListedAndFulfilled();
    // Checks repeated inside the transaction; failures roll everything back.
    void commitRechecks_data();
    void commitRechecks();
    void databaseFailureRollsBack();
    void cancelledOrRepeatedCommitWritesNothingTwice();
    // Searches.
    void search_data();
    void search();
    void quotesAndSqlWordsAreData();
    void listCommands();
    void periodicalsShareTheEngineAndThePackage();
};

void tst_lending::loadReader_data()
{
    // Each row gives the typed number, the expected Load result as an int, and the single message
    // expected. An empty message marks the successful load.
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    const QString notFound = CirculationKind::books().readerNotFound;
    QTest::newRow("blank") << "   " << int(Lending::Load::Blank) << "请输入读者编号！";
    // R999 and R5 must give the same not-found text as a number that does not exist. R5 does
    // exist, but with a reader type that no row seeds.
    QTest::newRow("unknown") << "R999" << int(Lending::Load::NotFound) << notFound;
    QTest::newRow("type gone") << "R5" << int(Lending::Load::NotFound) << notFound;
    // A number containing quotes must match no reader at all rather than every reader.
    QTest::newRow("quote") << "R1' or '1'='1" << int(Lending::Load::NotFound) << notFound;
    QTest::newRow("lost card") << "R2" << int(Lending::Load::Blocked) << "当前编号为[R2]的读者的借书证处于[挂失]状态，不能借书！";
    // Spaces around the number are trimmed before the lookup, here and in the normal row.
    QTest::newRow("expired card") << " R3 " << int(Lending::Load::Blocked) << "当前编号为[R3]的读者的借书证处于[过期]状态，不能借书！";
    QTest::newRow("waiting") << "R4" << int(Lending::Load::Blocked) << "当前编号为[R4]的读者的借书证处于[等待]状态，不能借书！";
    QTest::newRow("normal") << " R1 " << int(Lending::Load::Loaded) << "";
}

// Before each row's input, R1 is loaded and B1 listed. This way every row also shows what its
// outcome does to a desk that already has a reader and a list.
void tst_lending::loadReader()
{
    QFETCH(QString, input);
    QFETCH(int, result);
    QFETCH(QString, message);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // studentR1 seeds R1 and his reader type; the other readers are blocked by card status or by
    // their missing type.
    studentR1(db);
    reader(db, QStringLiteral("R2"), QStringLiteral("李四"), QStringLiteral("学生"), QStringLiteral("挂失"));
    reader(db, QStringLiteral("R3"), QStringLiteral("王五"), QStringLiteral("学生"), QStringLiteral("过期"));
    reader(db, QStringLiteral("R4"), QStringLiteral("赵六"), QStringLiteral("学生"), QStringLiteral("等待"));
    reader(db, QStringLiteral("R5"), QStringLiteral("钱七"), QStringLiteral("已删除的类型"));
    book(db, QStringLiteral("B1"), QStringLiteral("书一"));
    const QString before = snapshot(db);

    Desk d(db);
    // A reader already at the desk with one copy listed: a refused load clears the desk.
    QCOMPARE(d.lending.loadReader(QStringLiteral("R1")), Lending::Load::Loaded);
    QCOMPARE(d.lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::Added);
    d.sink.clear();

    const auto got = d.lending.loadReader(input);
    // At an occupied desk a blank input returns Restored, not Blank. Every other row expects its
    // own result.
    QCOMPARE(int(got), result == int(Lending::Load::Blank) ? int(Lending::Load::Restored) : result);
    if (result == int(Lending::Load::Blank)) {
        // With a reader at the desk a blank input gives his number back, without a message.
        QVERIFY(d.sink.log.isEmpty());
        // A second desk with no reader is needed to see Blank and its prompt.
        Desk fresh(db);
        QCOMPARE(fresh.lending.loadReader(input), Lending::Load::Blank);
        QCOMPARE(fresh.sink.texts(), QStringList{message});
    } else if (message.isEmpty()) {
        QVERIFY(d.sink.log.isEmpty());
        QVERIFY(d.lending.hasReader());
        QCOMPARE(d.lending.reader().number, QStringLiteral("R1"));
        QCOMPARE(d.lending.reader().name, QStringLiteral("张三"));
        // R1 has no open loans, so the whole quota of his type is left.
        QCOMPARE(d.lending.reader().quotaLeft, 5);
        QCOMPARE(d.lending.reader().loanDays, 30);
        // A successful load keeps the list collected under the reader before it.
        QCOMPARE(d.numbers(), QStringList{QStringLiteral("B1")});
    } else {
        QCOMPARE(d.sink.texts(), QStringList{message});
        // A refused load warns, then leaves the desk with no reader and an empty list.
        QCOMPARE(d.sink.log.first().kind, QStringLiteral("warn"));
        QVERIFY(!d.lending.hasReader());
        QVERIFY(d.lending.list().isEmpty());
    }
    // Loading, whether refused or not, writes nothing.
    QCOMPARE(snapshot(db), before);
}

// Quota 5 with 2 on loan leaves 3: the fourth copy is refused with the quota message.
void tst_lending::quotaLimitsTheList()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    studentR1(db);
    // Two open loans count against R1's quota before any copy is listed.
    openBookLoan(db, QStringLiteral("R1"), QStringLiteral("X1"));
    openBookLoan(db, QStringLiteral("R1"), QStringLiteral("X2"));
    for (int i = 1; i <= 5; ++i) book(db, QStringLiteral("B%1").arg(i), QStringLiteral("书%1").arg(i));

    Desk d(db);
    // Searching before any reader is loaded is refused with its own prompt.
    QCOMPARE(d.lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::NoReader);
    QCOMPARE(d.sink.last(), QStringLiteral("请输入读者信息！"));
    QCOMPARE(d.lending.loadReader(QStringLiteral("R1")), Lending::Load::Loaded);
    QCOMPARE(d.lending.reader().quotaLeft, 3);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(d.lending.findCopies(QStringLiteral("B%1").arg(i), Lending::ByNumber), Lending::Find::Added);
    // room() is the quota still free after the listed copies: 3 left minus 3 listed gives 0.
    QCOMPARE(d.lending.room(), 0);
    d.sink.clear();
    QCOMPARE(d.lending.findCopies(QStringLiteral("B4"), Lending::ByNumber), Lending::Find::QuotaFull);
    // The number in the text is the reader's remaining quota, 3, not the type's 5.
    QCOMPARE(d.sink.texts(), QStringList{QStringLiteral("当前读者目前只能借阅3本图书！")});
    QCOMPARE(d.numbers(), (QStringList{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")}));
}

void tst_lending::lendWritesEveryRow()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // The 45 passed here becomes each loan's due date below, kToday plus 45 days.
    readerType(db, QStringLiteral("教师"), 10, 45);
    reader(db, QStringLiteral("T1"), QStringLiteral("刘老师"), QStringLiteral("教师"));
    // One copy without a status, one on the shelf, one reserved: all may be lent.
    book(db, QStringLiteral("B1"), QStringLiteral("三国演义"), QVariant(), QStringLiteral("7-111-07663-3"), QStringLiteral("9787111076636"));
    book(db, QStringLiteral("B2"), QStringLiteral("水浒传"));
    book(db, QStringLiteral("B3"), QStringLiteral("西游记"), QStringLiteral("预定"));
    book(db, QStringLiteral("B4"), QStringLiteral("红楼梦"));

    Desk d(db);
    QCOMPARE(d.lending.loadReader(QStringLiteral("T1")), Lending::Load::Loaded);
    for (const char *n : {"B1", "B2", "B3"})
        QCOMPARE(d.lending.findCopies(QString::fromLatin1(n), Lending::ByNumber), Lending::Find::Added);
    // lentOn and due are set when a copy is listed, from the clock's date and the reader's loan
    // days.
    QCOMPARE(d.lending.list().first().lentOn, kToday);
    QCOMPARE(d.lending.list().first().due, kToday.addDays(45));
    d.sink.clear();

    // Lending first asks the question in the sink's first entry. On yes it writes, reports success
    // as an "infor" message, and clears both reader and list.
    QCOMPARE(d.lending.lendListedCopies(), Lending::Lend::Lent);
    QCOMPARE(d.sink.texts(), (QStringList{QStringLiteral("是否确定将图书借阅列表中列举的图书借出？"), QStringLiteral("图书借出操作成功！")}));
    QVERIFY(d.sink.log.first().question);
    QCOMPARE(d.sink.log.last().kind, QStringLiteral("infor"));
    QVERIFY(!d.lending.hasReader());
    QVERIFY(d.lending.list().isEmpty());

    QSqlQuery q = db.run(QStringLiteral("select 状态,读者类型,读者编号,姓名,性别,图书编号,图书名称,标准ISBN,分类名,借出日期,应还日期,操作员,实还日期 "
                                        "from 图书借阅信息 order by id"));
    QStringList lent;
    while (q.next()) {
        QCOMPARE(q.value(0).toString(), QStringLiteral("未还"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("教师"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("T1"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("刘老师"));
        // The values for gender (性别) and category (分类名) come from the reader and book rows the
        // fixture wrote; each loan row stores its own copy.
        QCOMPARE(q.value(4).toString(), QStringLiteral("女"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("文学"));
        QCOMPARE(SqlDate::toDate(q.value(9)), kToday);
        QCOMPARE(SqlDate::toDate(q.value(10)), kToday.addDays(45));
        QCOMPARE(q.value(11).toString(), QStringLiteral("管理员"));
        // The actual return date stays null on an open loan.
        QVERIFY(q.value(12).isNull());
        lent << q.value(5).toString() + ':' + q.value(6).toString() + ':' + q.value(7).toString();
    }
    // B1 keeps its standard number as entered, not the normalised form. The copies seeded without
    // one show an empty value.
    QCOMPARE(lent, (QStringList{QStringLiteral("B1:三国演义:7-111-07663-3"), QStringLiteral("B2:水浒传:"), QStringLiteral("B3:西游记:")}));
    // All three listed copies end up 借出 with a lend count of 1, whatever their status before. The
    // unlisted B4 keeps its status.
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书资料 where 状态='借出' and 借出次数=1")), 3);
    QCOMPARE(str(db, QStringLiteral("select 状态 from 图书资料 where 图书编号='B4'")), QStringLiteral("在馆"));
    // Null counters count from zero; a reader without a package keeps his package fields.
    QCOMPARE(count(db, QStringLiteral("select 借阅次数 from 读者资料 where 编号='T1'")), 3);
    QCOMPARE(str(db, QStringLiteral("select 状态 from 读者资料 where 编号='T1'")), QStringLiteral("正常"));
    QVERIFY(db.scalar(QStringLiteral("select 当前可用量 from 读者资料 where 编号='T1'")).isNull());
}

// A package holder with 2 loans left lends 2 and is then "过期", his package "失效". The loans
// are drawn from his newest package in force; every package of his closes.
void tst_lending::packageHolderUsesUpHisPackage()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // Package reader type; its last argument turns on package mode for readers of this type.
    readerType(db, QStringLiteral("包租"), 5, 20, 3, 15, true);
    // P1 is in package mode with 2 package loans left on his reader row.
    reader(db, QStringLiteral("P1"), QStringLiteral("包租读者"), QStringLiteral("包租"), QStringLiteral("正常"), true, 2);
    package(db, QStringLiteral("P1"), 4, QStringLiteral("失效"));   // id 1: an old one
    package(db, QStringLiteral("P1"), 7);                           // id 2: older, still marked in force
    package(db, QStringLiteral("P1"), 2);                           // id 3: the newest
    package(db, QStringLiteral("P9"), 3);                           // another reader's
    for (int i = 1; i <= 3; ++i) book(db, QStringLiteral("B%1").arg(i), QStringLiteral("书%1").arg(i));

    Desk d(db);
    QCOMPARE(d.lending.loadReader(QStringLiteral("P1")), Lending::Load::Loaded);
    // packageLeft is the 2 from the reader row. packageSize is the full size of a package, which
    // each package row here shares: available plus used is 10.
    QCOMPARE(d.lending.reader().packageLeft, 2);
    QCOMPARE(d.lending.reader().packageSize, 10);
    QVERIFY(d.lending.reader().packageHolder);
    QCOMPARE(d.lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::Added);
    QCOMPARE(d.lending.findCopies(QStringLiteral("B2"), Lending::ByNumber), Lending::Find::Added);
    // B3 is refused by the 2 remaining package loans, not by the reader type's quota.
    QCOMPARE(d.lending.findCopies(QStringLiteral("B3"), Lending::ByNumber), Lending::Find::PackageFull);
    // The text repeats the remaining package loans, 2.
    QCOMPARE(d.sink.last(), QStringLiteral("当前读者为包租模式，当前可借余量为：2本！无法继续添加其他图书！"));

    QCOMPARE(d.lending.lendListedCopies(), Lending::Lend::Lent);
    QSqlQuery r = db.run(QStringLiteral("select 状态,借阅次数,当前可用量,当前已用量 from 读者资料 where 编号='P1'"));
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toString(), QStringLiteral("过期"));
    // Two loans lent: his borrow count becomes 2, his package has 0 left and 10 used.
    QCOMPARE(r.value(1).toInt(), 2);
    QCOMPARE(r.value(2).toInt(), 0);
    QCOMPARE(r.value(3).toInt(), 10);
    QSqlQuery p = db.run(QStringLiteral("select 读者编号,状态,可用量,已用量 from 包租充值 order by id"));
    QStringList packages;
    while (p.next())
        packages << QStringLiteral("%1 %2 %3/%4").arg(p.value(0).toString(), p.value(1).toString()).arg(p.value(2).toInt()).arg(p.value(3).toInt());
    // Only the newest package (id 3) is drawn down: 2 available becomes 0 with 10 used. Ids 1 and
    // 2 close with their counts untouched, and P9's package stays 有效.
    QCOMPARE(packages, (QStringList{QStringLiteral("P1 失效 4/6"), QStringLiteral("P1 失效 7/3"), QStringLiteral("P1 失效 0/10"),
                                    QStringLiteral("P9 有效 3/7")}));
    // His card is no longer "正常": the next load is refused.
    QCOMPARE(d.lending.loadReader(QStringLiteral("P1")), Lending::Load::Blocked);
}

// Loading a reader lists his open reservations of this kind; lending fulfils all of them, also
// one the operator took off the list.
void tst_lending::reservationsAreListedAndFulfilled()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    studentR1(db);
    reader(db, QStringLiteral("R2"), QStringLiteral("李四"), QStringLiteral("学生"));
    book(db, QStringLiteral("B1"), QStringLiteral("书一"), QStringLiteral("预定"));
    book(db, QStringLiteral("B2"), QStringLiteral("书二"), QStringLiteral("预定"));
    // B3 is reserved by R1 but already lent, so it cannot be listed.
    book(db, QStringLiteral("B3"), QStringLiteral("书三"), QStringLiteral("借出"));
    magazine(db, QStringLiteral("M1"), QStringLiteral("刊一"), QStringLiteral("1"));
    reservation(db, QStringLiteral("R1"), QStringLiteral("B1"), QStringLiteral("图书"));
    reservation(db, QStringLiteral("R1"), QStringLiteral("B2"), QStringLiteral("图书"));
    reservation(db, QStringLiteral("R1"), QStringLiteral("B3"), QStringLiteral("图书"));            // lent meanwhile
    reservation(db, QStringLiteral("R1"), QStringLiteral("M1"), QStringLiteral("期刊"));
    // An expired reservation of B2, which must not be listed again or changed.
    reservation(db, QStringLiteral("R1"), QStringLiteral("B2"), QStringLiteral("图书"), QStringLiteral("失效"));
    // Another reader's open reservation of the same copy, which R1's lending must leave 有效.
    reservation(db, QStringLiteral("R2"), QStringLiteral("B2"), QStringLiteral("图书"));

    Desk d(db);
    QCOMPARE(d.lending.loadReader(QStringLiteral("R1")), Lending::Load::Loaded);
    // Only B1 and B2 are listed. B3 gives the single lent warning, M1 belongs to the periodical
    // kind, and the 失效 and R2 reservations are not R1's open book ones.
    QCOMPARE(d.numbers(), (QStringList{QStringLiteral("B1"), QStringLiteral("B2")}));
    QCOMPARE(d.sink.texts(), QStringList{QStringLiteral("本书已借出！")});
    // Takes B2 (index 1) off the list before lending.
    QVERIFY(d.lending.removeCopy(1));
    QCOMPARE(d.lending.lendListedCopies(), Lending::Lend::Lent);
    QSqlQuery q = db.run(QStringLiteral("select 读者编号,书籍编号,状态 from 预定记录 order by id"));
    QStringList states;
    while (q.next()) states << q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString();
    // Each of R1's open book reservations becomes 生效, including B3 (never listed) and B2
    // (removed). The periodical reservation M1, the expired one and R2's keep their states.
    QCOMPARE(states, (QStringList{QStringLiteral("R1 B1 生效"), QStringLiteral("R1 B2 生效"), QStringLiteral("R1 B3 生效"),
                                  QStringLiteral("R1 M1 有效"), QStringLiteral("R1 B2 失效"), QStringLiteral("R2 B2 有效")}));
    // B2 was removed from the list, so it is not lent and keeps its 预定 status.
    QCOMPARE(str(db, QStringLiteral("select 状态 from 图书资料 where 图书编号='B2'")), QStringLiteral("预定"));
}

// What another desk changes between listing and lending is seen by the lending: the whole
// lending is refused with the desk's message and nothing is written.
void tst_lending::commitRechecks_data()
{
    // Each row gives the SQL another desk runs after listing (empty for none), the reader at the
    // desk when lending, and the refusal text expected after the question.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("message");
    QTest::newRow("copy lent elsewhere") << "update 图书资料 set 状态='借出' where 图书编号='B2'" << "R1"
                                         << "本书已借出！\n图书编号：B2";
    QTest::newRow("copy deleted") << "delete from 图书资料 where 图书编号='B2'" << "R1"
                                  << "未检索到拥有此编号的图书信息，请检查图书编号输入是否正确！\n图书编号：B2";
    QTest::newRow("card lost meanwhile") << "update 读者资料 set 状态='挂失' where 编号='R1'" << "R1"
                                         << "当前编号为[R1]的读者的借书证处于[挂失]状态，不能借书！";
    // R1's type allows 3 loans. One loan written elsewhere leaves 2 for a list of 3.
    QTest::newRow("lent to him elsewhere") << "insert into 图书借阅信息 (状态,读者编号,图书编号) values ('未还','R1','X9')" << "R1"
                                           << "当前读者目前只能借阅2本图书！";
    // Nothing changes meanwhile: R2's 短期 type allows 2 loans, fewer than the 3 copies listed for
    // R1.
    QTest::newRow("list of another reader") << "" << "R2" << "当前读者目前只能借阅2本图书！";
    // The package allowance on the reader row drops from 3 to 2 while 3 copies are listed.
    QTest::newRow("package used elsewhere") << "update 读者资料 set 当前可用量=2 where 编号='P1'" << "P1"
                                            << "当前读者为包租模式，当前可借余量为：2本！无法继续添加其他图书！";
}

void tst_lending::commitRechecks()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, reader);
    QFETCH(QString, message);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    readerType(db, QStringLiteral("学生"), 3, 30);
    readerType(db, QStringLiteral("短期"), 2, 7);
    readerType(db, QStringLiteral("包租"), 5, 20, 3, 15, true);
    LendingFixture::reader(db, QStringLiteral("R1"), QStringLiteral("张三"), QStringLiteral("学生"));
    LendingFixture::reader(db, QStringLiteral("R2"), QStringLiteral("李四"), QStringLiteral("短期"));
    LendingFixture::reader(db, QStringLiteral("P1"), QStringLiteral("王五"), QStringLiteral("包租"), QStringLiteral("正常"), true, 3);
    package(db, QStringLiteral("P1"), 3);
    for (int i = 1; i <= 3; ++i) book(db, QStringLiteral("B%1").arg(i), QStringLiteral("书%1").arg(i));

    Desk d(db);
    // The list is collected for R1 (or P1); R2 may then be called up and keeps it.
    QCOMPARE(d.lending.loadReader(reader == QLatin1String("P1") ? reader : QStringLiteral("R1")), Lending::Load::Loaded);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(d.lending.findCopies(QStringLiteral("B%1").arg(i), Lending::ByNumber), Lending::Find::Added);
    if (reader == QLatin1String("R2")) {
        QCOMPARE(d.lending.loadReader(reader), Lending::Load::Loaded);
        QCOMPARE(d.lending.list().size(), 3);
        // The list's loans now follow this reader's loan period.
        QCOMPARE(d.lending.list().last().due, kToday.addDays(7));
    }
    d.sink.clear();
    if (!meanwhile.isEmpty()) {
        // The change is made on a second connection, so it is committed outside this desk's
        // connection, as another desk's would be.
        auto other = c.test().openAnother(QStringLiteral("other-desk"));
        other->exec(meanwhile);
    }
    // Taken after the other desk's change, so only writes by this desk's lending would differ.
    const QString before = snapshot(db);

    QCOMPARE(d.lending.lendListedCopies(), Lending::Lend::Refused);
    // The refusal follows the usual question, so the rechecks happen after the operator says yes.
    QCOMPARE(d.sink.texts(), (QStringList{QStringLiteral("是否确定将图书借阅列表中列举的图书借出？"), message}));
    QCOMPARE(d.sink.log.last().kind, QStringLiteral("warn"));
    QCOMPARE(snapshot(db), before);
    // The desk keeps its reader and its list.
    QVERIFY(d.lending.hasReader());
    QCOMPARE(d.lending.reader().number, reader);
    QCOMPARE(d.lending.list().size(), 3);
}

// A statement failing at the end of the lending (here the reservation update, its table gone)
// takes back the loan rows and counters written before it; no success is reported.
void tst_lending::databaseFailureRollsBack()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // Seeds R1 and one copy per title, B1 and B2.
    studentR1(db, {QStringLiteral("书一"), QStringLiteral("书二")});

    Desk d(db);
    QCOMPARE(d.lending.loadReader(QStringLiteral("R1")), Lending::Load::Loaded);
    QCOMPARE(d.lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::Added);
    QCOMPARE(d.lending.findCopies(QStringLiteral("B2"), Lending::ByNumber), Lending::Find::Added);
    // Without the reservation table the lending's last statement fails, after the loan rows and
    // counters were written.
    db.exec(QStringLiteral("drop table 预定记录"));
    d.sink.clear();

    QCOMPARE(d.lending.lendListedCopies(), Lending::Lend::Failed);
    // Exactly two entries: the question and one error message.
    QCOMPARE(d.sink.log.size(), 2);
    QCOMPARE(d.sink.log.last().kind, QStringLiteral("error"));
    QVERIFY(!d.sink.texts().contains(QStringLiteral("图书借出操作成功！")));
    // No loan rows, the copies back in the shelf state with null lend counts, and the reader's
    // borrow count still null.
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书借阅信息")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书资料 where 状态='在馆' and 借出次数 is null")), 2);
    QVERIFY(db.scalar(QStringLiteral("select 借阅次数 from 读者资料")).isNull());
    // On failure the desk keeps its reader and list, as it does on a refusal.
    QCOMPARE(d.lending.list().size(), 2);
    QVERIFY(d.lending.hasReader());
    // The failed lending leaves no transaction open on the connection.
    QCOMPARE(db.transactionDepth(), 0);
}

// "No" to the question writes nothing. A second command arriving while the question is open
// (a double Enter) is ignored; one after the lending finds the desk empty.
void tst_lending::cancelledOrRepeatedCommitWritesNothingTwice()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    studentR1(db, {QStringLiteral("书一")});

    // A sink that, while the question is open, receives the same command once more.
    struct ReenteringSink : ScriptedMessageSink {
        // Null makes ask behave as the plain scripted sink; set it only while a re-entry is
        // wanted.
        Lending *lending = nullptr;
        QList<Lending::Lend> inner;
        bool ask(const QString &text, AskKind kind, AskIcon icon, const QString &caption) override
        {
            // Calls lendListedCopies again from inside the open question, as a second Enter would,
            // and keeps its result for the check below.
            if (lending) inner << lending->lendListedCopies();
            return ScriptedMessageSink::ask(text, kind, icon, caption);
        }
    } sink;
    FixedClock clock{QDateTime(kToday, QTime(9, 0))};
    Lending lending(db, CirculationKind::books(), clock, sink);
    // Each missing step is refused with its own prompt: first the reader, then an empty list.
    QCOMPARE(lending.lendListedCopies(), Lending::Lend::NoReader);
    QCOMPARE(sink.last(), QStringLiteral("请输入读者编号，调出读者信息！"));
    QCOMPARE(lending.loadReader(QStringLiteral("R1")), Lending::Load::Loaded);
    QCOMPARE(lending.lendListedCopies(), Lending::Lend::EmptyList);
    QCOMPARE(sink.last(), QStringLiteral("请输入图书检索条件，添加所要借出的图书信息！"));
    QCOMPARE(lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::Added);

    // Scripts the answer to the next question as "no".
    sink.answers = {false};
    const QString before = snapshot(db);
    QCOMPARE(lending.lendListedCopies(), Lending::Lend::Cancelled);
    QCOMPARE(snapshot(db), before);
    // Cancelling keeps the list for another try.
    QCOMPARE(lending.list().size(), 1);

    sink.lending = &lending;
    QCOMPARE(lending.lendListedCopies(), Lending::Lend::Lent);
    // The nested call found a lending already under way and returned Busy without writing. The
    // outer call then lent normally.
    QCOMPARE(sink.inner, QList<Lending::Lend>{Lending::Lend::Busy});
    sink.lending = nullptr;
    sink.clear();
    // After a successful lending the desk has no reader, so a late repeat is refused.
    QCOMPARE(lending.lendListedCopies(), Lending::Lend::NoReader);
    // One loan row and counters of 1: the copy was lent exactly once across all the calls.
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书借阅信息")), 1);
    QCOMPARE(count(db, QStringLiteral("select 借出次数 from 图书资料")), 1);
    QCOMPARE(count(db, QStringLiteral("select 借阅次数 from 读者资料")), 1);
}

// Copy searches: by number, by the two forms of the standard number, by part of the title with
// % and _ taken literally; one hit goes into the list, several go to the chooser.
void tst_lending::search_data()
{
    QTest::addColumn<bool>("magazines");
    // The value is cast to Lending::SearchKind. The row names match 1 to the copy number, 2 to the
    // standard number and 3 to part of the title.
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");   // the copy numbers found, in order; "" none
    QTest::newRow("number") << false << 1 << " B2 " << "B2";
    // A copy number must match whole; "B" finds nothing although every book number starts with it.
    QTest::newRow("number is exact") << false << 1 << "B" << "";
    QTest::newRow("isbn as entered") << false << 2 << "7-111-07663-3" << "B1";
    QTest::newRow("isbn normalised") << false << 2 << "9787111076636" << "B1";
    // A prefix of B1's normalised number finds nothing: book standard numbers must match whole.
    QTest::newRow("isbn prefix is not enough") << false << 2 << "978711107663" << "";
    // 国 occurs in both 三国志 and 国富论, so the chooser gets two hits.
    QTest::newRow("title part") << false << 3 << "国" << "B1,B4";
    QTest::newRow("percent is a character") << false << 3 << "%" << "B2";
    QTest::newRow("underscore is a character") << false << 3 << "_" << "B3";
    QTest::newRow("backslash is a character") << false << 3 << "\\" << "B5";
    QTest::newRow("apostrophe") << false << 3 << "O'R" << "B5";
    QTest::newRow("issn as entered") << true << 2 << "1000-1234" << "M1";
    // Only the first ten characters of the input are compared, and they equal M2's normalised
    // number.
    QTest::newRow("issn first ten characters") << true << 2 << "10001234AB-extra" << "M2";
    // A periodical standard number matches as a prefix, here of both M1 and M2.
    QTest::newRow("issn prefix") << true << 2 << "1000" << "M1,M2";
    // % is not a wildcard, so "1%" matches no periodical.
    QTest::newRow("issn percent") << true << 2 << "1%" << "";
    QTest::newRow("magazine title") << true << 3 << "科学_" << "M2";
}

void tst_lending::search()
{
    QFETCH(bool, magazines);
    QFETCH(int, how);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    CurrentDb c(currentEngine());
    Database &db = c.db();
    studentR1(db);
    book(db, QStringLiteral("B1"), QStringLiteral("三国志"), QStringLiteral("在馆"), QStringLiteral("7-111-07663-3"), QStringLiteral("9787111076636"));
    book(db, QStringLiteral("B2"), QStringLiteral("100%纯棉"));
    book(db, QStringLiteral("B3"), QStringLiteral("下_划线"));
    book(db, QStringLiteral("B4"), QStringLiteral("国富论"));
    // B5's title holds both the apostrophe and the backslash rows' characters.
    book(db, QStringLiteral("B5"), QStringLiteral("O'Reilly C:\\路径"));
    // The last two arguments are the standard number as entered and its normalised form, as the
    // ISSN rows rely on.
    magazine(db, QStringLiteral("M1"), QStringLiteral("科学画报"), QStringLiteral("3"), QStringLiteral("1000-1234"), QStringLiteral("10001234"));
    magazine(db, QStringLiteral("M2"), QStringLiteral("科学_世界"), QStringLiteral("4"), QStringLiteral("1000-12345"), QStringLiteral("10001234AB"));

    Desk d(db, magazines ? CirculationKind::magazines() : CirculationKind::books());
    QCOMPARE(d.lending.loadReader(QStringLiteral("R1")), Lending::Load::Loaded);
    d.sink.clear();
    const auto kind = Lending::SearchKind(how);
    const auto got = d.lending.findCopies(input, kind);
    const QStringList want = expected.isEmpty() ? QStringList() : expected.split(',');
    if (want.isEmpty()) {
        QCOMPARE(got, Lending::Find::NotFound);
        // The expected text comes from msgNotFound for the same kind, so each kind's own not-found
        // message is checked.
        QCOMPARE(d.sink.texts(), QStringList{d.lending.msgNotFound(kind)});
    } else if (want.size() == 1) {
        QCOMPARE(got, Lending::Find::Added);
        QCOMPARE(d.numbers(), want);
        QVERIFY(d.sink.log.isEmpty());
    } else {
        QCOMPARE(got, Lending::Find::Chooser);
        // Several hits go to the chooser once, in order, and none is put on the list.
        QCOMPARE(d.chooserCalls.size(), 1);
        QStringList found;
        for (const LendingCopy &h : d.chooserCalls.first()) found << h.number;
        QCOMPARE(found, want);
        QVERIFY(d.lending.list().isEmpty());
    }
}

// Quotes and SQL words in names and titles are stored as typed and break nothing.
void tst_lending::quotesAndSqlWordsAreData()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    const QString name = QStringLiteral("O'Brien\"; drop table 读者资料; --");
    const QString title = QStringLiteral("'); delete from 图书资料; -- 《\"引号\"》");
    readerType(db, QStringLiteral("学生's"), 5, 30);
    reader(db, QStringLiteral("R'1"), name, QStringLiteral("学生's"));
    book(db, QStringLiteral("B'1"), title);
    book(db, QStringLiteral("B2"), QStringLiteral("普通"));

    Desk d(db);
    QCOMPARE(d.lending.loadReader(QStringLiteral("R'1")), Lending::Load::Loaded);
    // The title part "delete from" matches only B'1, which is listed as an ordinary copy.
    QCOMPARE(d.lending.findCopies(QStringLiteral("delete from"), Lending::ByTitle), Lending::Find::Added);
    // A number with quotes and an or-clause matches no copy.
    QCOMPARE(d.lending.findCopies(QStringLiteral("B' or '1'='1"), Lending::ByNumber), Lending::Find::NotFound);
    QCOMPARE(d.lending.lendListedCopies(), Lending::Lend::Lent);
    QCOMPARE(str(db, QStringLiteral("select 姓名 from 图书借阅信息")), name);
    QCOMPARE(str(db, QStringLiteral("select 图书名称 from 图书借阅信息")), title);
    QCOMPARE(str(db, QStringLiteral("select 读者类型 from 图书借阅信息")), QStringLiteral("学生's"));
    // The test's own lookup of B'1 passes the number as a bound value.
    QCOMPARE(str(db, QStringLiteral("select 状态 from 图书资料 where 图书编号=?"), {QStringLiteral("B'1")}), QStringLiteral("借出"));
    // Both books still exist after the lending.
    QCOMPARE(count(db, QStringLiteral("select count(*) from 图书资料")), 2);
    QCOMPARE(count(db, QStringLiteral("select 借阅次数 from 读者资料")), 1);
}

void tst_lending::listCommands()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    studentR1(db, {QStringLiteral("书一"), QStringLiteral("书二")});
    Desk d(db);
    // With nothing listed, remove and clear are both refused; their texts are the first two
    // expected below.
    QVERIFY(!d.lending.removeCopy(0));
    QVERIFY(!d.lending.clearList());
    QCOMPARE(d.lending.loadReader(QStringLiteral("R1")), Lending::Load::Loaded);
    QCOMPARE(d.lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::Added);
    // Listing B1 twice is refused with the already-added text.
    QCOMPARE(d.lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::Refused);
    QCOMPARE(d.lending.findCopies(QStringLiteral("B2"), Lending::ByNumber), Lending::Find::Added);
    // A negative index is refused with the prompt to select an entry.
    QVERIFY(!d.lending.removeCopy(-1));
    // A blank search input returns Blank and the prompt for the standard number.
    QCOMPARE(d.lending.findCopies(QStringLiteral(" "), Lending::ByIsbn), Lending::Find::Blank);
    QVERIFY(d.lending.removeCopy(0));
    QCOMPARE(d.numbers(), QStringList{QStringLiteral("B2")});
    // Clearing a non-empty list succeeds without a message, and the reader stays at the desk.
    QVERIFY(d.lending.clearList());
    QCOMPARE(d.sink.texts(), (QStringList{QStringLiteral("当前图书借阅列表为空，没有可以删除的对象！"),
                                          QStringLiteral("当前图书借阅列表已经为空！"),
                                          QStringLiteral("本书已添加到借阅列表中！"),
                                          QStringLiteral("请在图书借阅列表中选中要删除的对象！"),
                                          QStringLiteral("请输入图书标准ISBN！")}));
    QVERIFY(d.lending.list().isEmpty());
    QVERIFY(d.lending.hasReader());
}

// Periodicals: their own tables, quota, period and texts; the package is the one the books use.
void tst_lending::periodicalsShareTheEngineAndThePackage()
{
    CurrentDb c(currentEngine());
    Database &db = c.db();
    // In this call the 1 and 10 are the periodical quota and loan days, as quotaLeft and due show
    // below.
    readerType(db, QStringLiteral("包租"), 5, 20, 1, 10, true);
    reader(db, QStringLiteral("P1"), QStringLiteral("王五"), QStringLiteral("包租"), QStringLiteral("正常"), true, 3);
    package(db, QStringLiteral("P1"), 3);
    book(db, QStringLiteral("B1"), QStringLiteral("书一"));
    book(db, QStringLiteral("B2"), QStringLiteral("书二"));
    magazine(db, QStringLiteral("M1"), QStringLiteral("读者"), QStringLiteral("2024-05"), QStringLiteral("1000-0001"));
    // M2 is seeded already lent, with empty standard numbers.
    magazine(db, QStringLiteral("M2"), QStringLiteral("知音"), QStringLiteral("2024-06"), QString(), QString(), QStringLiteral("借出"));
    reservation(db, QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("期刊"));

    Desk books(db);
    QCOMPARE(books.lending.loadReader(QStringLiteral("P1")), Lending::Load::Loaded);
    QVERIFY(books.lending.list().isEmpty());   // the periodical reservation is not a book's
    QCOMPARE(books.lending.findCopies(QStringLiteral("B1"), Lending::ByNumber), Lending::Find::Added);
    QCOMPARE(books.lending.findCopies(QStringLiteral("B2"), Lending::ByNumber), Lending::Find::Added);
    QCOMPARE(books.lending.lendListedCopies(), Lending::Lend::Lent);

    Desk mags(db, CirculationKind::magazines());
    // The periodical desk uses its own text for an unknown reader.
    QCOMPARE(mags.lending.loadReader(QStringLiteral("nobody")), Lending::Load::NotFound);
    QCOMPARE(mags.sink.last(), QStringLiteral("未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！"));
    QCOMPARE(mags.lending.loadReader(QStringLiteral("P1")), Lending::Load::Loaded);
    // The books used 2 of the 3 package loans, leaving 1, the same as the periodical quota.
    QCOMPARE(mags.lending.reader().quotaLeft, 1);
    QCOMPARE(mags.lending.reader().packageLeft, 1);
    QCOMPARE(mags.lending.list().size(), 1);   // M1 from his reservation
    QCOMPARE(mags.lending.list().first().issue, QStringLiteral("2024-05"));
    // The periodical due date uses the 10 periodical loan days, not the book loan days.
    QCOMPARE(mags.lending.list().first().due, kToday.addDays(10));
    mags.sink.clear();
    // M2 is refused for the full quota before its lent status is looked at.
    QCOMPARE(mags.lending.findCopies(QStringLiteral("M2"), Lending::ByNumber), Lending::Find::QuotaFull);
    QCOMPARE(mags.sink.last(), QStringLiteral("当前读者目前只能借阅1本期刊！"));
    QCOMPARE(mags.lending.lendListedCopies(), Lending::Lend::Lent);
    QCOMPARE(mags.sink.last(), QStringLiteral("期刊借出操作成功！"));

    QSqlQuery q = db.run(QStringLiteral("select 期刊编号,期刊名称,标准ISBN,刊次,应还日期 from 期刊借阅信息"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("M1"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("读者"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("1000-0001"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("2024-05"));
    QCOMPARE(SqlDate::toDate(q.value(4)), kToday.addDays(10));
    // The copy, the reservation and the loan row all use the periodical tables and states.
    QCOMPARE(str(db, QStringLiteral("select 状态 from 期刊资料 where 期刊编号='M1'")), QStringLiteral("借出"));
    QCOMPARE(str(db, QStringLiteral("select 状态 from 预定记录")), QStringLiteral("生效"));
    // Two books and one periodical took the 3 loans of the one package.
    QCOMPARE(str(db, QStringLiteral("select 状态 from 读者资料")), QStringLiteral("过期"));
    QCOMPARE(count(db, QStringLiteral("select 当前可用量 from 读者资料")), 0);
    QCOMPARE(count(db, QStringLiteral("select 借阅次数 from 读者资料")), 3);
    QCOMPARE(str(db, QStringLiteral("select 状态 from 包租充值")), QStringLiteral("失效"));
    // The package's used count reaches 10 once the last of its loans is taken.
    QCOMPARE(count(db, QStringLiteral("select 已用量 from 包租充值")), 10);

    // A lent periodical is refused with its own word.
    Desk again(db, CirculationKind::magazines());
    // A hand-built copy marked 借出 is passed to addCopyToList directly, without a reader or a
    // search.
    LendingCopy lent;
    lent.status = QStringLiteral("借出");
    lent.number = QStringLiteral("M2");
    QCOMPARE(again.lending.addCopyToList(lent), false);
    QCOMPARE(again.sink.last(), QStringLiteral("本期刊已借出！"));
}

QTEST_GUILESS_MAIN(tst_lending)
#include "tst_lending.moc"
