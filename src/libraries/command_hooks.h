#pragma once
// The library windows and dialogs the main window's commands open: the bill
// rule library window Frmqdk, the data
// maintenance windows, the handbooks, symbols, macro variables, the pricing
// mode and the new fee file. Each window fills its slots when it is built; an
// empty slot makes its command do nothing.
//
// Filled by windows (installed by the main window): frmqdk and frmsjwh by
// libraries/forms/maintenance_windows; frmys and frmwj by
// libraries/forms/handbook_windows; frmfh, frmgcbl, frmfl, frmjjlb and
// frmnewjf by libraries/forms/fee_dialogs. The quota library window Frmdek
// is reached through the main window's own port (app/command_dispatcher.h,
// MainWindowPort). No hook stands for a part not built.
#include <QString>
#include <functional>

namespace gj::libraries {

// Frmqdk, the bill rule library window (modeless).
struct BillLibraryWindowHooks {
    std::function<bool()> chaptersempty;
    std::function<void(const QString& billlib, const QString& quotalib)> dkdek;  // names, not paths
    std::function<void()> show;
};

struct CommandHooks {
    BillLibraryWindowHooks frmqdk;
    // Frmsjwh instance `id` on library `file`, captioned `caption`, modeless.
    std::function<void(int id, const QString& file, const QString& caption)> frmsjwh;
    std::function<void()> frmys;     // 预算手册速查, modal
    std::function<void()> frmwj;     // 五金手册速查, modal
    std::function<void()> frmfh;     // 符号, modal
    std::function<void()> frmgcbl;   // 系统宏变量: loadbl, then modal
    // 选择费率 with its caption ("[name]费率设置"), modal: the candidate rates
    // of the current fee row; OK writes the chosen rate into the cell.
    std::function<void(const QString& caption)> frmfl;
    std::function<void()> frmjjlb;   // pricing mode, modal
    std::function<void()> frmnewjf;  // 新建取费文件, modal
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::libraries
