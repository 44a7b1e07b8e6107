#pragma once
#include "Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

class Clock;
class Database;
class MessageSink;

// A reader as the two card desks show him.
struct CardHolder {
    QString number;     // 编号, trimmed
    QString name;       // 姓名
    QString sex;        // 性别
    QString type;       // 类型
    QString state;      // 状态
    QVariant photo;     // 照片 as stored (null when there is none)
    Money deposit;      // 押金
    bool isEmpty() const { return number.isEmpty(); }
};

// The rules of the card desks: reporting a card lost, lifting the loss, and cancelling a card
// for good. Every message goes through the sink; each command is one transaction whose status
// change is made only from the states the desk allows (so two desks cannot both succeed), and
// whose log row is written in the same transaction. A refusal found inside the transaction is
// shown after it was rolled back.
class CardOperations {
public:
    enum class Desk { Loss, Cancellation };
    enum class Lookup { Number, Name };
    // The option of the loss desk: 借书证挂失操作 or 借书证解除挂失操作.
    enum class Operation { None, ReportLoss, RevokeLoss };

    // What loading a reader came to.
    enum class Outcome {
        Blank,      // nothing typed (warned)
        NotFound,   // no such reader (warned)
        Refused,    // the card's state does not allow this desk's operation (warned)
        Ambiguous,  // a name matching several readers: nothing shown, no message
        Failed,     // database error (shown)
        Loaded,
    };
    struct Load {
        Outcome outcome = Outcome::Blank;
        CardHolder reader;  // filled when Loaded
    };

    // What a command came to.
    enum class Result {
        NoReader,   // no reader shown (warned)
        Declined,   // the operator answered no
        Refused,    // the card changed meanwhile; nothing written (warned)
        Failed,     // database error; everything rolled back (shown)
        Done,       // committed and reported
    };

    CardOperations(const Database &db, Desk desk, const QString &operatorName, const Clock &clock,
                   MessageSink &sink);

    // Finds a reader by exact number or by part of the name and checks his card for the desk.
    Load loadReader(const QString &text, Lookup by) const;

    // The option the loss desk must show for a card in state: a normal card can only be reported
    // lost, a lost card only released, anything else neither. With withMessage, warns when the
    // operator checked the option the card does not allow.
    Operation setOperation(const QString &state, bool lostChecked, bool unLostChecked, bool withMessage) const;

    // 确定 of the loss desk: after the question, changes 正常 to 挂失 or 挂失 to 正常 and logs the
    // change dated date (today when invalid).
    Result changeLossState(const CardHolder &reader, Operation operation, const QDate &date) const;

    // 确定 of the cancellation desk: after the question, changes any state but 注销 to 注销 and logs
    // the cancellation with the refund paid back and the remark (trimmed), dated date (today when
    // invalid). Refused (warned, naming the copies) while the reader has books or periodicals on
    // loan; tested before the question and again inside the status change.
    Result cancelCard(const CardHolder &reader, Money refund, const QString &remark, const QDate &date) const;

    // 挂失 | 解除挂失 (the word logged in 操作方式 and used in the messages).
    static QString operationWord(Operation operation);

private:
    Load findReader(const QString &text, Lookup by) const;
    void warn(const QString &text) const;
    // The message for a card whose status could not be changed at commit (read inside the
    // transaction, shown after it).
    QString refusalText(const QString &number, Operation attempted) const;
    // The copies the reader still has on loan, named, as the reason his card cannot be
    // cancelled; empty when he has none.
    QString unreturnedText(const QString &number) const;

    const Database &db_;
    Desk desk_;
    QString operator_;
    const Clock &clock_;
    MessageSink &sink_;
};
