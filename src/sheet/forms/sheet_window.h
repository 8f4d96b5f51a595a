#pragma once
// What a project window does for its item sheets: it installs the sheet
// part of the unit loader (the sheets of the selected unit are laid out and
// loaded whenever a unit is shown) and drives the main window's progress
// bar while a sheet loads, then loads the current unit once when it opens.
class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Installs the sheet part of the unit loader (unitloadhooks().loadsheets)
// and the progress of the loads on the progress bar of `window`'s top-level window.
// A layout column that cannot be evaluated is reported once per window.
void installsheetloader(QWidget* window);

// Shows the current unit's sheets in a window that just opened (from the
// event loop, once the window is placed), unless the opening loaded them.
void showunitsheets(QWidget* window, project::ProjectSession& session);

}  // namespace gj::sheet
