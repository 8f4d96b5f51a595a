#pragma once
// Frmdfs, 电风水价格计算: the sheets of electricity, compressed air and
// water (TabStrip1 电价, 风价, 水价; grid mstj(0)), the machines of the
// link shown (mstj(1)) with 增加 and 删除, and the label of that link
// (utility_prices.h). 增加 opens the material picker for machines
// (picker_port.h); the picker hands each chosen one to addjx while this
// dialog is its target.
#include <QString>
#include <functional>

class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Shows the dialog modally over `parent`; closing it prices the result rows
// into the project and sets the picker target back to 0.
void showfrmdfs(project::ProjectSession& session, QWidget* parent);

}  // namespace gj::prices
