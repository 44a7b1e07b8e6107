/*
 * Write the lending tests' rows with plain insert statements on whatever Database they are given.
 * Each helper binds its values by position, in the same order as its column list, and fills the
 * columns it is not given with fixed values. Nothing here installs a clock or a message sink; the
 * dates of reservations and open loans are fixed constants. count and str read the first column of
 * a query's result.
 */
#pragma once
// Small library for the lending tests: reader types, readers, copies, packages, reservations.
#include "Database.h"
#include "SqlDate.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace LendingFixture {

// A fixed-rent type gets 包租 true and 包租量 10; any other type gets false and 0.
inline void readerType(const Database &db, const QString &name, int bookQuota, int bookDays, int magQuota = 3,
                       int magDays = 15, bool fixedRent = false)
{
    db.exec(QStringLiteral("insert into 读者类型 (类型名称,图书可借数量,图书可借天数,期刊可借数量,期刊可借天数,包租,包租量) "
                           "values (?,?,?,?,?,?,?)"),
            {name, bookQuota, bookDays, magQuota, magDays, fixedRent, fixedRent ? 10 : 0});
}

// A reader; counters left null unless a package is given.
inline void reader(const Database &db, const QString &number, const QString &name, const QString &type,
                   const QString &status = QStringLiteral("正常"), bool packageHolder = false, int packageLeft = 0)
{
    // 性别 is always 女 and 有效期限制 is always 无. For a package holder with packageLeft 3, the counters
    // become 10, 3 and 7 (total, left, used 10−3); everyone else gets nulls.
    db.exec(QStringLiteral("insert into 读者资料 (编号,姓名,性别,类型,状态,有效期限制,包租,当前包租量,当前可用量,当前已用量) "
                           "values (?,?,?,?,?,?,?,?,?,?)"),
            {number, name, QStringLiteral("女"), type, status, QStringLiteral("无"), packageHolder,
             packageHolder ? QVariant(10) : QVariant(), packageHolder ? QVariant(packageLeft) : QVariant(),
             packageHolder ? QVariant(10 - packageLeft) : QVariant()});
}

// A book copy; 借出次数 left null. status may be a null QVariant.
inline void book(const Database &db, const QString &number, const QString &title, const QVariant &status = QStringLiteral("在馆"),
                 const QString &isbn = QString(), const QString &isbn13 = QString())
{
    // 分类名 is always 文学. Empty isbn strings are bound as they are passed in.
    db.exec(QStringLiteral("insert into 图书资料 (图书编号,图书名称,标准ISBN,ISBN,分类名,状态) values (?,?,?,?,?,?)"),
            {number, title, isbn, isbn13, QStringLiteral("文学"), status});
}

inline void magazine(const Database &db, const QString &number, const QString &title, const QString &issue,
                     const QString &issn = QString(), const QString &issnPlain = QString(),
                     const QString &status = QStringLiteral("在馆"))
{
    // issn goes into the 标准ISBN column and issnPlain into ISSN, in the same order as the column
    // list.
    db.exec(QStringLiteral("insert into 期刊资料 (期刊编号,期刊名称,刊次,标准ISBN,ISSN,分类名,状态) values (?,?,?,?,?,?,?)"),
            {number, title, issue, issn, issnPlain, QStringLiteral("综合"), status});
}

inline void package(const Database &db, const QString &readerNumber, int left, const QString &status = QStringLiteral("有效"))
{
    // Every package holds 10, with left available and 10−left used; left 4 gives 10, 4 and 6.
    db.exec(QStringLiteral("insert into 包租充值 (状态,读者编号,包租量,可用量,已用量) values (?,?,?,?,?)"),
            {status, readerNumber, 10, left, 10 - left});
}

inline void reservation(const Database &db, const QString &readerNumber, const QString &copyNumber, const QString &type,
                        const QString &status = QStringLiteral("有效"))
{
    // Every reservation is dated 2024-01-01, written through SqlDate::bindDate so that each engine
    // stores it its own way.
    db.exec(QStringLiteral("insert into 预定记录 (读者编号,书籍编号,类型,预定日期,状态) values (?,?,?,?,?)"),
            {readerNumber, copyNumber, type, SqlDate::bindDate(QDate(2024, 1, 1)), status});
}

inline void openBookLoan(const Database &db, const QString &readerNumber, const QString &copyNumber)
{
    // The loan is 未还, lent on 2023-12-01 and due on 2023-12-31.
    db.exec(QStringLiteral("insert into 图书借阅信息 (状态,读者编号,图书编号,借出日期,应还日期) values (?,?,?,?,?)"),
            {QStringLiteral("未还"), readerNumber, copyNumber, SqlDate::bindDate(QDate(2023, 12, 1)),
             SqlDate::bindDate(QDate(2023, 12, 31))});
}

inline int count(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    // A null or missing result comes back as 0, because QVariant::toInt returns 0 for a null
    // value.
    return db.scalar(sql, binds).toInt();
}

inline QString str(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    // A null result gives an empty string.
    return db.scalar(sql, binds).toString();
}

} // namespace LendingFixture
