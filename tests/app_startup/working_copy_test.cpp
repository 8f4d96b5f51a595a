// Working-copy locks and the sweep of left-over working copies.
#include "app/working_copy.h"

#include <QProcess>
#include <QThread>

#include "startup_test_util.h"

namespace {

using gj::app::sweepworkingcopies;
using gj::app::WorkingCopyLock;

TEST(WorkingCopyLockTest, OneHolderAtATime) {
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
    EXPECT_FALSE(second.acquire(gj::test::programFolder() + "/~$missing.vxqd"));
    EXPECT_FALSE(second.isLocked());
}

TEST(WorkingCopyLockTest, SweepDeletesOnlyUnlockedCopies) {
    const QString free1 = gj::test::writeHomeFile("~$free.vxqd", "db");
    const QString journal = gj::test::writeHomeFile("~$free.vxqd-journal", "j");
    const QString free2 = gj::test::writeHomeFile("~$Upper.VXQD", "db");
    const QString held = gj::test::writeHomeFile("~$held.vxqd", "db");
    const QString user = gj::test::writeHomeFile("project.vxqd", "db");
    const QString other = gj::test::writeHomeFile("~$notes.txt", "x");
    const QString stale = gj::test::writeHomeFile("~$gone.vxqd.lock", "");
    WorkingCopyLock lock;
    ASSERT_TRUE(lock.acquire(held));

    const auto result = sweepworkingcopies(gj::test::programFolder());
    EXPECT_EQ(result.deleted.size(), 2);
    EXPECT_TRUE(result.deleted.contains(free1));
    EXPECT_TRUE(result.deleted.contains(free2));
    EXPECT_EQ(result.kept, QStringList{held});
    EXPECT_FALSE(QFile::exists(free1));
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_FALSE(QFile::exists(free2));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(user));
    EXPECT_TRUE(QFile::exists(other));

    lock.release();
    EXPECT_EQ(sweepworkingcopies(gj::test::programFolder()).deleted, QStringList{held});
    EXPECT_FALSE(QFile::exists(held));
}

// A lock held by another running process keeps the copy; once that process
// ends (as after a crash) the copy is swept.
TEST(WorkingCopyLockTest, LockOfAnotherProcess) {
    const QString copy = gj::test::writeHomeFile("~$shared.vxqd", "db");
    QProcess holder;
    // The holder locks the lock file on a descriptor the sleeping process
    // keeps; the path is passed as an argument, not pasted into the script.
    holder.start("sh", {"-c", "exec 9>>\"$1\" && flock -n -x 9 && exec sleep 30", "sh",
                        WorkingCopyLock::lockpath(copy)});
    if (!holder.waitForStarted(5000)) GTEST_SKIP() << "no shell to hold a lock";
    for (int i = 0; i < 100 && !WorkingCopyLock::isHeld(copy); ++i) QThread::msleep(20);
    ASSERT_TRUE(WorkingCopyLock::isHeld(copy));
    EXPECT_EQ(sweepworkingcopies(gj::test::programFolder()).kept, QStringList{copy});
    EXPECT_TRUE(QFile::exists(copy));
    holder.kill();
    holder.waitForFinished(5000);
    EXPECT_EQ(sweepworkingcopies(gj::test::programFolder()).deleted, QStringList{copy});
}

}  // namespace
