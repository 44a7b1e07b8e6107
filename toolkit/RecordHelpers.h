#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

class Database;
class Clock;

// Small record operations shared by many screens. Database helpers bind every value and let a
// failing statement throw DbError to the caller, except ServerDate (falls back to the clock).
namespace RecordHelpers {

// 种次号 and 索书号 of a new book copy.
struct CallNumber {
    int seq = 0;            // 种次号
    QString callNumber;     // 索书号: class number + "/" + 种次号
};
// Another copy with the same title, class number and ISBN gives its own numbers (all copies of
// one book share one call number); otherwise the class's highest 种次号 plus one. The three
// texts are matched as typed and with EscapeQuotes applied (the form older rows hold).
CallNumber AllocateCallNumber(const Database &db, const QString &classNumber, const QString &title,
                              const QString &isbn);

// ' becomes ＇ (U+FF07) and " becomes ＂ (U+FF02). Stored call numbers and titles rely on it.
QString EscapeQuotes(const QString &text);
// ' becomes ’ (U+2019); double quotes stay.
QString EscapeApostrophe(const QString &text);

// Unreturned ("未还") loans of a reader (number trimmed).
int CountOpenBookLoans(const Database &db, const QString &readerNumber);
int CountOpenMagazineLoans(const Database &db, const QString &readerNumber);

// The reader holding a lent copy.
struct Holder {
    bool found = false;
    QString readerNumber;   // trimmed; empty when not found
    explicit operator bool() const { return found; }
};
Holder FindBookHolder(const Database &db, const QString &bookNumber);
Holder FindMagazineHolder(const Database &db, const QString &magazineNumber);

// The reader's 照片: nullopt when there is no such reader (leave the picture as it is), empty
// bytes when the reader has no photo (clear the picture).
std::optional<QByteArray> LoadReaderPhoto(const Database &db, const QString &readerNumber);

// The 包租 flag of a reader type (name as given, not trimmed); false for an unknown type.
bool IsFixedRentType(const Database &db, const QString &typeName);

// A Magazine reference row with this ISSN (as 标准ISSN or ISSN) and, when title is not
// empty, this 期刊名称.
bool MagazineReferenceExists(const Database &db, const QString &issn, const QString &title);

// Today as the database sees it (the server's date on PostgreSQL, the local date on SQLite)
// while clock reads the real time; the clock's date when a clock was put in its place
// (followsSystemTime() false) or the query fails.
QDate ServerDate(const Database &db, const Clock &clock);

// start moved by months calendar months (a day past the month's end falls back to its last
// day), plus one day: 2008-02-29 + 12 months = 2009-03-01.
QDate ExpiryAfterMonths(int months, const QDate &start);

// The card-reader hook. No device is driven, so it always fails; callers then show "读卡失败！".
std::optional<QString> ReadCardNumber();

// 0: the URL answered; 1: it did not answer within timeoutMs; 2: the machine has no network.
int CheckInternet(const QString &url, int timeoutMs = 5000);

// Reads "第 3 条记录(共 25 条)" from a result page; an unreadable number gives 1.
struct RecordCounter {
    int total = 1;
    int current = 1;
};
RecordCounter ParseRecordCounter(const QString &text);

} // namespace RecordHelpers
