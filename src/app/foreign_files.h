#pragma once
// The cost files of other programs that the menu commands 导入电力造价
// [2005发变电版]BWEPC文件... (.BWEPC) and the one for .prj files, and the
// command line hand over: the import (exchange/foreign/bwepc_import.h,
// prj_import.h) builds a new project or changes the current one; a new
// project is then opened in a window and brought up to date there, and the
// user is told what came in.
#include <QString>
#include <functional>

namespace gj::project {
class ProjectSession;
}

namespace gj::app {

void importbwepcfile(const QString& file);
// A .prj file, after the dialog 导入接口设置.
void importprjfile(const QString& file);

// Quantities of takeoff programs. A takeoff database (kind 1 .qfmd, 2
// .qfnb, 3 .qfrt) goes into the current project after the question, or,
// without a named project open, into a new project made from the region's
// template and opened in a window. A .tkq text file and a steel-bar list go
// into sheet 1 of the current window; without one the user is told.
// `showtab`, when given, shows an upper tab of the project's window: the
// tab of the sheet the import fills while it fills it.
using SheetTabs = std::function<void(project::ProjectSession& session, int tab)>;
void importtakeoffdatabase(const QString& file, int kind, const SheetTabs& showtab = {});
void importtakeofftext(const QString& file);
void importsteellist(const QString& file);

}  // namespace gj::app
