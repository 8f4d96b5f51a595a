#pragma once
// Adding a resource to the current quota item of an item sheet, or putting
// one in the place of another: what the material picker, the user-materials
// window and the add dialog hand to the project window.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

inline constexpr int kPutAdd = 1;      // a new resource row of the item
inline constexpr int kPutReplace = 2;  // the resource row current in the composition grid

// The refusals, as the user sees them.
// "当前子目工料机中已含有[" code "]材料"
QString duplicateresource(const QString& code);
inline const QString kOnlyReplaceOnResourceRow = QStringLiteral("当前工料机中只能替换材料不能添加材料");
inline const QString kNoResourcesHere = QStringLiteral("当前行不是子目或工料机行，不能增加或替换材料！");
inline const QString kNoResourcesToDelete = QStringLiteral("当前行不是子目或工料机行，不能删除材料！");
inline const QString kPutResourceFailed = QStringLiteral("未能增加或替换材料，本子目未作修改：");

// The refusal of a composition-panel command on sheet row `id`: only a
// quota item (子目), an estimate item (估价) or a sheet row that stands for
// one resource holds resources of its own; a bill, a heading or a note is
// refused (kNoResourcesHere when `adding`, else kNoResourcesToDelete), and
// with `adding` a resource row too (kOnlyReplaceOnResourceRow). Empty when
// the command may go on.
QString compositionrefusal(project::ProjectSession& session, qint64 id, bool adding);

// putresource(mode, code, name, size, unit, quotaprice, marketprice, cls)
// on the current row of the current sheet (mstj(cursheet), its id in the
// last column) and the current row of the composition grid (mstj(4)):
//  - a 子目 row without a library quota (deid 0) becomes an estimate item
//    (lb "估价", check3 on) on its first added or replaced resource;
//  - a code the item already has is refused (duplicateresource) when
//    adding, and when replacing another resource by it; replacing a
//    resource by its own code goes on. Adding on a resource row (人工,
//    材料, 机械, 主材, 设备, 配合比) is refused with
//    kOnlyReplaceOnResourceRow. After a refusal only the estimate
//    conversion has happened;
//  - `marketprice` comes back as the price list's market price when the
//    code is listed (cjb);
//  - adding appends a resource record of consumption 1 and coefficient 1
//    with the note "增加"; replacing rewrites the record current in the
//    composition grid (the item's first when the grid shows none) and
//    notes "替换:" and the replaced code unless the record already carries
//    a note (the note of its first replacement stays); sc is on for every
//    class but mixes (4); the code goes to the price list with its
//    composition (addtopricelist);
//  - a resource row of the sheet takes the code, the class's kind text,
//    the name and the unit; a quota item's code gets "扩" (added) or "换"
//    (replaced) after its base code, none for an estimate item or when a
//    replacement found no record; a mix on a 子目 row names the item
//    "<name> 换<mix name>";
//  - the row is priced, the sheet rolled up, the composition grid shown
//    again with the cursor on the code and the resource summary marked
//    stale.
// Returns whether a resource record of the item was added or rewritten.
// One transaction: a refusal commits the estimate conversion; a database
// failure takes everything back, redraws the row and is told
// (kPutResourceFailed and the reason).
bool putresource(project::ProjectSession& session, int mode, const QString& code, const QString& name,
                 const QString& size, const QString& unit, double quotaprice, double& marketprice, int cls);

}  // namespace gj::prices
