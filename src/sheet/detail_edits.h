#pragma once
// The end of an edit in the project-information grid and in the detail
// grids of a sheet row, after the head of the after-edit (afteredit) has
// stored the cell (grid 4 stores its own):
//  - grid 0, the information page: the edited row's subtree (ten levels at
//    most) follows it; on the transport page a distance is stored down the
//    subtree and a loss rate sets the loss factor of the items of that
//    material type and transport kind; on the terrain page coefficients and
//    shares are stored, the terrain's total and the row's 合计 worked out
//    and taken by the item fees named after the row; an earthwork row shows
//    what its page's select gives for it again;
//  - grid 2, the bill guide: ticking the bill ticks its work contents;
//  - grid 3, the bill's features: the feature lines and text saved;
//  - grid 4, the composition: the quota code marked 改/调, a typed resource
//    code, name or price taking an existing resource or a code variant;
//  - grid 5, the mix: the mix's composition saved;
//  - grid 9, the quantity lines: a formula's value, and the item's quantity.
// Each branch is one transaction: a database failure rolls it back and is
// told ("修改未能保存，已恢复原值：").
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

inline const QString kBadLineFormula = QStringLiteral("公式设置有误,请重新检查!");

// True for grids 0, 2, 3, 4, 5 and 9.
bool isdetailgrid(int gridindex);

// The branch of mstj(gridindex) for the edited cell (row, col); `changed`
// tells whether its text differs from session.editoldtext, `tick` whether
// the cell holds a check box. Returns false when the branch failed and was
// rolled back.
bool detailedit(project::ProjectSession& session, int gridindex, int row, int col, bool changed, bool tick);

}  // namespace gj::sheet
