#pragma once
#include <QList>
#include <QSqlRecord>

class Clock;
class Database;
class MessageSink;

// The loans still out whose due date lies before today (a loan due today is not overdue yet), as
// the overdue lists show them: every column of the loan table, oldest loan first.
class OverdueLoans {
public:
    OverdueLoans(const Database &db, const Clock &clock, MessageSink &sink) : db_(db), clock_(clock), sink_(sink) {}

    struct Page {
        QSqlRecord columns;
        QList<QSqlRecord> rows;
        bool ok = true;         // false when the statement failed (the error was shown)
    };
    Page load(bool magazines) const;

    // What opening a list leads to: show it when a loan is overdue; otherwise, only when the
    // operator asked from the menu, say that there is none. At start-up an empty list says nothing.
    // Returns true when the list is to be shown.
    bool offer(const Page &page, bool magazines, bool fromMenu) const;

private:
    const Database &db_;
    const Clock &clock_;
    MessageSink &sink_;
};
