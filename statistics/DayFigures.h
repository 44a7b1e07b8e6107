#pragma once
#include "Money.h"

#include <QDate>

class Clock;
class Database;
class MessageSink;

// The figures of one day as the day screen shows them: copies and readers added, loans made and
// returned, the loans overdue on that day, and the money taken (rent and fines of the returns,
// fixed-rent recharges, deposits of new cards).
struct DayFiguresResult {
    qint64 newBooks = 0;            // B_Count
    qint64 newMagazines = 0;        // M_Count
    qint64 newReaders = 0;          // R_Count
    qint64 booksLent = 0;           // RB_Count
    qint64 booksReturned = 0;       // BB_Count
    qint64 booksOverdue = 0;        // BROut_Count
    qint64 magazinesLent = 0;       // RM_Count
    qint64 magazinesReturned = 0;   // BM_Count
    qint64 magazinesOverdue = 0;    // MROut_Count
    Money bookRent, bookFine;       // of the books returned on the day
    Money magazineRent, magazineFine;
    Money fixedRent;                // recharges of the day
    Money deposits;                 // Foregift_Sum

    Money rentSum() const { return bookRent + magazineRent + fixedRent; }  // Rent_Sum
    Money fineSum() const { return bookFine + magazineFine; }              // Mulct_Sum
};

class DayFigures {
public:
    DayFigures(const Database &db, const Clock &clock, MessageSink &sink)
        : db_(db), clock_(clock), sink_(sink) {}

    // The figures of the clock's day. A database error is shown; the figures read before it stay.
    DayFiguresResult today() const;
    // The figures of any day; overdue counts every open loan due before that day.
    DayFiguresResult compute(const QDate &day, bool *ok = nullptr) const;

private:
    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
};
