// Saving a project window's working copy to the user's file and closing it.
#include "project/project_save.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/copy_origin.h"
#include "project/project_copy.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;

namespace {

void makeProject(const QString& path, const QString& name) {
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    d.execute("INSERT INTO tjb (id, glid, mc) VALUES (1, 3, ?)", {name});
    d.close();
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QVariant valueIn(const QString& path, const QString& sql, const QVariantList& params = {}) {
    db::Database d;
    d.open(path, db::OpenMode::ReadOnly);
    return d.scalar(sql, params);
}

class SaveFixture : public ::testing::Test {
public:
    QString folder;  // the program folder
    QString copy;    // the working copy
    QString user;    // the user's file, holding the old state
    std::unique_ptr<project::ProjectSession> s;

    void SetUp() override {
        folder = test::programFolder();
        QDir(folder).mkpath("我的工程文件");
        copy = QDir(folder).filePath("~$演示.vxqd");
        user = QDir(folder).filePath("我的工程文件/演示.vxqd");
        makeProject(copy, "新数据");
        makeProject(user, "旧数据");
        s = std::make_unique<project::ProjectSession>(0);
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->projectpath = user;
        s->workcopypath = copy;
    }
    void TearDown() override {
        open.reset();
        s.reset();
    }
    project::SaveContext ctx() const { return {folder, {}}; }
    // Sheet 1 shows row 1 on its grid row 2, at outline level 1: a sheet
    // order for a save to write back.
    void showrow() {
        grid::GridData& g = *s->window.mstj(1);
        g.setColCount(5);
        g.setRowCount(2);
        g.setText(g.appendRow(), 4, QStringLiteral("1"));
        g.setOutlineLevel(2, 1);
    }
    project::CloseContext closectx() const {
        project::CloseContext c;
        c.save = ctx();
        return c;
    }
    // Makes every write of the open working copy fail: VACUUM cannot run
    // while a transaction is open.
    void blockWrites() { open.emplace(*s->projectdb); }
    std::optional<db::Transaction> open;
    // Leaves only the user's file and what the test made in its folder.
    QStringList filesBesideUser() const {
        return QFileInfo(user).absoluteDir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(SaveFixture, PlainSaveWritesSettingsAndReplacesTheFile) {
    showrow();
    s->mixconversions = "C20|C25";
    s->projectdb->execute("INSERT INTO gcxx (bl, mc, nr) VALUES ('tbr', '施工单位', '某建设公司')");
    s->projectdb->execute("INSERT INTO gcxx (bl, mc, nr) VALUES ('bjy', '编制人', '张三')");
    s->projectdb->execute("UPDATE tjb SET mc='已改' WHERE id=1");

    const project::SaveResult r = project::save(*s, 1, ctx());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, QStringLiteral("已成功保存[演示]文件"));
    EXPECT_EQ(valueIn(user, "SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("已改"));
    EXPECT_EQ(valueIn(user, "SELECT nr FROM xtxx WHERE mc='配合比换算'").toString(), QStringLiteral("C20|C25"));
    EXPECT_EQ(s->defaultbidder, QStringLiteral("某建设公司"));
    EXPECT_EQ(s->defaultpreparer, QStringLiteral("张三"));
    // The sheet order was written before the file.
    EXPECT_EQ(valueIn(user, "SELECT syid || ' ' || lbid FROM tjb WHERE id=1").toString(), QStringLiteral("2 1"));
    EXPECT_EQ(filesBesideUser(), QStringList{"演示.vxqd"});  // no temporary file left
    EXPECT_TRUE(QFileInfo::exists(copy));                   // the window keeps working on it
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

// Each save writes the sheet order as the grid shows it, whatever changed
// since the last one: the grid alone (a level, a row inserted above, a
// row's id), the stored order alone, or nothing.
TEST_F(SaveFixture, EverySaveWritesTheSheetOrderTheGridShows) {
    showrow();
    grid::GridData& g = *s->window.mstj(1);
    s->projectdb->execute("INSERT INTO tjb (id, glid, mc) VALUES (2, 3, '二')");
    const struct {
        const char* what;
        std::function<void()> change;
        const char* row1;  // syid and lbid of row 1 in the saved file
    } steps[] = {
        {"first save", [] {}, "2 1"},
        {"nothing changed", [] {}, "2 1"},
        {"a level in the grid", [&] { g.setOutlineLevel(2, 2); }, "2 2"},
        {"a row inserted above", [&] { g.insertRows(2, 1); }, "3 2"},
        {"the stored order", [&] { s->projectdb->execute("UPDATE tjb SET syid = 9, lbid = 5 WHERE id = 1"); }, "3 2"},
        // Row 1 moves up to the inserted row's place, at its level 0, which
        // leaves its stored level as it was.
        {"an id in the grid", [&] { g.setText(2, 4, QStringLiteral("1")); g.setText(3, 4, QStringLiteral("2")); },
         "2 2"},
    };
    for (const auto& step : steps) {
        step.change();
        ASSERT_TRUE(project::save(*s, 1, ctx()).ok) << step.what;
        EXPECT_EQ(valueIn(user, "SELECT syid || ' ' || lbid FROM tjb WHERE id=1").toString(),
                  QString::fromUtf8(step.row1))
            << step.what;
    }
}

TEST_F(SaveFixture, PageBeingEditedIsStoredBeforeTheFileIsWritten) {
    s->projectdb->execute("INSERT INTO gcxxtree (syid, mc, nr) VALUES ('0101', '编制说明', '旧说明')");
    int stored = 0;
    project::savehooks().storeeditingpage = [&](project::ProjectSession& x) {
        ++stored;
        x.projectdb->execute("UPDATE gcxxtree SET nr = '<p>新说明</p>' WHERE mc = '编制说明'");
    };
    ASSERT_TRUE(project::save(*s, 1, ctx()).ok);
    project::savehooks() = {};
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(valueIn(user, "SELECT nr FROM gcxxtree WHERE mc = '编制说明'").toString(), QStringLiteral("<p>新说明</p>"));
}

TEST_F(SaveFixture, MixConversionRowIsUpdatedNotDuplicatedAndEmptyLeavesIt) {
    s->projectdb->execute("INSERT INTO xtxx (mc, nr) VALUES ('配合比换算', '旧')");
    s->mixconversions = "新";
    ASSERT_TRUE(project::save(*s, 1, ctx()).ok);
    EXPECT_EQ(valueIn(user, "SELECT COUNT(*) FROM xtxx WHERE mc='配合比换算'").toInt(), 1);
    EXPECT_EQ(valueIn(user, "SELECT nr FROM xtxx WHERE mc='配合比换算'").toString(), QStringLiteral("新"));

    // Another window's conversions are not this one's: an empty value keeps the row.
    s->mixconversions.clear();
    s->defaultbidder = "原值";  // no tbr row: kept
    ASSERT_TRUE(project::save(*s, 1, ctx()).ok);
    EXPECT_EQ(valueIn(user, "SELECT nr FROM xtxx WHERE mc='配合比换算'").toString(), QStringLiteral("新"));
    EXPECT_EQ(s->defaultbidder, QStringLiteral("原值"));
}

TEST_F(SaveFixture, FailedWriteLeavesOldFileAndWorkingCopy) {
    const QByteArray before = bytes(user);
    const QByteArray copyBefore = bytes(copy);
    // A folder where the save writes its temporary file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).absoluteDir().filePath("~$演示.vxqd.saving")));

    const project::SaveResult r = project::save(*s, 1, ctx());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.status.isEmpty());
    EXPECT_TRUE(r.error.contains(QDir::toNativeSeparators(user))) << r.error.toStdString();
    EXPECT_EQ(test::prompts().texts(), QStringList{r.error});
    EXPECT_EQ(bytes(user), before);
    EXPECT_EQ(bytes(copy), copyBefore);
    EXPECT_EQ(valueIn(user, "SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("旧数据"));
}

TEST_F(SaveFixture, UntitledProjectAsksForANameOrKeepsTheUntitledPath) {
    s->projectpath.clear();
    QString askedIn;
    project::SaveContext c = ctx();
    c.askfilename = [&](const QString& dir) {
        askedIn = dir;
        return QDir(dir).filePath("新工程");
    };
    project::SaveResult r = project::save(*s, 1, c);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(askedIn, QDir(folder).filePath("我的工程文件"));
    EXPECT_EQ(s->projectpath, QDir(folder).filePath("我的工程文件/新工程.vxqd"));
    EXPECT_EQ(r.status, QStringLiteral("已成功保存[新工程]文件"));
    EXPECT_EQ(valueIn(s->projectpath, "SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("新数据"));

    s->projectpath.clear();
    c.askfilename = [](const QString&) { return QString(); };  // cancel
    r = project::save(*s, 1, c);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(s->projectpath, QDir(folder).filePath("我的工程文件/未命名工程.vxqd"));
    EXPECT_TRUE(QFileInfo::exists(s->projectpath));
}

// ---- closing

TEST_F(SaveFixture, CloseCancelKeepsEverything) {
    // The question names the project; it speaks of leaving the program only
    // while the program ends.
    for (const bool ending : {false, true}) {
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Cancel);
        const QByteArray before = bytes(user);
        project::CloseContext c = closectx();
        c.programending = ending;
        EXPECT_EQ(project::closeproject(*s, c), project::CloseOutcome::Cancelled);
        EXPECT_EQ(test::prompts().texts(),
                  QStringList{ending ? "退出本系统，请保存[演示]工程文件！" : "关闭前是否保存[演示]工程文件？"});
        EXPECT_TRUE(s->projectdb && s->projectdb->isOpen());
        EXPECT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(bytes(user), before);
    }
}

TEST_F(SaveFixture, CloseYesWritesThenDeletesTheWorkingCopy) {
    test::prompts().answer(ui::Answer::Yes);
    QStringList steps;
    project::CloseContext c = closectx();
    s->projectdb->execute("UPDATE tjb SET mc='改过' WHERE id=1");
    c.releaseworkingcopy = [&](project::ProjectSession& x) {
        EXPECT_FALSE(x.projectdb);  // closed before the copy is let go
        EXPECT_TRUE(QFileInfo::exists(copy));
        steps << "release";
    };
    c.status = [&](const QString& text) { steps << text; };
    EXPECT_EQ(project::closeproject(*s, c), project::CloseOutcome::Closed);
    EXPECT_EQ(steps, (QStringList{"release", "已成功保存[演示]文件"}));
    EXPECT_EQ(valueIn(user, "SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("改过"));
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(SaveFixture, CloseYesFallsBackToACopyWhenCompactionFails) {
    test::prompts().answer(ui::Answer::Yes);
    // Compaction attaches the new file to the connection; a connection
    // that may attach nothing cannot compact, while a copy still works.
    sqlite3_limit(s->projectdb->handle(), SQLITE_LIMIT_ATTACHED, 0);
    EXPECT_EQ(project::closeproject(*s, closectx()), project::CloseOutcome::Closed);
    EXPECT_EQ(valueIn(user, "SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("新数据"));
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(SaveFixture, CloseYesWithAFailedWriteStaysOpen) {
    test::prompts().answer(ui::Answer::Yes);
    const QByteArray before = bytes(user);
    blockWrites();
    bool released = false;
    project::CloseContext c = closectx();
    c.releaseworkingcopy = [&](project::ProjectSession&) { released = true; };
    EXPECT_EQ(project::closeproject(*s, c), project::CloseOutcome::StayOpen);
    ASSERT_EQ(test::prompts().texts().size(), 2);
    EXPECT_TRUE(test::prompts().texts()[1].contains(QDir::toNativeSeparators(user)));
    EXPECT_EQ(bytes(user), before);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(s->projectdb && s->projectdb->isOpen());
    EXPECT_FALSE(released);
    open.reset();
}

TEST_F(SaveFixture, CloseNoReplacesTheBackupAndDeletesTheWorkingCopy) {
    showrow();
    const QString backup = QDir(folder).filePath("备份文件/演示.vxqd");
    QDir(folder).mkpath("备份文件");
    makeProject(backup, "旧备份");
    const QByteArray userBefore = bytes(user);
    test::prompts().answer(ui::Answer::No);
    project::CloseContext c = closectx();
    QStringList status;
    c.status = [&](const QString& text) { status << text; };
    EXPECT_EQ(project::closeproject(*s, c), project::CloseOutcome::Closed);
    // The band no longer speaks of a save.
    EXPECT_EQ(status, QStringList{"未保存[演示]工程文件的修改，已备份到备份文件夹"});
    EXPECT_EQ(valueIn(backup, "SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("新数据"));
    EXPECT_EQ(bytes(user), userBefore);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(valueIn(backup, "SELECT syid FROM tjb WHERE id=1").isNull());  // no sheet order written
}

TEST_F(SaveFixture, CloseNoWithAFailedBackupKeepsTheOldBackupAndStaysOpen) {
    const QString backup = QDir(folder).filePath("备份文件/演示.vxqd");
    QDir(folder).mkpath("备份文件");
    makeProject(backup, "旧备份");
    const QByteArray before = bytes(backup);
    blockWrites();
    test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(project::closeproject(*s, closectx()), project::CloseOutcome::StayOpen);
    EXPECT_EQ(bytes(backup), before);
    EXPECT_TRUE(QFileInfo::exists(copy));
    open.reset();
}

TEST_F(SaveFixture, HiddenWindowClosesWithoutQuestionOrBackupAndKeepsItsCopy) {
    project::CloseContext c = closectx();
    c.visible = false;
    EXPECT_EQ(project::closeproject(*s, c), project::CloseOutcome::Closed);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("备份文件/演示.vxqd")));
}

}  // namespace

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST_F(SaveFixture, ASaveKeepsThePermissionBitsAndRecordsWhatTheCopyBelongsTo) {
    ASSERT_EQ(::chmod(QFile::encodeName(user).constData(), 0600), 0);
    ASSERT_TRUE(project::save(*s, 1, ctx()).ok);
    EXPECT_EQ(modeOf(user), mode_t(0600));
    EXPECT_EQ(valueIn(user, "SELECT mc FROM tjb WHERE id=1").toString(), QStringLiteral("新数据"));
    // A copy left by a crash from now on is known to belong to this file.
    const auto origin = project::readcopyorigin(copy);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->path, user);
    EXPECT_TRUE(project::originmatches(*origin, user));
}

TEST_F(SaveFixture, AReadOnlyUserFileIsNotReplacedAndTheWindowStays) {
    ASSERT_EQ(::chmod(QFile::encodeName(user).constData(), 0444), 0);
    const QByteArray before = bytes(user);
    const project::SaveResult r = project::save(*s, 1, ctx());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("保存工程文件失败：") + QDir::toNativeSeparators(user)))
        << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(project::kReadOnlyTarget));
    EXPECT_EQ(bytes(user), before);

    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(project::closeproject(*s, closectx()), project::CloseOutcome::StayOpen);
    EXPECT_EQ(bytes(user), before);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(s->projectdb && s->projectdb->isOpen());
    EXPECT_EQ(filesBesideUser(), QStringList{"演示.vxqd"});
}

TEST_F(SaveFixture, AfterKilledSavesOneGoodSaveLeavesOnlyTheUsersFile) {
    const QDir beside = QFileInfo(user).absoluteDir();
    for (const char* name : {"~$演示.vxqd.saving", "~$演示.vxqd.saving-journal", "~$演示.vxqd.lock"}) {
        QFile f(beside.filePath(QString::fromUtf8(name)));
        f.open(QIODevice::WriteOnly);
        f.write("left by a killed save");
    }
    ASSERT_TRUE(project::save(*s, 1, ctx()).ok);
    // The lock file a killed program left is taken over when the project is
    // next opened and goes when its window closes; the rest goes with a save.
    EXPECT_EQ(filesBesideUser(), (QStringList{"~$演示.vxqd.lock", "演示.vxqd"}));
}

TEST_F(SaveFixture, ATitleTooLongForTheFileSystemIsToldWhenSaving) {
    s->projectpath.clear();
    project::SaveContext c = ctx();
    const QString name = QString(90, QChar(0x5de5));  // 270 bytes: no file system takes it
    c.askfilename = [&](const QString& dir) { return QDir(dir).filePath(name); };
    const project::SaveResult r = project::save(*s, 1, c);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(project::kNameTooLong)) << r.error.toStdString();
    EXPECT_EQ(test::prompts().texts(), QStringList{r.error});
    EXPECT_EQ(filesBesideUser(), QStringList{"演示.vxqd"});
}

}  // namespace
