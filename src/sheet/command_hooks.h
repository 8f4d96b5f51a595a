#pragma once
// Sheet operations the main window's commands run on the current window's
// current sheet and grid (which this subsystem keeps), by tool name; the
// dispatcher calls runsheetcommand directly. Library items go in through
// insertfromlibrary (library_items.h), 补充为定额或材料 through
// savetouserlib (user_library.h). The note buttons call shownotes
// (bill_features.h). Undo, moving, merging and the chapter sort are called
// directly (undo_edit.h, row_order.h).
#include <QString>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The sheet commands of the main window's edit menu that the sheet engine
// runs itself on a session, by tool name; the main window's dispatcher
// calls it directly. miEinsert: on the tabs of the item sheets (upper tab
// 1, 2 or 8) currowid follows the sheet's cursor; grid 3 adds a feature
// line; the detail panels 4, 6, 8 and 9 are not run here (false: the main
// window presses their insert buttons), any other grid a quota item at the cursor of the
// current sheet; on any other tab a row of the current grid. miEzc on a tab other
// than those: a child row of the current fee or summary row (on the sheet
// tabs it is not run here). miEgc, miEfb, miEqd: a heading, a note, a bill
// row in the current sheet. miEsortqd: the bill codes renumbered. Returns
// whether the tool was run.
bool runsheetcommand(project::ProjectSession& session, const QString& tool);

}  // namespace gj::sheet
