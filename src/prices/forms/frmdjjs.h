#pragma once
// Frmdjjs, 设置材料单价计算公式: the material price formula templates of the
// project (List1), the shown template's name, formula and explanation
// (Text1(0) … Text1(2)); OK stores what changed (material_formula.h).
class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Shows the dialog modally over `parent`. Returns whether OK stored.
bool showfrmdjjs(project::ProjectSession& session, QWidget* parent);

}  // namespace gj::prices
