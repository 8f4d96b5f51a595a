#pragma once
// The command buttons Command1(0) … Command1(33) of the project window
// (Fortb): made on their panels (the composition, fee-program,
// quantity-formula and audit panels of the lower tabs, the price bar of the
// resource tab, the fee-file bar of the fee tab, the library bar) with
// their captions and tool tips, and one click handler that dispatches on
// the index. The work itself is engine code (prices/panel_commands.h and
// the price, fee and library procedures it names); the handler asks for
// files and shows the dialogs, each modal over the main window.
#include <QList>

class QBoxLayout;
class QWidget;

namespace gj::project {
class ProjectWindow;
}

namespace gj::prices {

// Where a button sits.
enum class ButtonPanel { Composition, FeeProgram, Formulas, Audit, PriceBar, FeeFileBar, Library };

struct ProjectButton {
    int index;
    const char* caption;
    const char* tip;  // empty: the caption says it
    ButtonPanel panel;
};
// The 34 buttons, by index.
const QList<ProjectButton>& projectbuttons();

// Adds the buttons of one panel to `layout` (their parent `owner`), in the
// order the panel shows them. The price bar's 人工计算, 电风水 and 运杂费
// start hidden (a project with 材料单价计算 shows them).
void addprojectbuttons(ButtonPanel panel, QBoxLayout* layout, QWidget* owner);

// Connects every Command1(n) button of the window to command1click, and
// makes the program's "press Command1(n)" (prices::commandhooks().command1)
// act on the current project window.
void installprojectbuttons(project::ProjectWindow& window);

// Click of Command1(index) on the window.
void command1click(project::ProjectWindow& window, int index);

}  // namespace gj::prices
