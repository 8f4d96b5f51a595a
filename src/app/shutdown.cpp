#include "app/shutdown.h"

#include "app/app_state.h"
#include "app/open_project.h"
#include "app/startup_hooks.h"
#include "app/working_copy.h"
#include "project/window_slots.h"

namespace gj::app {

CloseOutcome closerequest(AppState& state, project::WindowSlots& windows) {
    state.tag = QStringLiteral("close");
    // Every window with a project is asked, also after one was kept open, so
    // the user answers each save question once.
    bool keptOpen = false;
    for (int n = project::WindowSlots::kSlotCount - 1; n >= 0; --n) {
        if (!windows.setcurrent(n)) continue;
        if (const auto& unload = startuphooks().unloadprojectwindow)
            unload(n);
        else
            windows.releaseslot(n);
        if (windows.taken(n)) keptOpen = true;
    }
    if (keptOpen) {
        state.tag.clear();
        return CloseOutcome::Cancelled;
    }
    // The mark stands until the program ends; other parts test it.
    state.tag = QStringLiteral("close");
    if (startuphooks().unloadtoolwindows) startuphooks().unloadtoolwindows();
    closesupplementdb(state);
    return CloseOutcome::Proceed;
}

bool shutdowntick(AppState& state, const QString& programFolder, SweepResult* swept) {
    SweepResult result = sweepworkingcopies(programFolder);
    if (swept) *swept = result;
    if (!state.shuttingdown()) return false;
    // The program ends: the locks it still holds on working copies (copies
    // an opening took up and then did not open stay locked until now) go
    // while everything they use still exists, not during static destruction.
    releaseallworkingcopies();
    return true;
}

}  // namespace gj::app
