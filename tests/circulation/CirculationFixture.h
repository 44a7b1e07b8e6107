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
#include <QTest>
#include <QString>
#include <QVariant>
#include <functional>

inline const CirculationKind &kindOf(bool magazines)
{
    return magazines ? CirculationKind::magazines() : CirculationKind::books();
}

// Adds a row for books and one for periodicals: the first column (magazines) is filled here,
// fill adds the rest.
inline void addKindRows(const char *name, const std::function<void(QTestData &)> &fill)
{
    for (bool magazines : {false, true}) {
        QTestData &row = QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(magazines ? "periodical" : "book",
                                                                             QString::fromUtf8(name))));
        row << magazines;
        fill(row);
    }
}

// The refusals the renewal and the return desk share, as the rows of a table: no reader,
// nothing ticked, the question declined. verb names the desk's work (续借, 归还) in its messages,
// blank is the reader number left blank, ticked how many copies the question counts; the
// message keeps %1 for the noun (图书, 期刊).
struct DeskRefusal {
    bool magazines = false;
    QString reader;
    bool tick = false;
    bool confirm = false;
    int outcome = 0;
    QString message;

    static void addRows(const QString &verb, const QString &blank, int ticked, int noReader, int nothingTicked,
                        int declined)
    {
        QTest::addColumn<bool>("magazines");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        addKindRows("no reader", [=](QTestData &r) {
            r << blank << true << true << noReader
              << QStringLiteral("请先输入需要%1%2的读者编号或者输入需要被%1的%2编号调出读者信息及其借阅信息，然后再进行%1操作！")
                     .arg(verb, QStringLiteral("%1"));
        });
        addKindRows("nothing ticked", [=](QTestData &r) {
            r << QStringLiteral("R001") << false << true << nothingTicked
              << QStringLiteral("请先在%1借阅列表中给需要进行%2操作的%1打钩！").arg(QStringLiteral("%1"), verb);
        });
        addKindRows("declined", [=](QTestData &r) {
            r << QStringLiteral("R001") << true << false << declined
              << QStringLiteral("是否确定%1%2借阅列表中已经打钩选中的%3本%2？")
                     .arg(verb, QStringLiteral("%1"), QString::number(ticked));
        });
    }

    // The row of the running test.
    static DeskRefusal fetch()
    {
        QFETCH(bool, magazines);
        QFETCH(QString, reader);
        QFETCH(bool, tick);
        QFETCH(bool, confirm);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        return {magazines, reader, tick, confirm, outcome, message};
    }
};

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

    // The same with the days counted from today (-3: three days ago), under the type 学生 unless named.
    qint64 lend(const CirculationKind &k, const QString &reader, const QString &copy, int lentDay, int dueDay,
                const QString &type = QStringLiteral("学生"))
    {
        return lend(k, reader, copy, today().addDays(lentDay), today().addDays(dueDay), type);
    }

    // The type 学生 (five copies for thirty days, rent 0.10 and fine 0.50 a day) and readers of it.
    void addStudents(const QStringList &readers = {QStringLiteral("R001")}, const QVariant &loans = 0)
    {
        addType(QStringLiteral("学生"), 5, 30, QStringLiteral("0.10"), QStringLiteral("0.50"));
        for (const QString &r : readers) addReader(r, QStringLiteral("学生"), loans);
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

// The type 学生 (five books for thirty days) and its reader R1 张三, with the books given by title
// numbered B1, B2, ...
inline void studentR1(const Database &db, const QStringList &bookTitles = {})
{
    readerType(db, QStringLiteral("学生"), 5, 30);
    reader(db, QStringLiteral("R1"), QStringLiteral("张三"), QStringLiteral("学生"));
    for (int i = 0; i < bookTitles.size(); ++i) book(db, QStringLiteral("B%1").arg(i + 1), bookTitles[i]);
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
