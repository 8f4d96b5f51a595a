#pragma once
// The auxiliary tools the main window's commands open or run: the audit
// comparer, design fees, progress management, construction periods and the
// three generators of automatic items. Filled by the tools; an empty slot
// makes its command do nothing.
//
// Who fills each slot: frmsjf tools/forms/frmsjf (installed when the
// measure grid's 计算 button is first pressed); frmvs, frmjdgl, frmgq, the
// three generators and genearthwork nothing yet (their windows and
// generators are not built).
#include <QString>
#include <functional>

namespace gj::tools {

struct CommandHooks {
    std::function<void(const QString& file)> frmvs;  // loadfile(0, file), then modeless
    std::function<void()> frmsjf;   // 勘察及设计费计算, modal
    std::function<void()> frmjdgl;  // 项目进度管理, modeless
    std::function<void()> frmgq;    // 设置子目所属工期, modal
    std::function<void()> gensitetransport;
    std::function<void()> genrelateditems;
    std::function<void()> genfeatureitems;
    // 生成土方定额(&R) of the earthwork page: quota items from the current
    // unit's tbl土方计算 rows.
    std::function<void()> genearthwork;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::tools
