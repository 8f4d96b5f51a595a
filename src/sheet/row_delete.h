#pragma once
// The delete command of the project window's grids and the repair of a
// project's row links.
//
// deleterows on an item sheet (grids 1, 10 and 19) asks what to delete,
// takes the rows below the range with it (the subtree of the selection's
// end row) and, when the user agrees, the rows whose quantity follows a
// deleted row (tjb.tz) on sheets 1 and 10. The doomed rows are first
// emptied, so that the roll-up takes their amounts off every row above
// them, and then swept from tjb and the grids. The fee and summary grids
// hand over to calc::deletefeerows.
//
// Promises:
// - one transaction per command: a failure rolls every change back, puts
//   the grids back as the database holds them and is told once;
// - a deleted row takes every detail record keyed by its id with it, and
//   its id is never given to a new row (deleterow, common::keeptjbid);
// - the linked rows are found through the index on tjb(tz) and located in
//   their grid once per deletion, so the cost follows the rows deleted,
//   not the size of the sheet.
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// The questions and refusals, as the user sees them.
inline const QString kCannotDeleteRow = QStringLiteral("对不起！当前行不能删除！");
inline const QString kLinkedRowsQuestion = QStringLiteral("当前子目数据存在关联!是否删除关联子目");
inline const QString kUnitRowQuestion = QStringLiteral("当前行是单位工程项目行!是否删除?");
inline const QString kDeleteFeeRowQuestion = QStringLiteral("是否删除当前行？");
inline const QString kLinksFine = QStringLiteral("计价表子目关联正常!");
inline const QString kLinksRepaired = QStringLiteral("计价表子目关联已自动修复!");
// "[是]只删除下层子目,[否]删除[" name "]" kind "及下层子目！删除的数据将不能还原!"
QString deletechildrenquestion(const QString& name, const QString& kind);
// "[是]删除[" name "]" kind "！删除的数据将不能还原!"
QString deleterowquestion(const QString& name, const QString& kind);

// How deep a range follows the last child of its end row.
constexpr int kDescendLimit = 20;
// The end of a range of sheet rows ending at `row`: the row, then its last
// child, and its last child … while the row has children, at most
// kDescendLimit times. Deletion, cut and copy all take their rows to here,
// so a range never leaves the descendants of its last row behind.
int descendlast(const grid::GridData& g, int row);

struct RowsDeleted {
    int rows = 0;    // table rows deleted
    bool ok = true;  // false when it failed (rolled back and told)
    // A text for the status band; the caller shows it when not empty (the
    // fee grids name the rows whose formula references moved).
    QString status;
};

// deleterows(mode, grid): mode 1 is the delete command (it asks), mode 2
// deletes without asking the rows below the cursor row of the sheet down to
// the end of the selection's subtree, keeping the cursor row (code entry
// replacing an item's main materials, imports). Item sheets 1, 10 and 19 as
// above; grid 0 on the earthwork page, 6 (zjb), 11 (the table of
// feetablekind), 13 (hzb) and 18 (xmb) delete the current fee row and its
// subtree (the grids but 0 first ask kDeleteFeeRowQuestion in mode 1); any
// other grid deletes nothing. On a sheet, sheetchanged becomes -1 and the
// resource summary stale; at the end the cursor stands on the cursor row
// when it stayed, else on the row above, currowid is its id, the bills are
// renumbered and the lower tab pages follow (seletab).
//
// In mode 2 a database failure is not told but thrown (db::DbError) to the
// caller, whose own transaction it belongs to.
RowsDeleted deleterows(project::ProjectSession& session, int mode, int grid);

struct LinksRepaired {
    int rows = 0;  // rows deleted because their parent was missing
    bool ok = true;
    // For the status band after a silent run (report 0) that removed rows.
    QString status;
};

// delenotjb(report): writes the sheet order of the grids back
// (savesheetorder 0), then deletes, with their detail records, the rows of
// every unit whose parent id names no row (a row with parent 0 that is no
// 工程 row counts as one; 工程 rows with parent 0 are never touched), pass
// after pass until none is left. One transaction. The current unit's
// sheets that lost rows are loaded again. report 1 tells kLinksFine or
// kLinksRepaired; report 0 tells nothing and leaves the count in status.
LinksRepaired delenotjb(project::ProjectSession& session, int report);

}  // namespace gj::sheet
