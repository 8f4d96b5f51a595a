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
// make no node. Keys are "k" + position in the query + "-" + class. Every
// node has a check box, cleared (the batch selection starts empty on every
// rebuild). The second node (else the only one) is selected. A missing bb
// gives an empty tree.
void loadbb(project::ProjectSession& session, libraries::LibraryTree& tree,
            QStandardItem** selected = nullptr);

// The print band of the window's top bar, one routine for opening, the
// templates and the settings dialog: the caption of upper tab 7 becomes
// "费用总表" when it holds "软件"; then the tool n + "but" of band "print"
// (n the upper tab) takes the caption of tab n and shows exactly when tab
// n is visible. The window applies the states and lays the bar out again.
project::ToolStates syncprintbar(project::ProjectSession& session);

// Report schemes (.vxfa): an SQLite file holding one table bb, a copy of
// the project's bb (no password).
//
// importreportscheme replaces every bb row of the project by the rows of
// the scheme file, column by column by name (columns the project lacks are
// passed over, the ones the scheme lacks stay empty), in one transaction.
// A file that is no SQLite database, cannot be opened, has no bb or no
// rows changes nothing, silently. A failure after that (a row the project
// cannot take) is rolled back and told, naming the scheme. Returns whether
// the rows were replaced.
bool importreportscheme(db::Database& project, const QString& schemefile);

// Writes the project's bb, every row of every class, as a scheme file: the
// file is made beside the target and renamed over it, so an old scheme of
// that name stays whole until the new one is complete. False with a message
// naming the file when it cannot be written.
bool savereportscheme(db::Database& project, const QString& schemefile, QString* error = nullptr);

}  // namespace gj::reports
