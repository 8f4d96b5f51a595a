/*
 * Keeps a small text record beside a working copy and uses it later to tell whether the user's
 * file is unchanged. writecopyorigin turns a CopyOrigin into a path line and one line per stamp,
 * readcopyorigin parses them back, and originmatches compares the result with a fresh stampof of
 * the file. Writer and reader share the line format, so a change to one needs the same change in
 * the other.
 */
#include "project/copy_origin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "project/file_companions.h"

namespace gj::project {

std::optional<FileStamp> stampof(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.size = qint64(st.st_size);
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020, so two saves
    // within one second can still differ.
    s.mtimens = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    return s;
}

QString originpathof(const QString& workingcopy) { return companionpath(workingcopy, QStringLiteral("origin")); }

bool writecopyorigin(const QString& workingcopy, const CopyOrigin& origin, bool synced) {
    QByteArray text = "path=" + origin.path.toUtf8() + '\n';
    for (const FileStamp& s : origin.stamps)
        text += QStringLiteral("stamp=%1 %2 %3 %4\n")
                    .arg(s.size)
                    .arg(s.mtimens)
                    .arg(s.device)
                    .arg(s.inode)
                    .toUtf8();
    // One small write over the old record, then the length: a process
    // killed in between leaves the new record with a tail of the old one,
    // never a record cut short.
    const int fd = ::open(QFile::encodeName(originpathof(workingcopy)).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    // A short write counts as failure, and the file's length is then left alone.
    bool ok = ::pwrite(fd, text.constData(), size_t(text.size()), 0) == ssize_t(text.size());
    // The cut comes before the sync, so that the sync covers the new length too.
    ok = ok && ::ftruncate(fd, off_t(text.size())) == 0 && (!synced || ::fsync(fd) == 0);
    ::close(fd);
    return ok;
}

std::optional<CopyOrigin> readcopyorigin(const QString& workingcopy) {
    QFile f(originpathof(workingcopy));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    CopyOrigin o;
    for (const QString& line : QString::fromUtf8(f.read(64 * 1024)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("path="))) {
            o.path = line.mid(5);
        } else if (line.startsWith(QLatin1String("stamp="))) {
            const QStringList parts = line.mid(6).split(QLatin1Char(' '));
            // The tail of an old record may begin inside a stamp, as "20 7 9" with three parts;
            // such a line is skipped.
            if (parts.size() != 4) continue;
            FileStamp s;
            s.size = parts[0].toLongLong();
            s.mtimens = parts[1].toLongLong();
            s.device = parts[2].toULongLong();
            s.inode = parts[3].toULongLong();
            o.stamps << s;
        }
    }
    if (o.path.isEmpty()) return std::nullopt;  // a record cut short by a crash says nothing
    return o;
}

void removecopyorigin(const QString& workingcopy) { QFile::remove(originpathof(workingcopy)); }

bool originmatches(const CopyOrigin& origin, const QString& userfile) {
    if (QFileInfo(origin.path).absoluteFilePath() != QFileInfo(userfile).absoluteFilePath()) return false;
    const auto now = stampof(userfile);
    // A file that is gone has no stamp and so never matches.
    return now && origin.stamps.contains(*now);
}

}  // namespace gj::project
