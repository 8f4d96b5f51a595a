#pragma once
// The end of the program: the main window's close request asks every
// project window to close, and a one-shot tick then deletes the left-over
// working copies and, during shutdown, ends the program. The same tick runs
// (without ending anything) after the last project window closed.
#include <QString>

namespace gj::project {
class WindowSlots;
}

namespace gj::app {

struct AppState;
struct SweepResult;

enum class CloseOutcome {
    Cancelled,  // a project window stayed open: the program goes on
    Proceed,    // every window closed: run the tick to end the program
};

// The main window's close request. Marks the shutdown ("close"), then asks
// every project window, slot 3 down to 0, to close through its own close
// (StartupHooks::unloadprojectwindow, else the slot is released). One that
// stays open cancels the shutdown after all were asked; the others stay
// closed. Otherwise the tool windows are unloaded and supplementdb closed.
// Either way the main window itself is not closed here.
CloseOutcome closerequest(AppState& state, project::WindowSlots& windows);

// The one-shot tick: deletes the working copies of the program folder that
// no instance holds. True when the program is shutting down and must end
// now; the locks it holds on working copies are let go of then.
bool shutdowntick(AppState& state, const QString& programFolder, SweepResult* swept = nullptr);

}  // namespace gj::app
