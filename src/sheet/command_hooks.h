#pragma once
// Sheet operations the main window's commands run on the current window's
// current sheet and grid (which this subsystem keeps). The operations the
// sheet engine has are run by runsheetcommand below, which the dispatcher
// calls directly; the hooks stand for the ones not built yet, and an empty
// slot makes its command do nothing.
//
// Hooks that remain, and the issue that fills each: savetouserlib and
// insertfromlibrary N9. The note buttons call shownotes (bill_features.h). Undo, moving, merging and the
// chapter sort are called directly (undo_edit.h, row_order.h).
#include <QString>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

struct CommandHooks {
    // The library-item insertion with a grid index (2 the library list, 14
    // the mix list of the conversion panel; other grids nothing).
    std::function<void(project::ProjectSession&, int grid)> insertfromlibrary;
    std::function<void()> savetouserlib;
};

CommandHooks& commandhooks();
void resetcommandhooks();

// Each calls its hook when one is installed.
void insertfromlibrary(project::ProjectSession& session, int grid);

// The sheet commands of the main window's edit menu that the sheet engine
// runs itself on a session, by tool name; the main window's dispatcher
// calls it directly. miEinsert: on the tabs of the item sheets (upper tab
// 1, 2 or 8) currowid follows the sheet's cursor; grid 3 adds a feature
// line, the detail panels 4, 6, 8 and 9 nothing (the main window presses
// their insert buttons), any other grid a quota item at the cursor of the
// current sheet; on any other tab a row of the current grid. miEzc on a tab other
// than those: a child row of the current fee or summary row (on the sheet
// tabs it is not run here). miEgc, miEfb, miEqd: a heading, a note, a bill
// row in the current sheet. miEsortqd: the bill codes renumbered. Returns
// whether the tool was run.
bool runsheetcommand(project::ProjectSession& session, const QString& tool);

}  // namespace gj::sheet
