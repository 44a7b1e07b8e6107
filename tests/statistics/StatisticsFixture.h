#pragma once
// The library of the statistics list and screen tests: a current database on a fixed day
// (2024-03-15, 09:00) with a scripted message sink installed, and G().db and the clock set for
// the screens. The tests' cleanup() clears G().db and the clock again.
#include "Clock.h"
#include "CurrentDb.h"
#include "Database.h"
#include "Globals.h"
#include "MessageSink.h"

#include <QDate>

inline const QDate Today(2024, 3, 15);

struct StatisticsLibrary {
    CurrentDb current{currentEngine()};
    Database &db = current.db();
    FixedClock clock{QDateTime(Today, QTime(9, 0))};
    ScriptedMessageSink sink;
    ScopedMessageSink scope{&sink};

    StatisticsLibrary()
    {
        G().db = &db;
        Clock::setCurrent(&clock);
    }
    StatisticsLibrary(const StatisticsLibrary &) = delete;
    StatisticsLibrary &operator=(const StatisticsLibrary &) = delete;
};
