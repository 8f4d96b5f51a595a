#pragma once
// The price windows the main window's commands open: the price library
// window Frmjgk, the material picker Frmjg, the supplementary materials, the
// price file wizard and the weighted/merged price files. Filled by the
// windows; an empty slot makes its command do nothing.
//
// The material picker Frmjg is reached through the main window's own port
// (app/command_dispatcher.h, MainWindowPort).
//
// frmnewjg is filled by the main window with the price-file wizard
// (prices/forms/frmnewjg.h). Hooks that remain, and the issue that fills
// each: frmjjg P4; frmjgk P5; frmbcjg P7. command1 is the project window's:
// pressing Command1(index) of the current project window
// (prices/forms/project_buttons.h fills it when a window is made).
#include <QString>
#include <functional>

namespace gj::prices {

// Frmjgk, the price library window (modeless).
struct PriceLibraryWindowHooks {
    std::function<bool()> chaptersempty;
    std::function<void(const QString& file)> dkdek;
    std::function<void()> emptylist;  // its second list down to the header row
    std::function<void()> show;
    std::function<QString()> tag;
    std::function<void(const QString& text)> settag;
};

struct CommandHooks {
    PriceLibraryWindowHooks frmjgk;
    std::function<void(const QString& caption)> frmbcjg;  // supplementary materials, modeless
    std::function<void()> frmnewjg;                       // 价格文件向导, modal
    std::function<void(const QString& caption)> frmjjg;   // weighted or merged price file, modal
    // Presses Fortb.Command1(index) of the current project window, with the
    // effect of a click (the grids press 2 替换(&T), the sheet commands the
    // panels' insert and delete buttons).
    std::function<void(int index)> command1;
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::prices
