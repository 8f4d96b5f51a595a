#pragma once
// The window side of opening a project: a project window (Fortb) on the
// opened session inside the main window's MDI area, with what the opening
// decided applied to its controls, and the window of a slot brought
// forward. Installed by the start-up; the engine (open_project.h) calls it
// through its hooks.
#include "project/project_open.h"

class QTreeWidget;
class QWidget;

namespace gj::app {

class MainWindow;

// Fills opengcfile's window hooks for the main window.
void installprojectwindowglue(MainWindow& main);

// Applies the controls of an opening to a window: each name is looked up
// among the window's children (widgets and bar actions) by objectName.
// A combo's new list keeps its text unless a text is given.
void applycontrolstates(QWidget& window, const project::ControlStates& controls);

}  // namespace gj::app
