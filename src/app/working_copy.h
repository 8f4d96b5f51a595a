#pragma once
// Working copies ("~$" + title + ".vxqd" in the program folder) and the lock
// that marks one as in use. Several instances of the program may share the
// program folder, and a file another process has open can be deleted on
// Linux, so a copy is held by an advisory lock (flock) for as long as a
// project window works on it. The lock is taken on a small file beside the
// copy (copy + ".lock"), never on the database file itself: closing any
// descriptor of a database file would drop the locks SQLite keeps on it.
// The kernel drops the lock when the holder ends, also after a crash, so a
// copy left by a crashed instance is free again. The sweep deletes only
// copies that nobody holds.
#include <QString>
#include <QStringList>

namespace gj::app {

class WorkingCopyLock {
public:
    WorkingCopyLock() = default;
    ~WorkingCopyLock();
    WorkingCopyLock(WorkingCopyLock&& other) noexcept;
    WorkingCopyLock& operator=(WorkingCopyLock&& other) noexcept;
    WorkingCopyLock(const WorkingCopyLock&) = delete;
    WorkingCopyLock& operator=(const WorkingCopyLock&) = delete;

    // Takes the lock of an existing working copy. False when the copy does
    // not exist, when another holder (in this or another process) has it, or
    // when the lock file cannot be made. A lock already held is released
    // first.
    bool acquire(const QString& path);
    void release();
    bool isLocked() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // Whether some holder has the copy locked now.
    static bool isHeld(const QString& path);
    // The lock file of a copy.
    static QString lockpath(const QString& path);

private:
    int m_fd = -1;  // the open lock file
    QString m_path;
};

// A working copy's name: holds "~$" and ends in ".vxqd" (any case).
bool isworkingcopyname(const QString& fileName);

struct SweepResult {
    QStringList deleted;  // full paths of the copies removed
    QStringList kept;     // copies in use by a holder, or that could not be removed
};

// Deletes the working copies of the folder (freshly listed) that no holder
// has locked, together with the journal files SQLite keeps beside them and
// their lock files; lock files whose copy is gone are removed too.
SweepResult sweepworkingcopies(const QString& folder);

}  // namespace gj::app
