#include "project/project_lock.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <vector>

#include "project/file_companions.h"

namespace gj::project {
namespace {

// The login name of the process's user as the system knows it; the
// environment can be unset or say anything (a service, sudo, a desktop
// starter), so it is only asked when the system has no entry.
QString username() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty()) return v;
    }
    return QString();
}

QByteArray ownertext(const LockOwner& o) {
    return QStringLiteral("user=%1\nhost=%2\npid=%3\nsince=%4\n")
        .arg(o.user, o.host, QString::number(o.pid), o.since.toString(Qt::ISODate))
        .toUtf8();
}

bool sameowner(const LockOwner& a, const LockOwner& b) { return a.host == b.host && a.pid == b.pid; }

// Whether a process of this machine still runs.
bool running(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

LockOwner thislockowner() {
    return LockOwner{username(), QSysInfo::machineHostName(), qint64(::getpid()), QDateTime::currentDateTime()};
}

std::optional<LockOwner> readlockowner(const QString& lockpath) {
    QFile f(lockpath);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.read(4096);
    LockOwner o;
    bool any = false;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("user")) o.user = value;
        else if (key == QLatin1String("host")) o.host = value;
        else if (key == QLatin1String("pid")) o.pid = value.toLongLong();
        else if (key == QLatin1String("since")) o.since = QDateTime::fromString(value, Qt::ISODate);
        else continue;
        any = true;
    }
    if (!any) return std::nullopt;
    return o;
}

QString projectlockquestion(const QString& file, const std::optional<LockOwner>& owner) {
    const QString name = QDir::toNativeSeparators(file);
    const QString tail = QStringLiteral("\n两处同时修改并保存时，后保存的会覆盖先保存的。是否仍然打开？");
    if (!owner) return QStringLiteral("工程文件[%1]正被另一个程序使用。").arg(name) + tail;
    return QStringLiteral("工程文件[%1]已被 %2 在计算机 %3 上打开（进程 %4，自 %5 起）。")
               .arg(name, owner->user.isEmpty() ? QStringLiteral("另一用户") : owner->user, owner->host,
                    QString::number(owner->pid),
                    owner->since.isValid() ? owner->since.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                           : QStringLiteral("?")) +
           tail;
}

ProjectLock::~ProjectLock() { release(); }

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
    if (this != &other) {
        release();
        m_lock = std::move(other.m_lock);
        m_file = std::move(other.m_file);
        m_owner = std::move(other.m_owner);
    }
    return *this;
}

ProjectLock::Outcome ProjectLock::acquire(const QString& file,
                                          const std::function<bool(const std::optional<LockOwner>&)>& openanyway) {
    release();
    const QString lockpath = locknameof(file);
    const std::optional<LockOwner> before = readlockowner(lockpath);
    const LockOwner me = thislockowner();
    auto ask = [&] { return openanyway && openanyway(before); };

    if (!m_lock.acquire(lockpath)) {
        // A running program holds it, or no lock file can be made here.
        if (!QFileInfo::exists(lockpath)) return Outcome::Unlocked;
        return ask() ? Outcome::Shared : Outcome::Declined;
    }
    // Nobody holds the flock. A file naming a process that still runs here
    // (a file system without flock), or a program on another machine, is
    // someone else's open project all the same.
    bool theirs = false;
    if (before && !sameowner(*before, me))
        theirs = before->host != me.host || running(before->pid);
    if (theirs && !ask()) {
        m_lock.release(false);  // their lock file stays as it is
        return Outcome::Declined;
    }
    m_file = file;
    m_owner = me;
    m_lock.write(ownertext(me));
    return theirs ? Outcome::Shared : Outcome::Taken;
}

void ProjectLock::release() {
    if (!m_lock.isLocked()) return;
    // A lock file that names another program by now is theirs: it stays.
    const std::optional<LockOwner> now = readlockowner(m_lock.path());
    m_lock.release(!now || sameowner(*now, m_owner));
    m_file.clear();
}

}  // namespace gj::project
