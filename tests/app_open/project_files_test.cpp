// The file commands of the 现存 tab, the file list, the folder history and
// the path its OK button opens.
#include "app/project_files.h"

#include "app_open_fixture.h"

using namespace gj;
using gj::test::AppOpenFixture;
using gj::test::prompts;

namespace {

// Commands take a folder and a title without extension; file() builds the path they should touch,
// so a test can check the disk directly.
struct Files : AppOpenFixture {
    QString folder;
    void SetUp() override {
        AppOpenFixture::SetUp();
        folder = gj::test::tempDir() + "/项目";
        QDir().mkpath(folder);
    }
    QString file(const QString& title) { return folder + "/" + title + ".vxqd"; }
    // Creates missing parent folders and truncates an existing file, so a test can also use it to
    // replace content. The QFile closes on return, so the bytes are written before the command
    // under test runs.
    void write(const QString& path, const QByteArray& content = "data") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    // A missing file and an empty one both read as an empty array. Tests therefore compare with
    // non-empty content, or use QFileInfo::exists to prove absence.
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST(ProjectFileNames, TypedNamesMustBePlain) {
    struct Case {
        QString name;
        // nullopt means the name is accepted; otherwise this is the message to show.
        std::optional<QString> refusal;
    };
    // A single dot passes, but two in a row are refused even inside a name. Blanks alone count as
    // empty, and control characters such as 0x07 or a newline are refused like path separators.
    const QList<Case> cases = {
        {"综合楼", std::nullopt},
        {"a.b", std::nullopt},
        {"", app::kEmptyName},
        {"  ", app::kEmptyName},
        {"a/b", app::kBadName},
        {"a\\b", app::kBadName},
        {"..", app::kBadName},
        {"x..y", app::kBadName},
        {QString("a") + QChar(0x07), app::kBadName},
        {QStringLiteral("a\nb"), app::kBadName},
    };
    for (const Case& c : cases) EXPECT_EQ(app::namerefusal(c.name), c.refusal) << c.name.toStdString();
}

TEST_F(Files, ListShowsProjectFilesWithoutWorkingCopies) {
    // 3000 / 1024 is about 2.93, which the list shows as 3KB.
    write(file("乙"), QByteArray(3000, 'x'));
    write(file("甲"));
    // Same extension as a project, so only the ~$ prefix keeps it out of the list.
    write(folder + "/~$甲~12345678.vxqd");
    write(folder + "/说明.txt");
    const QList<app::ProjectFileItem> items = app::listprojectfiles(folder);
    ASSERT_EQ(items.size(), 2);
    QStringList titles{items[0].title, items[1].title};
    // Sorted here so that the test does not depend on the order in which the folder is listed.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"乙", "甲"}));
    for (const auto& i : items)
        if (i.title == QStringLiteral("乙")) {
            EXPECT_EQ(i.size, QStringLiteral("3KB"));
        }
    EXPECT_EQ(app::countprojectfiles(folder), 3);  // the tab compares with the copy counted
}

TEST_F(Files, DeletingAFileKeepsABackupUnlessItIsInTheBackupFolder) {
    write(file("甲"), "first");
    const QString backup = gj::test::programFolder() + "/备份文件/甲.vxqd";
    write(backup, "older backup");
    // The answer must be queued before the call, because the command asks its question while it
    // runs.
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(app::deleteprojectfile(folder, "甲", gj::test::programFolder(), {}));
    EXPECT_EQ(prompts().texts(), QStringList{"是否删除当前[甲]工程文件？"});
    EXPECT_FALSE(QFileInfo::exists(file("甲")));
    // The deleted file's content replaces the older backup of the same title.
    EXPECT_EQ(read(backup), QByteArray("first"));

    // Below 备份文件: the permanent question and no further copy.
    const QString inbackup = gj::test::programFolder() + "/备份文件/旧";
    write(inbackup + "/乙.vxqd");
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    // The folder lies one level below 备份文件, so the rule covers nested folders and not just the
    // backup folder itself.
    EXPECT_TRUE(app::deleteprojectfile(inbackup, "乙", gj::test::programFolder(), {}));
    EXPECT_EQ(prompts().texts(), QStringList{"是否完全删除当前[乙]工程文件,不可恢复？"});
    EXPECT_FALSE(QFileInfo::exists(gj::test::programFolder() + "/备份文件/乙.vxqd"));
}

TEST_F(Files, NoKeepsTheFileAndAnOpenFileIsNeverDeleted) {
    write(file("甲"));
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(app::deleteprojectfile(folder, "甲", gj::test::programFolder(), {}));
    EXPECT_TRUE(QFileInfo::exists(file("甲")));

    const QString open = project(folder, "开着.vxqd");
    // The local variable named open hides the fixture's method, so the call needs the class name
    // in front.
    ASSERT_TRUE(AppOpenFixture::open(open).ok());
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    // Yes is already queued, so the refusal comes from the list of open projects and not from the
    // user's answer.
    EXPECT_FALSE(
        app::deleteprojectfile(folder, "开着", gj::test::programFolder(), app::openprojectfiles(*windows)));
    EXPECT_EQ(prompts().lasttext(), app::kSorry + app::kCannotDeleteFile);
    EXPECT_TRUE(QFileInfo::exists(open));
}

TEST_F(Files, RenamingAFileRefusesAnExistingTargetAnOpenFileAndBadNames) {
    write(file("甲"), "A");
    write(file("乙"), "B");
    EXPECT_FALSE(app::renameprojectfile(folder, "甲", "乙", {}));
    EXPECT_EQ(prompts().texts(), QStringList{app::nameexists("乙")});
    EXPECT_EQ(read(file("乙")), QByteArray("B"));
    // A separator in the new name is refused, so a rename cannot move a file out of its folder.
    EXPECT_FALSE(app::renameprojectfile(folder, "甲", "../甲", {}));
    EXPECT_FALSE(app::renameprojectfile(folder, "甲", "", {}));    // cancelled dialog: nothing
    EXPECT_FALSE(app::renameprojectfile(folder, "甲", "甲", {}));  // unchanged: nothing
    // Still only two messages after four refusals: the empty and the unchanged name add none.
    EXPECT_EQ(prompts().texts(), (QStringList{app::nameexists("乙"), app::kBadName}));
    EXPECT_TRUE(app::renameprojectfile(folder, "甲", "丙", {}));
    EXPECT_EQ(read(file("丙")), QByteArray("A"));
    EXPECT_FALSE(QFileInfo::exists(file("甲")));

    prompts().clear();
    // The open files are given in the form canonicalprojectpath returns; a caller should build the
    // set with it so that the paths compare equal.
    EXPECT_FALSE(app::renameprojectfile(folder, "丙", "丁", {app::canonicalprojectpath(file("丙"))}));
    EXPECT_EQ(prompts().texts(), QStringList{app::kSorry + app::kCannotRenameFile});
    EXPECT_TRUE(QFileInfo::exists(file("丙")));
}

TEST_F(Files, FolderCommands) {
    // 新建
    const auto made = app::newprojectfolder(folder, "分项");
    // Must stop the test on failure, since *made is dereferenced from here on.
    ASSERT_TRUE(made);
    EXPECT_TRUE(QFileInfo(*made).isDir());
    EXPECT_FALSE(app::newprojectfolder(folder, "分项"));
    EXPECT_FALSE(app::newprojectfolder(folder, "a/b"));
    EXPECT_EQ(prompts().texts(), (QStringList{app::nameexists("分项"), app::kBadName}));

    // 更名
    prompts().clear();
    // Unlike renaming a file, where an empty name is silently ignored, an empty folder name gives
    // a message.
    EXPECT_FALSE(app::renameprojectfolder(*made, "", {}));
    EXPECT_EQ(prompts().texts(), QStringList{app::kEmptyName});
    const auto renamed = app::renameprojectfolder(*made, "分部", {});
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(QFileInfo(*renamed).isDir());
    EXPECT_FALSE(QFileInfo::exists(*made));
    const QString mine = gj::test::programFolder() + "/我的工程文件";
    QDir().mkpath(mine);
    prompts().clear();
    // 我的工程文件 in the program folder keeps its name, and the refusal shows no message.
    EXPECT_FALSE(app::renameprojectfolder(mine, "别的", {}));
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_TRUE(QFileInfo(mine).isDir());
    // A folder with an open project keeps its name.
    write(*renamed + "/x.vxqd");
    EXPECT_FALSE(
        app::renameprojectfolder(*renamed, "新名", {app::canonicalprojectpath(*renamed + "/x.vxqd")}));
    EXPECT_EQ(prompts().texts(), QStringList{app::kSorry + app::kCannotRenameFolder});

    // 删除: only an empty folder, after the question.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    // The set of open projects is empty here, so the mere presence of x.vxqd blocks the deletion.
    // The question still comes first and the refusal follows the Yes.
    EXPECT_FALSE(app::deleteprojectfolder(*renamed, {}));
    EXPECT_EQ(prompts().texts(),
              (QStringList{app::kAskDeleteFolder, app::kSorry + app::kCannotDeleteFolder}));
    QFile::remove(*renamed + "/x.vxqd");
    prompts().answer(ui::Answer::Yes);
    // Success returns the parent folder, not just a flag, so the caller has a folder to go to
    // next.
    EXPECT_EQ(app::deleteprojectfolder(*renamed, {}), QFileInfo(folder).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(*renamed));
}

TEST_F(Files, CopyNamesTheNewProjectAndGivesItsMessages) {
    write(file("原"), "orig");
    EXPECT_FALSE(app::copyproject(folder, "原", "", ""));  // no name: nothing
    // The number goes in brackets after the title: 新楼 with A01 becomes 新楼[A01]. Without a number
    // the title stands alone, so the two copies do not collide.
    EXPECT_EQ(app::copyproject(folder, "原", "A01", "新楼"), QStringLiteral("新楼[A01]"));
    EXPECT_EQ(read(file("新楼[A01]")), QByteArray("orig"));
    EXPECT_EQ(app::copyproject(folder, "原", "", "新楼"), QStringLiteral("新楼"));
    // Repeats the first copy, whose target now exists, so it is refused.
    EXPECT_FALSE(app::copyproject(folder, "原", "A01", "新楼"));
    EXPECT_FALSE(app::copyproject(folder, "没有", "", "另一个"));
    EXPECT_FALSE(app::copyproject(folder, "原", "", "../逃出"));
    EXPECT_EQ(prompts().texts(),
              (QStringList{"复制的新工程[新楼[A01]]已存在！", "复制工程[没有]没有存在！", app::kBadName}));
    // Had the name been joined to the folder unchecked, ../逃出 would have landed here, beside the
    // folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).absolutePath() + "/逃出.vxqd"));
}

TEST(FolderHistory, ReadsEntriesUntilAnEmptyOneAndWritesTheCurrentFirst) {
    // The second /a/ is dropped as a duplicate, and the empty entry after /c/ ends the reading, so
    // /d/ is never reached.
    EXPECT_EQ(app::parsefolderhistory("/a/|/b/|/a/|/c/||/d/|"), (QStringList{"/a/", "/b/", "/c/"}));
    // Order matters: /a/b/ is not contained in the /a/ taken before it, so both stay. In the
    // reverse order below, /a/ is contained in /a/b/ and is dropped.
    EXPECT_EQ(app::parsefolderhistory("/a/|/a/b/|"), (QStringList{"/a/", "/a/b/"}));
    EXPECT_EQ(app::parsefolderhistory("/a/b/|/a/|"), QStringList{"/a/b/"});  // contained in what was taken
    // An entry counts only once its closing | is found, so the unfinished tail is ignored.
    EXPECT_EQ(app::parsefolderhistory("/a/|tail"), QStringList{"/a/"});
    // The current folder moves to the front and its old place is skipped, which keeps it from
    // appearing twice.
    EXPECT_EQ(app::writefolderhistory("/c/", {"/a/", "/c/", "/b/"}), QStringLiteral("/c/|/a/|/b/|"));
}

TEST(ExistingTab, OkOpensTheTitleInTheFolderBoxOrTheTreeOrMyProjects) {
    // A trailing slash on the folder box makes no difference: this and the next call give the same
    // path.
    EXPECT_EQ(app::existingtabpath("/x/y/", "/t", "/home", "甲"), QStringLiteral("/x/y/甲.vxqd"));
    EXPECT_EQ(app::existingtabpath("/x/y", "/t", "/home", "甲"), QStringLiteral("/x/y/甲.vxqd"));
    // An empty folder box falls back to the tree's folder; with both empty, the path is built
    // under 我的工程文件 in the third argument.
    EXPECT_EQ(app::existingtabpath("", "/t", "/home", "甲"), QStringLiteral("/t/甲.vxqd"));
    EXPECT_EQ(app::existingtabpath("", "", "/home", "甲"), QStringLiteral("/home/我的工程文件/甲.vxqd"));
}
