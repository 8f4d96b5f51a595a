#pragma once
// Frmdfs, 电风水价格计算: the sheets of electricity, compressed air and
// water (TabStrip1 电价, 风价, 水价; grid mstj(0)), the machines of the
// link shown (mstj(1)) with 增加 and 删除, and the label of that link
// (utility_prices.h). 增加 opens the material picker for machines; the
// picker hands each chosen one to addjx while this dialog is its target.
#include <QString>
#include <functional>

class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// What the dialog needs of the main window, which keeps the material picker
// and the picker target: filled by the main window. An empty entry does
// nothing (增加 then opens no picker).
struct UtilityPickerPort {
    std::function<void(int target)> setpickertarget;
    // The picker over the machines (cjid 3) of the library file, its tree
    // hidden, caption 添加机械, its grid 11400 twips wide, shown modal; the
    // library is opened in it when it shows another.
    std::function<void(const QString& library)> pickmachines;
};
UtilityPickerPort& utilitypickerport();

// Shows the dialog modally over `parent`; closing it prices the result rows
// into the project and sets the picker target back to 0.
void showfrmdfs(project::ProjectSession& session, QWidget* parent);

}  // namespace gj::prices
