#pragma once
// The material picker as the utility price calculator opens it: over the
// machines of the window's quota library, modal until the user closes it.
#include <QString>

namespace gj::app {

class MainWindow;

namespace librarywindows {

// The picker (made on first use) on `library` when it shows another one,
// captioned 添加机械, its tree hidden, listing only machines (cjlb 3), its
// grid at least 11400 twips wide; shown modal until it is hidden. Each
// machine picked meanwhile goes to the receiver of the picker target
// (9: the calculator's addjx).
void showmachinepicker(MainWindow* main, const QString& library);

}  // namespace librarywindows
}  // namespace gj::app
