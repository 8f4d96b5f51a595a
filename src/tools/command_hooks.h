#pragma once
// The tool windows the dispatcher and the project window's grids open: the
// audit comparer, design fees, progress management and construction
// periods. An engine (the dispatcher) or a form of a lower subsystem (the
// measure grid's 计算 button) reaches them here; an empty slot makes its
// command do nothing. The generators of automatic items are engines
// (tools/generators/) and are called directly.
//
// Who fills each slot: frmsjf tools/forms/frmsjf (installfrmsjf, when the
// main window is made); frmjdgl and frmgq tools/forms/frmjdgl
// (installprogress, likewise); frmvs tools/forms/frmvs (installfrmvs,
// likewise).
#include <QString>
#include <functional>

namespace gj::tools {

struct CommandHooks {
    std::function<void(const QString& file)> frmvs;  // loadfile(0, file), then modeless
    std::function<void()> frmsjf;   // 勘察及设计费计算, modal
    std::function<void()> frmjdgl;  // 项目进度管理, modeless
    std::function<void()> frmgq;    // 设置子目所属工期, modal
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::tools
