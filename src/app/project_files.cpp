/*
 * Lists, names, creates, copies, renames and deletes the project files and folders a user picks,
 * and reads and writes the text of the folder history. A command settles the name and the target
 * path first, then tests what exists and what is open, and changes the disk last. The open files
 * arrive as a snapshot of canonical paths, as openprojectfiles makes it; the commands do not ask
 * the windows again. An empty or false result can be silent: an unchanged name, or a path that
 * fileIn turns down, shows no message.
 */
#include "app/project_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/open_project.h"
#include "app/recent_list.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::app {
namespace {

const QString kExtension = QStringLiteral(".vxqd");

void sorry(const QString& text = {}) { ui::tell(kSorry + text, ui::Style::Information); }

// A typed name refused with its message; true when it may be used.
bool acceptname(const QString& name) {
    if (const auto refusal = namerefusal(name)) {
        ui::tell(*refusal, ui::Style::Information);
        return false;
    }
    return true;
}

// The list must already hold canonical paths: only the path asked about is converted here, and the
// comparison is by exact text.
bool isopen(const QString& path, const QStringList& openfiles) {
    return openfiles.contains(canonicalprojectpath(path));
}

// Whether a project window has a file inside the folder.
bool holdsopen(const QString& folder, const QStringList& openfiles) {
    // The separator keeps a neighbour with the same beginning out: "/p/a/" is a prefix of
    // "/p/a/x.vxqd" but not of "/p/ab/x.vxqd".
    const QString prefix = withseparator(canonicalprojectpath(folder));
    for (const QString& f : openfiles)
        if (f.startsWith(prefix)) return true;
    return false;
}

}  // namespace

QString deletefilequestion(const QString& title, bool permanent) {
    return permanent ? QStringLiteral("是否完全删除当前[%1]工程文件,不可恢复？").arg(title)
                     : QStringLiteral("是否删除当前[%1]工程文件？").arg(title);
}
QString copyexists(const QString& title) { return QStringLiteral("复制的新工程[%1]已存在！").arg(title); }
QString copymissing(const QString& title) { return QStringLiteral("复制工程[%1]没有存在！").arg(title); }
QString nameexists(const QString& name) { return kSorry + QStringLiteral("[%1]已存在！").arg(name); }

// An empty folder stays empty instead of becoming "/", the root; existingtabpath relies on this to
// see that both of its sources are empty.
QString withseparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('/');
}

QList<ProjectFileItem> listprojectfiles(const QString& folder) {
    QList<ProjectFileItem> out;
    if (folder.isEmpty()) return out;
    const QDir dir(folder);
    // Hidden files are asked for here and in countprojectfiles, so the two differ only by the "~$"
    // working copies skipped below.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.vxqd")}, QDir::Files | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : files) {
        if (fi.fileName().contains(QLatin1String("~$"))) continue;
        out << ProjectFileItem{common::filetitle(fi.fileName()), sizetext(fi.size()), datetext(fi.lastModified())};
    }
    return out;
}

int countprojectfiles(const QString& folder) {
    if (folder.isEmpty()) return 0;
    return int(QDir(folder).entryList({QStringLiteral("*.vxqd")}, QDir::Files | QDir::Hidden).size());
}

std::optional<QString> namerefusal(const QString& name) {
    // A name of blanks alone counts as empty, yet the name itself is not trimmed: callers use it
    // with the blanks it was typed with.
    if (name.trimmed().isEmpty()) return kEmptyName;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return kBadName;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control) return kBadName;
    return std::nullopt;
}

QStringList openprojectfiles(project::WindowSlots& windows) {
    QStringList out;
    // Slots without a session and projects without a path yet add nothing, so the list may be
    // shorter than the number of open windows.
    for (int n = 0; n < project::WindowSlots::kSlotCount; ++n)
        if (const project::ProjectSession* s = windows.session(n); s && !s->projectpath.isEmpty())
            out << canonicalprojectpath(s->projectpath);
    return out;
}

// Walks from bar to bar and tests each entry as a substring of the text taken so far, not as a
// whole entry. With "D:/a/|D:/|E:/|" the first entry is taken, "D:/" is skipped because "D:/a/|"
// contains it, and "E:/" is kept: two entries result.
QStringList parsefolderhistory(const QString& value) {
    QStringList out;
    QString taken;
    qsizetype start = 0;
    while (start < value.size()) {
        const qsizetype bar = value.indexOf(QLatin1Char('|'), start);
        if (bar < 0) break;  // text after the last "|" is no entry
        const QString entry = value.mid(start, bar - start);
        start = bar + 1;
        if (entry.isEmpty()) break;
        if (taken.contains(entry)) continue;
        taken += entry + QLatin1Char('|');
        out << entry;
    }
    return out;
}

// Uses the same substring test as parsefolderhistory, so the order decides what stays: current
// "D:/" with history "D:/a/" gives "D:/|D:/a/|", while current "D:/a/" drops a later "D:/".
QString writefolderhistory(const QString& current, const QStringList& history) {
    QString out;
    if (!current.isEmpty()) out += current + QLatin1Char('|');
    for (const QString& h : history)
        if (!h.isEmpty() && !out.contains(h)) out += h + QLatin1Char('|');
    return out;
}

QString existingtabpath(const QString& folderbox, const QString& treefolder, const QString& programfolder,
                        const QString& title) {
    // The box's text wins over the tree. The path is only put together here; whether the file
    // exists is for the caller to find out.
    QString folder = folderbox.isEmpty() ? withseparator(treefolder) : folderbox;
    if (folder.isEmpty()) folder = QDir(programfolder).filePath(kMyProjects);
    return withseparator(folder) + title + kExtension;
}

std::optional<QString> newprojectfolder(const QString& current, const QString& name) {
    if (!acceptname(name)) return std::nullopt;
    const auto target = files::ProgramFolder::fileIn(current, name);
    if (!target) return std::nullopt;
    // Tested before mkdir so that a name already in use, by a file as well as by a folder, gets
    // its own message instead of the bare apology below.
    if (QFileInfo::exists(*target)) {
        ui::tell(nameexists(name), ui::Style::Information);
        return std::nullopt;
    }
    if (!QDir(current).mkdir(name)) {
        sorry();
        return std::nullopt;
    }
    return *target;
}

std::optional<QString> deleteprojectfolder(const QString& current, const QStringList& openfiles) {
    if (current.isEmpty()) return std::nullopt;
    if (ui::ask(kAskDeleteFolder, ui::Style::Question) != ui::Answer::Yes) return std::nullopt;
    // The folder is examined after the question, so files that appeared while the question stood
    // open still prevent the removal.
    const QDir dir(current);
    // Only an empty folder goes; one holding an open project never does.
    if (holdsopen(current, openfiles) ||
        !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) ||
        !QDir().rmdir(current)) {
        sorry(kCannotDeleteFolder);
        return std::nullopt;
    }
    // cleanPath drops a trailing "/"; with it, QFileInfo would take "/p/a/" as a folder with an
    // empty file name and return "/p/a" instead of the parent "/p".
    return QFileInfo(QDir::cleanPath(current)).absolutePath();
}

bool deleteprojectfile(const QString& folder, const QString& title, const QString& programfolder,
                       const QStringList& openfiles) {
    const auto file = files::ProgramFolder::fileIn(folder, title + kExtension);
    if (!file || title.isEmpty()) return false;
    // Decides both the wording of the question and whether a backup is made: below the backup
    // folder the file goes without another copy.
    const bool permanent = QDir::cleanPath(folder).contains(QLatin1Char('/') + kBackupFolder);
    if (ui::ask(deletefilequestion(title, permanent), ui::Style::Question) != ui::Answer::Yes) return false;
    // An open file is refused even after a Yes, and before the backup step, so a refusal here
    // leaves no copy behind.
    if (isopen(*file, openfiles) || !QFileInfo(*file).isFile()) {
        sorry(kCannotDeleteFile);
        return false;
    }
    if (!permanent) {
        // The backup must exist before the file goes.
        const QString backup = QDir(programfolder).filePath(kBackupFolder);
        if (!QDir().mkpath(backup) || !common::shellcopy(*file, QDir(backup).filePath(title + kExtension))) {
            sorry(kCannotDeleteFile);
            return false;
        }
    }
    // When the removal fails the backup already made stays in place, and the original is still
    // there too.
    if (!QFile::remove(*file)) {
        sorry(kCannotDeleteFile);
        return false;
    }
    return true;
}

std::optional<QString> renameprojectfolder(const QString& current, const QString& newname,
                                           const QStringList& openfiles) {
    if (current.isEmpty()) return std::nullopt;
    // Without a trailing "/" the last part of the path is the folder's name; "/p/a/" uncleaned
    // would give an empty old name.
    const QString clean = QDir::cleanPath(current);
    const QString old = QFileInfo(clean).fileName();
    // Both cases end without a message, before the name is judged: the projects folder keeps its
    // name, and an unchanged name is no error.
    if (old == kMyProjects || newname == old) return std::nullopt;
    if (!acceptname(newname)) return std::nullopt;
    const QString parent = QFileInfo(clean).absolutePath();
    const auto target = files::ProgramFolder::fileIn(parent, newname);
    if (!target) return std::nullopt;
    if (QFileInfo::exists(*target)) {
        ui::tell(nameexists(newname), ui::Style::Information);
        return std::nullopt;
    }
    // The open test covers the whole tree below the folder, since a rename would change the path
    // of each project file in it.
    if (holdsopen(clean, openfiles) || !QDir(parent).rename(old, newname)) {
        sorry(kCannotRenameFolder);
        return std::nullopt;
    }
    return *target;
}

bool renameprojectfile(const QString& folder, const QString& oldtitle, const QString& newtitle,
                       const QStringList& openfiles) {
    // Comes before acceptname, so an empty title ends quietly here, while one of blanks alone gets
    // the message for an empty name.
    if (newtitle.isEmpty() || newtitle == oldtitle) return false;
    if (!acceptname(newtitle)) return false;
    const auto from = files::ProgramFolder::fileIn(folder, oldtitle + kExtension);
    const auto to = files::ProgramFolder::fileIn(folder, newtitle + kExtension);
    if (!from || !to || oldtitle.isEmpty()) return false;
    // A rename would replace the target on this system: refuse it.
    if (QFileInfo::exists(*to)) {
        ui::tell(nameexists(newtitle), ui::Style::Information);
        return false;
    }
    if (isopen(*from, openfiles) || !QFile::rename(*from, *to)) {
        sorry(kCannotRenameFile);
        return false;
    }
    return true;
}

std::optional<QString> copyproject(const QString& folder, const QString& selectedtitle, const QString& number,
                                   const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    // Name "A" with number "01" gives "A[01]". The composed title is what acceptname judges, so a
    // "/" in the number is refused like one in the name.
    const QString title = number.isEmpty() ? name : name + QLatin1Char('[') + number + QLatin1Char(']');
    if (!acceptname(title)) return std::nullopt;
    const auto target = files::ProgramFolder::fileIn(folder, title + kExtension);
    if (!target) return std::nullopt;
    if (QFileInfo::exists(*target)) {
        ui::tell(copyexists(title), ui::Style::Information);
        return std::nullopt;
    }
    // The target was tested first: when the new title is taken and the selected file is gone as
    // well, the user hears only that the title exists.
    const auto source = files::ProgramFolder::fileIn(folder, selectedtitle + kExtension);
    if (selectedtitle.isEmpty() || !source || !QFileInfo(*source).isFile()) {
        ui::tell(copymissing(selectedtitle), ui::Style::Information);
        return std::nullopt;
    }
    if (!common::shellcopy(*source, *target)) {
        sorry();
        return std::nullopt;
    }
    return title;
}

}  // namespace gj::app
