#pragma once
// Frmyfjs, 运杂费计算: materials, their delivery places and each place's
// routes in three grids (mstj(0) … mstj(2)), each with a bar of 增加 and
// 删除 (transport_costs.h). Closing writes the costs into the price list.
class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Shows the dialog modally over `parent`.
void showfrmyfjs(project::ProjectSession& session, QWidget* parent);

}  // namespace gj::prices
