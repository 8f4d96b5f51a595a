#pragma once
// Project lists (.dl files of 项目文件): shipped outlines of a standard
// project, levels 1 to 8 with names, codes, units and fee-file numbers. The
// first time a project made with lists opens, they become heading rows of an
// item sheet of the current unit; the first list then stays in the library
// pane as tree 7, from which its nodes are listed and inserted. Lists are
// opened read-only and never written.
#include <QString>
#include <memory>
#include <optional>

#include "platform/common/row_colours.h"

namespace gj::libraries {
class LibraryTree;
}

namespace gj::project {

class ProjectSession;

inline const QString kProjectListFolder = QStringLiteral("项目文件");
inline const QString kProjectListSetting = QStringLiteral("工程目录");
inline const QString kProjectListTip = QStringLiteral("双击添加节点");

// The list file of a name taken from the setting 工程目录 (its prefix
// "项目文件\" removed): 项目文件/<name>.dl of the program folder, only for a
// plain name.
std::optional<QString> projectlistfile(const QString& programfolder, const QString& name);

// The sheet a list's rows go to (10 when its first row's gclb is "1" or
// unreadable, else 1); nothing when the list cannot be read or has no rows.
std::optional<int> projectlistsheet(const QString& path);

enum class ListImport {
    Imported,    // the rows are in the sheet
    Empty,       // the list has no rows: nothing changed
    Unreadable,  // the list cannot be opened or read: nothing changed
    Failed,      // writing the rows failed: rolled back, nothing changed
};

// importprojectlist: the rows of the list become heading rows of the current
// unit in sheet 10 (the first row's gclb "1" or unreadable) or sheet 1. The
// current unit's rows of that sheet go first, with their detail records; all
// in one transaction. yslb takes the list's origin code only in the regions
// "D" and "6".
ListImport importprojectlist(ProjectSession& session, const QString& path, const QString& regioncode,
                             const common::LevelNames& levelnames);

// openprojectlist: opens the list into session.projectlistdb and lists it in
// session.projectlisttree (tree 7): key "i" + id, text mc, image 1 for a node
// without code (7 otherwise; level 1 always 1), selected image 2 (1 for
// level 1); empty names and levels outside 1 to 8 are not listed. A list
// without rows, or one that cannot be opened, leaves the tree as it was.
bool openprojectlist(ProjectSession& session, const QString& path);

// The setting 工程目录 at opening (value as stored): a value without the
// folder prefix names one or two lists ("name1|name2"); each existing one is
// imported and the setting becomes "项目文件\" + name1. The list the setting
// then names is opened when its file exists. Returns whether a list opened;
// imported, when given, tells whether a list's rows replaced a sheet.
bool openprojectlists(ProjectSession& session, const QString& value, const QString& programfolder,
                      const QString& regioncode, const common::LevelNames& levelnames, bool* imported = nullptr);

}  // namespace gj::project
