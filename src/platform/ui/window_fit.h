#pragma once
// How the program's dialogs and tool windows first appear: when one is shown
// for the first time it takes at least the size its content asks for and is
// wide enough for its whole title, never more than the screen's free area,
// and it is centred on the window that owns it (on the screen when it has no
// owner). A size the code gave a window larger than that is kept; later
// showings keep whatever the user made of it.
//
// Main windows, menus, tool tips and splash forms are left alone: they lay
// themselves out.
class QApplication;
class QSplitter;
class QTreeView;
class QWidget;

namespace gj::ui {

// Fits and centres one top-level window now (the rule above, whether or not
// it was shown before).
void fitwindow(QWidget* window);

// The rule for every first showing in the application.
void installwindowfitting(QApplication& app);

// A window that places and sizes itself (the sliding notice window): the
// rule leaves it alone.
void placesitself(QWidget* window);

// A list's columns as wide as their texts and headings, and the list at
// least as wide as its columns (up to maxwidth pixels), so that no name in
// it is cut.
void fitcolumns(QTreeView* list, int maxwidth = 600);

// A tree in a pane of a splitter: the pane as wide as the tree's widest
// entry asks (its indent, check box, picture and text), at most `maxshare`
// of the splitter, each time the tree is shown or its entries change, until
// the user moves the splitter; what the user made of it then stays.
void fitpanetotree(QSplitter* split, QTreeView* tree, double maxshare);

// The width a title needs on a window's caption bar, with room for the
// caption buttons.
int titlewidth(const QWidget* window);

}  // namespace gj::ui
