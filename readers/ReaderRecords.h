#pragma once
#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class Clock;
class Database;
class MessageSink;

// One reader (a row of 读者资料) as the editor shows and saves it.
struct ReaderRecord {
    qint64 id = 0;             // ID; 0 for a reader not yet stored
    QString number;            // 编号
    QString name;              // 姓名
    QString sex;               // 性别: 男 / 女
    QString type;              // 类型: a 读者类型.类型名称
    QString department;        // 单位部门
    Money deposit;             // 押金
    QDate birthDay;            // 出生日期 (invalid: none)
    QDate createDay;           // 办证日期
    QString limitFlag;         // 有效期限制: 有 / 无
    QDate endDay;              // 截止日期 (invalid: the card does not expire)
    QString tel, email, address; // 联系电话, 电子邮箱, 联系地址
    QString memo;              // 备注信息
    QByteArray photo;          // 照片: JPEG bytes, empty for none
    QString status;            // 状态
    bool heldPackage = false;  // 包租 (set by the package recharge; only read here)
    int loanCount = 0;         // 借阅次数 (only read here)
};

// The card terms a reader type gives: deposit, whether the card expires, and when.
struct ReaderTypeTerms {
    bool found = false;
    Money deposit;             // 办证押金
    QString limitFlag;         // 期限限制 (无 when the type is unknown)
    QDate endDay;              // invalid when the card does not expire
};

// The rules of the reader register: automatic numbers, loading, checking and saving a reader,
// the status a save gives, and deleting. Every message goes to the MessageSink given;
// a refused save names the field the screen should focus.
class ReaderRecords {
public:
    enum class Field { None, Number, Name, Type, BirthDay, CreateDay, EndDay, Deposit, Photo };

    ReaderRecords(const Database &db, const Clock &clock, MessageSink &sink);

    // Creates the unique index on 读者资料.编号 when it is missing and the stored numbers allow
    // it; with duplicate numbers already stored nothing happens. Tried once per connection.
    static void ensureNumberIndex(const Database &db);

    // The number offered to a new reader: the 编号 of the reader with the highest ID plus one,
    // or 1 when there is none or it is not a whole number, left-padded with 0 to width (a longer
    // number is not cut). A failing statement says "SQL内容:...参数有误！" and gives 1.
    QString nextNumber(int width) const;
    // nextNumber with the reader width of the parameters, or empty when automatic reader
    // numbering is off.
    QString offeredNumber(bool autoCreate, int width) const;

    // The reader with that number (trimmed), or nullopt. Throws DbError.
    std::optional<ReaderRecord> load(const QString &number) const;
    std::optional<ReaderRecord> loadById(qint64 id) const;
    // The names of the reader types, in their stored order.
    QStringList typeNames() const;

    // Card terms of a type (name trimmed) for a card issued on base (today when invalid).
    ReaderTypeTerms termsFor(const QString &type, const QDate &base) const;

    // The status a save gives. Cards reported lost (挂失) or cancelled (注销) keep their status:
    // only the loss and cancellation desk changes those.
    QString statusOnSave(const ReaderRecord &r, bool fixedRentType) const;

    // Checks a reader before it is stored, in the order the editor asks (number, name, type,
    // known type, number free, dates in range). Shows the first refusal and returns false.
    // loadedNumber is the number the edited reader had when loaded (empty for a new reader).
    // Numbers are compared trimmed, stored ones included: a number is free only when no other
    // reader's number reads the same without its blanks.
    bool validate(const ReaderRecord &r, const QString &loadedNumber, Field *focus = nullptr) const;

    // Stores a new reader (r.id == 0) or the edited one (r.id), in one transaction that checks
    // the number once more, so that two desks offered the same number cannot both store it.
    // The edited row is locked while the save reads and writes it, so its status (a card lost
    // or cancelled meanwhile) and package are taken as stored. Numbers and texts are stored
    // trimmed. A new reader starts with 借阅次数 0 and empty package counters.
    // A package holder's type cannot change while his package runs (ReaderPackages); once it
    // has ended, changing his type closes its 有效 rows and clears his 包租 mark and counters.
    // Sets r.id, r.status and the trimmed texts on success. False when refused (message shown
    // after the transaction has been rolled back, focus named) or failed (the database error
    // shown); nothing stored changed then.
    bool save(ReaderRecord &r, const QString &loadedNumber, Field *focus = nullptr) const;

    // Deletes the reader with that number (only the row id when id > 0). Refused with a warning
    // while the reader still holds unreturned books or periodicals (checked again inside the
    // delete). Loans, logs and packages naming the reader are not touched. True when deleted.
    bool deleteReader(const QString &number, qint64 id = 0) const;

    // The condition of the reader list for the readers of one type (name as stored), as text for
    // the pager: " where 类型='...'" with the name quoted; empty for every reader.
    QString typeCondition(const QString &type) const;

    // Texts of the refusals that other screens may repeat.
    static QString duplicateNumberText(const QString &number);
    static QString openLoansText(const QString &number, int books, int magazines);
    // The password a new reader is stored with (密码).
    static QString defaultPassword();

    // The lowest and highest dates a reader's fields accept.
    static QDate earliestDate() { return QDate(1900, 1, 1); }
    static QDate latestDate() { return QDate(2999, 12, 31); }

private:
    bool numberTaken(const QString &number, qint64 exceptId) const;
    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
};
