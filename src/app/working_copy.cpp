#include "app/working_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace gj::app {
namespace {

const QLatin1String kLockSuffix(".lock");

int openLockFile(const QString& lockPath) {
    const QByteArray native = QFile::encodeName(lockPath);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool tryLock(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// The open lock file is still the one its path names: a sweep that got the
// lock first may have removed it after we opened it.
bool sameFile(int fd, const QString& path) {
    struct stat a {
    }, b{};
    if (::fstat(fd, &a) != 0) return false;
    if (::stat(QFile::encodeName(path).constData(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens and locks the lock file; -1 when someone else holds it.
int lockOf(const QString& lockPath) {
    const int fd = openLockFile(lockPath);
    if (fd < 0) return -1;
    if (!tryLock(fd) || !sameFile(fd, lockPath)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the lock file while still holding it, then lets it go.
void dropLock(int fd, const QString& lockPath) {
    QFile::remove(lockPath);
    ::close(fd);
}

}  // namespace

QString WorkingCopyLock::lockpath(const QString& path) { return path + kLockSuffix; }

WorkingCopyLock::~WorkingCopyLock() { release(); }

WorkingCopyLock::WorkingCopyLock(WorkingCopyLock&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
}

WorkingCopyLock& WorkingCopyLock::operator=(WorkingCopyLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool WorkingCopyLock::acquire(const QString& path) {
    release();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    const QString lock = lockpath(path);
    const int fd = lockOf(lock);
    if (fd < 0) return false;
    // The copy may have been swept between the test above and the lock.
    if (!QFileInfo(path).isFile()) {
        dropLock(fd, lock);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void WorkingCopyLock::release() {
    if (m_fd >= 0) dropLock(m_fd, lockpath(m_path));
    m_fd = -1;
    m_path.clear();
}

bool WorkingCopyLock::isHeld(const QString& path) {
    const QString lock = lockpath(path);
    if (!QFileInfo::exists(lock)) return false;
    const QByteArray native = QFile::encodeName(lock);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = tryLock(fd);
    ::close(fd);
    return !free;
}

bool isworkingcopyname(const QString& fileName) {
    return fileName.contains(QLatin1String("~$")) &&
           fileName.endsWith(QLatin1String(".vxqd"), Qt::CaseInsensitive);
}

SweepResult sweepworkingcopies(const QString& folder) {
    SweepResult result;
    if (folder.isEmpty()) return result;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.vxqd")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (!name.contains(QLatin1String("~$"))) continue;
        const QString path = dir.filePath(name);
        const QString lock = WorkingCopyLock::lockpath(path);
        // Hold the lock while deleting, so no holder can take the copy
        // between the test and the removal.
        const int fd = lockOf(lock);
        if (fd < 0) {
            result.kept << path;
            continue;
        }
        if (QFile::remove(path)) {
            // A journal left beside a deleted copy would be replayed into
            // the next copy made under the same name.
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(suffix));
            result.deleted << path;
        } else {
            result.kept << path;
        }
        dropLock(fd, lock);
    }
    // Lock files left without their copy (a holder that ended abruptly).
    const QStringList locks =
        dir.entryList({QStringLiteral("*.vxqd.lock")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : locks) {
        if (!name.contains(QLatin1String("~$"))) continue;
        const QString lock = dir.filePath(name);
        if (QFileInfo::exists(lock.chopped(kLockSuffix.size()))) continue;
        const int fd = lockOf(lock);
        if (fd >= 0) dropLock(fd, lock);
    }
    return result;
}

}  // namespace gj::app
