#pragma once
// The price windows the main window's commands open: the price library
// window Frmjgk, the material picker Frmjg, the supplementary materials, the
// price file wizard and the weighted/merged price files. Filled by the
// windows; an empty slot makes its command do nothing.
//
// Hooks that remain, and the issue that fills each: frmnewjg P2; frmjjg P4;
// frmjgk and frmjg P5; frmbcjg P7.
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

// Frmjg, the material picker.
struct MaterialPickerHooks {
    std::function<bool()> chaptersempty;
    std::function<void(const QString& file)> dkdek;
};

struct CommandHooks {
    PriceLibraryWindowHooks frmjgk;
    MaterialPickerHooks frmjg;
    std::function<void(const QString& caption)> frmbcjg;  // supplementary materials, modeless
    std::function<void()> frmnewjg;                       // 价格文件向导, modal
    std::function<void(const QString& caption)> frmjjg;   // weighted or merged price file, modal
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::prices
