/*
 * Tests DataClearing directly: refusals for missing items or dates, range deletes that keep loans
 * still lent, the confirmation question, rollback of every item when one fails, and initialisation
 * that empties all tables except the category tree and the built-in user. The Fixture adds row
 * counts per table and two fill helpers. Tests snapshot counts() before an action and compare
 * afterwards to show that nothing changed. The last test runs initialisation through
 * TfrmClearData::initialiseData with a scripted desktop and checks the restart count and the
 * closed database.
 */
#include "AppDb.h"
#include "DataClearing.h"
#include "Database.h"
#include "Desktop.h"
#include "Globals.h"
#include "MessageSink.h"
#include "Password.h"
#include "Permissions.h"
#include "Seed.h"
#include "TIniIo.h"
#include "CurrentDb.h"
#include "TestDb.h"
#include "TfrmClearData.h"

#include <QFile>
#include <QMap>
#include <QTest>

using Items = QList<DataClearing::Item>;
using Counts = QMap<QString, int>;
// Lets item lists travel through QTest data columns.
Q_DECLARE_METATYPE(Items)

namespace {

// A current database, a set.ini, and G() on both.
struct Fixture : AppDb {
    // Appends the optional condition after " where "; an empty condition counts the whole table.
    int count(const QString &table, const QString &where = {})
    {
        return db().scalar(QStringLiteral("select count(*) from %1%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where)).toInt();
    }
    QMap<QString, int> counts()
    {
        QMap<QString, int> m;
        // One entry per table, so a dropped or added table changes the key set as well as the
        // counts.
        for (const QString &t : db().tables()) m.insert(t, count(t));
        return m;
    }

    // Rows on both sides of 2024-03-01 .. 2024-03-10 in every table the clearing knows; the
    // loans once returned and once still lent on each day.
    void fillHistory()
    {
        // One day before 03-01..03-10, both bounds, one day inside, an evening time on the end
        // date, and one day after.
        const QStringList days{"2024-02-29", "2024-03-01", "2024-03-05", "2024-03-10", "2024-03-10 18:30:00", "2024-03-11"};
        for (const QString &d : days) {
            for (const QString &status : {QStringLiteral("已还"), QStringLiteral("未还")}) {
                // One loan per status, per day and per kind gives 12 rows in each loan table: 6
                // returned and 6 still lent.
                Seed::add(db(), Seed::Loan{.copy = QStringLiteral("B1"), .status = status, .extra = {{"借出日期", d}}});
                Seed::add(db(), Seed::Loan{.copy = QStringLiteral("M1"), .status = status, .periodical = true,
                                           .extra = {{"借出日期", d}}});
            }
            db().exec(QStringLiteral("insert into 图书续借记录 (读者编号,续借日期) values (?,?)"), {QStringLiteral("R1"), d});
            db().exec(QStringLiteral("insert into 期刊续借记录 (读者编号,续借日期) values (?,?)"), {QStringLiteral("R1"), d});
            db().exec(QStringLiteral("insert into 读者挂失记录 (读者编号,操作方式,操作日期) values (?,?,?)"),
                      {QStringLiteral("R1"), QStringLiteral("挂失"), d});
            db().exec(QStringLiteral("insert into 读者注销记录 (读者编号,注销日期) values (?,?)"), {QStringLiteral("R1"), d});
        }
    }

    // Something in most tables, for initialisation.
    void fillEverything()
    {
        // Adds a copy, reader, reader type, parameter row, publisher and second user, and changes
        // the built-in user's password so that initialisation's reset of it shows.
        fillHistory();
        Seed::add(db(), Seed::Copy{.number = QStringLiteral("00001"), .title = QStringLiteral("红楼梦")});
        Seed::add(db(), Seed::Reader{.number = QStringLiteral("0001")});
        Seed::add(db(), Seed::ReaderType{.name = QStringLiteral("学生")});
        db().exec(QStringLiteral("insert into SysParameter (PageSize) values (?)"), {20});
        db().exec(QStringLiteral("insert into 出版社 (ISBN,出版社名称) values (?,?)"), {QStringLiteral("7-02"), QStringLiteral("人民文学出版社")});
        db().exec(QStringLiteral("insert into 用户管理 (用户名,密码) values (?,?)"), {QStringLiteral("甲"), Password::hash(QStringLiteral("a"))});
        db().exec(QStringLiteral("update 用户管理 set 密码=? where 用户名=?"),
                  {Password::hash(QStringLiteral("changed")), QStringLiteral("超级用户")});
    }
};

// The completion message that several checks share.
const QString kCleared = QStringLiteral("数据清理完毕！");

} // namespace

class tst_dataclearing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void refusals_data();
    void refusals();
    void clearsReturnedHistoryWithinTheRange_data();
    void clearsReturnedHistoryWithinTheRange();
    void declinedQuestionClearsNothing();
    void failureRollsBackEveryItem();
    void initialisationKeepsOnlyTheTreeAndTheBuiltInUser();
    void failedInitialisationChangesNothing();
    void initialiseCommandAsksThenRestarts();
};

void tst_dataclearing::refusals_data()
{
    // Each row ticks items and dates that fail exactly one check and gives the expected warning
    // text and Refusal value.
    QTest::addColumn<Items>("ticked");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("refusal");
    const QDate d(2024, 3, 1);
    const Items one{DataClearing::BookRent};
    QTest::newRow("nothing ticked") << Items{} << d << d << "请选择要清理的数据项目！" << int(DataClearing::Refusal::NoItem);
    QTest::newRow("no begin") << one << QDate() << d << "请选输入正确的日期值！" << int(DataClearing::Refusal::NoDate);
    QTest::newRow("no end") << one << d << QDate() << "请选输入正确的日期值！" << int(DataClearing::Refusal::NoDate);
    // The end date is one day before the begin date.
    QTest::newRow("reversed") << one << d << d.addDays(-1) << "数据清理的起始日期不能大于结束日期！"
                              << int(DataClearing::Refusal::DatesReversed);
}

void tst_dataclearing::refusals()
{
    QFETCH(Items, ticked);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QString, message);
    QFETCH(int, refusal);
    Fixture f;
    f.fillHistory();
    const auto before = f.counts();
    DataClearing::Refusal r = DataClearing::Refusal::None;
    // run returns false and reports the reason through the out pointer; the counts stay unchanged.
    QVERIFY(!DataClearing(f.db(), f.sink).run(ticked, begin, end, &r));
    QCOMPARE(int(r), refusal);
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("warn"));
    QCOMPARE(f.counts(), before);
}

void tst_dataclearing::clearsReturnedHistoryWithinTheRange_data()
{
    QTest::addColumn<Items>("ticked");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    // Rows left per table: 12 loans (6 days, returned and lent), 6 of each other record.
    QTest::addColumn<Counts>("left");
    const QDate b(2024, 3, 1), e(2024, 3, 10);
    const Items all{DataClearing::BookRent, DataClearing::BookRelet, DataClearing::MagazineRent,
                    DataClearing::MagazineRelet, DataClearing::LostInfors, DataClearing::LogOutInfors};
    // The range 03-01..03-10 holds four of the six days (the evening of the 10th included).
    QTest::newRow("every item") << all << b << e
                                << Counts{{"图书借阅信息", 8}, {"期刊借阅信息", 8}, {"图书续借记录", 2},
                                                      {"期刊续借记录", 2}, {"读者挂失记录", 2}, {"读者注销记录", 2}};
    // Only the lost-card item on 03-05 is cleared: one of its six rows goes, and every other table
    // keeps its rows.
    QTest::newRow("one item, one day") << Items{DataClearing::LostInfors} << QDate(2024, 3, 5) << QDate(2024, 3, 5)
                                       << Counts{{"图书借阅信息", 12}, {"期刊借阅信息", 12}, {"图书续借记录", 6},
                                                             {"期刊续借记录", 6}, {"读者挂失记录", 5}, {"读者注销记录", 6}};
    // The list order does not matter; each loan table loses the four returned rows in range, going
    // from 12 to 8.
    QTest::newRow("loans only") << Items{DataClearing::MagazineRent, DataClearing::BookRent} << b << e
                                << Counts{{"图书借阅信息", 8}, {"期刊借阅信息", 8}, {"图书续借记录", 6},
                                                      {"期刊续借记录", 6}, {"读者挂失记录", 6}, {"读者注销记录", 6}};
}

void tst_dataclearing::clearsReturnedHistoryWithinTheRange()
{
    QFETCH(Items, ticked);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(Counts, left);
    Fixture f;
    f.fillHistory();
    int steps = 0;
    // The progress callback runs twice per ticked item, giving 12, 2 and 4 calls for the three
    // rows.
    QVERIFY(DataClearing(f.db(), f.sink).run(ticked, begin, end, nullptr, [&steps] { ++steps; }));
    QCOMPARE(steps, 2 * int(ticked.size()));
    // Exactly two messages: the question and the completion.
    QCOMPARE(f.sink.log.size(), 2);
    QVERIFY(f.sink.log.first().question);
    QCOMPARE(f.sink.log.first().text, QStringLiteral("是否确定开始清理数据？"));
    QCOMPARE(f.sink.last(), kCleared);
    for (auto it = left.constBegin(); it != left.constEnd(); ++it)
        QVERIFY2(f.count(it.key()) == it.value(), qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(f.count(it.key()))));
    // Loans still lent are never cleared.
    QCOMPARE(f.count(QStringLiteral("图书借阅信息"), QStringLiteral("状态='未还'")), 6);
    QCOMPARE(f.count(QStringLiteral("期刊借阅信息"), QStringLiteral("状态='未还'")), 6);
}

void tst_dataclearing::declinedQuestionClearsNothing()
{
    Fixture f;
    f.fillHistory();
    const auto before = f.counts();
    f.sink.answers = {false};
    // When the question is declined, run returns false and shows only the question.
    QVERIFY(!DataClearing(f.db(), f.sink).run({DataClearing::BookRelet}, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("是否确定开始清理数据？")});
    QCOMPARE(f.counts(), before);
}

void tst_dataclearing::failureRollsBackEveryItem()
{
    Fixture f;
    f.fillHistory();
    // The last item's table is missing: its delete fails after the first ones ran.
    f.db().exec(QStringLiteral("drop table 读者注销记录"));
    const auto before = f.counts();
    // BookRent and LostInfors delete before the failing item; the count comparison shows that
    // their deletes were rolled back as well.
    QVERIFY(!DataClearing(f.db(), f.sink).run({DataClearing::BookRent, DataClearing::LostInfors, DataClearing::LogOutInfors},
                                      QDate(2024, 1, 1), QDate(2024, 12, 31)));
    QCOMPARE(f.sink.log.last().kind, QStringLiteral("error"));
    // The message begins with the no-data-deleted text and may carry more after it.
    QVERIFY(f.sink.last().startsWith(QStringLiteral("数据清理失败，没有删除任何数据。")));
    QVERIFY(!f.sink.texts().contains(kCleared));
    QCOMPARE(f.counts(), before);
}

void tst_dataclearing::initialisationKeepsOnlyTheTreeAndTheBuiltInUser()
{
    Fixture f;
    f.fillEverything();
    // One extra category row takes the tree to 23 rows, all of which must survive.
    f.db().exec(QStringLiteral("insert into 书籍类别 (分类号,分类名,父类) values (?,?,?)"),
                {QStringLiteral("I24"), QStringLiteral("小说"), 9});
    const int tree = f.count(QStringLiteral("书籍类别"));
    QCOMPARE(tree, 23);

    QList<std::pair<int, int>> steps;
    // Progress arrives as (done, total) once per table and ends at (tables, tables).
    DataClearing(f.db(), f.sink).InitialiseData([&steps](int done, int total) { steps.append({done, total}); });

    const QStringList tables = f.db().tables();
    QCOMPARE(steps.size(), tables.size());
    QCOMPARE(steps.last(), std::make_pair(int(tables.size()), int(tables.size())));
    for (const QString &t : tables) {
        // The category tree is unchanged, one user remains, and every other table is empty.
        const int expected = t == QStringLiteral("书籍类别") ? tree : t == QStringLiteral("用户管理") ? 1 : 0;
        QVERIFY2(f.count(t) == expected, qPrintable(t));
    }
    // 超级用户 with the initial password and every permission written out.
    QCOMPARE(LoadPermissions(f.db(), QStringLiteral("超级用户")).size(), 50);
    // Every permission column of the built-in user is written; none is left null.
    for (const PermissionFunction &p : PermissionFunctions())
        QVERIFY2(f.count(QStringLiteral("用户管理"), p.column + QStringLiteral(" is null")) == 0, qPrintable(p.column));
    const QString stored = f.db().scalar(QStringLiteral("select 密码 from 用户管理 where 用户名=?"), {QStringLiteral("超级用户")}).toString();
    // The built-in user's initial password is stored hashed and verifies.
    QVERIFY(Password::isHashed(stored));
    QVERIFY(Password::verify(stored, QStringLiteral("62938")));
}

void tst_dataclearing::failedInitialisationChangesNothing()
{
    Fixture f;
    f.fillEverything();
    // The built-in user cannot be written again once a permission column is missing; by then
    // every table has been emptied inside the transaction.
    f.db().exec(QStringLiteral("alter table 用户管理 drop column 读者包租充值查询"));
    const auto before = f.counts();
    // DbError escapes the call. Afterwards the counts and the changed password are as before, and
    // no transaction is left open.
    QVERIFY_THROWS_EXCEPTION(DbError, DataClearing(f.db(), f.sink).InitialiseData());
    QCOMPARE(f.counts(), before);
    QVERIFY(Password::verify(f.db().scalar(QStringLiteral("select 密码 from 用户管理 where 用户名=?"),
                                           {QStringLiteral("超级用户")}).toString(),
                             QStringLiteral("changed")));
    QCOMPARE(f.db().transactionDepth(), 0);
}

void tst_dataclearing::initialiseCommandAsksThenRestarts()
{
    Fixture f;
    f.fillEverything();
    ScriptedDesktop desktop;
    Desktop::setCurrent(&desktop);
    const auto before = f.counts();

    f.sink.answers = {false};
    // With a null parent and the question declined, data and the restart count are untouched.
    TfrmClearData::initialiseData(nullptr);
    QCOMPARE(f.sink.texts(), QStringList{DataClearing::initialiseQuestion()});
    QCOMPARE(f.counts(), before);
    QCOMPARE(desktop.restarts, 0);

    // A failure is reported, changes nothing and does not restart.
    f.sink.clear();
    // Dropping a permission column makes initialisation fail, as in the test above.
    f.db().exec(QStringLiteral("alter table 用户管理 drop column 包租充值"));
    const auto withoutColumn = f.counts();
    TfrmClearData::initialiseData(nullptr);
    QVERIFY(f.sink.last().startsWith(QStringLiteral("数据初始化失败，所有数据保持不变。")));
    QCOMPARE(f.counts(), withoutColumn);
    QCOMPARE(desktop.restarts, 0);
    // The column is restored so that the next run succeeds.
    f.db().exec(QStringLiteral("alter table 用户管理 add column 包租充值 boolean"));

    f.sink.clear();
    TfrmClearData::initialiseData(nullptr);
    QCOMPARE(f.sink.texts(), (QStringList{DataClearing::initialiseQuestion(), QStringLiteral("数据初始化完毕,系统将重新启动!")}));
    // A successful run restarts once and closes the database. A second connection sees the emptied
    // loans and the built-in user alone.
    QCOMPARE(desktop.restarts, 1);
    QVERIFY(!f.db().isOpen());
    auto again = f.current.test().openAnother(QStringLiteral("after-restart"));
    QCOMPARE(again->scalar(QStringLiteral("select count(*) from 图书借阅信息")).toInt(), 0);
    QCOMPARE(again->scalar(QStringLiteral("select 用户名 from 用户管理")).toString(), QStringLiteral("超级用户"));
    Desktop::setCurrent(nullptr);
}

QTEST_MAIN(tst_dataclearing)
#include "tst_dataclearing.moc"
