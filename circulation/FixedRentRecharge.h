#pragma once
#include "Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

class Clock;
class Database;
class MessageSink;

// A reader of a fixed-rent type and the package terms of his type, as the recharge desk shows
// them.
struct RechargeReader {
    QString number;         // 编号, trimmed
    QString name;           // 姓名
    QString sex;            // 性别
    QString state;          // 状态
    QString type;           // 类型
    Money fixRent;          // the type's 包租金
    int fixedNum = 0;       // the type's 包租量 (loans per package)
    int fixedMonths = 0;    // the type's 有效期限 (months a package lasts)
    QVariant photo;         // 照片 as stored
    bool isEmpty() const { return number.isEmpty(); }
};

// What the operator commits: the reader shown and the editable fields of the desk.
struct RechargeOrder {
    RechargeReader reader;
    QString amountText;     // 实收金额 as typed
    QDate activeDate;       // 生效日期 (invalid when empty)
    QDate loseDate;         // 失效日期 (invalid when empty)
    QString memo;           // 备注信息
};

// The rules of the fixed-rent recharge desk. A recharge writes one package row and makes the
// reader a package holder (counters set to the new volume, expiry the package's end, status
// 正常) in one transaction; the reader's state is tested again inside it, so a card that is
// lost, cancelled or already recharged at another desk is not recharged (the refusal is shown
// after the transaction was rolled back).
class FixedRentRecharge {
public:
    enum class Outcome {
        Blank,          // nothing typed (warned unless a reader is shown)
        NotFound,       // no such reader, or his type is gone (warned)
        NotFixedRent,   // his type has no packages (warned)
        NoNeed,         // 正常: he holds a running package (warned)
        Blocked,        // 挂失 or 注销: a card that may not be brought back by paying (warned)
        Failed,         // database error (shown)
        Loaded,
    };
    struct Load {
        Outcome outcome = Outcome::Blank;
        RechargeReader reader;  // when Loaded
        QDate activeDate;       // proposed: today
        QDate loseDate;         // proposed: ExpiryAfterMonths(有效期限, today)
    };

    // The field a refused recharge wants focused.
    enum class Field { None, CusPay, ActiveDate, LoseDate };
    enum class Result {
        NoReader,   // nothing shown: nothing written, no message
        Invalid,    // an input is not acceptable (warned; see focus)
        Refused,    // the card changed meanwhile; nothing written (warned)
        Failed,     // database error, everything rolled back ("充值操作失败！")
        Done,       // committed; the desk asks whether to go on
    };

    FixedRentRecharge(const Database &db, const QString &operatorName, const Clock &clock, MessageSink &sink);

    // Loads the reader of that number with his type's package terms. readerShown says whether the
    // desk shows a reader: then a blank number is no error.
    Load loadReader(const QString &number, bool readerShown) const;

    // The end of a package of months starting on start.
    static QDate loseDateFor(int months, const QDate &start);

    // 确定充值操作: validates the amount and the dates, then writes the package and the reader.
    Result recharge(const RechargeOrder &order, Field *focus = nullptr) const;

private:
    // The reader with his terms; a refusal's warning goes into refusal instead of the sink, so
    // that the caller shows it when no transaction is open.
    Load findReader(const QString &number, QString *refusal) const;
    void warn(const QString &text) const;

    const Database &db_;
    QString operator_;
    const Clock &clock_;
    MessageSink &sink_;
};
