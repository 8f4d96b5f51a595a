#pragma once
// The price windows that engines and the dispatcher (both below the forms)
// open or reach: the supplementary materials, the weighted/merged price
// files, the utility calculator's machine pick and the project window's
// buttons. An empty slot makes its command do nothing.
//
// The price library window Frmjgk, the price-file wizard and the material
// picker Frmjg are the main window's: the dispatcher reaches them through
// its port (app/command_dispatcher.h, MainWindowPort), forms through
// prices/forms/picker_port.h.
//
// Who fills each slot:
//   frmbcjg      prices/forms/frmbcjg (installed by the main window)
//   frmjjg       prices/forms/price_file_windows
//   frmdfsaddjx  prices/forms/frmdfs, while the dialog is open
//   command1     prices/forms/project_buttons, when a project window is made
#include <QString>
#include <functional>

namespace gj::prices {

struct CommandHooks {
    std::function<void(const QString& caption)> frmbcjg;  // supplementary materials, modeless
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
