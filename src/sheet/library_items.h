#pragma once
// Library items into the current item sheet: the library pane's list
// (mstj(2)) puts its ticked lines, or the current one, into the sheet at
// the cursor — in add mode (Opttz 增加) as new rows, in replace mode over
// the current row — by what the pane shows (browserkind): a bill with its
// work contents and guide quotas, quota items or project-list items,
// resources, main materials and equipment; in unit-price mode on the
// second sheet the bills of sheet 1. The mix list of the conversion panel
// (mstj(14)) only changes the panel's mix captions.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// What the window does after an insertion besides the grid's own cursor.
struct LibraryInsertion {
    // Something went into the sheet.
    bool inserted = false;
    // The lower tabs follow the sheet's current row (settabsforrow).
    bool refreshtabs = false;
    // The switch was set to add mode (on the sheet's first item row).
    bool addmode = false;
};

inline const QString kNotAResourceRow = QStringLiteral("子目类型不是工料机！不能替换！");
inline const QString kNotAMainMaterialRow = QStringLiteral("子目类型不是主材！不能替换！");
// "是否要替换当前[" code "]子目"
QString replacequotaquestion(const QString& code);

// insertfromlibrary(grid): 2 the library list, 14 the conversion panel's
// mix list; any other grid does nothing. Reached by Enter and double-click
// in those grids and by the library trees.
LibraryInsertion insertfromlibrary(project::ProjectSession& session, int grid);

}  // namespace gj::sheet
