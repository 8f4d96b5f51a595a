#pragma once
// Lower tab 0 of the project window, the library pane: the library bar
// ABar1(0), the library trees Tree1(1 … 4, 7, 8), the list mstj(2) and the
// note box Text5. What a node lists is library_browse.h; this file shows the
// session's library trees in the tree controls, hands node clicks and bar
// tools to it and applies what it answers to the window's controls.
#include <QString>

class QStandardItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::project {
class ProjectWindow;
}

namespace gj::libraries {

class LibraryTree;

// A tree control shows a library tree: texts, keys (Qt::UserRole), images
// (Qt::UserRole + 1), every node unfolded; `selected` becomes current.
void filltree(QTreeWidget& tree, const LibraryTree& model, const QStandardItem* selected = nullptr);

// Connects the pane's bar, trees and tool tips; called once when the window
// is built.
void wirelibrarypane(project::ProjectWindow& window);

// Shows the libraries of the window's session in their trees (after the
// project opened) and the tree of the session's browserkind with its tool
// pressed.
void showlibrarytrees(project::ProjectWindow& window);

// A node of tree n clicked: its items listed, the tree's tip and the note
// box set as the browse says.
void browsenode(project::ProjectWindow& window, int tree, QTreeWidgetItem* item);

// A tool of the library bar (butqd, butde, butjg, butzc, butbz, butsb).
void runlibrarytool(project::ProjectWindow& window, const QString& tool);

}  // namespace gj::libraries
