#pragma once
// The lock file a program keeps beside a user's project file while a
// window works on it ("~$name.lock", as office programs keep one): who,
// on which machine, which process, since when. Two users who open one
// project from a shared folder through two program folders would
// otherwise both save it, the later save silently replacing the other's
// work. The file is also held with a flock, which the kernel drops when
// the program ends, so a lock left by a crash on this machine is known to
// be stale and is taken over without a question.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "platform/files/file_lock.h"

namespace gj::project {

struct LockOwner {
    QString user;
    QString host;
    qint64 pid = 0;
    QDateTime since;
};

// This program as a lock's owner.
LockOwner thislockowner();
// What a lock file says; none when it is missing or says nothing readable.
std::optional<LockOwner> readlockowner(const QString& lockpath);

// The question asked when another program has the project open.
QString projectlockquestion(const QString& file, const std::optional<LockOwner>& owner);

class ProjectLock {
public:
    enum class Outcome {
        Taken,     // the lock is this program's now
        Shared,    // another program has it too; the user chose to open anyway
        Declined,  // another program has it and the user did not open it
        Unlocked,  // no lock file can be made there (a read-only folder): opened without
    };

    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock(ProjectLock&&) noexcept = default;
    ProjectLock& operator=(ProjectLock&& other) noexcept;
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Takes the lock of `file`. When another program holds it (a live
    // process here, or any owner on another machine), `openanyway` is asked
    // with what the lock file says (the question of projectlockquestion);
    // without it the answer is No. A lock whose process is gone on this
    // machine is taken over without asking.
    Outcome acquire(const QString& file, const std::function<bool(const std::optional<LockOwner>&)>& openanyway);
    // The lock goes: its file is removed when it still names this program.
    void release();
    bool isLocked() const { return m_lock.isLocked(); }
    QString file() const { return m_file; }

private:
    files::FileLock m_lock;
    QString m_file;
    LockOwner m_owner;
};

}  // namespace gj::project
