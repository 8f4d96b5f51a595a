// Working-copy locks, the sweep of copies this run let go of and the
// cleaning of the program folder at start.
#include "app/working_copy.h"

#include <QProcess>

#include "platform/db/database.h"
#include "platform/files/file_lock.h"
#include "project/file_companions.h"
#include "startup_test_util.h"
#include "support/crashed_database.h"

namespace {

using gj::app::sweepworkingcopies;
using gj::app::WorkingCopyLock;

class WorkingCopyTest : public ::testing::Test {
protected:
    void TearDown() override { gj::app::cleardiscardable(); }
};

TEST_F(WorkingCopyTest, OneHolderAtATimeAndTheLockComesBeforeTheCopy) {
    const QString copy = gj::test::writeHomeFile("~$demo.vxqd", "db");
    WorkingCopyLock first;
    ASSERT_TRUE(first.acquire(copy));
    EXPECT_TRUE(first.isLocked());
    EXPECT_TRUE(WorkingCopyLock::isHeld(copy));
    WorkingCopyLock second;
    EXPECT_FALSE(second.acquire(copy));

    // Moving hands the lock over; releasing frees the copy.
    WorkingCopyLock moved = std::move(first);
    EXPECT_FALSE(first.isLocked());
    EXPECT_TRUE(WorkingCopyLock::isHeld(copy));
    moved.release();
    EXPECT_FALSE(WorkingCopyLock::isHeld(copy));
    EXPECT_TRUE(second.acquire(copy));

    // A copy not made yet is locked first, so two openings cannot both make it.
    const QString missing = gj::test::programFolder() + "/~$missing.vxqd";
    WorkingCopyLock maker;
    ASSERT_TRUE(maker.acquire(missing));
    EXPECT_FALSE(WorkingCopyLock().acquire(missing));
    EXPECT_FALSE(QFile::exists(missing));
    maker.release();
    EXPECT_FALSE(QFile::exists(WorkingCopyLock::lockpath(missing)));
}

TEST_F(WorkingCopyTest, SweepDeletesOnlyCopiesLetGoOfThatNobodyHolds) {
    const QString declined = gj::test::writeHomeFile("~$declined.vxqd", "db");
    const QString journal = gj::test::writeHomeFile("~$declined.vxqd-journal", "j");
    const QString closed = gj::test::writeHomeFile("~$Upper.VXQD", "db");
    const QString held = gj::test::writeHomeFile("~$held.vxqd", "db");
    const QString unsaved = gj::test::writeHomeFile("~$unsaved.vxqd", "db");  // another project's work
    const QString user = gj::test::writeHomeFile("project.vxqd", "db");
    const QString other = gj::test::writeHomeFile("~$notes.txt", "x");
    const QString stale = gj::test::writeHomeFile("~$gone.vxqd.lock", "");
    for (const QString& c : {declined, closed, held}) gj::app::markdiscardable(c);
    WorkingCopyLock lock;
    ASSERT_TRUE(lock.acquire(held));

    const auto result = sweepworkingcopies(gj::test::programFolder());
    EXPECT_EQ(result.deleted.size(), 2);
    EXPECT_TRUE(result.deleted.contains(declined));
    EXPECT_TRUE(result.deleted.contains(closed));
    EXPECT_EQ(result.kept, QStringList{held});
    EXPECT_FALSE(QFile::exists(declined));
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_FALSE(QFile::exists(closed));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(unsaved));
    EXPECT_TRUE(QFile::exists(user));
    EXPECT_TRUE(QFile::exists(other));

    lock.release();
    EXPECT_EQ(sweepworkingcopies(gj::test::programFolder()).deleted, QStringList{held});
    EXPECT_FALSE(QFile::exists(held));
    // A copy taken up again is no longer let go of.
    gj::app::markdiscardable(unsaved);
    gj::app::unmarkdiscardable(unsaved);
    EXPECT_TRUE(sweepworkingcopies(gj::test::programFolder()).deleted.isEmpty());
    EXPECT_TRUE(QFile::exists(unsaved));
}

// A lock held by another running process keeps the copy; once that process
// ends (as after a crash) a copy let go of is swept.
TEST_F(WorkingCopyTest, LockOfAnotherProcess) {
    const QString copy = gj::test::writeHomeFile("~$shared.vxqd", "db");
    gj::app::markdiscardable(copy);
    QProcess holder;
    // The holder locks the lock file on a descriptor the sleeping process
    // keeps; the path is passed as an argument, not pasted into the script.
    // It says so once the lock is taken, so a slow start on a busy machine
    // is waited for rather than guessed at.
    holder.start("sh", {"-c", "exec 9>>\"$1\" && flock -n -x 9 && echo locked && exec sleep 30", "sh",
                        WorkingCopyLock::lockpath(copy)});
    if (!holder.waitForStarted(5000)) GTEST_SKIP() << "no shell to hold a lock";
    QByteArray said;
    while (!said.contains("locked") && holder.waitForReadyRead(30000)) said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("locked")) << "the holder did not take the lock";
    ASSERT_TRUE(WorkingCopyLock::isHeld(copy));
    EXPECT_EQ(sweepworkingcopies(gj::test::programFolder()).kept, QStringList{copy});
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_FALSE(WorkingCopyLock().acquire(copy));
    holder.kill();
    holder.waitForFinished(5000);
    EXPECT_EQ(sweepworkingcopies(gj::test::programFolder()).deleted, QStringList{copy});
}

TEST_F(WorkingCopyTest, StartRemovesWhatKilledWritesLeftAndRollsBackJournals) {
    const QString home = gj::test::programFolder();
    // A copy whose last transaction a crash cut off: its journal holds the
    // pages as they were before.
    const QString clean = home + "/clean.vxqd";
    {
        gj::db::Database d;
        d.open(clean, gj::db::OpenMode::Create);
        d.execute("CREATE TABLE t (mc Text)");
        d.execute("INSERT INTO t (mc) VALUES ('已提交')");
    }
    const QString copy = home + "/~$工程~0000000a.vxqd";
    gj::test::makecrashedcopy(clean, copy, "t", 300);
    const QString journal = copy + "-journal";
    ASSERT_TRUE(QFile::exists(journal));
    const QString saving = gj::test::writeHomeFile("~$工程~0000000a.vxqd.saving", "part");
    const QString savingjournal = gj::test::writeHomeFile("~$工程~0000000a.vxqd.saving-journal", "j");
    const QString orphan = gj::test::writeHomeFile("~$走了~0000000b.vxqd.origin", "path=/x\n");
    const QString lockfile = gj::test::writeHomeFile("~$走了~0000000b.vxqd.lock", "");
    // Another instance writing its copy right now keeps its temporary file.
    const QString busy = gj::test::writeHomeFile("~$忙~0000000c.vxqd.saving", "part");
    WorkingCopyLock other;
    ASSERT_TRUE(other.acquire(home + "/~$忙~0000000c.vxqd"));

    const gj::app::StartCleaning c = gj::app::cleanprogramfolder(home);
    EXPECT_FALSE(QFile::exists(saving));
    EXPECT_FALSE(QFile::exists(savingjournal));
    EXPECT_FALSE(QFile::exists(orphan));
    EXPECT_FALSE(QFile::exists(lockfile));
    EXPECT_TRUE(QFile::exists(busy));
    EXPECT_TRUE(QFile::exists(copy));  // working copies stay for recovery
    EXPECT_EQ(c.removed.size(), 4);
    // The copy holds its last committed state, with no journal beside it.
    EXPECT_EQ(c.rolledback, QStringList{copy});
    EXPECT_FALSE(QFile::exists(journal));
    gj::db::Database d;
    d.open(copy, gj::db::OpenMode::ReadOnly);
    EXPECT_EQ(d.scalar("SELECT group_concat(mc) FROM t").toString(), QStringLiteral("已提交"));
    EXPECT_TRUE(d.integrityOk());
}

TEST_F(WorkingCopyTest, StartRemovesTheNewProjectsOfKilledImportsButNotOfRunningOnes) {
    const QString home = gj::test::programFolder();
    const QString mine = home + "/我的工程文件";
    QDir().mkpath(mine);
    const QString user = gj::test::writeHomeFile("我的工程文件/站.vxqd", "the user's file");
    // What a killed import left: its new project, journal and free lock.
    gj::test::writeHomeFile("我的工程文件/~$站.vxqd.importing", "part");
    gj::test::writeHomeFile("我的工程文件/~$站.vxqd.importing-journal", "j");
    gj::test::writeHomeFile("我的工程文件/~$站.vxqd.importing.lock", "");
    // Another program importing right now holds its new project.
    const QString running = gj::test::writeHomeFile("我的工程文件/~$所.vxqd.importing", "part");
    gj::files::FileLock other;
    ASSERT_TRUE(other.acquire(gj::project::importinglockof(running)));

    gj::app::cleanprogramfolder(home);
    EXPECT_EQ(QDir(mine).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"~$所.vxqd.importing", "~$所.vxqd.importing.lock", "站.vxqd"}));
    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's file"));
}

}  // namespace
