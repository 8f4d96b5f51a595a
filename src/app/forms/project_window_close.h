#pragma once
// The project window's side of saving, closing, loading a unit and applying
// templates: the close question when a window's own close button is used,
// the status band after 保存, the page in editing mode stored on save, and
// the window's displays that the unit loader and the template applier call.
#include "project/project_save.h"

class QMdiSubWindow;

namespace gj::project {
class ProjectSession;
}

namespace gj::app {

// How a project window closes: the program's save options, the unit's
// pending recalculations before a Yes writes the file (loadjs 0, 5), and
// the working copy's lock let go before the copy is deleted.
project::CloseContext closeoptions(bool visible);

// Whether closing the subwindow asks the save question: every window the
// user can reach does, minimised ones included; one the program hid itself
// closes as answered No.
bool asksonclose(const QMdiSubWindow* sub);

// The subwindow that holds a project window asks the close question when
// it is closed (its close button, Ctrl+F4, the window menu): Cancel, or a
// write that failed, keeps it; otherwise the window goes and then its slot
// is released.
void installwindowclose(QMdiSubWindow* sub, project::ProjectSession& session);

// Fills the window parts of saving (the 保存 command with the status band,
// the page being edited) and the window's displays of the unit loader and
// the template applier (unitloadhooks()). Called after a project window is
// built, so these are the ones in place.
void installprojectwindowservices();

}  // namespace gj::app
