#pragma once
// Frmrgjs, 设置人工单价计算: the five labour parameter tables (Option1(0) …
// Option1(4)) in one grid, each edited cell stored at once; OK works out
// the price of every labour grade (labour_prices.h).
class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// Shows the dialog modally over `parent`. Returns whether OK was pressed.
bool showfrmrgjs(project::ProjectSession& session, QWidget* parent);

}  // namespace gj::prices
