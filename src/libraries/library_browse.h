#pragma once
// The library list of the project window (grid 2): what a click on a node of
// a library tree lists. Bill nodes show their bill, quota chapters their
// quota items, material chapters the library's resources, and the units of
// a project list the quota items named like them. Values taken from the
// trees and libraries are bound, never spliced into the SQL.
#include <QString>
#include <QVariantList>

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
// chapters, 4 main-material chapters, 7 units of the project list, 8
// equipment chapters). Returns false, the list left as it was, when the node
// names nothing the library has, the library is not open or the tree is none
// of these.
bool browselibrary(project::ProjectSession& session, int tree, const BrowseNode& node, grid::GridData& list);

// The main materials of the open main-material library or catalogue (by
// st.mainmatlibkind) or the equipment of the equipment catalogue that satisfy
// `condition`, a WHERE text whose values are bound from `params`. False, the
// list unchanged, when the library is not open or the query fails.
bool listmainmaterials(project::ProjectSession& session, const QString& condition, const QVariantList& params,
                       grid::GridData& list);
bool listequipment(project::ProjectSession& session, const QString& condition, const QVariantList& params,
                   grid::GridData& list);

// The management-fee column of deb for a class: elglf (二类), slglf (三类),
// else ylglf.
QString quotafeecolumn(const QString& regionclass);

}  // namespace gj::libraries
