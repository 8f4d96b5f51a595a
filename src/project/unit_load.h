#pragma once
// Loading a unit project into its window (loadxm): the unit left is brought
// up to date first, the quota library follows the unit's, and the window's
// sheets, tables, totals and the upper tab's page are shown for the unit.
//
// The fee grids, unit totals and variables are calculated and filled by
// calc/ directly. What belongs to the window (which tab, tree node or combo
// it shows, its report viewer) is reached through the slots below, which
// the project window fills; an empty slot is passed over, as a display the
// window does not have. Every slot is a notification to the window layer;
// none stands for an unbuilt part.
#include <QString>
#include <QStringList>
#include <functional>

namespace gj::project {

class ProjectSession;

struct UnitLoadHooks {
    // Lays out and loads the three sheets of the unit (settjb 0); returns
    // the columns that could not be evaluated. Without it sheet::settjb.
    std::function<QStringList(ProjectSession&)> loadsheets;
    // The resource summary (prices::rcj with lb) for the category the
    // window's tree shows.
    std::function<void(ProjectSession&, int lb)> rcj;
    // The window: the lower-tab captions for cursheet (settabsforrow), the
    // upper tab shown (-1 without a window), the report tree rebuilt
    // (loadbb), the report selected loaded into the viewer (loadview 1), the
    // tab, band and report-tool settings of the session shown again after a
    // template changed them.
    std::function<void(ProjectSession&)> settabsforrow;
    std::function<int(ProjectSession&)> uppertab;
    std::function<void(ProjectSession&)> loadbb;
    std::function<void(ProjectSession&)> loadview;
    std::function<void(ProjectSession&)> showsettings;
    // The rate classes the settings-row combos Combo1(1) and Combo1(4) show;
    // a template re-selects their rates in the current unit (changelb 1).
    std::function<QStringList(ProjectSession&)> rateclasses;
};
UnitLoadHooks& unitloadhooks();

// loadxm: loads session.curunit into the window.
//  1. The unit named by the unit tree's tag (the one loaded last) is
//     brought up to date before it is left: its sheet order is written back
//     and its pending recalculations run (loadjs 0, 5).
//  2. The tag names the unit now loaded.
//  3. A unit whose gcgl.dek names another library that exists in 定额文件
//     switches the window's quota library (libraries::opendek; the library
//     pane shows the trees the library state then holds).
//  4. Resource summary, fee-file lists, fee formulas, the three sheets, the
//     lower-tab captions (sheet 10 then 1), measure table, fee summary of
//     file 0, project summary, unit totals and variables.
//  5. currowid from the current row of sheet 1; quota rows relinked.
//  6. The upper tab's own action (sheets: curgrid; information: the page;
//     reports: order, report rows, counters and the selected report).
void loadunit(ProjectSession& session, const QString& programfolder);

// loadunit with the program folder: how the unit tree, the sheets and the
// window load the unit they make current.
void loadxm(ProjectSession& session);

}  // namespace gj::project
