/*
 * Implements the record helpers shared by many screens: quote substitution for stored text,
 * call-number allocation, open-loan counts and holder lookup over the two loan tables, reader
 * photo and reader-type lookups, the database's date, an internet check and reading a page
 * counter. Each book and magazine pair of wrappers shares one static worker and passes only its
 * table and number column. These table and column names are literals spliced in with arg(), while
 * every value is bound. ServerDate is the only helper that catches DbError; all the others let it
 * reach the caller.
 */
#include "RecordHelpers.h"
#include "LoanStatus.h"
#include "SqlBool.h"

#include "Clock.h"
#include "Database.h"
#include "SqlDate.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace RecordHelpers {

// Fullwidth forms keep ASCII quotes out of the stored text. For example, O'Neil becomes O＇Neil;
// AllocateCallNumber matches both forms.
QString EscapeQuotes(const QString &text)
{
    QString s = text;
    s.replace(QChar(u'\''), QChar(0xFF07));
    s.replace(QChar(u'"'), QChar(0xFF02));
    return s;
}

QString EscapeApostrophe(const QString &text)
{
    QString s = text;
    s.replace(QChar(u'\''), QChar(0x2019));
    return s;
}

CallNumber AllocateCallNumber(const Database &db, const QString &classNumber, const QString &title,
                              const QString &isbn)
{
    // Texts are matched as typed and in the fullwidth-quote form older rows were stored with.
    const QString typedClass = classNumber.trimmed();
    // cls serves as a match value and also as the prefix of a new 索书号, so a new call number is
    // stored in the fullwidth form.
    const QString cls = EscapeQuotes(typedClass);

    // The highest running number of the class decides the next one; gaps are never filled.
    const QVariant last = db.scalar(QStringLiteral("select max(种次号) from 图书资料 where 分类号 in (?,?)"),
                                    {typedClass, cls});
    // max() is null while the class has no rows yet, so the first copy of a class gets 种次号 1.
    const int lastSeq = last.isNull() ? 0 : last.toInt();

    // Each of the three texts matches either its typed or its fullwidth form, and the earliest
    // matching row by ID wins. Title and ISBN are used untrimmed; only the class number is
    // trimmed.
    QSqlQuery q = db.run(QStringLiteral("select 种次号,索书号 from 图书资料 "
                                        "where 图书名称 in (?,?) and 分类号 in (?,?) and 标准ISBN in (?,?) "
                                        "order by ID limit 1"),
                         {title, EscapeQuotes(title), typedClass, cls, isbn, EscapeQuotes(isbn)});
    CallNumber r;
    if (q.next()) {
        r.seq = q.value(0).toInt();
        r.callNumber = q.value(1).toString();
    } else {
        // Example: class I247.5 whose highest 种次号 is 7 gives seq 8 and call number "I247.5/8".
        r.seq = lastSeq + 1;
        r.callNumber = cls + QLatin1Char('/') + QString::number(r.seq);
    }
    return r;
}

static int countOpenLoans(const Database &db, const QString &table, const QString &readerNumber)
{
    // The dialect supplies the count expression over id. The table name is spliced into the text,
    // not bound, so only the two wrappers' literal table names reach it.
    const QString sql = QStringLiteral("select %1 as 已借数量 from %2 where 状态=? and 读者编号=?")
                            .arg(db.dialect().countOrZero(QStringLiteral("id")), table);
    return db.scalar(sql, {LoanStatus::open(), readerNumber.trimmed()}).toInt();
}

int CountOpenBookLoans(const Database &db, const QString &readerNumber)
{
    return countOpenLoans(db, QStringLiteral("图书借阅信息"), readerNumber);
}

int CountOpenMagazineLoans(const Database &db, const QString &readerNumber)
{
    return countOpenLoans(db, QStringLiteral("期刊借阅信息"), readerNumber);
}

static Holder findHolder(const Database &db, const QString &table, const QString &numberColumn,
                         const QString &number)
{
    Holder h;
    const QString n = number.trimmed();
    // A blank number returns "not found" without querying.
    if (n.isEmpty()) return h;
    // When several open loans name the same copy, the one with the lowest id gives the reader.
    QSqlQuery q = db.run(QStringLiteral("select 读者编号 from %1 where 状态=? and %2=? order by id")
                             .arg(table, numberColumn),
                         {LoanStatus::open(), n});
    if (q.next()) {
        h.found = true;
        h.readerNumber = q.value(0).toString().trimmed();
    }
    return h;
}

Holder FindBookHolder(const Database &db, const QString &bookNumber)
{
    return findHolder(db, QStringLiteral("图书借阅信息"), QStringLiteral("图书编号"), bookNumber);
}

Holder FindMagazineHolder(const Database &db, const QString &magazineNumber)
{
    return findHolder(db, QStringLiteral("期刊借阅信息"), QStringLiteral("期刊编号"), magazineNumber);
}

std::optional<QByteArray> LoadReaderPhoto(const Database &db, const QString &readerNumber)
{
    QSqlQuery q = db.run(QStringLiteral("select 照片 from 读者资料 where 编号=?"), {readerNumber.trimmed()});
    // A missing reader gives nullopt, which differs from the empty bytes returned for a reader
    // whose 照片 is null.
    if (!q.next()) return std::nullopt;
    const QVariant v = q.value(0);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

bool IsFixedRentType(const Database &db, const QString &typeName)
{
    const QVariant v = db.scalar(QStringLiteral("select 包租 from 读者类型 where 类型名称=?"), {typeName});
    return toQBool(v);
}

bool MagazineReferenceExists(const Database &db, const QString &issn, const QString &title)
{
    // With an empty title the name test is dropped, so any row holding the ISSN in either column
    // counts.
    if (title.isEmpty())
        return db.exists(QStringLiteral("select id from Magazine where 标准ISSN=? or ISSN=?"), {issn, issn});
    return db.exists(QStringLiteral("select id from Magazine where (标准ISSN=? or ISSN=?) and 期刊名称=?"),
                     {issn, issn, title});
}

QDate ServerDate(const Database &db, const Clock &clock)
{
    // A clock put in place of the real one (tests, a fixed working day) decides the date.
    if (!clock.followsSystemTime()) return clock.today();
    try {
        // This is a select without a from clause. A date that fails to parse falls through to the
        // clock, just as a failing query does.
        const QDate d = SqlDate::toDate(db.scalar(QStringLiteral("select ") + db.dialect().currentDateExpr()));
        if (d.isValid()) return d;
    } catch (const DbError &) {
    }
    return clock.today();
}

QDate ExpiryAfterMonths(int months, const QDate &start)
{
    // Example: 2024-01-31 plus 1 month clamps to 2024-02-29, and the extra day gives 2024-03-01.
    return start.addMonths(months).addDays(1);
}

std::optional<QString> ReadCardNumber()
{
    return std::nullopt;
}

// True when some interface other than loopback is up with an address.
static bool anyNetworkInterfaceUp()
{
    const auto ifaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : ifaces) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
            continue;
        if (!i.addressEntries().isEmpty()) return true;
    }
    return false;
}

int CheckInternet(const QString &url, int timeoutMs)
{
    // The system's own view first, when a backend can give one; otherwise the interfaces.
    if (QNetworkInformation::loadDefaultBackend()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        // Only a backend that supports reachability and reports Disconnected ends the check with
        // 2. An unknown or online state falls through to the interface test.
        if (auto *info = QNetworkInformation::instance()) {
            if (info->supports(QNetworkInformation::Feature::Reachability)
                && info->reachability() == QNetworkInformation::Reachability::Disconnected)
                return 2;
        }
    }
    if (!anyNetworkInterfaceUp()) return 2;

    // fromUserInput accepts a bare host name and turns it into an http URL.
    const QUrl target = QUrl::fromUserInput(url.trimmed());
    // An unusable URL counts as "did not answer" (1), not as "no network".
    if (!target.isValid() || target.host().isEmpty()) return 1;

    QNetworkAccessManager nam;
    QNetworkRequest request(target);
    // There are two limits: the transfer timeout inside the network layer, and a guard timer 500
    // ms later that aborts the reply, so the wait stays bounded.
    request.setTransferTimeout(timeoutMs);
    // AlwaysNetwork stops a cached answer from counting as the host being reached.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = nam.head(request);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    guard.start(timeoutMs + 500);
    // The loop runs only while the reply is pending. User input is excluded, so clicks are not
    // handled during the wait.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Any HTTP answer, even an error page, means the host was reached.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                          || reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return answered ? 0 : 1;
}

static int wholeOrOne(const QString &text)
{
    bool ok = false;
    // Empty or non-numeric text fails the conversion and gives 1.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 1;
}

RecordCounter ParseRecordCounter(const QString &text)
{
    RecordCounter r;
    const QString t = text.trimmed();

    // Trace of "第 3 条记录(共 25 条)": rest is "25 条)", and the text before " 条)" gives total 25.
    const QString totalMark = QStringLiteral(" 条记录(共 ");
    const qsizetype at = t.indexOf(totalMark);
    // Without the mark nothing is deleted and the number is read from the whole text.
    QString rest = at < 0 ? t : t.mid(at + totalMark.size());
    const qsizetype end = rest.indexOf(QStringLiteral(" 条)"));
    // Without the marks the whole text is read, so "25" gives 25.
    r.total = wholeOrOne(end < 0 ? rest : rest.left(end));

    const qsizetype from = t.indexOf(QStringLiteral("第 "));
    const qsizetype to = t.indexOf(QStringLiteral(" 条记录"));
    // With "第 " at 0 and " 条记录" at 3, mid(2, 1) reads "3". Without both marks current stays 1.
    if (from >= 0 && to > from + 1)
        r.current = wholeOrOne(t.mid(from + 2, to - from - 2));
    return r;
}

} // namespace RecordHelpers
