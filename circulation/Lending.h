#pragma once
#include "CirculationKind.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Clock;
class Database;
class MessageSink;
enum class MsgKind;

// The reader called up at a lending desk.
struct LendingReader {
    QString number;             // 编号 (all four trimmed)
    QString name;               // 姓名
    QString sex;                // 性别
    QString type;               // 类型
    int quotaLeft = 0;          // 可借数量: the type's quota minus the copies he has on loan (never below 0)
    int loanDays = 0;           // 可借天数: the type's loan period
    int packageSize = 0;        // 包租数量: 当前包租量
    int packageLeft = 0;        // 可用数量: 当前可用量
    bool packageHolder = false; // 读者资料.包租: he borrows under a prepaid package
    bool fixedRentType = false; // 读者类型.包租: his type is a package type

    // Loans of a package holder (or of a reader of a package type) are limited by the loans
    // left in his package as well as by his quota.
    bool drawsOnPackage() const { return packageHolder || fixedRentType; }
};

// One copy found by a search, or one row of the lending list.
struct LendingCopy {
    qint64 id = 0;              // row key of the copy table
    QString status;             // 状态 as stored
    QString number;             // copy number (all texts trimmed)
    QString title;
    QString isbn;               // 标准ISBN (the standard ISSN for periodicals)
    QString issue;              // 刊次 (periodicals)
    QString className;          // 分类名
    QDate lentOn;               // 借阅日期 (list rows)
    QDate due;                  // 应还日期 (list rows)
};

// The lending desk's rules for one kind of copy, without widgets: the reader called up, the
// lending list, and the lending itself. Every message goes to the sink given; every database
// failure is shown there as an error and leaves the state as it was.
//
// The lending of a list is one transaction. Inside it the reader, his quota and his package are
// read again (his row is locked first, so two desks lending to him queue), and each copy is
// marked lent by an update that only matches a copy not yet lent: of two desks lending one copy
// at once exactly one succeeds, the other is refused with nothing written. Copies are marked in
// the order of their row keys, so desks lending overlapping lists queue rather than deadlock; a
// lock conflict the server still reports is tried once more, then refused like a copy taken.
class Lending {
public:
    enum SearchKind { ByNumber = 1, ByIsbn = 2, ByTitle = 3 };

    enum class Load {
        Blank,      // nothing typed, no reader loaded: warned
        Restored,   // nothing typed, a reader is loaded: his number goes back into the input
        NotFound,   // no such reader (or his type is gone): desk reset, warned
        Blocked,    // his card is not "正常": desk reset, warned
        Loaded,     // reader shown; his open reservations were put into the list
        Failed,     // database error, shown
    };
    enum class Find {
        NoReader, QuotaFull, PackageFull, Blank,  // warned before searching
        NotFound,                                 // warned
        Added,                                    // the one copy found went into the list
        Refused,                                  // the one copy found is lent or listed already: warned
        Chooser,                                  // several copies: handed to the chooser
        Failed,                                   // database error, shown
    };
    enum class Lend {
        NoReader, EmptyList,        // warned
        Cancelled,                  // the operator said no to the question
        Busy,                       // a lending of this desk is still running: ignored
        Lent,                       // committed; desk reset; success shown
        Refused,                    // a check failed inside the transaction: rolled back, warned
        Failed,                     // database error: rolled back, shown
    };

    Lending(const Database &db, const CirculationKind &kind, const Clock &clock, MessageSink &sink);

    const CirculationKind &kind() const { return kind_; }
    void setOperatorName(const QString &name) { operator_ = name; }
    QString operatorName() const { return operator_; }

    // Several copies found: the desk shows them and calls addCopyToList for the one chosen.
    // Without a chooser nothing is added.
    using Chooser = std::function<void(const QList<LendingCopy> &hits)>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // Called whenever the reader or the list changed, before any message about it is shown, so
    // that a desk shows the state the message speaks about.
    void setChangeHook(std::function<void()> hook) { changed_ = std::move(hook); }

    bool hasReader() const { return loaded_; }
    const LendingReader &reader() const { return reader_; }
    const QList<LendingCopy> &list() const { return list_; }
    // Copies that may still go into the list (quota and, for package readers, package).
    int room() const;

    // LoadReader: calls up the reader (number trimmed). A loaded reader replaces the previous one
    // and keeps the list, whose dates follow the new reader's loan period; then his open
    // reservations of this kind are added (each through findCopies by number).
    Load loadReader(const QString &number);
    // FindCopies: searches by copy number, by standard number or by a part of the title
    // (% and _ in the text are plain characters).
    Find findCopies(const QString &text, SearchKind kind);
    // AddCopyToList: false (warned) for a lent copy or a copy already listed.
    bool addCopyToList(const LendingCopy &copy);
    // AddReservedCopies: the reader's open reservations of this kind go through findCopies.
    void addReservedCopies(const QString &readerNumber);
    // LendListedCopies: asks, then lends the whole list in one transaction.
    Lend lendListedCopies();
    // ReSet: no reader, empty list.
    void reset();

    // List commands; row -1 means no row is selected. False when refused (warned).
    bool removeCopy(int row);
    bool clearList();

    // The texts of this kind's messages.
    QString msgNoReaderInfo() const;                    // 请输入读者信息！
    QString msgQuota(int left) const;
    QString msgPackage(int left) const;
    QString msgBlankSearch(SearchKind kind) const;
    QString msgNotFound(SearchKind kind) const;
    QString msgBlocked(const QString &number, const QString &status) const;
    QString msgAlreadyLentCopy(const QString &copyNumber) const;   // names the copy
    QString msgNoUnreturned() const;

    // The select list and table of a copy search, as the chooser shows the copies.
    static QString copyColumns(const CirculationKind &kind);

private:
    struct ReaderRow;
    bool readReader(const QString &number, ReaderRow &row) const;
    QList<LendingCopy> searchCopies(const QString &text, SearchKind kind) const;
    void redateList();
    void notify(const QString &text, MsgKind kind) const;
    void changed() const { if (changed_) changed_(); }
    Lend commit();
    struct Outcome;
    Outcome write(QString &marking);
    void fulfilReservations(const QString &readerNumber) const;

    const Database &db_;
    const CirculationKind &kind_;
    const Clock &clock_;
    MessageSink &sink_;
    QString operator_;
    Chooser chooser_;
    std::function<void()> changed_;

    bool loaded_ = false;
    LendingReader reader_;
    QList<LendingCopy> list_;
    bool lending_ = false;
};
