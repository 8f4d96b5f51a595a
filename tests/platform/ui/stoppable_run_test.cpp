// A long pass a person can stop: Esc pressed while one of its steps runs
// stops it at the next step, at the attention interval the program runs
// with (not only when a test asks it to look at every step).
#include "platform/ui/progress_bar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include "support/test_support.h"

namespace {

struct StoppableRunTest : ::testing::Test {
    void TearDown() override { gj::ui::StoppableRun::interval() = 40; }
};

// Steps slower than the interval (rows through the row engine), Esc pressed
// during step `at`: the pass is told to stop when it asks at the next step,
// however few steps it has and however many came before.
TEST_F(StoppableRunTest, EscDuringASlowStepStopsThePassAtTheNextStep) {
    gj::ui::StoppableRun::interval() = 5;
    for (const int at : {0, 3, 70}) {
        SCOPED_TRACE(at);
        QWidget window;
        int shown = 0;
        gj::ui::StoppableRun run([&](int value, int) {
            if (value > 0) ++shown;
        });
        int stoppedat = -1;
        for (int step = 0; step < 80 && stoppedat < 0; ++step) {
            if (run(step, 80)) {
                stoppedat = step;
                break;
            }
            QThread::msleep(6);
            if (step == at)
                QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        EXPECT_EQ(stoppedat, at + 1);
        EXPECT_GT(shown, 0);
    }
}

}  // namespace
