/*
 * Runs the fixed-rent recharge desk: it loads a reader with his type's package terms and writes a
 * paid package. loadReader trims the number and calls findReader, which puts any refusal into a
 * string rather than the sink, so the caller decides when to show it. recharge validates the typed
 * amount and dates, then in one transaction updates the reader conditionally and inserts the
 * package row. When that update matches nothing, it asks findReader for the reason inside the
 * transaction and shows it only once the transaction is over. A DbError becomes a Failed outcome
 * with an error message.
 */
#include "FixedRentRecharge.h"
#include "PackageStatus.h"
#include "ReaderStatus.h"
#include "SqlBool.h"

#include "Clock.h"
#include "Database.h"
#include "MessageSink.h"
#include "RecordHelpers.h"
#include "SqlDate.h"

#include <QSqlQuery>
#include <QtDebug>

namespace {

QString trimmedText(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A boolean column as either engine returns it; null is false.
bool flagValue(const QVariant &v) { return toQBool(v); }

// A whole number column; null or anything unreadable is 0.
int countValue(const QVariant &v)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

QString cardStateText(const QString &number, const QString &state, const QString &tail)
{
    // For number R001, state 挂失 and tail 不能充值！ this gives 当前编号为[R001]的读者的借书证处于[挂失]状态，不能充值！
    return QStringLiteral("当前编号为[") + number + QStringLiteral("]的读者的借书证处于[") + state
           + QStringLiteral("]状态，") + tail;
}

} // namespace

FixedRentRecharge::FixedRentRecharge(const Database &db, const QString &operatorName, const Clock &clock,
                                     MessageSink &sink)
    : db_(db), operator_(operatorName), clock_(clock), sink_(sink)
{
}

void FixedRentRecharge::warn(const QString &text) const { sink_.notify(text, MsgKind::Warn); }

QDate FixedRentRecharge::loseDateFor(int months, const QDate &start)
{
    return RecordHelpers::ExpiryAfterMonths(months, start);
}

FixedRentRecharge::Load FixedRentRecharge::loadReader(const QString &input, bool readerShown) const
{
    const QString number = input.trimmed();
    if (number.isEmpty()) {
        // A blank number while a reader is shown stays silent; either way the default Load comes
        // back, with outcome Blank and an empty reader.
        if (!readerShown)
            warn(QStringLiteral("请输入读者编号！"));
        return {};
    }
    try {
        QString refusal;
        const Load load = findReader(number, &refusal);
        // findReader sets refusal only on its refusal paths; a Loaded reader leaves it empty, so
        // nothing is shown.
        if (!refusal.isEmpty()) warn(refusal);
        return load;
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        Load failed;
        failed.outcome = Outcome::Failed;
        return failed;
    }
}

FixedRentRecharge::Load FixedRentRecharge::findReader(const QString &number, QString *refusal) const
{
    const auto refuse = [refusal](const QString &text) { *refusal = text; };
    Load load;
    // The join drops a reader whose type row is gone, which reads as NotFound; with duplicate
    // numbers the lowest 读者资料.ID wins.
    QSqlQuery q = db_.run(QStringLiteral(
        "select 状态,编号,姓名,性别,类型,有效期限,照片,读者类型.包租 as 包租,包租金,包租量 "
        "from 读者资料,读者类型 where 读者资料.类型=读者类型.类型名称 and 编号=? order by 读者资料.ID limit 1"),
        {number});
    if (!q.next()) {
        load.outcome = Outcome::NotFound;
        refuse(QStringLiteral("未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！"));
        return load;
    }
    // Column 7 is the type's 包租 flag, not the reader's, and it is tested before the card state.
    if (!flagValue(q.value(7))) {
        load.outcome = Outcome::NotFixedRent;
        refuse(QStringLiteral("当前编号为[") + number + QStringLiteral("]的读者不属于包租模式类型，无法充值！"));
        return load;
    }
    const QString state = trimmedText(q.value(0));
    if (state == ReaderStatus::normal()) {
        load.outcome = Outcome::NoNeed;
        refuse(cardStateText(number, state, QStringLiteral("无需充值！")));
        return load;
    }
    // Paying for a package must not bring a lost or cancelled card back to life.
    if (state == ReaderStatus::lost() || state == ReaderStatus::cancelled()) {
        load.outcome = Outcome::Blocked;
        refuse(cardStateText(number, state, QStringLiteral("不能充值！")));
        return load;
    }

    // Only from here is the reader filled; each refusal above returns it empty.
    RechargeReader &r = load.reader;
    r.state = state;
    r.number = trimmedText(q.value(1));
    r.name = trimmedText(q.value(2));
    r.sex = trimmedText(q.value(3));
    r.type = trimmedText(q.value(4));
    r.fixedMonths = countValue(q.value(5));
    r.photo = q.value(6);
    r.fixRent = Money::fromDb(q.value(8));
    r.fixedNum = countValue(q.value(9));
    load.activeDate = clock_.today();
    load.loseDate = loseDateFor(r.fixedMonths, load.activeDate);
    load.outcome = Outcome::Loaded;
    return load;
}

FixedRentRecharge::Result FixedRentRecharge::recharge(const RechargeOrder &order, Field *focus) const
{
    auto refuse = [&](const QString &text, Field field) {
        warn(text);
        if (focus) *focus = field;
        return Result::Invalid;
    };
    // Cleared first, so the caller sees None on every result except Invalid.
    if (focus) *focus = Field::None;
    const RechargeReader &r = order.reader;
    if (r.isEmpty())
        return Result::NoReader;

    bool ok = false;
    const Money amount = Money::parseTyped(order.amountText, &ok);
    if (!ok)
        return refuse(QStringLiteral("实收金额输入有误，请输入数字金额！"), Field::CusPay);
    // Zero passes, since only an amount below Money() is refused; a lose date one day before the
    // active date is refused below, with focus on LoseDate.
    if (amount < Money())
        return refuse(QStringLiteral("实收金额不能小于0！"), Field::CusPay);
    if (!order.activeDate.isValid())
        return refuse(QStringLiteral("请输入生效日期！"), Field::ActiveDate);
    if (!order.loseDate.isValid())
        return refuse(QStringLiteral("请输入失效日期！"), Field::LoseDate);
    if (order.loseDate < order.activeDate)
        return refuse(QStringLiteral("失效日期不能早于生效日期！"), Field::LoseDate);

    // The dialect's literal for true, spliced in as %1 both to filter fixed-rent types and to set
    // the reader's 包租.
    const QString T = db_.dialect().trueValue();
    bool refused = false;
    QString refusal;
    try {
        Transaction tx(db_);
        // The reader first, and only while he is still a fixed-rent reader waiting for a package:
        // a second desk recharging the same reader, or a card lost or cancelled meanwhile, finds
        // nothing to change and nothing is written.
        const int changed = db_.exec(
            QStringLiteral("update 读者资料 set 截止日期=?,当前包租量=?,当前可用量=?,当前已用量=0,包租=%1,状态=? "
                           "where 编号=? and coalesce(状态,'') not in (?,?,?) "
                           "and 类型 in (select 类型名称 from 读者类型 where 包租=%1)")
                .arg(T),
            {SqlDate::bindDate(order.loseDate), r.fixedNum, r.fixedNum, ReaderStatus::normal(), r.number, ReaderStatus::normal(), ReaderStatus::lost(),
             ReaderStatus::cancelled()});
        // The new state is 正常, which the update itself excludes, so a reader already recharged
        // matches nothing. findReader runs inside the still-open transaction; if it now loads him,
        // the generic message replaces its empty refusal. tx is never committed on this path.
        if (changed < 1) {
            // Say why, as loading him now would; said once the transaction is over.
            refused = true;
            const Load now = findReader(r.number, &refusal);
            if (now.outcome == Outcome::Loaded)
                refusal = QStringLiteral("当前读者的信息已被修改，请重新调出读者信息！");
        } else {
            // Today's date from the clock is the 充值日期; 包租量 and 可用量 both start at the type's
            // volume, and 已用量 starts at 0.
            db_.exec(QStringLiteral("insert into 包租充值 (状态,读者编号,姓名,性别,读者类型,充值日期,充值金额,包租量,可用量,"
                                    "已用量,生效日期,失效日期,备注,操作员) values (?,?,?,?,?,?,?,?,?,0,?,?,?,?)"),
                     {PackageStatus::valid(), r.number, r.name, r.sex, r.type, SqlDate::bindDate(clock_.today()),
                      amount.toDb(), r.fixedNum, r.fixedNum, SqlDate::bindDate(order.activeDate),
                      SqlDate::bindDate(order.loseDate), order.memo, operator_});
            // Reached only when both statements ran; a DbError from either one skips it.
            tx.commit();
        }
    } catch (const DbError &e) {
        qWarning("recharge failed: %s", qPrintable(e.message()));
        sink_.notify(QStringLiteral("充值操作失败！"), MsgKind::Error);
        return Result::Failed;
    }
    if (refused) {
        // Shown after the try block, once tx has gone out of scope.
        warn(refusal);
        return Result::Refused;
    }
    return Result::Done;
}
