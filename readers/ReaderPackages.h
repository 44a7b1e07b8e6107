#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Clock;
class Database;

// The fixed-rent packages (包租充值) of readers, as the reader register has to respect them.
//
// A package runs while its holder (读者资料.包租 true) has a 有效 package row whose period has
// not ended (失效日期 after today; a row without an end counts as running). Lending, the start-up
// sweep and the recharge all treat a holder by his package, and the recharge only serves readers
// of a fixed-rent type: a holder whose type stops being one would be stranded. So neither his
// type nor the 包租 mark of his type may change while the package runs; once it has ended, what
// is left of it is closed in the same transaction as the change (endOf(), endOfType()).
//
// Every call runs inside the caller's transaction and throws DbError.
class ReaderPackages {
public:
    ReaderPackages(const Database &db, const Clock &clock);

    struct Running {
        QString number;        // the holder's 编号
        QDate end;             // 失效日期 of his package; invalid when the row has none
    };

    // The running package of the reader with that stored number, if any. held is his stored
    // 包租 mark: without it nothing runs.
    std::optional<Running> runningOf(const QString &storedNumber, bool held) const;
    // The holders of a type whose package runs, by number.
    QList<Running> runningOfType(const QString &typeName) const;

    // Closes what is left of the packages of the reader with that stored number: his 有效 rows
    // become 失效. The caller resets his 包租 mark and counters in its own update.
    void endOf(const QString &storedNumber) const;
    // The same for every holder of a type, his mark and counters included.
    void endOfType(const QString &typeName) const;

    // The warnings that name the readers concerned.
    static QString readerRefusal(const Running &running);
    static QString typeRefusal(const QString &typeName, const QList<Running> &running);

private:
    QString tomorrow() const;
    const Database &db_;
    const Clock &clock_;
};
