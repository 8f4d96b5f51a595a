// Where a takeoff database goes: the open project after its question, or a
// new project from the region's template for the file's main library and
// kind; every refusal comes before anything is written.
#include <QDir>
#include <QFile>

#include "exchange/takeoff/takeoff_database.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"
#include "takeoff_fixture.h"

namespace gj::test {
namespace {

class TakeoffTargetTest : public ::testing::Test {
protected:
    QString home, file;
    db::Database region;
    void SetUp() override {
        home = tempDir();
        QDir(home).mkpath(QStringLiteral("模板文件"));
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"),
                                home + QStringLiteral("/模板文件/演示清单计价.vxqd")));
        file = takeofffile();
        region.openMemory();
        region.execute(QStringLiteral("CREATE TABLE filegl (dek TEXT, jjlb INTEGER, file TEXT)"));
    }
    exchange::TakeoffTarget target(int kind, project::ProjectSession* current = nullptr) {
        return exchange::takeofftarget(current, file, kind, home, &region, [](const QString&) { return false; });
    }
    QString newfile() const { return home + QStringLiteral("/我的工程文件/教学楼.vxqd"); }
};

TEST_F(TakeoffTargetTest, ANewProjectComesFromTheTemplateOfTheLibraryAndKind) {
    // No row for the main library and kind.
    region.execute(QStringLiteral("INSERT INTO filegl VALUES ('演示建筑装饰定额', 1, '演示清单计价')"));
    EXPECT_FALSE(target(2).go);
    EXPECT_EQ(prompts().texts(), QStringList{exchange::kTakeoffNoTemplateRow});
    // A row naming a template that is not there.
    prompts().clear();
    region.execute(QStringLiteral("INSERT INTO filegl VALUES ('演示建筑装饰定额', 2, '没有的模板')"));
    EXPECT_FALSE(target(2).go);
    EXPECT_EQ(prompts().texts(), QStringList{exchange::kTakeoffNoTemplateFile});
    EXPECT_FALSE(QFileInfo::exists(newfile()));
    // The kind's own row: the template, and the file's title as the new
    // project's name; nothing is written before the rows go in.
    prompts().clear();
    const exchange::TakeoffTarget made = target(1);
    EXPECT_TRUE(made.go);
    EXPECT_EQ(made.newproject, newfile());
    EXPECT_EQ(made.templatefile, home + QStringLiteral("/模板文件/演示清单计价.vxqd"));
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(newfile()));
}

TEST_F(TakeoffTargetTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    region.execute(QStringLiteral("INSERT INTO filegl VALUES ('演示建筑装饰定额', 1, '演示清单计价')"));
    QDir(home).mkpath(QStringLiteral("我的工程文件"));
    QFile old(newfile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("mine");
    old.close();
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(target(1).go);
    EXPECT_EQ(prompts().texts(), QStringList{exchange::takeoffreplacequestion(QStringLiteral("教学楼"))});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("mine"));
    old.close();
    // A file open in a window is never replaced.
    prompts().clear();
    EXPECT_FALSE(exchange::takeofftarget(nullptr, file, 1, home, &region, [](const QString&) { return true; }).go);
    EXPECT_EQ(prompts().texts().size(), 1);
}

TEST_F(TakeoffTargetTest, TheOpenProjectAfterItsQuestion) {
    project::ProjectSession s(0);
    newprojectdb(s);
    s.projectpath = tempDir() + QStringLiteral("/开着的.vxqd");
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(target(1, &s).go);
    prompts().answer(ui::Answer::Yes);
    const exchange::TakeoffTarget t = target(1, &s);
    EXPECT_TRUE(t.go);
    EXPECT_TRUE(t.newproject.isEmpty());
    EXPECT_EQ(prompts().texts(), QStringList(2, exchange::kTakeoffIntoOpen));
}

}  // namespace
}  // namespace gj::test
