#include "platform/ui/progress_bar.h"

#include <gtest/gtest.h>

#include <utility>

using gj::ui::StoppableRun;

namespace {

// What a pass asks the bar to show for how far it has come: a count past
// what the bar holds is shown in thousandths, never as the start.
TEST(StoppableRun, TheBarShowsTheShareOfAnyCount) {
    struct Case {
        qint64 done, total;
        int value, maximum;
    };
    const Case cases[] = {
        {3, 4, 3, 4},
        {0, 4, 1, 4},  // the bar starts at one step, a reset is 0
        {2500000, 5000000, 500, 1000},
        {7500000000LL, 10000000000LL, 750, 1000},  // bytes of a file past 4 GB
        {999, 1000000, 999, 1000000},
    };
    const int before = std::exchange(StoppableRun::interval(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
        std::pair<int, int> shown{-1, -1};
        {
            StoppableRun run([&](int v, int m) {
                if (m) shown = {v, m};
            });
            EXPECT_FALSE(run(c.done, c.total));
        }
        EXPECT_EQ(shown, std::make_pair(c.value, c.maximum));
    }
    StoppableRun::interval() = before;
}

}  // namespace
