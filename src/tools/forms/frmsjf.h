#pragma once
// Frmsjf, 勘察及设计费计算: the survey and design fee window. Until the
// design-fee calculation is built the window says so and closes; it is
// installed into tools::commandhooks().frmsjf where that slot is empty.
class QWidget;

namespace gj::tools {

void showfrmsjf(QWidget* parent);
// Fills the frmsjf slot with showfrmsjf over the active window, unless a
// window is installed there already.
void installfrmsjf();

}  // namespace gj::tools
