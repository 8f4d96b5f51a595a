#pragma once
// The main window's progress bar as long passes drive it.
class QProgressBar;

namespace gj::ui {

// Shows `value` out of `maximum` on the bar; a value of 0 resets it. A null
// bar is passed over.
void showprogress(QProgressBar* bar, int value, int maximum);

}  // namespace gj::ui
