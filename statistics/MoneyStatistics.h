#pragma once
#include "Money.h"

#include <QDate>

class Clock;
class Database;
class MessageSink;

// Money taken over an interval of days, both ends included.
struct MoneyFigures {
    Money deposits;                 // Foregift_Sum: deposits of the cards issued
    Money bookRent, bookFine;       // B_Rent, B_Mulct: of the books returned
    Money magazineRent, magazineFine;   // M_Rent, M_Mulct
    Money fixedRent;                // FixedRent: package recharges

    Money rentSum() const { return bookRent + magazineRent + fixedRent; }     // Rent_Sum
    Money fineSum() const { return bookFine + magazineFine; }                 // Mulct_Sum
    Money total() const { return rentSum() + fineSum() + deposits; }          // T_Sum
};

class MoneyStatistics {
public:
    struct Interval {
        QDate begin, end;
    };

    MoneyStatistics(const Database &db, const Clock &clock, MessageSink &sink)
        : db_(db), clock_(clock), sink_(sink) {}

    // The interval the operator meant: an empty (invalid) begin is 2000-01-01, an empty end is
    // today, and an end before the begin swaps the two.
    Interval normalise(const QDate &begin, const QDate &end) const;
    // The figures of a normalised interval. A database error is shown; the figures read before
    // it stay.
    MoneyFigures compute(const Interval &interval, bool *ok = nullptr) const;

private:
    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
};
