#pragma once
#include <QDateTime>

// The one source of "now" for rules that depend on the date. Tests install a FixedClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // True when the clock reads this machine's real time (no clock was put in its place);
    // then a date may as well come from the database server.
    virtual bool followsSystemTime() const { return false; }

    // The clock used by the running program; defaults to the system clock.
    static Clock &current();
    static void setCurrent(Clock *clock);   // nullptr restores the system clock
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    bool followsSystemTime() const override { return true; }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at = QDateTime(QDate(2024, 1, 1), QTime(9, 0))) : at_(at) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = at; }
    void setDate(QDate d) { at_ = QDateTime(d, at_.time()); }
private:
    QDateTime at_;
};
