#pragma once
// The keys a person works a window with, the way Qt programs have them:
// Alt plus a letter that presses a button of one pane while the keyboard is
// inside that pane, the first control of a pane given the keyboard, a list
// whose current entry moved by a key acting as a click on it, and captions
// with an underlined letter for menus.
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace gj::ui {

// Alt plus `key` presses `button` while the keyboard is inside `pane` (and
// the button is shown and enabled); elsewhere the key goes where the window
// sends it (the main window's menus). The watch lives as long as the pane.
void panekey(QWidget* pane, QAbstractButton* button, int key);
// The same for a tool of a bar: its action is triggered.
void panekey(QWidget* pane, QAction* action, int key);

// Gives the keyboard to the control of `pane` a person would type into
// first: the one inside it that last had the keyboard when it is still
// shown, else its first shown list, table or tree, else the first shown
// control that takes the keyboard. False when the pane has none.
bool focusinto(QWidget* pane);

// `act` runs on the tree's new current entry when a key moved it (the
// arrows, Home, End, PgUp, PgDn, a typed letter), as a click on it does;
// the program's own setting of the current entry runs nothing.
void actonkeys(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> act);

// A caption with its access letter: "名称(&X)" where the caption has none
// yet; a caption that has one, or is empty, is returned as it is.
QString withaccesskey(const QString& caption, QChar letter);
// The caption without its access letter ("名称(&X)" and "名&称" give "名称").
QString withoutaccesskey(const QString& caption);
// The letter a caption marks with "&" (upper case); a null QChar when none.
QChar accesskeyof(const QString& caption);

}  // namespace gj::ui
