#pragma once
// Why a file from outside cannot be read, told in the user's words. The
// system's own answer ("No such file or directory", "Permission denied")
// says neither in Chinese nor which of the two the user can mend: a file in
// a folder the user may not enter looks missing to a plain test of
// existence, and another user's file is there but closed to this one.
#include <QString>

namespace gj::files {

enum class ReadProblem {
    None,          // the file can be opened for reading
    Missing,       // no file of that name
    FolderClosed,  // a folder on the way may not be entered by this user
    FileClosed,    // the file may not be read by this user
    IsFolder,      // the name is a folder's
    Other,         // the system refused for another reason (a disk or network fault)
};

// What opening `path` for reading meets.
ReadProblem readproblem(const QString& path);

// The sentence for a problem, naming the file as `shown` (its path as the
// user knows it): "文件[…]不存在。", "没有权限读取文件[…]：…"; empty for None.
QString readproblemtext(ReadProblem problem, const QString& shown);

// readproblemtext(readproblem(path), the native path): empty when the file
// can be read.
QString unreadable(const QString& path);

// The sentence of unreadable(path) when the file may be there but is closed
// to this user (a folder on the way it may not enter, or the file itself);
// empty for a missing file and every other case, which a caller tells in
// its own words.
QString closedtext(const QString& path);

}  // namespace gj::files
