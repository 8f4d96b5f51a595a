// The main window's close request and the shutdown tick.
#include "app/shutdown.h"

#include "app/app_state.h"
#include "app/startup_hooks.h"
#include "app/working_copy.h"
#include "project/window_slots.h"
#include "startup_test_util.h"

namespace {

using gj::app::CloseOutcome;
using gj::project::WindowSlots;

// Drives the close request and the shutdown tick against real window slots, with lambdas standing
// in for the windows through the start-up hooks. A close request marks the shared state as
// shutting down, asks the open slots from the highest to the lowest, and then either takes the
// mark back or goes on to unload the tool windows and close the library. The tick reads that same
// mark to decide whether the program may end. State and hooks are global, so the fixture resets
// both around each test.
class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        gj::app::resetappstate();
        gj::app::resetstartuphooks();
    }
    void TearDown() override {
        gj::app::resetstartuphooks();
        gj::app::resetappstate();
    }
    // Opens a window on a project in the next free slot.
    int open(WindowSlots& w, const QString& name) {
        // The slot is taken under the working copy's path, with ~$ before the name; the project's
        // own path is set separately below.
        auto r = w.takeslot(gj::test::programFolder() + "/~$" + name + ".vxqd");
        EXPECT_TRUE(r.ok());
        r.session->projectpath = gj::test::programFolder() + "/" + name + ".vxqd";
        return r.session->slot();
    }
};

TEST_F(ShutdownTest, AWindowKeptOpenCancelsAfterAllWereAsked) {
    WindowSlots windows;
    open(windows, "a");  // slot 0
    open(windows, "b");  // slot 1
    QList<int> asked;
    gj::app::startuphooks().unloadprojectwindow = [&](int slot) {
        asked << slot;
        EXPECT_EQ(windows.curwindow(), slot);  // each is made current first
        EXPECT_TRUE(gj::app::appstate().shuttingdown());
        // Keeping a slot is told only by leaving it taken. Slot 1 is asked first and stays, yet
        // slot 0 is still asked and closed.
        if (slot != 1) windows.releaseslot(slot);  // the user keeps slot 1
    };
    bool toolsUnloaded = false;
    gj::app::startuphooks().unloadtoolwindows = [&] { toolsUnloaded = true; };

    EXPECT_EQ(gj::app::closerequest(gj::app::appstate(), windows), CloseOutcome::Cancelled);
    EXPECT_EQ(asked, (QList<int>{1, 0}));
    EXPECT_FALSE(windows.taken(0));
    EXPECT_TRUE(windows.taken(1));
    // The mark seen inside the hook is gone again, so a cancelled close leaves the program running
    // as before.
    EXPECT_FALSE(gj::app::appstate().shuttingdown());
    EXPECT_TRUE(gj::app::appstate().tag.isEmpty());
    EXPECT_FALSE(toolsUnloaded);
}

TEST_F(ShutdownTest, EveryWindowClosedProceedsAndClosesTheLibrary) {
    WindowSlots windows;
    open(windows, "a");
    open(windows, "b");
    open(windows, "c");
    // Leaves a gap, so the walk has to skip a free slot: 2 and 0 are asked, 1 is not.
    windows.releaseslot(1);  // slots 0 and 2 open
    QList<int> asked;
    gj::app::startuphooks().unloadprojectwindow = [&](int slot) {
        asked << slot;
        windows.releaseslot(slot);
    };
    int toolsUnloaded = 0;
    gj::app::startuphooks().unloadtoolwindows = [&] { ++toolsUnloaded; };
    auto& st = gj::app::appstate();
    st.supplementdb = std::make_unique<gj::db::Database>();
    st.supplementdb->openMemory();

    EXPECT_EQ(gj::app::closerequest(st, windows), CloseOutcome::Proceed);
    EXPECT_EQ(asked, (QList<int>{2, 0}));
    EXPECT_EQ(windows.count(), 0);
    // Unlike after a cancel, the mark stays set, which is what lets a later tick end the program.
    EXPECT_TRUE(st.shuttingdown());
    EXPECT_EQ(toolsUnloaded, 1);
    EXPECT_FALSE(st.supplementdb);
}

TEST_F(ShutdownTest, WithoutAWindowCloseTheSlotsAreReleased) {
    WindowSlots windows;
    open(windows, "a");
    // SetUp cleared the hooks, so no window can answer here and the request frees the slot itself.
    EXPECT_EQ(gj::app::closerequest(gj::app::appstate(), windows), CloseOutcome::Proceed);
    EXPECT_EQ(windows.count(), 0);
}

TEST_F(ShutdownTest, TickSweepsAndEndsOnlyDuringShutdown) {
    auto& st = gj::app::appstate();
    const QString copy = gj::test::writeHomeFile("~$left.vxqd", "db");
    const QString unsaved = gj::test::writeHomeFile("~$unsaved.vxqd", "db");
    gj::app::markdiscardable(copy);  // declined in the recovery dialog
    gj::app::SweepResult swept;
    // Outside shutdown the tick still sweeps but answers false. Both files look alike by name;
    // only the marked one is deleted.
    EXPECT_FALSE(gj::app::shutdowntick(st, gj::test::programFolder(), &swept));
    EXPECT_EQ(swept.deleted, QStringList{copy});
    EXPECT_TRUE(QFile::exists(unsaved));  // nobody let go of it

    st.tag = "close";
    EXPECT_TRUE(gj::app::shutdowntick(st, gj::test::programFolder()));
}

}  // namespace
