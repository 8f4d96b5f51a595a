/*
 * Guards working copies with lock files and clears away what closed or killed runs leave behind.
 * The copies let go of are kept in a set in memory, shared by the whole process and empty at each
 * start. Only copies in that set are deleted by sweepworkingcopies, while cleanprogramfolder
 * removes leftovers and rolls journals back but deletes no copy.
 */
#include "app/working_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "app/project_files.h"
#include "project/copy_origin.h"
#include "project/file_companions.h"
#include "project/project_copy.h"

namespace gj::app {
namespace {

// Made absolute so that a relative and a full path to the same file meet in the set.
QString key(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QSet<QString>& discardable() {
    static QSet<QString> paths;
    return paths;
}

QStringList copiesin(const QDir& dir) {
    QStringList out;
    // Hidden and system files are asked for explicitly, since QDir leaves them out otherwise.
    for (const QString& name :
         dir.entryList({QStringLiteral("~$*.vxqd")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (isworkingcopyname(name)) out << dir.filePath(name);
    return out;
}

// Lock files nobody holds (what a crashed holder left), and origin records
// whose copy is gone.
QStringList removeorphans(const QDir& dir) {
    QStringList removed;
    const QStringList names = dir.entryList({QStringLiteral("~$*.lock"), QStringLiteral("~$*.vxqd.origin")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (name.endsWith(QLatin1String(".lock"))) {
            if (files::FileLock::removeIfFree(path)) removed << path;
            continue;
        }
        const QString copy = path.left(path.lastIndexOf(QLatin1Char('.')));
        // For "~$a.vxqd.origin" the copy is "~$a.vxqd". The lock is taken before a copy is made,
        // so a missing copy whose lock is held may be about to appear, and its record stays.
        if (!QFileInfo::exists(copy) && !WorkingCopyLock::isHeld(copy) && QFile::remove(path)) removed << path;
    }
    return removed;
}

}  // namespace

QString WorkingCopyLock::lockpath(const QString& path) { return project::locknameof(path); }

bool WorkingCopyLock::acquire(const QString& path) {
    // A failed call has still given up the earlier lock; m_path is then stale, but path() returns
    // it only while locked.
    m_lock.release();
    if (path.isEmpty() || !m_lock.acquire(lockpath(path))) return false;
    m_path = path;
    return true;
}

bool WorkingCopyLock::isHeld(const QString& path) { return files::FileLock::isHeld(lockpath(path)); }

bool isworkingcopyname(const QString& fileName) {
    return fileName.contains(QLatin1String("~$")) &&
           fileName.endsWith(QLatin1String(".vxqd"), Qt::CaseInsensitive);
}

// Takes no lock itself; sweepworkingcopies calls it while holding the copy's lock.
void discardworkingcopy(const QString& path) {
    if (path.isEmpty()) return;
    project::removedatabasefile(path);
    project::removecopyorigin(path);
    unmarkdiscardable(path);
}

void markdiscardable(const QString& path) {
    if (!path.isEmpty()) discardable().insert(key(path));
}
void unmarkdiscardable(const QString& path) { discardable().remove(key(path)); }
bool isdiscardable(const QString& path) { return discardable().contains(key(path)); }
void cleardiscardable() { discardable().clear(); }

SweepResult sweepworkingcopies(const QString& folder) {
    SweepResult result;
    if (folder.isEmpty()) return result;
    const QDir dir(folder);
    for (const QString& path : copiesin(dir)) {
        if (!isdiscardable(path)) continue;
        // Held while it goes, so no holder takes the copy between the test
        // and the removal.
        WorkingCopyLock lock;
        if (!lock.acquire(path)) {
            result.kept << path;
            continue;
        }
        // The copy goes first: if that fails, its journals, origin record and mark are untouched,
        // and a later sweep in this run tries again. Only then does discardworkingcopy clear the
        // rest.
        if (!QFile::remove(path)) {
            result.kept << path;
            continue;
        }
        discardworkingcopy(path);
        result.deleted << path;
    }
    project::removeleftoversin(folder);
    removeorphans(dir);
    return result;
}

StartCleaning cleanprogramfolder(const QString& folder) {
    StartCleaning result;
    if (folder.isEmpty()) return result;
    const QDir dir(folder);
    result.removed << project::removeleftoversin(folder);
    result.removed << removeorphans(dir);
    // Imports build their new projects beside the files they become, in
    // 我的工程文件: what a killed one left goes too.
    result.removed << project::removeleftoversin(dir.filePath(kMyProjects));
    for (const QString& path : copiesin(dir)) {
        // Tested before locking, so copies without a journal are passed over without taking their
        // lock. The rollback needs the lock, because the journal of a copy in use may belong to a
        // running transaction.
        if (!project::anyjournalfile(path)) continue;
        WorkingCopyLock lock;
        if (!lock.acquire(path)) continue;  // another instance works on it
        if (project::rollbackjournal(path)) result.rolledback << path;
    }
    return result;
}

}  // namespace gj::app
