#pragma once
// A double-click on a library tree of the project window's lower pane
// (Tree1(n)) puts things into the current item sheet: on the main-material
// tree a workbook node opens its workbook of 主材文件; on the project-list
// tree the unit and its sub-units become heading rows; on the bill tree a
// bill leaf enters the bill the library list shows.
#include <QString>
#include <optional>

#include "sheet/library_items.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

struct TreeDoubleClick {
    // A workbook for the desktop's program to open.
    std::optional<QString> workbook;
    // The node (by key) the tree selects afterwards; empty: leave it.
    QString selectkey;
    // What the library-item insertion did (tree 1).
    LibraryInsertion insertion;
};

// The workbook of a main-material tree node: 主材文件/<text>.xls of the
// program folder when the node's image is 6 and the file exists; the path
// must stay inside 主材文件. nullopt otherwise.
std::optional<QString> mainmaterialworkbook(const QString& programfolder, const QString& nodetext, int image);

// A node of a library tree as the double-click meets it: its key (the
// bill items of tree 1 have none), its caption and whether it has children.
struct ClickedNode {
    QString key;
    QString text;
    bool haschildren = false;
};

// The double-click on `node` of tree `tree` (1, 4 or 7; other trees
// nothing). Trees 4 and 7 find the node by its key; tree 1 takes the node
// as clicked, since its bill items carry no key.
TreeDoubleClick treedoubleclick(project::ProjectSession& session, int tree, const ClickedNode& node);

}  // namespace gj::sheet
