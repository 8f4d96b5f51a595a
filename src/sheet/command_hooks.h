#pragma once
// Sheet operations the main window's commands run on the current window's
// current sheet and grid (which this subsystem keeps). The operations the
// sheet engine has are run by runsheetcommand below, which the dispatcher
// calls directly; the hooks stand for the ones not built yet, and an empty
// slot makes its command do nothing.
//
// Hooks that remain, and the issue that fills each: undoedit,
// moverows, sortbychapter and mergequotarows N8; savetouserlib N9.
#include <QString>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

struct CommandHooks {
    std::function<void(int mode)> undoedit;       // undo the last cell edit of curgrid
    std::function<void(int direction)> moverows;  // 1 up, 2 down, 3 one level up, 4 one level down
    std::function<void()> sortbychapter;
    std::function<void()> mergequotarows;
    std::function<void()> savetouserlib;
};

CommandHooks& commandhooks();
void resetcommandhooks();

// The sheet commands of the main window's edit menu that the sheet engine
// runs itself on a session, by tool name; the main window's dispatcher
// calls it directly. miEinsert: on the tabs of the item sheets (upper tab
// 1, 2 or 8) a quota item at the cursor of the current sheet (the detail
// panels 4, 6, 8 and 9 have insert buttons of their own and are left to
// them); on any other tab a row of the current grid. miEzc on a tab other
// than those: a child row of the current fee or summary row (on the sheet
// tabs it is not run here). miEgc, miEfb, miEqd: a heading, a note, a bill
// row in the current sheet. miEsortqd: the bill codes renumbered. Returns
// whether the tool was run.
bool runsheetcommand(project::ProjectSession& session, const QString& tool);

}  // namespace gj::sheet
