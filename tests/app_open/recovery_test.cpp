// Recovery of the working copies a crash left behind.
#include "app/recovery.h"

#include "app/open_project.h"
#include "app/working_copy.h"
#include "project/copy_origin.h"
#include "app_open_fixture.h"

using namespace gj;
using gj::test::AppOpenFixture;
using gj::test::prompts;

// The part after the last ~ goes only when it has the form of a path hash, like the eight hex
// digits 0a1b2c3d. The word beta does not, so it stays in the title together with its ~.
TEST(RecoveryTitle, StripsThePrefixThePathHashAndTheExtension) {
    EXPECT_EQ(app::recoverytitle("~$综合楼~0a1b2c3d.vxqd"), QStringLiteral("综合楼"));
    EXPECT_EQ(app::recoverytitle("~$综合楼.vxqd"), QStringLiteral("综合楼"));    // an older copy
    EXPECT_EQ(app::recoverytitle("~$楼~beta.vxqd"), QStringLiteral("楼~beta"));  // not a hash
}

TEST_F(AppOpenFixture, OnlyCopiesNobodyHoldsAreOffered) {
    const QString home = gj::test::programFolder();
    const QString free = project(home, "~$空闲~00000001.vxqd");
    const QString held = project(home, "~$占用~00000002.vxqd");
    // An ordinary project without the ~$ prefix stands beside the two copies, so the list size of
    // 1 below proves two exclusions at once: this file by its name and the held copy by its lock.
    project(home, "普通.vxqd");
    app::WorkingCopyLock lock;
    ASSERT_TRUE(lock.acquire(held));
    const QList<app::RecoverableCopy> list = app::listrecoverable(home);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].path, QFileInfo(free).absoluteFilePath());
    EXPECT_EQ(list[0].title, QStringLiteral("空闲"));
    EXPECT_TRUE(list[0].size.endsWith("KB"));
}

TEST_F(AppOpenFixture, RecoveryMovesCopiesIntoMyProjectsBackingUpWhatWasThere) {
    const QString home = gj::test::programFolder();
    const QString a = project(home, "~$甲~00000001.vxqd",
                              [](db::Database& d) { project::writextxx(d, "标记", "恢复的甲"); });
    const QString b = project(home, "~$乙~00000002.vxqd");
    const QString mine = home + "/我的工程文件";
    const QString existing =
        project(mine, "甲.vxqd", [](db::Database& d) { project::writextxx(d, "标记", "旧的甲"); });
    // Taken before the recovery, because afterwards this path holds the recovered copy. The same
    // digest under 恢复前备份 then shows that the old file's content reached the backup unaltered.
    const QByteArray olddigest = digest(existing);

    const auto result = app::recovercopies(home, {app::listrecoverable(home)});
    EXPECT_EQ(result.restored.size(), 2);
    EXPECT_TRUE(result.kept.isEmpty());
    // Recovery moves the copies: were they left in the program folder, the next listing would
    // offer them again.
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(mine + "/乙.vxqd"));
    EXPECT_EQ(digest(home + "/备份文件/恢复前备份/甲.vxqd"), olddigest);
    db::Database d;
    d.open(mine + "/甲.vxqd", db::OpenMode::ReadOnly);
    // Both versions of 甲 carry the same key with different texts, so the value read tells which
    // one now has the name: 恢复的甲 came from the copy, 旧的甲 would be the replaced file.
    EXPECT_EQ(project::readxtxx(d, "标记"), QStringLiteral("恢复的甲"));
}

TEST_F(AppOpenFixture, ADamagedOrTakenCopyStaysWhereItIs) {
    const QString home = gj::test::programFolder();
    // This file is plain text under a working copy's name. It is listed all the same, as the size
    // of 2 below shows; the damage comes out when recovery tries to use it.
    const QString broken = home + "/~$坏~00000003.vxqd";
    {
        // The inner block closes the file, which flushes the text to disk before the listing and
        // the recovery look at it.
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write("not a project");
    }
    const QString taken = project(home, "~$忙~00000004.vxqd");
    const QList<app::RecoverableCopy> list = app::listrecoverable(home);
    ASSERT_EQ(list.size(), 2);
    app::WorkingCopyLock other;  // another instance opens one meanwhile
    // The lock is taken after the listing, so the list is already out of date here. Recovery has
    // to ask for the lock itself and cannot rely on the copy having been free when it was offered.
    ASSERT_TRUE(other.acquire(taken));
    const auto result = app::recovercopies(home, list);
    EXPECT_TRUE(result.restored.isEmpty());
    EXPECT_EQ(result.kept.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(broken));
    EXPECT_TRUE(QFileInfo::exists(taken));
    EXPECT_FALSE(QFileInfo::exists(home + "/我的工程文件/坏.vxqd"));
    // Two copies are kept but one message appears: the taken copy is passed over silently.
    ASSERT_EQ(prompts().texts().size(), 1);  // the damaged copy is told, by its title first
    EXPECT_TRUE(prompts().texts()[0].startsWith(QStringLiteral("恢复工程文件失败：坏\n"))) << prompts().texts()[0].toStdString();
}

// A copy's own name may carry a shortened title; its origin record has the
// whole one, which recovery uses.
TEST_F(AppOpenFixture, RecoveryTakesTheTitleFromTheCopysOrigin) {
    const QString home = gj::test::programFolder();
    const QString title = QString(80, QChar(0x697c));
    const QString user = gj::test::tempDir() + "/" + title + ".vxqd";
    // The helper wants a name relative to the folder, so the program folder and the slash after it
    // are cut from the full path.
    const QString copy = project(home, app::workingcopyfor(home, user).mid(home.size() + 1));
    // Guards the premise: if the copy's name carried all 80 characters, the title check below
    // would pass without the origin record being read.
    EXPECT_NE(app::recoverytitle(QFileInfo(copy).fileName()), title);
    project::writecopyorigin(copy, {user, {}});
    const QList<app::RecoverableCopy> list = app::listrecoverable(home);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].title, title);
    // The copy of a file about to be opened from the command line is not offered.
    EXPECT_TRUE(app::listrecoverable(home, {copy}).isEmpty());
}

TEST_F(AppOpenFixture, DeclinedCopiesGoWithTheSweepTheOthersStay) {
    const QString home = gj::test::programFolder();
    const QString a = project(home, "~$甲~00000001.vxqd");
    const QString b = project(home, "~$乙~00000002.vxqd");
    const QList<app::RecoverableCopy> list = app::listrecoverable(home);
    ASSERT_EQ(list.size(), 2);
    // Picks 甲 by its title so that the test does not depend on the order of the listing.
    const app::RecoverableCopy declined = list[0].title == QStringLiteral("甲") ? list[0] : list[1];
    app::declinerecovery({declined});
    // Declining just marks the copy; the file is deleted by the sweep, which reports it here. 乙
    // was offered too but not declined, so it survives.
    EXPECT_EQ(app::sweepworkingcopies(home).deleted, QStringList{QFileInfo(a).absoluteFilePath()});
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
}
