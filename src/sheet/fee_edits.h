#pragma once
// The end of an edit in the fee, resource and summary grids, after the head
// of the after-edit (afteredit) has stored the cell (grid 15 stores its own,
// grid 12 has no table of its own):
//  - grid 6, the sub-item fee program: the first rate may give the item a
//    fee file of its own; a changed formula, rate or target marks the fee
//    file "修改";
//  - grid 11, the measure and other-item tables: a typed formula gets its
//    计算基础 in words; a typed unit price becomes the line's own price (its
//    formula the number, its rate cleared, its 计算基础 the price); a typed
//    amount of a line whose amount is its own becomes its formula; then
//    the table and the other-items table are recalculated (not for a code,
//    name, unit, kind or note);
//  - grid 12, the resource summary: the field of the column (its hidden
//    header row) in the summary, the price list and the items' resources,
//    prices through savescdj, the supply kind by its rule;
//  - grid 13, the fee summary: the formula and amount as in grid 11, and
//    the summary recalculated for a code, formula, rate, amount or total
//    flag; grid 18, the project summary: the table recalculated;
//  - grid 15 under the summary: a labour build-up line recalculated into
//    the labour price, or a mix component's amount with the mixes that use
//    it.
// An unchanged cell does nothing (a tick of grid 12 always counts). Each
// branch is one transaction: a database failure rolls it back and is told.
#include <QString>

namespace gj::project {
class ProjectSession;
}
namespace gj::grid {
class GridData;
}

namespace gj::sheet {

inline const QString kNotANumber = QStringLiteral("输入有误,请输入数字!");
// "对不起,当前材料不能设置为[" kind "]!"
QString supplykindrefused(const QString& kind);

// Grids 11 and 13: whether the cell takes typing. Not the amounts, parts
// and 计算基础 the table works out, nor the keys; the amount only of a line
// whose amount is its own (no formula but a number, no rate, no quantity,
// no lines under it, no total), the unit price not on a total or quota
// (定额) line. Every other column (code, name, unit, kind, formula, rate,
// quantity, unit price, total flag, note) does.
bool feecelltakestyping(const grid::GridData& grid, int row, int col);

// True for grids 6, 11, 12, 13, 15 and 18.
bool isfeegrid(int gridindex);

// The branch of mstj(gridindex) for the edited cell (row, col); `changed`
// tells whether its text differs from session.editoldtext, `tick` whether
// the cell holds a check box. Returns false when the branch failed and was
// rolled back.
bool feeedit(project::ProjectSession& session, int gridindex, int row, int col, bool changed, bool tick);

}  // namespace gj::sheet
