#pragma once
#include "Money.h"

#include <QList>
#include <QString>
#include <optional>

class Clock;
class Database;
class MessageSink;
class Dialect;

// One row of 读者类型: the terms under which readers of the type borrow.
struct ReaderType {
    int id = 0;
    QString name;              // 类型名称
    Money foregift;            // 办证押金
    int bookQuota = 0;         // 图书可借数量
    int bookDays = 0;          // 图书可借天数
    Money bookRent;            // 图书每日租金
    Money bookFine;            // 图书超期罚金
    int magazineQuota = 0;     // 期刊可借数量
    int magazineDays = 0;      // 期刊可借天数
    Money magazineRent;        // 期刊每日租金
    Money magazineFine;        // 期刊超期罚金
    QString limitFlag;         // 期限限制: "有" or "无"
    int months = 0;            // 有效期限
    bool fixedRent = false;    // 包租
    Money fixedRentFee;        // 包租金
    int fixedNum = 0;          // 包租量
};

// The editor's fields as typed. Numbers are texts so that whatever reaches the rules is checked
// here (an empty money field counts as zero).
struct ReaderTypeInput {
    QString name;
    QString foregift;
    QString bookQuota, bookDays, bookRent, bookFine;
    QString magazineQuota, magazineDays, magazineRent, magazineFine;
    QString limitFlag;
    QString months;
    bool fixedRent = false;
    QString fixedRentFee;
    QString fixedNum;

    // The fields of a stored row, as the editor shows them for editing.
    static ReaderTypeInput from(const ReaderType &t);
};

// The rules of the reader-type list and its editor. Every refusal is a warning through the
// MessageSink given and names the field the editor should focus; database failures are shown
// as errors and leave everything stored as it was.
//
// Besides the editor's own checks: a type keeps a name no other type holds (on adding and on
// renaming), and a type that readers or unreturned loans still name can neither be renamed nor
// deleted, because lending and return find the type's terms by its name. These guards are
// repeated inside the statement that writes, so two workstations cannot get past them together.
class ReaderTypes {
public:
    // The editor field a refusal wants focused.
    enum class Field {
        None, TypeName, Foregift, BRN_limit, BRD_limit, BD_Rent, BD_Mulct,
        MRN_limit, MRD_limit, MD_Rent, MD_Mulct, LimitFlag, TimeLimit, FixedRent, FixedNum,
        FixedRentCheck
    };

    // Upper bounds of the counts (the editor's spin boxes stop there too).
    static constexpr int MaxCount = 9999;        // quotas, loan days, loans per package
    static constexpr int MaxMonths = 1200;       // card validity
    // 类型名称 is 50 wide, but the name is copied into 包租充值.读者类型, which holds 20.
    static constexpr int MaxNameLength = 20;

    ReaderTypes(const Database &db, const Clock &clock, MessageSink &sink);

    // The list's statement: the types with the largest book quota first.
    static QString listSql(const Dialect &dialect);
    // Every type in list order. Throws DbError.
    QList<ReaderType> list() const;
    // The type of that ID, if it is still there. Throws DbError.
    std::optional<ReaderType> find(int id) const;

    // Checks the input in the editor's order and returns the row to store (name trimmed, the
    // months 0 without a limit, fee and volume 0 without a package). id is 0 for a new type.
    // Refusals show their message and return nullopt; the database checks may also fail with a
    // database error shown.
    std::optional<ReaderType> validate(const ReaderTypeInput &input, int id, Field *focus = nullptr) const;

    // 保存数据 on a new type. Returns the new row's ID, 0 when refused or failed.
    int add(const ReaderTypeInput &input, Field *focus = nullptr) const;
    // 保存数据 on an existing type. False when refused or failed.
    // Unticking 包租 is refused while a holder of the type has a running package (the warning
    // names the readers, see ReaderPackages); otherwise the packages left to the type's holders
    // are closed and their 包租 marks and counters cleared in the same transaction.
    bool edit(int id, const ReaderTypeInput &input, Field *focus = nullptr) const;

    // Readers and unreturned loans naming a type.
    struct Usage {
        int readers = 0;
        int openLoans = 0;      // books and periodicals not yet returned
        bool inUse() const { return readers > 0 || openLoans > 0; }
    };
    Usage usage(const QString &name) const;   // throws DbError

    // Whether 删除选中类型 may go on to its question: warns and returns false while the type is
    // in use (or no longer there).
    bool mayDelete(int id) const;
    // Deletes the type unless it is in use, checked again in the statement. False with the
    // reason shown when nothing was deleted.
    bool remove(int id) const;

    // The warnings of the added guards.
    static QString inUseText(const QString &name, const Usage &usage, bool renaming);
    static QString goneText();

private:
    bool nameTaken(const QString &name, int exceptId) const;
    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
};
