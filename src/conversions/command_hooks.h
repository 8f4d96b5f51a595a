#pragma once
// The conversion and adjustment dialogs the main window's commands open, and
// the project window's button that cancels every conversion of the selected
// item. Filled by the dialogs; an empty slot makes its command do nothing.
//
// forhs1 and frmjl1 are filled by forms/forhs1.h, frmhs, frmhspick, frmjl
// and frmcgjs by forms/frmhs.h, frmaddgcf by its own dialog, frmtzgcl,
// frmxs, frmjcjs and frmtzzj by forms/adjustment_dialogs.h, frmazgcf,
// frmwhhs and frmnewzj by forms/frmazgcf.h, forms/frmwhhs.h and
// forms/frmnewzj.h.
#include <functional>

#include "libraries/picked_material.h"

namespace gj::conversions {

struct CommandHooks {
    std::function<void()> forhs1;    // 子目换算, modal (waterway regions)
    std::function<void()> frmwhhs;   // offshore conversions, modal
    std::function<void()> frmhs;     // 批量换算, modal
    // The material picker's choice while the batch conversion is its target
    // (8): code, name, unit, quota and market price into the current row of
    // the dialog's grid.
    std::function<void(const libraries::PickedMaterial& m)> frmhspick;
    std::function<void()> frmtzzj;   // 工程造价调整, modal
    std::function<void()> frmjcjs;   // 材价系数调整, modeless
    std::function<void()> frmcgjs;   // 统一设置超高降效高度, modal
    std::function<void()> frmjl;     // 统一配合比换算, modal
    std::function<void()> frmazgcf;  // installation surcharge, modal
    std::function<void()> frmjl1;    // 半成品智能换算, modal
    std::function<void()> frmtzgcl;  // 统一调整工程量, modal
    std::function<void()> frmxs;     // 系数调整 of the price bar (Command1(11)), modal
    // 新建(&N) of the fee-program panel (Command1(23)): a new entry of the
    // unit's fee-file list, modal; the lists are reloaded after it.
    std::function<void()> frmnewzj;
    // Fortb.cmdqd(8), the restore of the audited items, enabled by the audit
    // (开始审查); the project window fills it with the button's enabling.
    std::function<void(bool enabled)> enablerestore;
    std::function<void()> frmaddgcf;     // 增加子目工程费 (cmdqd(4)), modal
    std::function<void()> frmcljs;       // 材料二次搬运费 (edit menu miEclby), modal
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::conversions
