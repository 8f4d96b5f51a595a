#pragma once
// The library windows and dialogs the main window's commands open: the quota
// library window Frmdek, the bill rule library window Frmqdk, the data
// maintenance windows, the handbooks, symbols, macro variables, the pricing
// mode and the new fee file. Each window fills its slots when it is built; an
// empty slot makes its command do nothing.
//
// Filled by windows: frmqdk and frmsjwh by libraries/forms/maintenance_windows
// (installed by the main window). Hooks that remain, and the issue that fills
// each: frmdek N13; frmys, frmwj, frmfh, frmgcbl, frmfl, frmjjlb and frmnewjf N15.
#include <QString>
#include <functional>

namespace gj::libraries {

// Frmdek, the quota library window (modeless).
struct QuotaLibraryWindowHooks {
    std::function<bool()> chaptersempty;                 // its chapter tree has no node yet
    std::function<void(const QString& file)> dkdek;      // loads the library file
    std::function<void()> emptylists;                    // both lists down to their header row
    std::function<void()> show;                          // modeless, brought to the front
    std::function<QString()> tag;                        // the library it shows
    std::function<void(const QString& text)> settag;
};

// Frmqdk, the bill rule library window (modeless).
struct BillLibraryWindowHooks {
    std::function<bool()> chaptersempty;
    std::function<void(const QString& billlib, const QString& quotalib)> dkdek;  // names, not paths
    std::function<void()> show;
};

struct CommandHooks {
    QuotaLibraryWindowHooks frmdek;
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
