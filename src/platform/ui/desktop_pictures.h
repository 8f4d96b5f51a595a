#pragma once
// The pictures and the type face every window of the program shares: tool
// pictures from the freedesktop Breeze icon theme, and the family that
// shows Chinese text on screen and on paper. Set up once at start; used by
// the main window, the project window and any dialog with a tool picture.
#include <QIcon>
#include <QString>

namespace gj::ui {

// Looks for tool pictures in the Breeze icon theme among the system's icon
// folders.
void installicontheme();

// The picture of a tool by its theme name; a null icon when the theme lacks
// the name or cannot draw it, and the tool then shows its caption alone.
QIcon toolicon(const QString& themename);

// The family that stands for 宋体: itself when installed, else an installed
// CJK font, else the application's own family.
QString cjkfamily();

}  // namespace gj::ui
