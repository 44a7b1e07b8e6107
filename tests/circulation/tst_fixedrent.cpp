/*
 * Exercises FixedRentRecharge without widgets. loadReader turns a reader number into an outcome
 * and, when the card qualifies, the type's fee, book count, months and prefilled dates. recharge
 * validates an order's amount and dates, checks the card again, updates the reader and adds a
 * package row. The Fixture seeds two reader types, seven readers in different states and an
 * earlier closed package for F001, and hands out desks bound to a fixed clock and a scripted sink.
 * order() builds a RechargeOrder from a load the way the screen fills it. A second connection
 * stands in for another workstation changing the card in between.
 */
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "FixedRentRecharge.h"
#include "MessageSink.h"
#include "Seed.h"
#include "SqlDate.h"
#include "TestDb.h"
#include "WriteProbeSink.h"

#include <QSqlQuery>
#include <QTest>

// The fixed-rent recharge: which readers may buy a package, what one recharge writes, the
// checks of the amount and dates, and a recharge that happens once however often it is sent.
class TestFixedRent : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { SKIP_UNLESS_ENGINE(); }

    void loadReader_data();
    void loadReader();
    void rechargeStartsNewPackage();
    void inputsValidated_data();
    void inputsValidated();
    void nothingWrittenWithoutReader();
    void cardChangedMeanwhile_data();
    void cardChangedMeanwhile();
    void failureRollsBack();
    void longNamesAreKept();
    void refusalShownAfterRollback();
};

namespace {

using Outcome = FixedRentRecharge::Outcome;
using Result = FixedRentRecharge::Result;
using Field = FixedRentRecharge::Field;

struct Fixture {
    CurrentDb current{currentEngine()};
    Database &db = current.db();
    // The fixed clock makes every start date 2024-03-15 and every end date 2025-03-16.
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    // The sink is handed to each desk directly rather than installed globally.
    ScriptedMessageSink sink;

    Fixture()
    {
        Seed::add(db, Seed::ReaderType{.name = QStringLiteral("包租年卡"), .fixedRent = true, .fixedNum = 50,
                                       .fixedRentFee = QStringLiteral("300.00"), .validMonths = 12});
        // The ordinary type has no fixed-rent flag, which gives F006 its NotFixedRent outcome.
        Seed::add(db, Seed::ReaderType{.name = QStringLiteral("普通读者"), .validMonths = 12});
        struct R { const char *number, *name, *type, *state; int left, used; };
        // F007's type is absent from the type table, so it loads as not found with the same text
        // as an unknown number. In every row left plus used is 50.
        const R readers[] = {
            {"F001", "孙一", "包租年卡", "过期", 3, 47},
            {"F002", "周二", "包租年卡", "等待", 0, 0},
            {"F003", "吴三", "包租年卡", "正常", 10, 40},
            {"F004", "郑四", "包租年卡", "挂失", 5, 45},
            {"F005", "冯五", "包租年卡", "注销", 0, 50},
            {"F006", "陈六", "普通读者", "过期", 0, 0},
            {"F007", "褚七", "已删除的类型", "等待", 0, 0},
        };
        for (const R &r : readers)
            Seed::add(db, Seed::Reader{.number = r.number, .name = QString::fromUtf8(r.name), .type = QString::fromUtf8(r.type),
                                       .status = QString::fromUtf8(r.state), .packageHolder = true, .packageSize = 50,
                                       .packageLeft = r.left, .packageUsed = r.used});
        // The used-up package of F001, closed by the sweep.
        Seed::add(db, Seed::Package{.reader = QStringLiteral("F001"), .size = 50, .left = 3, .status = QStringLiteral("失效")});
    }
    // Each call builds a new desk with operator 管理员, so no state carries over between calls.
    FixedRentRecharge desk() { return FixedRentRecharge(db, QStringLiteral("管理员"), clock, sink); }
    RechargeOrder order(const QString &number)
    {
        // readerShown is false, as for a first look-up. The amount is the fee as plain text,
        // 300.00, and the dates are the prefilled ones.
        const FixedRentRecharge::Load l = desk().loadReader(number, false);
        RechargeOrder o;
        o.reader = l.reader;
        o.amountText = l.reader.fixRent.toPlain();
        o.activeDate = l.activeDate;
        o.loseDate = l.loseDate;
        return o;
    }
    int packages() { return db.scalar("select count(*) from 包租充值").toInt(); }
    QString stateOf(const QString &number) { return db.scalar("select 状态 from 读者资料 where 编号=?", {number}).toString(); }
};

} // namespace

void TestFixedRent::loadReader_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("readerShown");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    // The number is trimmed before the look-up, so the spaces around F001 do not matter.
    QTest::newRow("expired package") << " F001 " << false << int(Outcome::Loaded) << "";
    QTest::newRow("waiting for the first") << "F002" << false << int(Outcome::Loaded) << "";
    QTest::newRow("running package") << "F003" << false << int(Outcome::NoNeed)
        << "当前编号为[F003]的读者的借书证处于[正常]状态，无需充值！";
    QTest::newRow("lost card") << "F004" << false << int(Outcome::Blocked)
        << "当前编号为[F004]的读者的借书证处于[挂失]状态，不能充值！";
    QTest::newRow("cancelled card") << "F005" << false << int(Outcome::Blocked)
        << "当前编号为[F005]的读者的借书证处于[注销]状态，不能充值！";
    QTest::newRow("type without packages") << "F006" << false << int(Outcome::NotFixedRent)
        << "当前编号为[F006]的读者不属于包租模式类型，无法充值！";
    QTest::newRow("type gone") << "F007" << false << int(Outcome::NotFound)
        << "未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！";
    // A number carrying quotes and SQL words matches no reader at all.
    QTest::newRow("quotes and SQL words") << "F001' or ''='" << false << int(Outcome::NotFound)
        << "未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！";
    QTest::newRow("blank") << " " << false << int(Outcome::Blank) << "请输入读者编号！";
    // A blank number while a reader is shown is silent; the screen restores the shown number
    // instead.
    QTest::newRow("blank while a reader is shown") << "" << true << int(Outcome::Blank) << "";
}

void TestFixedRent::loadReader()
{
    QFETCH(QString, number);
    QFETCH(bool, readerShown);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    Fixture f;
    const FixedRentRecharge::Load l = f.desk().loadReader(number, readerShown);
    QCOMPARE(int(l.outcome), outcome);
    QCOMPARE(f.sink.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (l.outcome == Outcome::Loaded) {
        QCOMPARE(l.reader.number, number.trimmed());
        QCOMPARE(l.reader.type, QStringLiteral("包租年卡"));
        QCOMPARE(l.reader.fixRent, Money::fromYuan(300));
        QCOMPARE(l.reader.fixedNum, 50);
        QCOMPARE(l.reader.fixedMonths, 12);
        QCOMPARE(l.activeDate, QDate(2024, 3, 15));
        QCOMPARE(l.loseDate, QDate(2025, 3, 16));
    } else {
        // Every outcome other than Loaded leaves the reader empty.
        QVERIFY(l.reader.isEmpty());
    }
}

// A reader with 3 loans left in an expired package gets exactly the new volume.
void TestFixedRent::rechargeStartsNewPackage()
{
    Fixture f;
    RechargeOrder o = f.order("F001");
    QCOMPARE(o.amountText, QStringLiteral("300.00"));
    o.amountText = QStringLiteral("280.5");
    // Quotes in the memo must come back from the database unchanged.
    o.memo = QStringLiteral("O'Brien's \"优惠\"");
    QCOMPARE(f.desk().recharge(o), Result::Done);
    QVERIFY(f.sink.log.isEmpty());

    QSqlQuery r = f.db.run("select 截止日期,当前包租量,当前可用量,当前已用量,包租,状态 from 读者资料 where 编号='F001'");
    QVERIFY(r.next());
    // The reader's 截止日期 takes the package's end date.
    QCOMPARE(SqlDate::toDate(r.value(0)), QDate(2025, 3, 16));
    QCOMPARE(r.value(1).toInt(), 50);
    // Available is reset to the full 50 and used to 0; the 3 loans left in the old package do not
    // carry over.
    QCOMPARE(r.value(2).toInt(), 50);
    QCOMPARE(r.value(3).toInt(), 0);
    QVERIFY(r.value(4).toBool());
    QCOMPARE(r.value(5).toString(), QStringLiteral("正常"));

    QSqlQuery p = f.db.run("select 状态,读者编号,姓名,性别,读者类型,充值日期,充值金额,包租量,可用量,已用量,生效日期,"
                           "失效日期,备注,操作员 from 包租充值 where 读者编号='F001' order by id");
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toString(), QStringLiteral("失效"));   // the earlier package is left alone
    QCOMPARE(p.value(8).toInt(), 3);
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toString(), QStringLiteral("有效"));
    QCOMPARE(p.value(2).toString(), QStringLiteral("孙一"));
    QCOMPARE(p.value(3).toString(), QStringLiteral("女"));
    QCOMPARE(p.value(4).toString(), QStringLiteral("包租年卡"));
    QCOMPARE(SqlDate::toDate(p.value(5)), QDate(2024, 3, 15));
    QCOMPARE(Money::fromDb(p.value(6)), Money::fromYuan(280, 50));
    QCOMPARE(p.value(7).toInt(), 50);
    QCOMPARE(p.value(8).toInt(), 50);
    QCOMPARE(p.value(9).toInt(), 0);
    QCOMPARE(SqlDate::toDate(p.value(10)), QDate(2024, 3, 15));
    QCOMPARE(SqlDate::toDate(p.value(11)), QDate(2025, 3, 16));
    QCOMPARE(p.value(12).toString(), o.memo);
    QCOMPARE(p.value(13).toString(), QStringLiteral("管理员"));
    QVERIFY(!p.next());

    // Sent again (a double press): he is 正常 now, nothing is written twice.
    QCOMPARE(f.desk().recharge(o), Result::Refused);
    QCOMPARE(f.sink.texts(), QStringList{"当前编号为[F001]的读者的借书证处于[正常]状态，无需充值！"});
    // One earlier package plus the one from the first call makes two.
    QCOMPARE(f.packages(), 2);
}

void TestFixedRent::inputsValidated_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QDate>("active");
    QTest::addColumn<QDate>("lose");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    // a and l are the prefilled dates; the last row passes a as both dates, so an end date equal
    // to the start date is accepted.
    const QDate a(2024, 3, 15), l(2025, 3, 16);
    QTest::newRow("not a number") << "三百" << a << l << int(Field::CusPay) << "实收金额输入有误，请输入数字金额！";
    QTest::newRow("SQL words") << "0; delete from 读者资料" << a << l << int(Field::CusPay)
        << "实收金额输入有误，请输入数字金额！";
    QTest::newRow("empty amount") << "" << a << l << int(Field::CusPay) << "实收金额输入有误，请输入数字金额！";
    QTest::newRow("negative") << "-1" << a << l << int(Field::CusPay) << "实收金额不能小于0！";
    QTest::newRow("no start") << "300" << QDate() << l << int(Field::ActiveDate) << "请输入生效日期！";
    QTest::newRow("no end") << "300" << a << QDate() << int(Field::LoseDate) << "请输入失效日期！";
    QTest::newRow("ends before it starts") << "300" << a << QDate(2024, 3, 14) << int(Field::LoseDate)
        << "失效日期不能早于生效日期！";
    // A comma as the decimal point is rejected, while a leading ￥ and grouping commas are
    // accepted, giving 1234.50.
    QTest::newRow("decimal comma, more than two decimals") << "1,5" << a << l << int(Field::CusPay)
        << "实收金额输入有误，请输入数字金额！";
    QTest::newRow("more than two decimals") << "300.005" << a << l << int(Field::CusPay)
        << "实收金额输入有误，请输入数字金额！";
    QTest::newRow("grouped amount is fine") << "￥1,234.50" << a << a << int(Field::None) << "";
}

void TestFixedRent::inputsValidated()
{
    QFETCH(QString, amount);
    QFETCH(QDate, active);
    QFETCH(QDate, lose);
    QFETCH(int, field);
    QFETCH(QString, message);
    Fixture f;
    RechargeOrder o = f.order("F002");
    o.amountText = amount;
    o.activeDate = active;
    o.loseDate = lose;
    Field focus = Field::None;
    // The pointer receives the field that should take focus, and None when the input passes.
    const Result r = f.desk().recharge(o, &focus);
    QCOMPARE(int(focus), field);
    if (message.isEmpty()) {
        QCOMPARE(r, Result::Done);
        QCOMPARE(Money::fromDb(f.db.scalar("select 充值金额 from 包租充值 where 读者编号='F002'")),
                 Money::fromYuan(1234, 50));
        return;
    }
    QCOMPARE(r, Result::Invalid);
    QCOMPARE(f.sink.texts(), QStringList{message});
    // An invalid order leaves the package count at 1 and F002 still 等待.
    QCOMPARE(f.packages(), 1);
    QCOMPARE(f.stateOf("F002"), QStringLiteral("等待"));
}

void TestFixedRent::nothingWrittenWithoutReader()
{
    Fixture f;
    RechargeOrder o;
    o.amountText = QStringLiteral("300");
    o.activeDate = QDate(2024, 3, 15);
    o.loseDate = QDate(2025, 3, 16);
    // With no reader in the order the result is NoReader and nothing is shown or written.
    QCOMPARE(f.desk().recharge(o), Result::NoReader);
    QVERIFY(f.sink.log.isEmpty());
    QCOMPARE(f.packages(), 1);
}

void TestFixedRent::cardChangedMeanwhile_data()
{
    QTest::addColumn<QString>("newState");
    QTest::addColumn<QString>("message");
    // An empty newState means the other desk recharges F002 itself; otherwise it writes newState
    // directly.
    QTest::newRow("recharged at another desk") << "" << "当前编号为[F002]的读者的借书证处于[正常]状态，无需充值！";
    QTest::newRow("reported lost") << "挂失" << "当前编号为[F002]的读者的借书证处于[挂失]状态，不能充值！";
    QTest::newRow("cancelled") << "注销" << "当前编号为[F002]的读者的借书证处于[注销]状态，不能充值！";
}

// Two workstations: the reader shown here changed at the other one before the recharge.
void TestFixedRent::cardChangedMeanwhile()
{
    QFETCH(QString, newState);
    QFETCH(QString, message);
    Fixture f;
    // The other desk has its own connection, so its changes come after this desk loaded the order.
    auto other = f.current.test().openAnother("desk2");
    ScriptedMessageSink sink2;
    const RechargeOrder here = f.order("F002");
    if (newState.isEmpty()) {
        FixedRentRecharge deskB(*other, QStringLiteral("值班员"), f.clock, sink2);
        RechargeOrder there = here;
        QCOMPARE(deskB.recharge(there), Result::Done);
    } else {
        other->exec("update 读者资料 set 状态=? where 编号='F002'", {newState});
    }
    // This desk's order still shows F002 as 等待, but recharge reads the current state and refuses.
    QCOMPARE(f.desk().recharge(here), Result::Refused);
    QCOMPARE(f.sink.texts(), QStringList{message});
    QCOMPARE(f.packages(), newState.isEmpty() ? 2 : 1);
    QCOMPARE(f.stateOf("F002"), newState.isEmpty() ? QStringLiteral("正常") : newState);
}

// The package row cannot be written after the reader was updated: the reader update is undone.
void TestFixedRent::failureRollsBack()
{
    Fixture f;
    const RechargeOrder o = f.order("F001");
    // With the package table dropped, the insert fails after the reader update has already run.
    f.db.exec("drop table 包租充值");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^recharge failed"));
    QCOMPARE(f.desk().recharge(o), Result::Failed);
    QCOMPARE(f.sink.texts(), QStringList{"充值操作失败！"});
    // The failure is shown as an error, not as a notice.
    QCOMPARE(f.sink.log.first().kind, QStringLiteral("error"));
    QSqlQuery r = f.db.run("select 状态,当前可用量,当前已用量 from 读者资料 where 编号='F001'");
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toString(), QStringLiteral("过期"));
    QCOMPARE(r.value(1).toInt(), 3);
    // The reader is back at 过期 with 3 and 47, and no transaction is left open.
    QCOMPARE(r.value(2).toInt(), 47);
    QCOMPARE(f.db.transactionDepth(), 0);
}

// Names longer than 20 characters (the reader's, his type's, the operator's) are written whole
// on both engines.
void TestFixedRent::longNamesAreKept()
{
    Fixture f;
    const QString name = QStringLiteral("阿依古丽·买买提艾力·吐尔逊托合提·艾合买提江");
    const QString type = QStringLiteral("包租年卡（教职工及其直系亲属·二〇二四年度）");
    const QString operatorName = QStringLiteral("流通部值班管理员·第二服务台·借书还书窗口·甲班");
    // This guard keeps the test meaningful: every name must be longer than 20 characters.
    QVERIFY(name.size() > 20 && type.size() > 20 && operatorName.size() > 20);
    // The type is renamed in both tables, so F002 still resolves to a fixed-rent type.
    f.db.exec("update 读者类型 set 类型名称=? where 类型名称='包租年卡'", {type});
    f.db.exec("update 读者资料 set 姓名=?,类型=? where 编号='F002'", {name, type});
    RechargeOrder o = f.order("F002");
    QCOMPARE(o.reader.name, name);
    QCOMPARE(FixedRentRecharge(f.db, operatorName, f.clock, f.sink).recharge(o), Result::Done);
    QVERIFY(f.sink.log.isEmpty());
    QSqlQuery p = f.db.run("select 姓名,读者类型,操作员 from 包租充值 where 读者编号='F002'");
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toString(), name);
    QCOMPARE(p.value(1).toString(), type);
    QCOMPARE(p.value(2).toString(), operatorName);
}

// A recharge refused inside its transaction (the reader was recharged at another workstation)
// shows the refusal only after the transaction ended: the other workstation can write meanwhile.
void TestFixedRent::refusalShownAfterRollback()
{
    Fixture f;
    auto other = f.current.test().openAnother("desk2");
    const RechargeOrder o = f.order("F002");
    // The other desk sets 正常 after the order was loaded, so the refusal comes from the check
    // inside recharge.
    other->exec("update 读者资料 set 状态='正常' where 编号='F002'");
    // Whenever a message is shown, this sink runs an update on the other connection and records
    // f.db's transaction depth and the probe's result.
    WriteProbeSink sink(*other, QStringLiteral("update 读者资料 set 备注信息=? where 编号=?"),
                        {QStringLiteral("另一工作站"), QStringLiteral("F002")}, &f.db);
    QCOMPARE(FixedRentRecharge(f.db, QStringLiteral("管理员"), f.clock, sink).recharge(o), Result::Refused);
    QCOMPARE(sink.texts(), QStringList{"当前编号为[F002]的读者的借书证处于[正常]状态，无需充值！"});
    // Every message and question came outside the transaction.
    QCOMPARE(sink.depths, QList<int>(sink.log.size(), 0));
    QCOMPARE(sink.probes, QStringList(sink.log.size(), QString()));
    QCOMPARE(f.packages(), 1);
}

QTEST_GUILESS_MAIN(TestFixedRent)
#include "tst_fixedrent.moc"
