/*
 * Supplies the program's real clock: timers that wrap QTimer, and a millisecond count for
 * measuring elapsed time.
 */
#include "platform/common/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace gj::common {
namespace {

class QtClockTimer : public ClockTimer {
public:
    QtClockTimer(int intervalMs, std::function<void()> tick) {
        // Only the interval is set; ticking waits for start(). The timer is a member, so
        // destroying this object also ends the connection and its callback.
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [t = std::move(tick)] { t(); });
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool active() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class QtClock : public Clock {
public:
    std::unique_ptr<ClockTimer> timer(int intervalMs, std::function<void()> tick) override {
        return std::make_unique<QtClockTimer>(intervalMs, std::move(tick));
    }
    long long now() const override {
        // Starts at the first call of now(), so only differences between readings carry meaning.
        static const QElapsedTimer started = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return started.elapsed();
    }
};

}  // namespace

Clock& systemclock() {
    static QtClock clock;
    return clock;
}

}  // namespace gj::common
