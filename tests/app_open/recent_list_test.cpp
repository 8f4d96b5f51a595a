// The recent-file list of the region database and the main menu's tools.
#include "app/recent_list.h"

#include <QFile>

#include "app/app_state.h"
#include "app/region_database.h"
#include "app_open_fixture.h"

using namespace gj;
using gj::test::AppOpenFixture;

namespace {
// All times share one date and hour, so the minute alone decides which entry is newer. It must be
// 0 to 59 to make a valid QTime.
QDateTime at(int minute) { return QDateTime(QDate(2024, 5, 1), QTime(10, minute)); }
}  // namespace

TEST_F(AppOpenFixture, RowsAreKeyedByPathAndReopeningOnlyUpdatesTheTime) {
    // Both files are called x.vxqd, so a list keyed by title would merge them into one row.
    const QString a = project(gj::test::tempDir() + "/A", "x.vxqd");
    const QString b = project(gj::test::tempDir() + "/B", "x.vxqd");
    EXPECT_TRUE(app::addrecent(*sys, a, at(1)));
    EXPECT_TRUE(app::addrecent(*sys, b, at(2)));
    EXPECT_TRUE(app::addrecent(*sys, a, at(3)));
    // Reopening a keeps its row and id, so a still comes first by id although its time is now the
    // latest.
    db::Recordset rs = sys->query("SELECT id, mc, path, timer FROM filelist ORDER BY id");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.text("path"), a);
    EXPECT_EQ(rs.text("mc"), QStringLiteral("x"));
    EXPECT_EQ(rs.text("timer"), QStringLiteral("2024-05-01 10:03:00"));
    rs.moveNext();
    EXPECT_EQ(rs.text("path"), b);
    // Newest first: a, then b.
    const app::RecentFill fill = app::fillrecentlist(*sys);
    // By time the order is a at 10:03, then b at 10:02.
    ASSERT_EQ(fill.items.size(), 2);
    EXPECT_EQ(fill.items[0].path, a);
    EXPECT_EQ(fill.items[1].path, b);
}

TEST_F(AppOpenFixture, UntitledProjectsAreNeverListed) {
    const QString u = project(gj::test::tempDir(), "未命名工程.vxqd");
    EXPECT_FALSE(app::addrecent(*sys, u, at(1)));
    EXPECT_EQ(recentrows(), 0);
}

TEST_F(AppOpenFixture, TheCounterNeverRepeatsAnId) {
    struct Case {
        const char* name;
        QVariant counter;  // 保存编号; invalid: no row
        qint64 expected;
    };
    // The seeded row has id 7, so the new id is the larger of 8 and the counter. A counter of 3 is
    // behind and gives 8, while 20 is ahead and is used as it stands. Text that is no number
    // counts like a missing row.
    const QList<Case> cases = {
        {"no row", QVariant(), 8}, {"behind", "3", 8}, {"ahead", "20", 20}, {"not a number", "x", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so both tables are emptied first; otherwise ids and
        // counters would carry over.
        sys->execute("DELETE FROM filelist");
        sys->execute("DELETE FROM \"set\"");
        sys->execute("INSERT INTO filelist (id, mc, path, timer) VALUES (7, 'old', '/gone/old.vxqd', '')");
        if (c.counter.isValid())
            sys->execute("INSERT INTO \"set\" (mc, \"set\") VALUES ('保存编号', ?)", {c.counter});
        const QString f = project(gj::test::tempDir(), "新.vxqd");
        ASSERT_TRUE(app::addrecent(*sys, f, at(1)));
        EXPECT_EQ(sys->scalar("SELECT id FROM filelist WHERE path = ?", {f}).toLongLong(), c.expected);
        // The counter is stored as the next id to use: 9 after 8, 21 after 20.
        EXPECT_EQ(sys->scalar("SELECT \"set\" FROM \"set\" WHERE mc = '保存编号'").toString(),
                  QString::number(c.expected + 1));
        // An existing counter row is updated, not joined by a second one.
        EXPECT_EQ(sys->scalar("SELECT count(*) FROM \"set\" WHERE mc = '保存编号'").toInt(), 1);
    }
}

TEST_F(AppOpenFixture, FillingPurgesGoneFilesAndGivesFourMenuTools) {
    QStringList files;
    // Long enough that the caption of f0 has to be shortened.
    const QString longfolder = gj::test::tempDir() + "/很长的文件夹名称用来测试路径缩写/子目录";
    for (int n = 0; n < 5; ++n)
        files << project(n == 0 ? longfolder : gj::test::tempDir(), QStringLiteral("f%1.vxqd").arg(n));
    // Times run down from 10:10 for f0 to 10:06 for f4, so the expected order matches the index.
    for (int n = 0; n < 5; ++n) app::addrecent(*sys, files[n], at(10 - n));  // f0 newest
    const QString gone = project(gj::test::tempDir(), "gone.vxqd");
    // At 10:30 this would head the list if its row survived the missing file.
    app::addrecent(*sys, gone, at(30));
    QFile::remove(gone);
    sys->execute("INSERT INTO filelist (id, mc, path, timer) VALUES (99, 'txt', ?, '2024-05-01 11:00:00')",
                 {[&] {
                     // The text file must really exist, or its row would be purged and the test
                     // would not show that it is merely left out.
                     const QString t = gj::test::tempDir() + "/note.txt";
                     QFile(t).open(QIODevice::WriteOnly);
                     return t;
                 }()});

    const app::RecentFill fill = app::fillrecentlist(*sys);
    EXPECT_EQ(fill.purged, 1);
    EXPECT_EQ(sys->scalar("SELECT count(*) FROM filelist WHERE path = ?", {gone}).toInt(), 0);
    ASSERT_EQ(fill.items.size(), 5);  // the text file stays in the table but is not listed
    EXPECT_EQ(fill.items[0].path, files[0]);
    EXPECT_EQ(fill.items[0].title, QStringLiteral("f0"));
    EXPECT_TRUE(fill.items[0].size.endsWith("KB"));
    EXPECT_FALSE(fill.items[0].date.isEmpty());
    // Five files are listed but the menu takes only the first four.
    ASSERT_EQ(fill.tools.size(), 4);
    EXPECT_EQ(fill.tools[0].name, QStringLiteral("file1"));
    EXPECT_EQ(fill.tools[0].caption, "&1 " + files[0].left(12) + "..." + files[0].right(14));
    EXPECT_EQ(fill.tools[0].path, files[0]);
    EXPECT_EQ(fill.tools[3].path, files[3]);

    // The tools are computed first and put on the bars separately; file5 has no entry and stays
    // hidden.
    app::applyrecenttools(bars, fill.tools);
    for (int n = 1; n <= 4; ++n) {
        const app::ToolInstance* t = bars.tool(QStringLiteral("file%1").arg(n));
        EXPECT_TRUE(t->visible);
        EXPECT_EQ(t->path, files[n - 1]);
    }
    EXPECT_FALSE(bars.tool("file5")->visible);
}

// A project open in a window without its file (a new project before its
// first save) keeps its row, unlisted; once its window is gone, the row goes.
TEST_F(AppOpenFixture, AnOpenProjectWithoutItsFileKeepsItsRowUnlisted) {
    const QString saved = project(gj::test::tempDir(), "saved.vxqd");
    const QString unsaved = project(gj::test::tempDir(), "unsaved.vxqd");
    app::addrecent(*sys, saved, at(1));
    app::addrecent(*sys, unsaved, at(2));
    QFile::remove(unsaved);
    // The second argument names the projects open in windows, which protects their rows from the
    // purge.
    app::RecentFill fill = app::fillrecentlist(*sys, {unsaved});
    EXPECT_EQ(fill.purged, 0);
    ASSERT_EQ(fill.items.size(), 1);
    EXPECT_EQ(fill.items[0].path, saved);
    // Tools are built from the listed items, so the kept row does not reach the menu either.
    ASSERT_EQ(fill.tools.size(), 1);
    EXPECT_EQ(sys->scalar("SELECT count(*) FROM filelist WHERE path = ?", {unsaved}).toInt(), 1);
    fill = app::fillrecentlist(*sys, {});
    EXPECT_EQ(fill.purged, 1);
    EXPECT_EQ(sys->scalar("SELECT count(*) FROM filelist WHERE path = ?", {unsaved}).toInt(), 0);
}

TEST(RecentCaption, ShortensLongPathsOnly) {
    EXPECT_EQ(app::recentcaption(2, "/a/b.vxqd"), QStringLiteral("&2 /a/b.vxqd"));
    // 25 letters and the 5 of .vxqd make 30 characters, which still fit unshortened.
    const QString thirty = QString(25, 'x') + ".vxqd";
    EXPECT_EQ(app::recentcaption(1, thirty), "&1 " + thirty);
    const QString longer = "/home/user/projects/2024/综合楼.vxqd";
    // The path has 33 characters, so the first 12, three dots and the last 14 are shown.
    EXPECT_EQ(app::recentcaption(3, longer), "&3 /home/user/p.../2024/综合楼.vxqd");
    EXPECT_EQ(app::sizetext(0), QStringLiteral("0KB"));
    // Sizes round to the nearest KB: 1536 / 1024 is 1.5 and gives 2, while 1500 / 1024 is about
    // 1.46 and gives 1.
    EXPECT_EQ(app::sizetext(1536), QStringLiteral("2KB"));
    EXPECT_EQ(app::sizetext(1500), QStringLiteral("1KB"));
}

TEST(RegionDatabase, OpensTheRegionFileOfTheProgramFolderOnce) {
    app::resetappstate();
    // The open database outlives a single call, so one left by an earlier test has to be closed
    // before the null check.
    app::closesystemdb();
    EXPECT_EQ(app::systemdb(), nullptr);  // no region file found at start
    app::appstate().region.regionmarker = QStringLiteral("gdsd.sys");
    {
        // The inner block ends the life of this handle before systemdb() opens the same file.
        db::Database d;
        d.open(gj::test::programFolder() + QStringLiteral("/gdsd.sys"), db::OpenMode::Create);
        d.execute(QStringLiteral(
            "CREATE TABLE filelist (id Long Integer, mc Text(255), path Memo, timer Text(30))"));
    }
    db::Database* sys = app::systemdb();
    ASSERT_NE(sys, nullptr);
    // The second call returns the same pointer, so callers share one connection.
    EXPECT_EQ(app::systemdb(), sys);
    EXPECT_TRUE(sys->hasTable(QStringLiteral("filelist")));
    // Without closing, the next call could return the database already open and the new marker
    // would go untested. The pointer sys must not be used after this.
    app::closesystemdb();
    // A marker naming something outside the program folder is not followed.
    app::appstate().region.regionmarker = QStringLiteral("../gdsd.sys");
    EXPECT_EQ(app::systemdb(), nullptr);
    app::resetappstate();
}
