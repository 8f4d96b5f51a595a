// Copying a project file between the user's file and the working copy.
#include "project/project_copy.h"

#include <QDir>
#include <QFile>

#include "platform/db/database.h"
#include "project/project_error.h"
#include "project/project_schema.h"
#include "support/test_support.h"

using namespace gj;

namespace {

QString makeProject(const QString& path, const QString& name) {
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    d.execute("INSERT INTO tjb (id, glid, mc) VALUES (1, 3, ?)", {name});
    d.close();
    return path;
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString rowName(const QString& path) {
    db::Database d;
    d.open(path, db::OpenMode::ReadOnly);
    return d.scalar("SELECT mc FROM tjb WHERE id=1").toString();
}

// Nothing but the files the test put there stays in the folder.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(CopyProjectFile, ReplacesTheTargetWithACheckedCopy) {
    const QString dir = gj::test::tempDir();
    const QString from = makeProject(QDir(dir).filePath("~$演示.vxqd"), "新数据");
    const QString to = makeProject(QDir(dir).filePath("演示.vxqd"), "旧数据");
    project::copyprojectfile(from, to);
    EXPECT_EQ(rowName(to), QStringLiteral("新数据"));
    EXPECT_TRUE(project::checkprojectfile(to).ok());
    EXPECT_EQ(filesIn(dir), (QStringList{"~$演示.vxqd", "演示.vxqd"}));
}

TEST(CopyProjectFile, CopiesAnOpenWorkingCopyAsCommitted) {
    const QString dir = gj::test::tempDir();
    const QString work = makeProject(QDir(dir).filePath("~$a.vxqd"), "一");
    db::Database open;
    open.open(work, db::OpenMode::ReadWrite);
    open.execute("UPDATE tjb SET mc='二' WHERE id=1");
    const QString to = QDir(dir).filePath("a.vxqd");
    project::copyprojectfile(open, to);  // through the open handle
    EXPECT_EQ(rowName(to), QStringLiteral("二"));
    open.execute("UPDATE tjb SET mc='三' WHERE id=1");
    project::copyprojectfile(work, to);  // by path while it stays open
    EXPECT_EQ(rowName(to), QStringLiteral("三"));
    EXPECT_EQ(open.scalar("SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("三"));
}

TEST(CopyProjectFile, AFailureLeavesTheTargetUntouchedAndNamesTheFile) {
    const QString dir = gj::test::tempDir();
    const QString to = makeProject(QDir(dir).filePath("user.vxqd"), "用户数据");
    const QByteArray before = bytes(to);

    const QString textFile = QDir(dir).filePath("text.vxqd");
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        f.write("this is no database, only text that looks long enough to be read");
    }
    const QString notProject = QDir(dir).filePath("other.db");
    {
        db::Database d;
        d.open(notProject, db::OpenMode::Create);
        d.execute("CREATE TABLE t (a)");
    }
    struct Case {
        const char* what;
        QString from;
        QString to;
        QString named;
    };
    const QList<Case> cases = {
        {"missing source", QDir(dir).filePath("missing.vxqd"), to, "missing.vxqd"},
        {"text file", textFile, to, "text.vxqd"},
        {"database without tjb and zjb", notProject, to, "other.db"},
        {"source is the target", to, to, "user.vxqd"},
        {"target folder missing", to, QDir(dir).filePath("nowhere/user.vxqd"), "nowhere"},
    };
    const QStringList filesBefore = filesIn(dir);
    for (const auto& c : cases) {
        try {
            project::copyprojectfile(c.from, c.to);
            ADD_FAILURE() << c.what << ": copied";
        } catch (const project::ProjectError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_EQ(bytes(to), before) << c.what;
        EXPECT_EQ(filesIn(dir), filesBefore) << c.what << ": a temporary file was left";
    }
}

}  // namespace
