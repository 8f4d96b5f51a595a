#pragma once
// A clock for windows' timers that moves only when the test says so: each
// advance fires the due timers in time order, never in real time.
#include <memory>
#include <vector>

#include "platform/common/clock.h"

namespace gj::test {

class SteppedClock : public common::Clock {
public:
    std::unique_ptr<common::ClockTimer> timer(int intervalMs, std::function<void()> tick) override;
    // Moves the clock on by ms, firing every timer that falls due.
    void advance(int ms);
    long long now() const override { return m_now; }
    // Timers made and not yet destroyed that are running.
    int activeTimers() const;

    struct Entry {
        int interval = 0;
        std::function<void()> tick;
        bool active = false;
        bool alive = true;
        long long due = 0;
    };

private:
    std::vector<std::shared_ptr<Entry>> m_entries;
    long long m_now = 0;
};

}  // namespace gj::test
