#pragma once
// The small library of the circulation tests, written through Seed: reader types, readers,
// copies, loans, packages and reservations of either kind. LoanLibrary is a current database
// with a fixed clock and a scripted message sink installed; the LendingFixture functions write
// the lending desk's rows into any database.
#include "CirculationKind.h"
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "Money.h"
#include "Seed.h"
#include "SqlDate.h"

#include <QDate>
#include <QString>
#include <QVariant>

inline const CirculationKind &kindOf(bool magazines)
{
    return magazines ? CirculationKind::magazines() : CirculationKind::books();
}

struct LoanLibrary {
    CurrentDb current;
    Database &db;
    FixedClock clock;
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};

    explicit LoanLibrary(QDate today = QDate(2024, 3, 11))
        : current(currentEngine()), db(current.db()), clock(QDateTime(today, QTime(10, 0)))
    {
        Clock::setCurrent(&clock);
    }
    ~LoanLibrary() { Clock::setCurrent(nullptr); }

    QDate today() const { return clock.today(); }

    // Both the book and the periodical terms of the type get these values.
    void addType(const QString &name, int quota, int days, const QString &rent, const QString &fine)
    {
        Seed::add(db, Seed::ReaderType{.name = name, .bookQuota = quota, .bookDays = days, .magQuota = quota,
                                       .magDays = days, .bookRent = rent, .bookFine = fine, .magRent = rent,
                                       .magFine = fine});
    }

    void addReader(const QString &number, const QString &type, const QVariant &loans = 0)
    {
        Seed::add(db, Seed::Reader{.number = number, .sex = QStringLiteral("男"), .type = type, .loans = loans});
    }

    // Lends a copy (created when missing) to a reader under a type name; returns the loan id.
    qint64 lend(const CirculationKind &k, const QString &reader, const QString &copy, const QDate &lent,
                const QDate &due, const QString &type)
    {
        const bool periodical = k.isMagazine();
        const QString isbn = QStringLiteral("978-7-111-07663-0");
        if (!db.exists(QStringLiteral("select 1 from %1 where %2=?").arg(k.copyTable, k.copyNumber), {copy}))
            Seed::add(db, Seed::Copy{.number = copy, .title = QStringLiteral("题名") + copy,
                                     .status = QStringLiteral("借出"), .isbn = isbn, .timesLent = 0,
                                     .periodical = periodical});
        else
            db.exec(QStringLiteral("update %1 set 状态=? where %2=?").arg(k.copyTable, k.copyNumber),
                    {QStringLiteral("借出"), copy});
        return Seed::add(db, Seed::Loan{.reader = reader, .copy = copy, .readerType = type, .lent = lent, .due = due,
                                        .periodical = periodical, .isbn = isbn});
    }

    QVariant loanValue(const CirculationKind &k, qint64 id, const QString &column) const
    {
        return db.scalar(QStringLiteral("select %1 from %2 where id=?").arg(column, k.loanTable), {id});
    }
    QString copyState(const CirculationKind &k, const QString &copy) const
    {
        return db.scalar(QStringLiteral("select 状态 from %1 where %2=?").arg(k.copyTable, k.copyNumber), {copy}).toString();
    }
    int readerLoans(const QString &reader) const
    {
        return db.scalar(QStringLiteral("select 借阅次数 from 读者资料 where 编号=?"), {reader}).toInt();
    }
    int renewals(const CirculationKind &k) const
    {
        return db.scalar(QStringLiteral("select count(*) from %1").arg(k.renewalTable)).toInt();
    }
};

namespace LendingFixture {

inline void readerType(const Database &db, const QString &name, int bookQuota, int bookDays, int magQuota = 3,
                       int magDays = 15, bool fixedRent = false)
{
    Seed::add(db, Seed::ReaderType{.name = name, .bookQuota = bookQuota, .bookDays = bookDays, .magQuota = magQuota,
                                   .magDays = magDays, .fixedRent = fixedRent, .fixedNum = fixedRent ? 10 : 0});
}

// A reader; counters left null unless a package is given.
inline void reader(const Database &db, const QString &number, const QString &name, const QString &type,
                   const QString &status = QStringLiteral("正常"), bool packageHolder = false, int packageLeft = 0)
{
    Seed::add(db, Seed::Reader{.number = number, .name = name, .type = type, .status = status,
                               .packageHolder = packageHolder, .packageLeft = packageLeft});
}

// A book copy; 借出次数 left null. status may be a null QVariant.
inline void book(const Database &db, const QString &number, const QString &title, const QVariant &status = QStringLiteral("在馆"),
                 const QString &isbn = QString(), const QString &isbn13 = QString())
{
    Seed::add(db, Seed::Copy{.number = number, .title = title, .status = status, .isbn = isbn, .isbnPlain = isbn13});
}

inline void magazine(const Database &db, const QString &number, const QString &title, const QString &issue,
                     const QString &issn = QString(), const QString &issnPlain = QString(),
                     const QString &status = QStringLiteral("在馆"))
{
    Seed::add(db, Seed::Copy{.number = number, .title = title, .status = status, .isbn = issn, .isbnPlain = issnPlain,
                             .className = QStringLiteral("综合"), .periodical = true, .issue = issue});
}

inline void package(const Database &db, const QString &readerNumber, int left, const QString &status = QStringLiteral("有效"))
{
    Seed::add(db, Seed::Package{.reader = readerNumber, .left = left, .status = status});
}

inline void reservation(const Database &db, const QString &readerNumber, const QString &copyNumber, const QString &type,
                        const QString &status = QStringLiteral("有效"))
{
    Seed::add(db, Seed::Reservation{.reader = readerNumber, .copy = copyNumber, .type = type, .status = status});
}

inline void openBookLoan(const Database &db, const QString &readerNumber, const QString &copyNumber)
{
    Seed::add(db, Seed::Loan{.reader = readerNumber, .copy = copyNumber});
}

inline int count(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    return Seed::count(db, sql, binds);
}

inline QString str(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    return Seed::value(db, sql, binds).toString();
}

} // namespace LendingFixture
