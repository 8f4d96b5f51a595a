#pragma once
// 单价分摊: a unit price typed into an item row split into labour, material,
// machine and management, in yuan and in percent of the price. The parts
// are stored on the row (tjb rgf/scrgf, clf/scclf, jxf/scjxf, glf, check3);
// an item without resources gets the pseudo resources rgtz, cltz, jxtz (and
// glf when management is not 0) that carry the parts at price 1, so that
// pricing rebuilds the same unit price.
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kBadSplitRatio = QStringLiteral("比例系数不正确!请检查!");
inline const QString kBadSplitPrice = QStringLiteral("分摊单价不正确!请检查!");

// The texts of the dialog's boxes: 0–3 labour, material, machine and
// management in yuan, 4–7 the same in percent, 8 the total unit price.
enum SplitBox { Labour = 0, Material, Machine, Management, LabourPct, MaterialPct, MachinePct, ManagementPct, Total };
using SplitBoxes = std::array<QString, 9>;

// The opener's state: the typed price as the total and as the material
// part, the other parts 0, the percentages worked out (splitpercentages).
SplitBoxes opensplit(const QString& price);
// From parts to percentages (the opening): labour, machine and management
// percent of a numeric total, "0.00" format, material the remainder to 100.
// True when the material percentage came out below 0 (warn kBadSplitRatio).
bool splitpercentages(SplitBoxes& boxes);
// After a percentage or the total changed: management percent is the
// remainder to 100; material, machine and management parts are the total
// times their percent ("0.00"), labour the remainder of a numeric total.
// True when the labour part came out below 0 (warn kBadSplitPrice).
bool splitparts(SplitBoxes& boxes);
// Whether OK may write: every percentage is 0 or more (parts of the wrong
// sign would be stored otherwise). A negative total whose percentages are
// all 0 or more (a deduction) is accepted.
bool splitwritable(const SplitBoxes& boxes);

// OK: the row fields of item id and, when the item has no resources yet,
// the pseudo resources. One transaction; a database failure is thrown on
// as db::DbError with nothing written.
void writeunitpricesplit(project::ProjectSession& session, qint64 id, const SplitBoxes& boxes);

// The dialog, installed by the window layer: shows the split of row id for
// the typed price modally; true when OK wrote it. Empty without a window.
using UnitPriceSplitDialog = std::function<bool(project::ProjectSession&, qint64 id, const QString& price)>;
UnitPriceSplitDialog& unitpricesplitdialog();

}  // namespace gj::conversions
