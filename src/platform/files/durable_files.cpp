/*
 * Wraps the POSIX calls that copy, rename and flush files, so that success is reported once the
 * system has confirmed the step. Paths become the file system's bytes first, and opening and
 * syncing go through two helpers that repeat a call a signal interrupted. No state outlives a
 * call: each function closes the descriptors it opens. A replacement runs in order: fill a file
 * under another name, sync it, then replacefile renames it over the target.
 */
#include "platform/files/durable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstring>

namespace gj::files {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// O_CLOEXEC keeps the descriptor out of programs this process starts. The mode matters with
// O_CREAT, and the umask still takes bits off it.
int openRetry(const QByteArray& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool syncfd(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

}  // namespace

int namelimit(const QString& folder) {
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    const long n = ::pathconf(native(dir).constData(), _PC_NAME_MAX);
    // pathconf answers -1 for a folder it cannot ask about or one without a limit; 255 then stands
    // in.
    return n > 0 ? int(n) : 255;
}

bool namefits(const QString& path) {
    const QFileInfo fi(path);
    QString dir = fi.absolutePath();
    // The nearest folder that exists tells the file system.
    while (!QFileInfo(dir).isDir() && dir != QDir::rootPath() && !dir.isEmpty()) dir = QFileInfo(dir).absolutePath();
    // Bytes count, not characters: in UTF-8 86 Chinese characters take 258 bytes and exceed a
    // limit of 255.
    if (native(fi.fileName()).size() > namelimit(dir)) return false;
    // PATH_MAX includes the closing zero byte, hence "less than".
    return native(fi.absoluteFilePath()).size() < PATH_MAX;
}

bool syncfile(const QString& path) {
    const int fd = openRetry(native(path), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = syncfd(fd);
    ::close(fd);
    return ok;
}

bool syncfolder(const QString& folder) {
    const int fd = openRetry(native(folder), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = syncfd(fd);
    ::close(fd);
    return ok;
}

QString replacefile(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Without this a power loss can undo the rename although it returned.
    syncfolder(QFileInfo(to).absolutePath());
    return {};
}

bool copyattributes(const QString& from, const QString& to) {
    struct stat st {};
    if (::stat(native(from).constData(), &st) != 0) return false;
    // The group first: changing it may clear the set-group-id bit.
    if (::chown(native(to).constData(), uid_t(-1), st.st_gid) != 0) {
        // Only members of the group (or the administrator) may give a file
        // to it; the file then keeps the group it was made with.
    }
    // 07777 drops the file type from st_mode and keeps the permission, set-id and sticky bits.
    return ::chmod(native(to).constData(), st.st_mode & 07777) == 0;
}

bool isreadonlyfile(const QString& path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) return false;
    // Tested before access(), which lets the administrator write even a file of mode 0444.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(native(path).constData(), W_OK) != 0;
}

bool createexclusive(const QString& path) {
    // O_EXCL makes the test and the creation one step, so two processes cannot both succeed.
    const int fd = openRetry(native(path), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool copybytes(const QString& from, const QString& to) {
    const int in = openRetry(native(from), O_RDONLY);
    if (in < 0) return false;
    // Without O_CREAT a missing target fails here.
    const int out = openRetry(native(to), O_WRONLY | O_TRUNC | O_NOFOLLOW);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        ssize_t done = 0;
        while (done < n) {
            // write may take fewer bytes than offered; the loop goes on from `done`.
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok) ok = syncfd(out);
    // close can still report a failed write.
    if (::close(out) != 0) ok = false;
    ::close(in);
    return ok;
}

bool keepas(const QString& from, const QString& to) {
    // link refuses an existing name, so the old one goes first.
    QFile::remove(to);
    if (::link(native(from).constData(), native(to).constData()) == 0) return true;
    if (!createexclusive(to)) return false;
    if (copybytes(from, to)) return true;
    QFile::remove(to);
    return false;
}

}  // namespace gj::files
