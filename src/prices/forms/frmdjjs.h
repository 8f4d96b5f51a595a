#pragma once
// Frmdjjs, 设置材料单价计算公式: the window's material price formula and
// whether the material unit-price calculation is on, edited modally.
class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Shows the dialog over `parent`; OK writes matpriceformula and
// matpricecalc (-1 on, 0 off) of the session. Returns whether OK was pressed.
bool showfrmdjjs(project::ProjectSession& session, QWidget* parent);

}  // namespace gj::prices
