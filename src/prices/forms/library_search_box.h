#pragma once
// 查询(&F) (Command1(19)) of the library pane: the keyword box Combo2's text
// searched in the pane's library (prices/library_search.h), the keyword kept
// in the box's list and its "tag" property.
class QComboBox;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// An empty box is told "请输入要查询的关键字！" and searches nothing. True
// when the list was filled.
bool searchfrombox(project::ProjectSession& session, QComboBox* box);

}  // namespace gj::prices
