#pragma once
// What a project window does with the events of its grids and of the panel
// controls beside them: the key, mouse, double-click, column-resize and
// cell-button events of every grid go to the rules of sheet/grid_events.h,
// and what those leave for the window is applied here (the main window's
// undo and paste tools, its pop-up menu popEdit and status band, the
// clipboard, focus, tab switches, the lower tabs of a row and the dialogs
// of cell buttons). The panel: 查询 on Enter in Combo2, the note buttons,
// the composition ticks, and the bill text boxes with their save button.
namespace gj::project {
class ProjectWindow;
}

namespace gj::sheet {

struct GridEventResult;

// Connects the window's grids and panel controls; call once per window,
// after installsheetevents.
void installgridevents(project::ProjectWindow& window);

// Applies a rule's result to the window (grid: the grid of the event).
void applygridresult(project::ProjectWindow& window, int grid, const GridEventResult& result);

}  // namespace gj::sheet
