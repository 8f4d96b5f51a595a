#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>

namespace gj::files {
namespace {

int openLockFile(const QString& lockPath, bool create) {
    const QByteArray native = QFile::encodeName(lockPath);
    int fd;
    do {
        fd = create ? ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)
                    : ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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

// The open lock file is still the one its path names: a holder that was
// letting go may have removed it after we opened it.
bool sameFile(int fd, const QString& path) {
    struct stat a {
    }, b{};
    if (::fstat(fd, &a) != 0) return false;
    if (::stat(QFile::encodeName(path).constData(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens and locks the lock file; -1 when someone else holds it.
int lockOf(const QString& lockPath) {
    const int fd = openLockFile(lockPath, true);
    if (fd < 0) return -1;
    if (!tryLock(fd) || !sameFile(fd, lockPath)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lock files the FileLocks of this process hold, by absolute path. The
// set is never destroyed: a lock held by an object of static duration may
// be let go of during the program's static destruction, in any order.
QSet<QString>& heldHere() {
    static QSet<QString>* paths = new QSet<QString>;
    return *paths;
}
QString key(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

void dropLock(int fd, const QString& lockPath) {
    QFile::remove(lockPath);
    ::close(fd);
}

}  // namespace

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::acquire(const QString& lockpath) {
    release();
    if (lockpath.isEmpty()) return false;
    const int fd = lockOf(lockpath);
    if (fd < 0) return false;
    m_fd = fd;
    m_path = lockpath;
    heldHere().insert(key(lockpath));
    return true;
}

void FileLock::release(bool removefile) {
    if (m_fd >= 0) {
        heldHere().remove(key(m_path));
        if (removefile)
            dropLock(m_fd, m_path);
        else
            ::close(m_fd);
    }
    m_fd = -1;
    m_path.clear();
}

bool FileLock::write(const QByteArray& content) {
    if (m_fd < 0) return false;
    if (::ftruncate(m_fd, 0) != 0) return false;
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::pwrite(m_fd, content.constData() + done, size_t(content.size() - done), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return ::fsync(m_fd) == 0;
}

bool FileLock::isHeld(const QString& lockpath) {
    const int fd = openLockFile(lockpath, false);
    if (fd < 0) return false;
    const bool free = tryLock(fd);
    ::close(fd);
    return !free;
}

bool FileLock::isHeldHere(const QString& lockpath) { return heldHere().contains(key(lockpath)); }

bool FileLock::removeIfFree(const QString& lockpath) {
    const int fd = openLockFile(lockpath, false);
    if (fd < 0) return !QFile::exists(lockpath);
    if (!tryLock(fd) || !sameFile(fd, lockpath)) {
        ::close(fd);
        return false;
    }
    dropLock(fd, lockpath);
    return true;
}

}  // namespace gj::files
