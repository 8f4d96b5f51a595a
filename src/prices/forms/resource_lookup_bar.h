#pragma once
// The bar between the resource summary grid (mstj(12)) and the lookup grid
// (mstj(15)) of the resource tab: the option buttons optrcj(0) "反查子目"
// and optrcj(1) "材料组成计算", and the hidden check box Check4
// "输出机械台班二次材料".
#include <functional>

class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Switching an option on shows `lookupgrid` (hidden until then) and fills
// it (tracematerial). Check4's changes, while the window is visible, store
// the choice and rebuild the summary (decomposemachines), then
// `showcategory` shows the selected category again.
QWidget* makeresourcelookupbar(project::ProjectSession& session, QWidget* lookupgrid,
                               std::function<void()> showcategory, QWidget* parent);

}  // namespace gj::prices
