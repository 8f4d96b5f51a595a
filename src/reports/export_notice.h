#pragma once
// What an export tells once it has written its file: the file (or folder)
// by its full path, and, when the desktop had no program to show it, that
// it was not opened, so the user knows where to look.
#include <QString>

namespace gj::reports {

// `written` says what was written ("已输出Excel文件"), `path` where:
// "已输出Excel文件[/home/…/报表.xlsx]"; when `opened` is false,
// "，没有可以打开它的程序。" follows.
QString exportnotice(const QString& written, const QString& path, bool opened);

}  // namespace gj::reports
