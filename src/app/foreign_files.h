#pragma once
// The cost files of other programs that the menu command 导入电力造价
// [2005发变电版]BWEPC文件... and the command line hand over: the import
// (exchange/foreign/bwepc_import.h) builds a new project or changes the
// current one; a new project is then opened in a window and brought up to
// date there, and the user is told what came in.
#include <QString>

namespace gj::app {

void importbwepcfile(const QString& file);

}  // namespace gj::app
