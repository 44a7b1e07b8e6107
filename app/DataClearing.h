#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class MessageSink;

// The two bulk removals of the maintenance menu.
//
// Clearing deletes old circulation history between two dates (both days included): returned
// loans of books and periodicals, renewals, card-loss and cancellation records. Loans still
// lent are never touched.
//
// Initialisation empties every table except the classification tree (书籍类别) and writes the
// built-in user 超级用户 again, password 62938 stored hashed, every one of the 50 permissions set.
//
// Each runs in one transaction: a failure rolls everything back and leaves the data as it was.
class DataClearing {
public:
    // The items of the clearing screen, in the order they are cleared.
    enum Item { BookRent, BookRelet, MagazineRent, MagazineRelet, LostInfors, LogOutInfors };
    struct ItemInfo {
        Item item;
        const char *checkName;   // objectName of its check box
        QString caption;
        QString table;
        QString dateColumn;
        bool returnedOnly;       // only rows whose 状态 is "已还"
    };
    static const QList<ItemInfo> &items();

    // Why the clearing screen refuses to start (the message was shown).
    enum class Refusal { None, NoItem, NoDate, DatesReversed };

    DataClearing(const Database &db, MessageSink &sink) : db_(db), sink_(sink) {}

    // The checks of 确定清理 before its question: an item ticked, both dates given, the end not
    // before the begin (equal dates are allowed). Invalid dates count as not given.
    Refusal check(const QList<Item> &ticked, const QDate &begin, const QDate &end) const;

    // Deletes the ticked items between begin and end, in the order of items(), in one
    // transaction. step() is called before and after each delete (two steps per item). Returns
    // the rows deleted; throws DbError after rolling back.
    int clear(const QList<Item> &ticked, const QDate &begin, const QDate &end,
              const std::function<void()> &step = {}) const;

    // 确定清理 whole: check, the question "是否确定开始清理数据？", clear, "数据清理完毕！". A
    // database failure is reported and nothing was deleted. True when the data was cleared.
    bool run(const QList<Item> &ticked, const QDate &begin, const QDate &end, Refusal *refusal = nullptr,
             const std::function<void()> &step = {}) const;

    // Empties every table but 书籍类别 and re-creates 超级用户, in one transaction.
    // progress(done, total) is called after each table. Throws DbError after rolling back.
    void InitialiseData(const std::function<void(int, int)> &progress = {}) const;

    // The question asked before initialisation.
    static QString initialiseQuestion();

private:
    const Database &db_;
    MessageSink &sink_;
};
