#pragma once
#include "CirculationKind.h"
#include "Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;

// One unreturned loan as the renewal and return desks list it, with the terms of its reader
// type as they stand today. A loan whose type was renamed or removed keeps its row: its terms
// are then 0 (typeFound false), so it can still be returned.
struct OpenLoan {
    qint64 id = 0;
    QString readerNumber, readerName, readerSex, readerType;
    QString copyNumber, title, isbn, issue, className;   // trimmed; issue: 刊次 of periodicals, else empty
    QDate lentOn, dueOn;

    bool typeFound = false;
    int quota = 0;          // 图书可借数量 | 期刊可借数量
    int periodDays = 0;     // 图书可借天数 | 期刊可借天数
    Money dailyRent;        // 图书每日租金 | 期刊每日租金
    Money dailyFine;        // 图书超期罚金 | 期刊超期罚金
};

// What a desk shows after a look-up by reader number or by copy number.
struct DeskLoad {
    enum Result {
        Loaded,     // the reader's loans (at least one)
        Blank,      // nothing typed
        NoHolder,   // by copy number: nobody holds that copy
        NoLoans,    // the reader has no open loan (or no such reader)
    };
    Result result = Blank;
    QString message;        // the warning of a refusal; empty when loaded
    QString readerNumber;   // the reader looked up (trimmed)
    QString tickCopy;       // by copy number: the caption of the row to tick
    QList<OpenLoan> loans;
    bool loaded() const { return result == Loaded; }
};

// Reads the open loans behind the renewal and return desks.
namespace OpenLoans {

enum class By { ReaderNumber, CopyNumber };

// The look-up of both desks: the text is trimmed; by copy number the holder of the copy is
// looked up first. Refusals come back with their warning text.
DeskLoad load(const Database &db, const CirculationKind &kind, const QString &text, By by);

// The reader's unreturned loans in lending order (number trimmed; none for a blank number).
QList<OpenLoan> ofReader(const Database &db, const CirculationKind &kind, const QString &readerNumber);

// The reader holding a copy on loan: the trimmed reader number, or empty when nobody does.
QString holderOf(const Database &db, const CirculationKind &kind, const QString &copyNumber);

// The copy (number trimmed) was renewed on that day, at whatever time (the once-a-day rule of
// renewals).
bool renewedOn(const Database &db, const CirculationKind &kind, const QString &copyNumber, const QDate &day);

// The caption of a list row and the loan it holds: 图书编号/期刊编号 trimmed.
inline QString caption(const OpenLoan &loan) { return loan.copyNumber.trimmed(); }

} // namespace OpenLoans
