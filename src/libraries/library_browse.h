#pragma once
// The library list of the project window (grid 2): what a click on a node of
// a library tree lists. Bill nodes show their bill, quota chapters their
// quota items, material chapters the library's resources, and the units of
// a project list the quota items named like them. Values taken from the
// trees and libraries are bound, never spliced into the SQL.
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

// The node clicked: its text and its key ("i" + number for numbered nodes).
struct BrowseNode {
    QString text;
    QString key;
};

// browselibrary(i) for tree i (1 bills, 2 quota chapters, 3 material
// chapters, 7 units of the project list). Returns false, the list left as it
// was, when the node names nothing the library has, the library is not open
// or the tree is one this list does not browse (4 and 8: the main-material
// and catalogue libraries keep their own lists).
bool browselibrary(project::ProjectSession& session, int tree, const BrowseNode& node, grid::GridData& list);

// The management-fee column of deb for a class: elglf (二类), slglf (三类),
// else ylglf.
QString quotafeecolumn(const QString& regionclass);

}  // namespace gj::libraries
