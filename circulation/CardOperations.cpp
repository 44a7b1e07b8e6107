/*
 * Does the database work of the card desks: finding a reader, reporting or revoking a card's loss,
 * and cancelling a card. The screen gets a reader and an outcome from loadReader, then passes that
 * reader to changeLossState or cancelCard. Each of these asks the operator through the MessageSink
 * before writing, and then writes the state change and its record in one transaction. The state
 * updates only take effect while the card is in the state they expect, so if another desk changed
 * it first, no row changes and refusalText reads the card again to explain why. Refusal messages
 * are shown only after the transaction ends, and a DbError becomes an error message with a Failed
 * result.
 */
#include "CardOperations.h"

#include "Clock.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "ReaderStatus.h"
#include "SqlDate.h"

#include <QSqlQuery>

namespace {

// A NULL column becomes empty text, so a null state compares as an empty string against the status
// words.
QString trimmedText(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A like pattern that finds text anywhere, with the pattern characters in text taken literally
// (used with "escape '!'").
QString containsPattern(const QString &text)
{
    // '!' is escaped first; escaping it afterwards would double the '!' just added before '%' and
    // '_'. Example: a_b% becomes %a!_b!%%.
    QString escaped = text;
    escaped.replace(QLatin1Char('!'), QStringLiteral("!!"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("!%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString cardStateText(const QString &number, const QString &state, const QString &tail)
{
    return QStringLiteral("当前编号为[") + number + QStringLiteral("]的读者的借书证处于[") + state
           + QStringLiteral("]状态，") + tail;
}

} // namespace

CardOperations::CardOperations(const Database &db, Desk desk, const QString &operatorName, const Clock &clock,
                               MessageSink &sink)
    : db_(db), desk_(desk), operator_(operatorName), clock_(clock), sink_(sink)
{
}

void CardOperations::warn(const QString &text) const { sink_.notify(text, MsgKind::Warn); }

// The word goes into the confirmation question, the success message and the 操作方式 column of the
// loss record; None gives empty text.
QString CardOperations::operationWord(Operation operation)
{
    switch (operation) {
    case Operation::ReportLoss: return QStringLiteral("挂失");
    case Operation::RevokeLoss: return QStringLiteral("解除挂失");
    default: return QString();
    }
}

CardOperations::Load CardOperations::loadReader(const QString &input, Lookup by) const
{
    // Only DbError is caught; it is shown as an error and turned into Failed.
    try {
        return findReader(input, by);
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        return {Outcome::Failed, {}};
    }
}

CardOperations::Load CardOperations::findReader(const QString &input, Lookup by) const
{
    Load load;
    const QString text = input.trimmed();
    const bool byNumber = by == Lookup::Number;
    // Empty or blank input warns and returns the default Load without querying.
    if (text.isEmpty()) {
        warn(byNumber ? QStringLiteral("请输入读者编号编号！") : QStringLiteral("请输入读者姓名！"));
        return load;
    }

    const QString columns = QStringLiteral("select 状态,编号,姓名,性别,类型,照片,押金 from 读者资料 where ");
    // Limit 2 fetches one row more than needed, which is enough to tell whether the number or the
    // name part matches more than one reader; the like keyword comes from the database dialect.
    QSqlQuery q = byNumber
        ? db_.run(columns + QStringLiteral("编号=? order by ID limit 2"), {text})
        : db_.run(columns + QStringLiteral("姓名 %1 ? escape '!' order by ID limit 2").arg(db_.dialect().like()),
                  {containsPattern(text)});
    if (!q.next()) {
        load.outcome = Outcome::NotFound;
        warn(byNumber ? QStringLiteral("未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！")
                      : QStringLiteral("未检索到拥有此姓名的读者信息，请检查读者姓名输入是否正确！"));
        return load;
    }
    CardHolder r;
    r.state = trimmedText(q.value(0));
    r.number = trimmedText(q.value(1));
    r.name = trimmedText(q.value(2));
    r.sex = trimmedText(q.value(3));
    r.type = trimmedText(q.value(4));
    r.photo = q.value(5);
    r.deposit = Money::fromDb(q.value(6));

    // A part of a name that several readers share shows nobody: the operator must be more exact.
    if (q.next()) {
        load.outcome = Outcome::Ambiguous;
        return load;
    }

    // The loss desk accepts only normal or lost cards; the cancellation desk accepts any card that
    // is not already cancelled.
    if (desk_ == Desk::Loss && r.state != ReaderStatus::normal() && r.state != ReaderStatus::lost()) {
        load.outcome = Outcome::Refused;
        warn(cardStateText(r.number, r.state, QStringLiteral("不能进行挂失或者解除挂失的操作！")));
        return load;
    }
    if (desk_ == Desk::Cancellation && r.state == ReaderStatus::cancelled()) {
        load.outcome = Outcome::Refused;
        warn(cardStateText(r.number, r.state, QStringLiteral("不能再次进行注销的操作！")));
        return load;
    }
    load.outcome = Outcome::Loaded;
    load.reader = r;
    return load;
}

namespace {

// The warning for an option the card's state does not allow; empty when the option is allowed.
QString optionWarning(const QString &state, bool lostChecked, bool unLostChecked)
{
    // Example: a normal card with 解除挂失 checked warns that only 挂失 is possible.
    if (state == ReaderStatus::normal() && unLostChecked)
        return QStringLiteral("当前读者借书证处于[正常]状态，只能进行挂失操作！");
    if (state == ReaderStatus::lost() && lostChecked)
        return QStringLiteral("当前读者借书证处于[挂失]状态，只能进行解除挂失操作！");
    return QString();
}

} // namespace

CardOperations::Operation CardOperations::setOperation(const QString &state, bool lostChecked, bool unLostChecked,
                                                       bool withMessage) const
{
    if (withMessage) {
        const QString text = optionWarning(state, lostChecked, unLostChecked);
        if (!text.isEmpty()) warn(text);
    }
    // The operation follows the state alone; the check boxes only choose the warning, so a normal
    // card with unLostChecked still gives ReportLoss.
    if (state == ReaderStatus::normal()) return Operation::ReportLoss;
    if (state == ReaderStatus::lost()) return Operation::RevokeLoss;
    return Operation::None;
}

QString CardOperations::refusalText(const QString &number, Operation attempted) const
{
    // Reads the card again after an update that changed nothing; an invalid value means no row has
    // this number any more.
    const QVariant current = db_.scalar(QStringLiteral("select 状态 from 读者资料 where 编号=?"), {number});
    if (!current.isValid())
        return QStringLiteral("未检索到拥有此编号的读者信息，请检查读者编号输入是否正确！");
    const QString state = trimmedText(current);
    // A card that is not cancelled was refused because a copy was lent meanwhile, so the loan list
    // is the reason given when there is one.
    if (desk_ == Desk::Cancellation) {
        if (state != ReaderStatus::cancelled()) {
            const QString loans = unreturnedText(number);
            if (!loans.isEmpty()) return loans;
        }
        return cardStateText(number, state, QStringLiteral("不能再次进行注销的操作！"));
    }
    // Another desk got there first: say what the card allows now.
    if (state == ReaderStatus::lost() || state == ReaderStatus::normal())
        return optionWarning(state, attempted == Operation::ReportLoss, attempted == Operation::RevokeLoss);
    // A card in any state other than normal or lost allows neither operation.
    return cardStateText(number, state, QStringLiteral("不能进行挂失或者解除挂失的操作！"));
}

QString CardOperations::unreturnedText(const QString &number) const
{
    // Collects, in id order, the copy numbers from one loan table whose loans for this reader have
    // the open status.
    auto copies = [&](const QString &table, const QString &column) {
        QStringList numbers;
        QSqlQuery q = db_.run(QStringLiteral("select %1 from %2 where 读者编号=? and 状态=? order by id").arg(column, table),
                              {number, LoanStatus::open()});
        while (q.next()) numbers << trimmedText(q.value(0));
        return numbers;
    };
    const QStringList books = copies(QStringLiteral("图书借阅信息"), QStringLiteral("图书编号"));
    const QStringList magazines = copies(QStringLiteral("期刊借阅信息"), QStringLiteral("期刊编号"));
    if (books.isEmpty() && magazines.isEmpty()) return QString();
    QStringList held;
    if (!books.isEmpty()) held << QStringLiteral("图书[") + books.join(QStringLiteral("、")) + QLatin1Char(']');
    if (!magazines.isEmpty()) held << QStringLiteral("期刊[") + magazines.join(QStringLiteral("、")) + QLatin1Char(']');
    // Example: books A1 and A2 and magazine M1 give "…未归还的图书[A1、A2]和期刊[M1]，请先归还后再进行注销操作！".
    return QStringLiteral("当前编号为[") + number + QStringLiteral("]的读者还有未归还的") + held.join(QStringLiteral("和"))
           + QStringLiteral("，请先归还后再进行注销操作！");
}

CardOperations::Result CardOperations::changeLossState(const CardHolder &reader, Operation operation,
                                                       const QDate &date) const
{
    // None comes from setOperation when the card's state allows neither operation.
    if (reader.isEmpty() || operation == Operation::None) {
        warn(QStringLiteral("请先输入读者编号或者读者姓名，调出读者信息！"));
        return Result::NoReader;
    }
    const QString word = operationWord(operation);
    if (!sink_.ask(QStringLiteral("是否确定对编号为[") + reader.number + QStringLiteral("]的读者进行借书证") + word
                       + QStringLiteral("操作？"),
                   AskKind::OkCancel))
        return Result::Declined;

    // An invalid date falls back to today from the engine's clock.
    const QDate day = date.isValid() ? date : clock_.today();
    // ReportLoss moves the card from normal to lost; RevokeLoss moves it from lost to normal.
    const QString from = operation == Operation::ReportLoss ? ReaderStatus::normal() : ReaderStatus::lost();
    const QString to = operation == Operation::ReportLoss ? ReaderStatus::lost() : ReaderStatus::normal();
    bool refused = false;
    QString refusal;
    try {
        Transaction tx(db_);
        // Only from the state the card was shown in: a second desk doing the same finds nothing.
        const int changed = db_.exec(QStringLiteral("update 读者资料 set 状态=? where 编号=? and 状态=?"),
                                     {to, reader.number, from});
        if (changed < 1) {
            refused = true;
            // refusalText runs while the transaction is still open, and a DbError it throws is
            // reported as Failed; nothing is written and nothing is committed.
            refusal = refusalText(reader.number, operation);
        } else {
            db_.exec(QStringLiteral("insert into 读者挂失记录 (操作日期,操作方式,读者编号,读者姓名,读者性别,读者类型,操作员) "
                                    "values (?,?,?,?,?,?,?)"),
                     {SqlDate::bindDate(day), word, reader.number, reader.name, reader.sex, reader.type, operator_});
            tx.commit();
        }
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        return Result::Failed;
    }
    // Shown only now that the transaction is over: the database is never held while a message
    // waits for the operator.
    if (refused) {
        // The text is empty when the card is again in the state the operation starts from; Refused
        // is then returned without a message.
        if (!refusal.isEmpty()) warn(refusal);
        return Result::Refused;
    }
    sink_.notify(QStringLiteral("借书证") + word + QStringLiteral("操作成功！"), MsgKind::Infor);
    return Result::Done;
}

CardOperations::Result CardOperations::cancelCard(const CardHolder &reader, Money refund, const QString &remark,
                                                  const QDate &date) const
{
    if (reader.isEmpty()) {
        warn(QStringLiteral("请先输入读者编号或者读者姓名，调出读者信息！"));
        return Result::NoReader;
    }
    // A reader who still holds copies keeps his card (and his deposit) until they are back.
    try {
        // Checking the loans before asking spares the operator a question whose answer could not
        // be carried out; the update below checks them again.
        const QString loans = unreturnedText(reader.number);
        if (!loans.isEmpty()) {
            warn(loans);
            return Result::Refused;
        }
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        return Result::Failed;
    }
    if (!sink_.ask(QStringLiteral("是否确定对编号为[") + reader.number + QStringLiteral("]的读者进行借书证注销操作？"),
                   AskKind::OkCancel))
        return Result::Declined;

    const QDate day = date.isValid() ? date : clock_.today();
    bool refused = false;
    QString refusal;
    try {
        Transaction tx(db_);
        // The reader's row first (SQLite's transaction already holds the database): a lending
        // under way at another desk finishes before the loans are looked at below.
        if (db_.dialect().isPostgres())
            db_.run(QStringLiteral("select 状态 from 读者资料 where 编号=? for update"), {reader.number});
        // Any state but 注销, and only while he has nothing on loan: a card cancelled meanwhile at
        // another desk is not cancelled (and refunded) twice, and a copy lent meanwhile keeps it.
        const int changed = db_.exec(
            QStringLiteral("update 读者资料 set 状态=? where 编号=? and coalesce(状态,'')<>? "
                           "and not exists (select 1 from 图书借阅信息 where 读者编号=? and 状态=?) "
                           "and not exists (select 1 from 期刊借阅信息 where 读者编号=? and 状态=?)"),
            {ReaderStatus::cancelled(), reader.number, ReaderStatus::cancelled(), reader.number, LoanStatus::open(), reader.number, LoanStatus::open()});
        if (changed < 1) {
            refused = true;
            // None is passed because the attempted operation only matters on the loss desk.
            refusal = refusalText(reader.number, Operation::None);
        } else {
            // The refund is stored with Money::toDb and the remark is stored trimmed.
            db_.exec(QStringLiteral("insert into 读者注销记录 (注销日期,读者编号,读者姓名,读者性别,读者类型,退还押金,备注,操作员) "
                                    "values (?,?,?,?,?,?,?,?)"),
                     {SqlDate::bindDate(day), reader.number, reader.name, reader.sex, reader.type, refund.toDb(),
                      remark.trimmed(), operator_});
            tx.commit();
        }
    } catch (const DbError &e) {
        sink_.notify(e.message(), MsgKind::Error);
        return Result::Failed;
    }
    if (refused) {
        warn(refusal);
        return Result::Refused;
    }
    sink_.notify(QStringLiteral("借书证注销操作成功！"), MsgKind::Infor);
    return Result::Done;
}
