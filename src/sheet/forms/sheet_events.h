#pragma once
// The grid events of a project window that need no widget: a move of any
// grid's current cell goes to the row/column change (grid_events.h), the
// start of an edit remembers the cell's text; on the item sheets (mstj(1),
// mstj(10), mstj(19)) the end of an edit goes to the after-edit dispatch,
// and Enter in the code cell commits the edit and then hands a code the
// dispatch did not apply to the row engine, with the cursor going on to
// the quantity. forms/grid_events adds what the window does.
class QObject;

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Connects the events of the session's sheet grids for as long as
// `context` lives. Call once per window.
void installsheetevents(project::ProjectSession& session, QObject* context);

}  // namespace gj::sheet
