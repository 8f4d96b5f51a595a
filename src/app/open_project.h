#pragma once
// Opening a user's project file (opengcfile): every way of opening a
// project comes here (打开, the recent tools, the command line, the quick
// wizard). The file becomes a working copy in the program folder, the copy
// takes a window slot and openfile fills the window; the recent list
// records the file.
//
// Working copies are named "~$" + title + "~" + a short hash of the file's
// canonical path + ".vxqd", so two files with one title in different
// folders never share a copy. A copy is locked (WorkingCopyLock) from the
// moment its window takes it until the window's slot is released, so
// neither the sweep nor the recovery of another running instance takes it.
#include <QString>
#include <functional>

#include "project/project_open.h"

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
class WindowSlots;
}  // namespace gj::project

namespace gj::app {

class BarModel;

inline const QString kProjectMissing = QStringLiteral("当前要打开的工程文件不存在!");
// The working copy is held by another running instance of the program.
inline const QString kProjectInUse = QStringLiteral("当前工程文件已经在另一个窗口中打开!");

// The full path a project file is known by: symbolic links and "." / ".."
// resolved (the absolute path when the file does not exist).
QString canonicalprojectpath(const QString& path);
// The working copy of a user's file in the program folder.
QString workingcopyfor(const QString& programfolder, const QString& path);

// What the main window does for an opening. Both hooks are notifications
// to the window layer (forms/project_window_glue fills them).
struct OpenProjectHooks {
    // Creates the project window of the session that opened and shows it
    // with what the opening decided; without it the session stays without
    // a window (tests, headless runs).
    std::function<void(project::ProjectSession& session, project::OpenResult& result)> showwindow;
    // Brings the window of a slot forward.
    std::function<void(int slot)> activatewindow;
};
OpenProjectHooks& openprojecthooks();

enum class OpenGcOutcome {
    Opened,      // a new window works on the file
    Missing,     // the file does not exist
    Activated,   // a window already had the file; it was brought forward
    InUse,       // another instance holds the working copy
    CopyFailed,  // the working copy could not be made
    NoSlot,      // no window slot was free (or the name was refused)
    Refused,     // openfile refused the file or the password was cancelled
};

struct OpenGcResult {
    OpenGcOutcome outcome = OpenGcOutcome::Missing;
    int slot = -1;
    QString workingcopy;
    bool ok() const { return outcome == OpenGcOutcome::Opened; }
};

struct OpenGcContext {
    project::WindowSlots* windows = nullptr;
    QString programfolder;
    QString regioncode;
    db::Database* systemdb = nullptr;  // the recent list; none: not recorded
    BarModel* bars = nullptr;          // the main window's tools; none: left alone
};

// Opens path in a new project window (see the file comment). Messages: a
// missing file, a file another instance holds, and the refusals of
// openfile. On any failure the slot is free again and a working copy made
// by this call is deleted; a copy left by an earlier run is kept.
OpenGcResult opengcfile(const OpenGcContext& context, const QString& path);
// The same with the program's slots, program folder, region, region
// database and main bars.
OpenGcResult opengcfile(const QString& path);

// The lock of a window's working copy is let go.
void releaseworkingcopy(const project::ProjectSession* session);
// The locks of windows that no longer hold a slot are let go: the slots'
// "released" notification (the session has left its slot by then).
void releaseclosedworkingcopies(project::WindowSlots& windows);
// The same for the program's slots.
void releaseclosedworkingcopies();
// Whether this program holds the working copy of the session's window.
bool holdsworkingcopy(const project::ProjectSession* session);
// Lets go of every lock this program holds (tests, the program's end).
void releaseallworkingcopies();

}  // namespace gj::app
