#pragma once
// Hand-over points of the start sequence to parts of the program that plug
// in later: the quick wizard, opening a project, and the project windows'
// close. Each is a function that its part installs; an
// empty one means the part is not there yet, and the start sequence does
// what it can without it.
//
// Hooks that remain, and what fills each:
//   loadwizard, showwizard, hidewizard, wizardvisible   the quick wizard
//                       window (forms/frmxd)
//   opengcfile          app::opengcfile, installed by the start-up window
//                       (forms/startup_controller); the dispatcher's tests
//                       record openings through it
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
    // Opens a project file into its working copy and a project window.
    std::function<void(const QString& path)> opengcfile;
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
