/*
 * Runs timers against a virtual time that moves only inside advance. Each timer handle shares an
 * Entry with the clock: the handle sets its state, advance fires it, and the handle's destructor
 * marks it dead. Handles point at the clock's time, so the clock must outlive any call to start.
 */
#include "support/stepped_clock.h"

namespace gj::test {
namespace {

class SteppedTimer : public common::ClockTimer {
public:
    SteppedTimer(std::shared_ptr<SteppedClock::Entry> e, const long long* now) : m_e(std::move(e)), m_now(now) {}
    ~SteppedTimer() override { m_e->alive = false; }
    void start() override {
        m_e->active = true;
        m_e->due = *m_now + m_e->interval;
    }
    void stop() override { m_e->active = false; }
    bool active() const override { return m_e->active; }

private:
    std::shared_ptr<SteppedClock::Entry> m_e;
    const long long* m_now;
};

}  // namespace

std::unique_ptr<common::ClockTimer> SteppedClock::timer(int intervalMs, std::function<void()> tick) {
    auto e = std::make_shared<Entry>();
    // An interval of 0 would leave due unchanged after a tick and keep advance looping.
    e->interval = intervalMs > 0 ? intervalMs : 1;
    e->tick = std::move(tick);
    m_entries.push_back(e);
    return std::make_unique<SteppedTimer>(e, &m_now);
}

void SteppedClock::advance(int ms) {
    const long long target = m_now + ms;
    for (;;) {
        std::shared_ptr<Entry> next;
        for (const auto& e : m_entries)
            if (e->alive && e->active && e->due <= target && (!next || e->due < next->due)) next = e;
        if (!next) break;
        m_now = next->due;
        // Moved on before the tick, so a stop or restart inside it holds. A timer of 10 started at
        // 0 ticks at 10 and 20 under advance(25).
        next->due += next->interval;
        const std::function<void()> tick = next->tick;  // the timer may go while it ticks
        tick();
    }
    m_now = target;
    std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
}

int SteppedClock::activeTimers() const {
    int n = 0;
    for (const auto& e : m_entries) n += e->alive && e->active;
    return n;
}

}  // namespace gj::test
