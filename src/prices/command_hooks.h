#pragma once
// The price windows the main window's commands open: the supplementary
// materials, the price file wizard and the weighted/merged price files.
// Filled by the windows; an empty slot makes its command do nothing.
//
// The price library window Frmjgk and the material picker Frmjg are reached
// through the main window's own port (app/command_dispatcher.h,
// MainWindowPort).
//
// frmnewjg is filled by the main window with the price-file wizard
// (prices/forms/frmnewjg.h). Hooks that remain, and who fills each:
// frmjjg P4; frmdfsaddjx Frmdfs while it is open; frmbcjg P7. command1 is
// the project window's: pressing Command1(index) of the current project window
// (prices/forms/project_buttons.h fills it when a window is made).
#include <QString>
#include <functional>

namespace gj::prices {

struct CommandHooks {
    std::function<void(const QString& caption)> frmbcjg;  // supplementary materials, modeless
    std::function<void()> frmnewjg;                       // 价格文件向导, modal
    std::function<void(const QString& caption)> frmjjg;   // weighted or merged price file, modal
    // Frmdfs.addjx: the machine the material picker hands the utility
    // price calculator while it is the picker's target (9).
    std::function<void(const QString& cjid)> frmdfsaddjx;
    // Presses Fortb.Command1(index) of the current project window, with the
    // effect of a click (the grids press 2 替换(&T), the sheet commands the
    // panels' insert and delete buttons).
    std::function<void(int index)> command1;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::prices
