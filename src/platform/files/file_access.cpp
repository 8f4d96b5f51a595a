/*
 * Finds out why a file cannot be read by trying it, and words the answer for the user. readproblem
 * asks stat first, then opens the file; unreadable and closedtext pass its result to
 * readproblemtext with the absolute native path. closedtext speaks up for the two permission cases
 * and leaves the rest to its caller.
 */
#include "platform/files/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gj::files {

ReadProblem readproblem(const QString& path) {
    if (path.isEmpty()) return ReadProblem::Missing;
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    // stat needs no right to the file itself, just to the folders on the way, so EACCES here means
    // a closed folder.
    if (::stat(name.constData(), &st) != 0)
        return errno == EACCES ? ReadProblem::FolderClosed
                               : (errno == ENOENT || errno == ENOTDIR ? ReadProblem::Missing : ReadProblem::Other);
    if (S_ISDIR(st.st_mode)) return ReadProblem::IsFolder;
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // The file was found by stat, so a refusal now concerns the file itself.
    if (fd < 0) return errno == EACCES || errno == EPERM ? ReadProblem::FileClosed : ReadProblem::Other;
    ::close(fd);
    return ReadProblem::None;
}

QString readproblemtext(ReadProblem problem, const QString& shown) {
    switch (problem) {
        case ReadProblem::None:
            return {};
        case ReadProblem::Missing:
            return QStringLiteral("文件[%1]不存在。").arg(shown);
        case ReadProblem::FolderClosed:
            return QStringLiteral("没有权限读取文件[%1]：当前用户不能进入它所在的文件夹。").arg(shown);
        case ReadProblem::FileClosed:
            return QStringLiteral("没有权限读取文件[%1]：当前用户不能读这个文件。").arg(shown);
        case ReadProblem::IsFolder:
            return QStringLiteral("[%1]是一个文件夹，不是文件。").arg(shown);
        case ReadProblem::Other:
            break;
    }
    return QStringLiteral("文件[%1]不能读取（磁盘或网络故障）。").arg(shown);
}

QString unreadable(const QString& path) {
    return readproblemtext(readproblem(path), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString closedtext(const QString& path) {
    const ReadProblem problem = readproblem(path);
    if (problem != ReadProblem::FolderClosed && problem != ReadProblem::FileClosed) return {};
    return readproblemtext(problem, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

}  // namespace gj::files
