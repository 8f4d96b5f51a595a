#pragma once
// What an export tells once it has written its file: the file (or folder)
// by its full path, and, when the desktop had no program to show it, that
// it was not opened, so the user knows where to look.
#include <QString>

namespace gj::reports {

// `written` says what was written ("已输出Excel文件"), `path` where:
// "已输出Excel文件[/home/…/报表.xlsx]"; when `opened` is false,
// "，没有可以打开它的程序。" follows. One line, for the status band.
QString exportnotice(const QString& written, const QString& path, bool opened);

// The same told in a message, which is a success (information icon): the
// file on the first line, and when `opened` is false the note that nothing
// showed it on a line of its own beside it ("注：没有可以打开它的程序，请到
// 文件所在的文件夹中打开。").
QString exportmessage(const QString& written, const QString& path, bool opened);

}  // namespace gj::reports
