#pragma once
// The conversion panel of the project window's lower tabs (换算): applying
// what the panel shows to the selected quota item (coefficients, mix, step,
// project conditions, added or removed contents), cancelling every
// conversion of the item, the condition toggle that changes the panel, and
// the restore of the items the audit flagged. The panel's state is the
// window's LowerTabView::conversion, with the condition grid mstj(7) and the
// audit grid mstj(17); the sheet loader fills it (sheet::loadconversionpanel).
#include <QString>
#include <QtGlobal>

#include "conversions/mix_step_conversion.h"  // the step count and rows it shares

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kAskCancelConversions = QStringLiteral("是否取消当前子目的全部换算项目？");
inline const QString kNoQuotaToCancel = QStringLiteral("要取消的定额不存在！请选择正确的定额");
inline const QString kConversionFailed = QStringLiteral("换算未能完成，本子目未作修改：");
inline const QString kAskRestoreAudited = QStringLiteral("是否把有问题的子目,还原为定额状态?");

// A code without the coefficient suffix an earlier apply gave it: the text
// after the last "*" when it is a number or the a…b…c… form ("*j3", the
// step multiplier, stays).
QString withoutcoefficientsuffix(const QString& code);

// cmdqd(0): applies the panel to the quota item at the cursor of the
// current sheet: frames 3, 2, 1, 0 (the visible ones), then the contents;
// the records 0 to 4; the item priced (mode 1) and the sheet rolled up
// (mode 4). A coefficient box that is no number is refused with a message
// naming it, and nothing is changed. One transaction: a database failure
// part-way takes every change back (the item, its resources, rows the
// steps added, the records), shows the sheet and the panel as they were and
// tells kConversionFailed with the reason. False when nothing was applied.
bool applyconversionpanel(project::ProjectSession& session);

// cmdqd(1): asks, then refills the item from its library code with the
// restore flag (its resources, records, item fees and mixes rebuilt).
void cancelconversions(project::ProjectSession& session);

// showconversions: the condition grid's cursor moved; a click in column 2
// toggles the condition, which multiplies (ticked) or divides (cleared) the
// coefficient boxes by the rule's djxs, rgxs, clxs and jxxs, and the
// rule's contents fill the list.
void showconversions(project::ProjectSession& session);
// The tick of the condition on the grid's current row toggled by the user
// (a click on the box, Space, a double-click), with what showconversions
// does for a toggled condition.
void toggleconversioncondition(project::ProjectSession& session);

// cmdqd(8): asks, then refills every ticked item of the audit grid from its
// code and prices it; audit rows of restored or missing items go; every
// sheet that had a restored item is rolled up (mode 3); the current sheet
// is set back. True when the user said Yes (the button is then disabled).
bool restoreauditeditems(project::ProjectSession& session);

}  // namespace gj::conversions
