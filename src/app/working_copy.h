#pragma once
// Working copies ("~$" + title + "~" + path hash + ".vxqd" in the program
// folder) and the lock that marks one as in use (files::FileLock on
// "~$….vxqd.lock"). A copy is held from before it is made until its
// window's slot is released, so no other instance takes, replaces or
// deletes it meanwhile.
//
// A working copy may hold the only record of a user's afternoon of work, so
// nothing deletes one on a guess: the sweep removes only copies this run
// has let go of — its project was closed cleanly, or recovery offered it
// and the user declined it. Temporary files of a write that was killed are
// removed once nobody holds their project's lock.
#include <QString>
#include <QStringList>

#include "platform/files/file_lock.h"

namespace gj::app {

class WorkingCopyLock {
public:
    WorkingCopyLock() = default;
    WorkingCopyLock(WorkingCopyLock&&) noexcept = default;
    WorkingCopyLock& operator=(WorkingCopyLock&&) noexcept = default;

    // Takes the lock of a working copy, whether or not the copy exists yet:
    // the lock comes first, the copy is made or taken up under it. False
    // when another holder (in this or another process) has it, or when the
    // lock file cannot be made. A lock already held is released first.
    bool acquire(const QString& path);
    void release() { m_lock.release(); }
    bool isLocked() const { return m_lock.isLocked(); }
    QString path() const { return isLocked() ? m_path : QString(); }

    // Whether some holder has the copy locked now.
    static bool isHeld(const QString& path);
    // The lock file of a copy.
    static QString lockpath(const QString& path);

private:
    files::FileLock m_lock;
    QString m_path;
};

// A working copy's name: holds "~$" and ends in ".vxqd" (any case).
bool isworkingcopyname(const QString& fileName);

// Removes a working copy with its journals and its origin record.
void discardworkingcopy(const QString& path);

// A copy this run let go of (see the file comment): the next sweep may
// delete it. A copy taken up again is no longer let go of.
void markdiscardable(const QString& path);
void unmarkdiscardable(const QString& path);
bool isdiscardable(const QString& path);
void cleardiscardable();

struct SweepResult {
    QStringList deleted;  // full paths of the copies removed
    QStringList kept;     // copies let go of but held by a holder, or that could not be removed
};

// The sweep after the last window closed and at the program's end: deletes
// the copies this run let go of that nobody holds, and the temporary files
// and lock files that nobody holds.
SweepResult sweepworkingcopies(const QString& folder);

struct StartCleaning {
    QStringList removed;     // temporary, lock and origin files removed
    QStringList rolledback;  // copies whose journal (left by a crash) was rolled back
};
// At start: removes what killed writes and crashed instances left in the
// program folder (temporary files, lock files nobody holds, origin records
// without their copy) and in 我的工程文件 (the new projects of killed
// imports, temporary files of killed saves) and rolls back the journals left in free working
// copies, so each holds its last committed state. Working copies stay.
StartCleaning cleanprogramfolder(const QString& folder);

}  // namespace gj::app
