#pragma once
// 工程造价调整: brings the cost of the current unit to a target. The grid
// has a header row and eight component rows (total, direct cost, labour,
// material with mixes, machine, main material, equipment, measures of
// sheet 10); column 1 the amounts when the dialog opened, 2 the latest
// amounts, 3 a target in yuan, 4 a percentage. "开始调价" multiplies the
// market prices (or the consumption coefficients) of the resources of each
// component by (100 + its percentage) / 100; "还原调价" puts them back to
// the quota price or to 1. The resources taking part are marked in hlb.gcl
// (1: a resource of an item of sheet 1 or 10 of the current unit), which
// stays in the project.
#include <QString>
#include <array>
#include <optional>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// Texts of the grid: rows 0 (header) to 8, columns 0 to 4.
using TargetGrid = std::array<std::array<QString, 5>, 9>;

inline const QString kBackupFailed = QStringLiteral("备份文件失败!");
inline const QString kOwnerSupplied = QStringLiteral("甲供材料");

// The unit variables of rows 1 to 8: zzj, zjf, scrgf, scclf, scjxf, zcf,
// sbf, jzjf (index 0 unused).
const std::array<const char*, 9>& targetvariables();

// A grid with the header and the row captions, no amounts.
TargetGrid emptytargetgrid();
// The current amounts of rows 1 to 8 from xtbl of the current unit (zzj and
// jzjf by name, the others among the variables of code 01…), each rounded to
// 2 decimals (half to even); empty when the unit has no such variable.
std::array<QString, 9> targetamounts(project::ProjectSession& session);
// The opening: the unit recalculated in full for the window's current tab,
// then columns 1 and 2 filled with the amounts.
TargetGrid opentargetprice(project::ProjectSession& session);

// A target in yuan typed into column 3 of row r (1–8) whose text was
// `oldtext`: the percentages (and, from row 1, the targets of the other
// components) follow. False when the text did not change or is no number
// (nothing changes then).
bool targetyuanedited(TargetGrid& grid, int r, const QString& oldtext);
// A percentage typed into column 4 of row r: from row 1 every component
// gets the target (1 + p / 100) × its amount and the percentage; in another
// row it stays as typed. False when unchanged or no number.
bool targetpercentedited(TargetGrid& grid, int r, const QString& oldtext);

struct TargetOptions {
    bool bycoefficient = false;       // 按系数调整 (else 按单价调整)
    bool keepmainequipment = true;    // 主材设备不参与调价
    bool keepownersupplied = true;    // 甲供材不参与调价
    bool restoreprices = false;       // 还原市场单价与定额价相同
    bool restorecoefficients = false; // 还原调整的消耗量系数=1
};

// "开始调价": marks the resources taking part and every row of the project
// unpriced, scales the resources of rows 3–8 with a numeric percentage,
// empties columns 3 and 4, recalculates the unit in full and shows the new
// amounts in column 2. By market prices (按单价调整) only market prices
// change, never a consumption, coefficient or quota price: a machine shift
// or mix whose price the summary makes from its composition (options 13
// and 20 off) keeps no factor of its own; its components' market prices in
// the price list take the factor of their own class (labour, material,
// machine; the measures' row on sheet 10), so its price follows them. The
// writes are one transaction (db::DbError).
// What it reached: the total's target (when one was given), the total
// after it, and per row the change its amount made, in per cent "0.000".
struct TargetResult {
    std::optional<double> target;
    double reached = 0;
    std::array<QString, 9> change;
};
TargetResult applytargetprice(project::ProjectSession& session, TargetGrid& grid, const TargetOptions& options);
// The dialog's words for it: the total reached, and with a target the
// target and the difference.
QString targetresulttext(const TargetResult& result);
// "还原调价": the same marks, then what an adjustment changes and only that:
// with 还原市场单价与定额价相同 the market prices of the resources the
// adjustment scales (the kept ones left out as its boxes say) and of the
// composites' components back to their quota prices, no coefficient; with
// 还原调整的消耗量系数=1 the coefficients back to 1; then as "开始调价"
// step 5.
void restoretargetprice(project::ProjectSession& session, TargetGrid& grid, const TargetOptions& options);

// The backup of "备份工程": 我的工程文件/<project title>(备份).vxqd in the
// program folder (未命名工程 for an untitled project); empty when the title
// is no plain file name.
QString targetpricebackuppath(const project::ProjectSession& session, const QString& programfolder);
// Copies the window's working copy there as a checked project file that
// replaces an earlier backup of that name only once it is complete, and
// tells "已成功备份[…]工程文件!" or "备份文件失败!". True on success.
bool backupproject(project::ProjectSession& session, const QString& programfolder);

}  // namespace gj::conversions
