#pragma once
// The report side of opening a project: the report tree of the window
// (loadbb), the print band that follows the upper tabs (syncprintbar) and
// the import of a report scheme (.vxfa) into the project's bb table.
#include <QString>

#include "libraries/library_tree.h"
#include "project/tab_rules.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

// Images of the report tree: the folder pair is the first image, so a node
// shown with image 1 counts as a folder.
constexpr int kReportFolderImage = 1;
constexpr int kReportStoredImage = 2;    // the definition is kept in bb.bb
constexpr int kReportTemplateImage = 3;  // the definition is a template file

// Rebuilds the report tree from the bb rows of the window's pricing mode and
// of the classes 5 and 6, ordered by class and code: a code of 2 characters
// is a root node, 4, 6 and 8 characters a child of the last node made one
// level up; rows without title or code, and codes of any other length,
// make no node. Keys are "k" + position in the query + "-" + class. The
// second node (else the only one) is selected. A missing bb gives an empty
// tree.
void loadbb(project::ProjectSession& session, libraries::LibraryTree& tree,
            QStandardItem** selected = nullptr);

// The print band of the window's top bar: the caption of upper tab 7 is
// "费用总表" when it held "软件"; the tool n + "but" of band "print" shows
// exactly when upper tab n is visible.
project::ToolStates syncprintbar(project::ProjectSession& session);

// Replaces every bb row of the project by the rows of the scheme file
// (field by field by name; fields the project lacks are passed over). A
// scheme that cannot be opened, has no bb or no rows changes nothing.
// Returns whether the rows were replaced.
bool importreportscheme(db::Database& project, const QString& schemefile);

}  // namespace gj::reports
