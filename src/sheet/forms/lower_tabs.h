#pragma once
// The lower tab pages of a project window as the cost engineer sees them:
// the notes page with its option buttons, the conversion panel (frames of
// coefficients, mix, step, conditions and added or removed contents, with
// the apply and cancel buttons), and the showing of the session's
// LowerTabView (lower_tab_view.h) in the window's controls whenever the
// engine refreshed it: bill texts and colours, the note, the button panel in
// view, the conversion controls, the project-list node and the focus.
class QWidget;

namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectWindow;
}

namespace gj::sheet {

// The notes page: the read-only note box Text1(0) and, at its right, the
// panel given (Frame1(7)) holding Option1(0) … Option1(3).
QWidget* buildnotespage(QWidget* panel);

// The conversion page Picture1 with its frames Frahs(0) … Frahs(4) around
// the conditions grid and the mix grid, and the panel (buttons cmdqd(0),
// cmdqd(1), and cmdqd(6) 外海/内港, hidden until the project opener shows
// it) placed at its right.
QWidget* buildconversionpage(grid::GridView* conditions, grid::GridView* mixes, QWidget* panel);

// Connects the window to its session's lower tab view: shows it on every
// refresh, keeps the typed bill texts in it, saves them with cmdqd(9) and
// on leaving a box. Call once per window, after installgridevents.
void installlowertabs(project::ProjectWindow& window);

// Shows the view in the window now.
void showlowertabs(project::ProjectWindow& window);

}  // namespace gj::sheet
