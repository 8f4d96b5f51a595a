#pragma once
// Files closed to the user who runs the program. Root reads every file
// whatever its mode, so a test run as root looks at such files as another
// user: AsAnotherUser takes the effective ids of "nobody" while it lives
// (root keeps its real and saved ids and takes its own back afterwards).
// Anyone else already is such a user.
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

namespace gj::test {

class AsAnotherUser {
public:
    AsAnotherUser() {
        if (::geteuid() != 0) return;
        m_switched = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        if (!m_switched) (void)::setegid(0);
    }
    ~AsAnotherUser() {
        if (!m_switched) return;
        (void)::seteuid(0);
        (void)::setegid(0);
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool m_switched = false;
};

// Under `parent`, made a folder every user may enter (a test's temporary
// folder is its owner's alone): a file in a folder no user may enter, and
// a file no user may read (root aside), opened again when it goes.
struct ClosedFiles {
    explicit ClosedFiles(const QString& parent, const QString& name, const QByteArray& content) {
        ::chmod(QFile::encodeName(parent).constData(), 0755);
        const QDir dir(parent);
        dir.mkpath(QStringLiteral("关闭的文件夹"));
        infolder = dir.filePath(QStringLiteral("关闭的文件夹/") + name);
        closed = dir.filePath(QStringLiteral("只属于别人的") + name);
        for (const QString& path : {infolder, closed}) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
        folder = dir.filePath(QStringLiteral("关闭的文件夹"));
        ::chmod(QFile::encodeName(folder).constData(), 0);
        ::chmod(QFile::encodeName(closed).constData(), 0);
    }
    ~ClosedFiles() {
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ::chmod(QFile::encodeName(closed).constData(), 0600);
    }
    ClosedFiles(const ClosedFiles&) = delete;
    ClosedFiles& operator=(const ClosedFiles&) = delete;
    QString folder;
    QString infolder;  // in a folder another user may not enter
    QString closed;    // a file another user may not read
};

}  // namespace gj::test
