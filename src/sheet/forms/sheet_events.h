#pragma once
// The events of a project window's item-sheet grids (mstj(1), mstj(10),
// mstj(19)): a move of the current cell makes the window, grid, sheet and
// row current; the start of an edit remembers the cell's text; the end of
// an edit goes to the after-edit dispatch; Enter in the code cell commits
// the edit and then hands a code the dispatch did not apply to the row
// engine, with the cursor going on to the quantity.
class QObject;

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Connects the events of the session's sheet grids for as long as
// `context` lives. Call once per window.
void installsheetevents(project::ProjectSession& session, QObject* context);

}  // namespace gj::sheet
