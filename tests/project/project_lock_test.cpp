// The owner a lock beside a project file names: the user as the system
// knows the process's user, whatever the environment says.
#include "project/project_lock.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "project/file_companions.h"
#include "support/test_support.h"

using namespace gj;

namespace {

QString systemuser() {
    const passwd* p = ::getpwuid(::geteuid());
    return p && p->pw_name ? QString::fromLocal8Bit(p->pw_name) : QString();
}

// Sets or unsets environment variables for one test, and puts them back.
class Environment {
public:
    void set(const char* name, const std::optional<QByteArray>& value) {
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~Environment() {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second) qputenv(it->first, *it->second);
            else qunsetenv(it->first);
        }
    }

private:
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

}  // namespace

TEST(ProjectLockOwner, TheUserComesFromTheSystem) {
    const QString expected = systemuser();
    ASSERT_FALSE(expected.isEmpty()) << "this machine names no user for the test's process";
    struct Case {
        std::optional<QByteArray> user, logname, username;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},   // a service or a cron job: nothing set
        {QByteArray(), QByteArray(), QByteArray()},   // set but empty
        {QByteArray("somebody-else"), std::nullopt, std::nullopt},
        {std::nullopt, QByteArray("another"), QByteArray("third")},
    };
    for (const Case& c : cases) {
        Environment env;
        env.set("USER", c.user);
        env.set("LOGNAME", c.logname);
        env.set("USERNAME", c.username);
        EXPECT_EQ(project::thislockowner().user, expected);

        // The lock file beside a project says so, and the question another
        // program asks names that user.
        const QString file = QDir(test::tempDir()).filePath(QStringLiteral("工程.vxqd"));
        QFile(file).open(QIODevice::WriteOnly);
        project::ProjectLock lock;
        ASSERT_EQ(lock.acquire(file, {}), project::ProjectLock::Outcome::Taken);
        const auto owner = project::readlockowner(project::locknameof(file));
        ASSERT_TRUE(owner.has_value());
        EXPECT_EQ(owner->user, expected);
        EXPECT_TRUE(project::projectlockquestion(file, owner).contains(QStringLiteral("已被 ") + expected + QLatin1Char(' ')));
    }
}
