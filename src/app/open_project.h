#pragma once
// Opening a user's project file (opengcfile): every way of opening a
// project comes here (打开, the recent tools, the command line, the quick
// wizard). The file becomes a working copy in the program folder, the copy
// takes a window slot and openfile fills the window; the recent list
// records the file.
//
// Working copies are named "~$" + title + "~" + a short hash of the file's
// canonical path + ".vxqd", so two files with one title in different
// folders never share a copy; a title too long for the file system is
// shortened there. The copy's lock (WorkingCopyLock) is taken before the
// copy is looked for or made, and kept until the window's slot is
// released, so of two programs opening one project at the same moment
// exactly one gets it, and neither the sweep nor the recovery of another
// running instance takes it. A lock file beside the user's file
// (project::ProjectLock) tells a program working from another program
// folder that the project is open. A working copy left by a crash is taken
// up only when the user's file is still the one it was made from.
#include <QString>
#include <functional>

#include "app/working_copy.h"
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
// A project opened again while a window of this program shows it: that
// window comes to the front and the status band says so (%1 the file).
inline const QString kProjectAlreadyOpen = QStringLiteral("工程文件[%1]已经打开。");
// A working copy left by a crash, and the user's file changed since it was
// made: %1 the user's file, %2 the name the left work would be saved as.
inline const QString kStaleCopyQuestion = QStringLiteral(
    "工程文件[%1]在上次未正常关闭之后已被修改，与上次留下的未保存工作不同。\n"
    "是：打开较新的工程文件（上次未保存的工作放入备份文件夹）；\n"
    "否：把上次未保存的工作另存为[%2]并打开它；\n"
    "取消：暂不打开。");

// The full path a project file is known by: symbolic links and "." / ".."
// resolved (the absolute path when the file does not exist).
QString canonicalprojectpath(const QString& path);
// The working copy of a user's file in the program folder; database failures
// of that copy are told naming the user's file (db::shownname).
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
    Missing,     // the file does not exist or may not be read
    Activated,   // a window already had the file; it was brought forward
    InUse,       // another instance holds the working copy
    CopyFailed,  // the working copy could not be made
    NoSlot,      // no window slot was free (or the name was refused)
    Refused,     // the file was refused (format, version) or the password was cancelled
    Declined,    // the user chose not to open it (another program has it, a changed file)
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
// missing file, a file another instance holds, the refusals of the file
// and of openfile; questions: another program has the project open, the
// user's file changed after a left working copy was made. On any failure
// the slot is free again and a working copy made by this call is deleted;
// a copy left by an earlier run is kept.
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

// The window works on another working copy (a save under another name):
// `lock`, held on the new copy, becomes the window's, the old copy's lock
// is let go and the lock beside the user's file follows `path`.
void takeworkingcopy(const project::ProjectSession* session, WorkingCopyLock lock, const QString& path);

// A project saved under a new name (save as, an untitled project named)
// enters the recent list as an opening of it would.
void recordsavedproject(const QString& path);

// The window's project is now the file `path` (a save under a new name):
// the lock beside the user's file follows it.
void retargetproject(const project::ProjectSession* session, const QString& path);

}  // namespace gj::app
