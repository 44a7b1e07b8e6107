/*
 * Picks the installed clock, or the system clock when none.
 */
#include "Clock.h"

namespace {
SystemClock systemClock;
Clock *installed = nullptr;
}

Clock &Clock::current() { return installed ? *installed : systemClock; }
void Clock::setCurrent(Clock *clock) { installed = clock; }
