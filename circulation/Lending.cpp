#include "Lending.h"
#include "SqlBool.h"

#include "Clock.h"
#include "CopyStatus.h"
#include "Database.h"
#include "LoanStatus.h"
#include "MessageSink.h"
#include "PackageStatus.h"
#include "ReaderStatus.h"
#include "RecordHelpers.h"
#include "ReservationStatus.h"
#include "SqlDate.h"
#include "TextSearch.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Booleans come back as integers, booleans or words depending on the engine; null is false.
bool flag(const QVariant &v) { return toQBool(v); }

int intOf(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }

// % and _ typed by the operator are plain characters in a LIKE pattern (escape character \).
QString escapeLike(const QString &s)
{
    QString out;
    out.reserve(s.size() + 4);
    for (const QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// PostgreSQL ended the transaction to break a lock conflict with another desk (a deadlock or a
// serialization failure); the same work run again normally goes through.
bool isLockConflict(const DbError &e)
{
    return e.code() == QLatin1String("40P01") || e.code() == QLatin1String("40001");
}

} // namespace

// A refusal found inside the transaction, shown only after it was rolled back: a message box
// must never wait for the operator while the database is held.
struct Lending::Outcome {
    Lend result = Lend::Lent;
    QString message;
};

struct Lending::ReaderRow {
    QString status;
    LendingReader reader;
};

Lending::Lending(const Database &db, const CirculationKind &kind, const Clock &clock, MessageSink &sink)
    : db_(db), kind_(kind), clock_(clock), sink_(sink)
{
}

void Lending::notify(const QString &text, MsgKind kind) const
{
    sink_.notify(text, kind);
}

int Lending::room() const
{
    if (!loaded_) return 0;
    int r = reader_.quotaLeft - int(list_.size());
    if (reader_.drawsOnPackage())
        r = std::min(r, reader_.packageLeft - int(list_.size()));
    return std::max(0, r);
}

// ---- Messages ----

QString Lending::msgNoReaderInfo() const { return QStringLiteral("请输入读者信息！"); }

QString Lending::msgQuota(int left) const
{
    return QStringLiteral("当前读者目前只能借阅%1本%2！").arg(left).arg(kind_.noun);
}

QString Lending::msgPackage(int left) const
{
    return QStringLiteral("当前读者为包租模式，当前可借余量为：%1本！无法继续添加其他%2！").arg(left).arg(kind_.noun);
}

QString Lending::msgBlankSearch(SearchKind kind) const
{
    switch (kind) {
    case ByNumber: return QStringLiteral("请输入%1！").arg(kind_.copyNumber);
    case ByIsbn: return QStringLiteral("请输入%1%2！").arg(kind_.noun, kind_.isbnCaption);
    case ByTitle: break;
    }
    return QStringLiteral("请输入%1！").arg(kind_.copyTitle);
}

QString Lending::msgNotFound(SearchKind kind) const
{
    switch (kind) {
    case ByNumber:
        return QStringLiteral("未检索到拥有此编号的%1信息，请检查%2输入是否正确！").arg(kind_.noun, kind_.copyNumber);
    case ByIsbn:
        return QStringLiteral("未检索到拥有此%1的%2信息，请检查%1输入是否正确！").arg(kind_.isbnCaption, kind_.noun);
    case ByTitle: break;
    }
    return QStringLiteral("未检索到拥有此%1的%2信息,请检查%1输入是否正确！").arg(kind_.copyTitle, kind_.noun);
}

QString Lending::msgBlocked(const QString &number, const QString &status) const
{
    return QStringLiteral("当前编号为[%1]的读者的借书证处于[%2]状态，不能借书！").arg(number, status);
}

QString Lending::msgAlreadyLentCopy(const QString &copyNumber) const
{
    return kind_.alreadyLent + QStringLiteral("\n%1：%2").arg(kind_.copyNumber, copyNumber);
}

QString Lending::msgNoUnreturned() const
{
    return QStringLiteral("当前读者没有未还的%1信息！").arg(kind_.noun);
}

QString Lending::copyColumns(const CirculationKind &kind)
{
    QString cols = QStringLiteral("id,状态,%1,%2,标准ISBN").arg(kind.copyNumber, kind.copyTitle);
    if (!kind.issueColumn.isEmpty()) cols += QLatin1Char(',') + kind.issueColumn;
    return cols + QStringLiteral(",分类名");
}

// ---- Reader ----

// The reader with his type's terms; false when there is no such reader or his type is gone.
// Inside a lending the row is locked so that two desks lending to one reader take turns
// (SQLite's writers already do: the transaction holds the database).
bool Lending::readReader(const QString &number, ReaderRow &row) const
{
    QString sql = QStringLiteral(
        "select 读者资料.状态,读者资料.编号,读者资料.姓名,读者资料.性别,读者资料.类型,读者类型.%1,读者类型.%2,"
        "读者资料.包租 as 包租,读者类型.包租 as 类型包租,读者资料.当前包租量,读者资料.当前可用量 "
        "from 读者资料,读者类型 where 读者资料.类型=读者类型.类型名称 and 读者资料.编号=? order by 读者资料.ID")
        .arg(kind_.quotaTerm, kind_.daysTerm);
    if (db_.transactionDepth() > 0 && db_.dialect().isPostgres())
        sql += QStringLiteral(" limit 1 for update of 读者资料");
    QSqlQuery q = db_.run(sql, {number});
    if (!q.next()) return false;
    row.status = text(q.value(0));
    LendingReader &r = row.reader;
    r.number = text(q.value(1));
    r.name = text(q.value(2));
    r.sex = text(q.value(3));
    r.type = text(q.value(4));
    const int quota = intOf(q.value(5));
    r.loanDays = intOf(q.value(6));
    r.packageHolder = flag(q.value(7));
    r.fixedRentType = flag(q.value(8));
    r.packageSize = intOf(q.value(9));
    r.packageLeft = intOf(q.value(10));
    q.finish();
    const int open = kind_.isMagazine() ? RecordHelpers::CountOpenMagazineLoans(db_, number)
                                        : RecordHelpers::CountOpenBookLoans(db_, number);
    r.quotaLeft = std::max(0, quota - open);
    return true;
}

Lending::Load Lending::loadReader(const QString &input)
{
    const QString number = input.trimmed();
    if (number.isEmpty()) {
        if (loaded_) return Load::Restored;
        notify(QStringLiteral("请输入读者编号！"), MsgKind::Warn);
        return Load::Blank;
    }
    try {
        ReaderRow row;
        if (!readReader(number, row)) {
            reset();
            changed();
            notify(kind_.readerNotFound, MsgKind::Warn);
            return Load::NotFound;
        }
        if (row.status != ReaderStatus::normal()) {
            reset();
            changed();
            notify(msgBlocked(number, row.status), MsgKind::Warn);
            return Load::Blocked;
        }
        reader_ = row.reader;
        loaded_ = true;
        redateList();
        changed();
        addReservedCopies(number);
        return Load::Loaded;
    } catch (const DbError &e) {
        notify(e.message(), MsgKind::Error);
        return Load::Failed;
    }
}

// Each loan runs from today for the loan period of the reader it is lent to, also for copies
// listed while another reader was called up.
void Lending::redateList()
{
    const QDate today = clock_.today();
    for (LendingCopy &c : list_) {
        c.lentOn = today;
        c.due = today.addDays(reader_.loanDays);
    }
}

void Lending::reset()
{
    loaded_ = false;
    reader_ = LendingReader();
    list_.clear();
}

// ---- Copies ----

QList<LendingCopy> Lending::searchCopies(const QString &t, SearchKind kind) const
{
    const QString select = QStringLiteral("select %1 from %2 where ").arg(copyColumns(kind_), kind_.copyTable);
    const QString like = db_.dialect().like();
    QString where;
    QVariantList binds;
    switch (kind) {
    case ByNumber:
        where = kind_.copyNumber + QStringLiteral("=?");
        binds << t;
        break;
    case ByIsbn:
        if (kind_.altIsbnPrefix) {
            where = QStringLiteral("标准ISBN=? or %1 %2 ? escape '\\'").arg(kind_.altIsbnColumn, like);
            binds << t << escapeLike(t.left(10)) + QLatin1Char('%');
        } else {
            where = QStringLiteral("标准ISBN=? or %1=?").arg(kind_.altIsbnColumn);
            binds << t << t;
        }
        break;
    case ByTitle: {
        // Through the title's trigram index where it can serve: the same rows as a like scan.
        const TextMatch m = ContainsMatch(db_, kind_.copyTable, kind_.copyTitle, t);
        where = m.sql;
        binds << m.values;
        break;
    }
    }
    QSqlQuery q = db_.run(select + where + QStringLiteral(" order by id"), binds);
    const bool issue = !kind_.issueColumn.isEmpty();
    QList<LendingCopy> hits;
    while (q.next()) {
        LendingCopy c;
        c.id = q.value(0).toLongLong();
        c.status = text(q.value(1));
        c.number = text(q.value(2));
        c.title = text(q.value(3));
        c.isbn = text(q.value(4));
        c.issue = issue ? text(q.value(5)) : QString();
        c.className = text(q.value(issue ? 6 : 5));
        hits << c;
    }
    return hits;
}

Lending::Find Lending::findCopies(const QString &input, SearchKind kind)
{
    if (!loaded_) {
        notify(msgNoReaderInfo(), MsgKind::Warn);
        return Find::NoReader;
    }
    if (reader_.quotaLeft <= list_.size()) {
        notify(msgQuota(reader_.quotaLeft), MsgKind::Warn);
        return Find::QuotaFull;
    }
    if (reader_.drawsOnPackage() && reader_.packageLeft <= list_.size()) {
        notify(msgPackage(std::max(0, reader_.packageLeft)), MsgKind::Warn);
        return Find::PackageFull;
    }
    const QString t = input.trimmed();
    if (t.isEmpty()) {
        notify(msgBlankSearch(kind), MsgKind::Warn);
        return Find::Blank;
    }
    QList<LendingCopy> hits;
    try {
        hits = searchCopies(t, kind);
    } catch (const DbError &e) {
        notify(e.message(), MsgKind::Error);
        return Find::Failed;
    }
    if (hits.isEmpty()) {
        notify(msgNotFound(kind), MsgKind::Warn);
        return Find::NotFound;
    }
    if (hits.size() == 1)
        return addCopyToList(hits.first()) ? Find::Added : Find::Refused;
    if (chooser_) chooser_(hits);
    return Find::Chooser;
}

bool Lending::addCopyToList(const LendingCopy &copy)
{
    if (copy.status.trimmed() == CopyStatus::lent()) {
        notify(kind_.alreadyLent, MsgKind::Warn);
        return false;
    }
    LendingCopy c = copy;
    c.status = c.status.trimmed();
    c.number = c.number.trimmed();
    c.title = c.title.trimmed();
    c.isbn = c.isbn.trimmed();
    c.issue = c.issue.trimmed();
    c.className = c.className.trimmed();
    for (const LendingCopy &l : list_) {
        if (l.number == c.number) {
            notify(QStringLiteral("本书已添加到借阅列表中！"), MsgKind::Warn);
            return false;
        }
    }
    c.lentOn = clock_.today();
    c.due = c.lentOn.addDays(reader_.loanDays);
    list_.append(c);
    changed();
    return true;
}

void Lending::addReservedCopies(const QString &readerNumber)
{
    QStringList numbers;
    try {
        QSqlQuery q = db_.run(QStringLiteral("select 书籍编号 from 预定记录 where 读者编号=? and 状态=? and 类型=? order by id"),
                              {readerNumber.trimmed(), ReservationStatus::open(), kind_.reservationType});
        while (q.next()) numbers << text(q.value(0));
    } catch (const DbError &e) {
        notify(e.message(), MsgKind::Error);
        return;
    }
    for (const QString &n : numbers)
        findCopies(n, ByNumber);
}

bool Lending::removeCopy(int row)
{
    if (list_.isEmpty()) {
        notify(QStringLiteral("当前%1借阅列表为空，没有可以删除的对象！").arg(kind_.noun), MsgKind::Warn);
        return false;
    }
    if (row < 0 || row >= list_.size()) {
        notify(QStringLiteral("请在%1借阅列表中选中要删除的对象！").arg(kind_.noun), MsgKind::Warn);
        return false;
    }
    list_.removeAt(row);
    changed();
    return true;
}

bool Lending::clearList()
{
    if (list_.isEmpty()) {
        notify(QStringLiteral("当前%1借阅列表已经为空！").arg(kind_.noun), MsgKind::Warn);
        return false;
    }
    list_.clear();
    changed();
    return true;
}

// ---- Lending ----

Lending::Lend Lending::lendListedCopies()
{
    // A second command while the first is still asking or writing (a double Enter) does nothing.
    if (lending_) return Lend::Busy;
    struct Guard {
        bool &b;
        explicit Guard(bool &flag) : b(flag) { b = true; }
        ~Guard() { b = false; }
    } guard(lending_);

    if (!loaded_) {
        notify(QStringLiteral("请输入读者编号，调出读者信息！"), MsgKind::Warn);
        return Lend::NoReader;
    }
    if (list_.isEmpty()) {
        notify(QStringLiteral("请输入%1检索条件，添加所要借出的%1信息！").arg(kind_.noun), MsgKind::Warn);
        return Lend::EmptyList;
    }
    if (!sink_.ask(QStringLiteral("是否确定将%1借阅列表中列举的%1借出？").arg(kind_.noun), AskKind::OkCancel))
        return Lend::Cancelled;
    // The list or the reader may have been changed while the question was open.
    if (!loaded_ || list_.isEmpty()) return Lend::Cancelled;
    return commit();
}

Lending::Lend Lending::commit()
{
    Outcome out;
    // A lock conflict with another desk is tried once more; if it happens again the copy that
    // was being marked is reported as taken, as any copy lent elsewhere meanwhile is.
    for (int attempt = 1;; ++attempt) {
        QString marking;
        try {
            out = write(marking);
            break;
        } catch (const DbError &e) {
            if (!isLockConflict(e)) {
                notify(e.message(), MsgKind::Error);
                return Lend::Failed;
            }
            if (attempt < 2) continue;
            out = {Lend::Refused, msgAlreadyLentCopy(marking.isEmpty() ? list_.first().number : marking)};
            break;
        }
    }
    if (out.result != Lend::Lent) {
        notify(out.message, MsgKind::Warn);
        return out.result;
    }
    reset();
    changed();
    notify(QStringLiteral("%1借出操作成功！").arg(kind_.noun), MsgKind::Infor);
    return Lend::Lent;
}

// One lending in one transaction; a refusal rolls it back and comes back as the outcome. While a
// copy is being marked, marking holds its number.
Lending::Outcome Lending::write(QString &marking)
{
    const QString number = reader_.number;
    const int n = int(list_.size());
    Transaction tx(db_);

    // The reader as he is now: still there, card still valid, quota and package still
    // enough for the whole list (which may have been collected for another reader).
    ReaderRow row;
    if (!readReader(number, row))
        return {Lend::Refused, kind_.readerNotFound};
    if (row.status != ReaderStatus::normal())
        return {Lend::Refused, msgBlocked(number, row.status)};
    const LendingReader &r = row.reader;
    if (r.quotaLeft < n)
        return {Lend::Refused, msgQuota(r.quotaLeft)};
    if (r.drawsOnPackage() && r.packageLeft < n)
        return {Lend::Refused, msgPackage(std::max(0, r.packageLeft))};

    // Only a copy that is not lent is marked lent: the desk that comes second finds no row. The
    // copies are marked in the order of their keys, so that two desks lending overlapping lists
    // wait for each other instead of each holding a copy the other needs. The stored number
    // loses surrounding blanks as the copy goes out (unless another copy already has the bare
    // number), so that the loan, which names the copy by its trimmed number, finds it again on
    // return.
    const QString markLent = QStringLiteral(
        "update %1 set 状态=?,借出次数=coalesce(借出次数,0)+1,"
        "%2=case when exists (select 1 from %1 twin where twin.%2=trim(%1.%2) and twin.id<>%1.id) "
        "then %2 else trim(%2) end "
        "where id=? and coalesce(状态,'')<>?").arg(kind_.copyTable, kind_.copyNumber);
    QList<const LendingCopy *> byKey;
    for (const LendingCopy &c : list_) byKey << &c;
    std::sort(byKey.begin(), byKey.end(), [](const LendingCopy *a, const LendingCopy *b) { return a->id < b->id; });
    for (const LendingCopy *c : byKey) {
        marking = c->number;
        if (db_.exec(markLent, {CopyStatus::lent(), c->id, CopyStatus::lent()}) != 1) {
            const bool exists = db_.exists(QStringLiteral("select id from %1 where id=?").arg(kind_.copyTable), {c->id});
            return {Lend::Refused, exists ? msgAlreadyLentCopy(c->number)
                                          : msgNotFound(ByNumber) + QStringLiteral("\n%1：%2").arg(kind_.copyNumber, c->number)};
        }
    }
    marking.clear();

    const QDate today = clock_.today();
    const QVariant lentOn = SqlDate::bindDate(today);
    const QVariant due = SqlDate::bindDate(today.addDays(r.loanDays));
    const bool issue = !kind_.issueColumn.isEmpty();
    const QString insert = issue
        ? QStringLiteral("insert into %1 (状态,读者类型,读者编号,姓名,性别,%2,%3,标准ISBN,%4,分类名,借出日期,应还日期,操作员) "
                         "values (?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(kind_.loanTable, kind_.copyNumber, kind_.copyTitle, kind_.issueColumn)
        : QStringLiteral("insert into %1 (状态,读者类型,读者编号,姓名,性别,%2,%3,标准ISBN,分类名,借出日期,应还日期,操作员) "
                         "values (?,?,?,?,?,?,?,?,?,?,?,?)").arg(kind_.loanTable, kind_.copyNumber, kind_.copyTitle);
    for (const LendingCopy &c : list_) {
        QVariantList values{LoanStatus::open(), r.type, r.number, r.name, r.sex, c.number.trimmed(), c.title, c.isbn};
        if (issue) values << c.issue;
        values << c.className << lentOn << due << operator_;
        db_.exec(insert, values);
    }

    const QString T = db_.dialect().trueValue();
    if (r.packageHolder) {
        db_.exec(QStringLiteral("update 读者资料 set 借阅次数=coalesce(借阅次数,0)+?,当前可用量=coalesce(当前可用量,0)-?,"
                                "当前已用量=coalesce(当前已用量,0)+? where 编号=?"),
                 {n, n, n, number});
        // The loans are drawn from his newest package in force only.
        db_.exec(QStringLiteral("update 包租充值 set 可用量=coalesce(可用量,0)-?,已用量=coalesce(已用量,0)+? "
                                "where id=(select max(id) from 包租充值 where 读者编号=? and 状态=?)"),
                 {n, n, number, PackageStatus::valid()});
    } else {
        db_.exec(QStringLiteral("update 读者资料 set 借阅次数=coalesce(借阅次数,0)+? where 编号=?"), {n, number});
    }
    // A package used up ends the card; then the packages of every package holder whose card
    // has ended are closed, as the start-up sweep does. That statement reads every package
    // in force, so it runs only when this lending ended a card.
    const int ended = db_.exec(QStringLiteral("update 读者资料 set 状态=? where 编号=? and 包租=%1 "
                                              "and coalesce(当前可用量,0)<=0").arg(T),
                               {ReaderStatus::expired(), number});
    if (ended > 0)
        db_.exec(QStringLiteral("update 包租充值 set 状态=? where 状态=? and 读者编号 in "
                                "(select 编号 from 读者资料 where 包租=%1 and 状态=?)").arg(T),
                 {PackageStatus::ended(), PackageStatus::valid(), ReaderStatus::expired()});
    fulfilReservations(number);
    tx.commit();
    return {Lend::Lent, QString()};
}

// FulfilReservations: every open reservation of the reader for this kind of copy is fulfilled,
// whether or not its copy was in the list.
void Lending::fulfilReservations(const QString &readerNumber) const
{
    db_.exec(QStringLiteral("update 预定记录 set 状态=? where 读者编号=? and 状态=? and 类型=?"),
             {ReservationStatus::fulfilled(), readerNumber, ReservationStatus::open(), kind_.reservationType});
}
