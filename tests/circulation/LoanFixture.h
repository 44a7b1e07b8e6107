/*
 * LoanLibrary gives the circulation tests a current-layout database for the engine row, a
 * FixedClock installed as the current clock for as long as it lives, and a scripted message sink.
 * Its helpers write reader types, readers, copies and loans with plain SQL, choosing table and
 * column names through a CirculationKind, so the same call serves books and periodicals. The query
 * helpers read single values back for the checks.
 */
#pragma once
// A small library for the circulation tests: reader types, readers, copies and loans of
// either kind, written straight into a database in the current layout, with a fixed clock
// and a scripted message sink installed.
#include "CirculationKind.h"
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "MessageSink.h"
#include "Money.h"
#include "SqlDate.h"

#include <QDate>

// false selects the book tables and true the periodical tables.
inline const CirculationKind &kindOf(bool magazines)
{
    return magazines ? CirculationKind::magazines() : CirculationKind::books();
}

struct LoanLibrary {
    CurrentDb current;
    // db is bound to current.db() in the initializer list, so it must stay declared after current.
    Database &db;
    FixedClock clock;
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};

    // Unless another day is given, today is 2024-03-11 and the clock stands at 10:00 on it.
    explicit LoanLibrary(QDate today = QDate(2024, 3, 11))
        : current(currentEngine()), db(current.db()), clock(QDateTime(today, QTime(10, 0)))
    {
        Clock::setCurrent(&clock);
    }
    // Resetting the current clock leaves no pointer to this object's clock once it is destroyed.
    ~LoanLibrary() { Clock::setCurrent(nullptr); }

    QDate today() const { return clock.today(); }

    // Both the book and the periodical terms of the type get these values.
    void addType(const QString &name, int quota, int days, const QString &rent, const QString &fine)
    {
        // Each amount goes through Money::parse and toDb, so "0.10" is stored in the database's
        // money form. Both kinds get the same quota, days, rent and fine.
        db.exec(QStringLiteral("insert into 读者类型 (类型名称,图书可借数量,期刊可借数量,图书可借天数,期刊可借天数,"
                               "图书每日租金,期刊每日租金,图书超期罚金,期刊超期罚金) values (?,?,?,?,?,?,?,?,?)"),
                {name, quota, quota, days, days, Money::parse(rent).toDb(), Money::parse(rent).toDb(),
                 Money::parse(fine).toDb(), Money::parse(fine).toDb()});
    }

    void addReader(const QString &number, const QString &type, const QVariant &loans = 0)
    {
        // Every reader is 张三, 男 and 正常. loans is bound as passed in, so a null QVariant leaves
        // 借阅次数 null.
        db.exec(QStringLiteral("insert into 读者资料 (编号,姓名,性别,类型,状态,借阅次数) values (?,?,?,?,?,?)"),
                {number, QStringLiteral("张三"), QStringLiteral("男"), type, QStringLiteral("正常"), loans});
    }

    // Lends a copy (created when missing) to a reader under a type name; returns the loan id.
    qint64 lend(const CirculationKind &k, const QString &reader, const QString &copy, const QDate &lent,
                const QDate &due, const QString &type)
    {
        // A kind with an issue column is a periodical kind, and its copies and loans also carry 刊次
        // '12'.
        const bool issue = !k.issueColumn.isEmpty();
        // A copy that already exists only has its 状态 set to 借出. A new copy is inserted already
        // lent, with 借出次数 0 and, for periodicals, the literal ,'12' placed after it.
        if (!db.exists(QStringLiteral("select 1 from %1 where %2=?").arg(k.copyTable, k.copyNumber), {copy}))
            db.exec(QStringLiteral("insert into %1 (状态,%2,%3,标准ISBN,分类名,借出次数%4) values (?,?,?,?,?,0%5)")
                        .arg(k.copyTable, k.copyNumber, k.copyTitle, issue ? QStringLiteral(",刊次") : QString(),
                             issue ? QStringLiteral(",'12'") : QString()),
                    {QStringLiteral("借出"), copy, QStringLiteral("题名") + copy, QStringLiteral("978-7-111-07663-0"),
                     QStringLiteral("文学")});
        else
            db.exec(QStringLiteral("update %1 set 状态=? where %2=?").arg(k.copyTable, k.copyNumber),
                    {QStringLiteral("借出"), copy});
        // The bind order has to match the column list below: when the kind has an issue column,
        // 刊次's "12" goes between the ISBN and 分类名, exactly where %4 and %5 put its column and its
        // placeholder.
        QVariantList binds{QStringLiteral("未还"), type, reader, QStringLiteral("张三"), QStringLiteral("男"), copy,
                           QStringLiteral("题名") + copy, QStringLiteral("978-7-111-07663-0")};
        if (issue) binds << QStringLiteral("12");
        binds << QStringLiteral("文学") << SqlDate::bindDate(lent) << SqlDate::bindDate(due)
              << QStringLiteral("借书员");
        db.exec(QStringLiteral("insert into %1 (状态,读者类型,读者编号,姓名,性别,%2,%3,标准ISBN,%4分类名,借出日期,应还日期,操作员) "
                               "values (?,?,?,?,?,?,?,?,%5?,?,?,?)")
                    .arg(k.loanTable, k.copyNumber, k.copyTitle, issue ? QStringLiteral("刊次,") : QString(),
                         issue ? QStringLiteral("?,") : QString()),
                binds);
        // max(id) is taken to be the row just inserted, which holds as long as ids only grow and
        // no other connection inserts in between.
        return db.scalar(QStringLiteral("select max(id) from %1").arg(k.loanTable)).toLongLong();
    }

    QVariant loanValue(const CirculationKind &k, qint64 id, const QString &column) const
    {
        // column is pasted into the SQL text, so it must be a real column name of the kind's loan
        // table.
        return db.scalar(QStringLiteral("select %1 from %2 where id=?").arg(column, k.loanTable), {id});
    }
    QString copyState(const CirculationKind &k, const QString &copy) const
    {
        return db.scalar(QStringLiteral("select 状态 from %1 where %2=?").arg(k.copyTable, k.copyNumber), {copy}).toString();
    }
    int readerLoans(const QString &reader) const
    {
        // A null or missing 借阅次数 comes back as 0.
        return db.scalar(QStringLiteral("select 借阅次数 from 读者资料 where 编号=?"), {reader}).toInt();
    }
    int renewals(const CirculationKind &k) const
    {
        // Counts every row of the kind's renewal table, not only the rows of one loan.
        return db.scalar(QStringLiteral("select count(*) from %1").arg(k.renewalTable)).toInt();
    }
};
