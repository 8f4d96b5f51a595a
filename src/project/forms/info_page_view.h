#pragma once
// Upper tab 0 of the project window: the page tree, the rich-text box with
// its bar, grid 0 over a data page, the basis box (编制依据) and the
// settings row (Combo1, Check5). The rules are in info_pages.h and
// project_settings.h; this file connects the window's controls to them.
#include <QString>

namespace gj::project {

class ProjectWindow;
class ProjectSession;

// Connects the window's tab-0 controls; called once when the window is
// built.
void wireinfopages(ProjectWindow& window);
// loadgcxx: shows the page selected in Tree1(0).
void loadgcxx(ProjectWindow& window);
// The resource summary (grid 12) shows the category selected in Tree1(5).
void showresourcecategory(ProjectWindow& window);
// 创建单位工程编制说明 on the window's current unit.
void createunitdescriptionpage(ProjectWindow& window);
// Installs the main window's hooks (工程设置, 创建单位工程编制说明) and the
// loadgcxx procedure of every window.
void installinfopagehooks();

}  // namespace gj::project
