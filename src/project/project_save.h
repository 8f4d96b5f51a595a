#pragma once
// Writing a project window's working copy back to the user's file, on 保存
// and when the window closes, and the close question with its backup.
//
// The user's file is only ever replaced by a complete, checked file written
// beside it and renamed over it (project_copy.h), keeping its permission
// bits; a read-only file is not replaced. A failed save leaves the old file
// and the working copy as they were and says which file failed and why.
// After a save the working copy's origin record names the file as written.
#include <QString>
#include <functional>

namespace gj::project {

class ProjectSession;

// The name an untitled project carries until the user names it.
inline const QString kUntitledName = QStringLiteral("未命名工程");

struct SaveContext {
    // The program folder: 我的工程文件 and 备份文件 are under it.
    QString programfolder;
    // Asks for the file name of an untitled project (save dialog, title
    // "另存工程文件", in `folder`); an empty answer is a cancel.
    std::function<QString(const QString& folder)> askfilename;
};

// The program's own: its program folder, and the save dialog "另存工程文件"
// for an untitled project.
SaveContext programsaveoptions();

struct SaveResult {
    bool ok = false;
    QString path;    // the file written (or that failed)
    QString status;  // "已成功保存[title]文件" after the rename
    QString error;   // file and cause when !ok; empty when the user
                     // chose not to replace a file changed on disk
};

// Asked before a save replaces a user's file that was changed on disk
// since the window opened or last saved it (another program saved it).
QString changedondiskquestion(const QString& file);

// What the project window adds to a save: the text page being edited (its
// edit tool pressed) is stored into its gcxxtree row before the file is
// written. Installed by the window (a notification to forms); empty
// without one.
struct SaveHooks {
    std::function<void(ProjectSession&)> storeeditingpage;
    // The project is being saved under another file than before (an
    // untitled project named): the lock beside the user's file follows.
    std::function<void(ProjectSession&, const QString& file)> projectfilechanged;
};
SaveHooks& savehooks();

// save(lb): lb 0 when the window is closing (compaction, falling back to a
// consistent copy), any other value a plain save (a consistent copy of the
// open working copy). Every unit's pending recalculations are done first
// (calc::bringunitsuptodate), so the file holds the figures a
// recalculation gives. Shows the error box on a failure. The working copy
// is never deleted here. A user's file changed on disk since the window
// opened or last saved it (its stamp is none the origin record knows) is
// replaced only when the user says so (changedondiskquestion); No leaves
// it as it is, and nothing is written.
SaveResult save(ProjectSession& session, int lb, const SaveContext& ctx = {});

// The window's project written to another file (save as): the steps a save
// takes before writing (every unit's figures, mix conversions, sheet order,
// the page being edited), then the working copy written beside `target`,
// checked and renamed over it. The working copy and its origin record are
// left alone.
// Throws CopyError or ProjectError (file and cause), db::DbError.
void writeprojectto(ProjectSession& session, const QString& target);

// The file title of the window's project ("未命名工程" while untitled).
QString projecttitle(const ProjectSession& session);

struct CloseContext {
    SaveContext save;
    // A window that is not visible closes as answered No, without backup,
    // keeping its working copy.
    bool visible = true;
    // Lets go of the working copy (its lock) just before it is deleted; the
    // copy is one this run closed cleanly from then on.
    std::function<void(ProjectSession&)> releaseworkingcopy;
    // The program is ending (its close closes every window), not just this
    // window: the question says so.
    bool programending = false;
    // Told what became of the project once the window closes after the
    // question: saved, or left unsaved with its backup; may be empty.
    std::function<void(const QString&)> status;
};

enum class CloseOutcome {
    Cancelled,  // the user kept the window: nothing changed
    Closed,     // databases closed; the caller releases the slot
    StayOpen,   // the write failed: window, working copy and slot stay
};

// Nothing changed since the window's last save: the same database
// connection has written no row since, and the file it wrote is still there
// unchanged. False for a project never saved in this window or untitled.
bool unchangedsincesave(const ProjectSession& session);
// The window's session is going: what its last save left is forgotten.
void forgetsavedstate(const ProjectSession& session);

// The close question (Yes/No/Cancel) names the project: "退出本系统，请保存
// [title]工程文件！" while the program ends, "关闭前是否保存[title]工程文件？"
// when one window closes. What follows each answer; no question when nothing
// changed since the last save (the working copy goes, the file stays as
// saved).
QString closequestion(const QString& title, bool programending);
CloseOutcome closeproject(ProjectSession& session, const CloseContext& ctx = {});

}  // namespace gj::project
