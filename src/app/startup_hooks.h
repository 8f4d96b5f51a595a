#pragma once
// What the start sequence asks of the windows above it: the quick wizard
// and the project and tool windows' close. Each is a function that its
// window installs; an empty one means the window is not there (tests,
// headless runs), and the start sequence does what it can without it.
// Opening a project file is this subsystem's own opengcfile
// (open_project.h), called directly.
//
// Hooks that remain, and what fills each (all are notifications to forms;
// none stands for an unbuilt part):
//   loadwizard, showwizard, hidewizard, wizardvisible   the quick wizard
//                       window (forms/frmxd)
//   unloadprojectwindow, unloadtoolwindows   the main window and the tool
//                       windows (forms)
#include <QString>
#include <functional>

namespace gj::app {

struct StartupHooks {
    // The quick wizard: load it hidden (its load step runs), show it modal
    // over the main window, hide it, and tell whether it is visible.
    std::function<void()> loadwizard;
    std::function<void()> showwizard;
    std::function<void()> hidewizard;
    std::function<bool()> wizardvisible;
    // Unloads the project window of a slot through its own close, with its
    // save question; the user may keep it open. Without it the slot is
    // released as it is.
    std::function<void(int slot)> unloadprojectwindow;
    // Unloads the tool windows of the program before it ends.
    std::function<void()> unloadtoolwindows;
};

// The program's one set of hooks.
StartupHooks& startuphooks();
// Removes every hook (tests).
void resetstartuphooks();

}  // namespace gj::app
