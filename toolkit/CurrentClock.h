#pragma once
#include "Clock.h"

// Follows whatever clock is current at each reading, so a screen made before a test (or the
// program) installs its clock still reads the installed one. Screens hand this to their rules
// classes, as they hand a CurrentMessageSink.
class CurrentClock : public Clock {
public:
    QDateTime now() const override { return Clock::current().now(); }
    bool followsSystemTime() const override { return Clock::current().followsSystemTime(); }
};
