#pragma once
// Timers of windows that act by themselves after a while (the sliding notice
// window, the statistics of a download), and bounds of work on its time
// (a typed query's seconds): they run on a clock, which in the program is
// Qt's timers and monotonic time and in tests a clock the test steps by hand.
#include <functional>
#include <memory>

namespace gj::common {

// A repeating timer made by a clock; it stops when destroyed.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // A stopped timer that calls tick every intervalMs once started.
    virtual std::unique_ptr<ClockTimer> timer(int intervalMs, std::function<void()> tick) = 0;
    // Milliseconds on a clock that only moves forward, from a start of its own.
    virtual long long now() const = 0;
};

// Qt's timers.
Clock& systemclock();

}  // namespace gj::common
