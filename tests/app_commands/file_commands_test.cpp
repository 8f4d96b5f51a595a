// The file commands of the main window on a loaded unit: save as, the
// budget file end to end, 引用, table files through the open-file dialog,
// preview and the template scripts.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/file_commands.h"
#include "app/file_open_dialog.h"
#include "app/open_project.h"
#include "app/recent_list.h"
#include "app/bar_model.h"
#include "app/working_copy.h"
#include "app_commands/commands_fixture.h"
#include "calc/fee_tables.h"
#include "exchange/project_import.h"
#include "platform/common/region_database.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/file_list.h"
#include "platform/grid/grid_file.h"
#include "project/file_companions.h"
#include "project/pricing_template.h"
#include "project/window_slots.h"
#include "support/held_project.h"

using namespace gj;

namespace {

// Answers file dialogs from a queue and records their titles and folders.
class Chooser : public common::FileChooser {
public:
    explicit Chooser(QStringList* log) : m_log(log) {}
    // Logs the folder relative to the program folder, so expected lines do not depend on where the
    // test runs. The mode is not recorded.
    QString choose(Mode, const QString& name, const QString& folder, const QString& title,
                   const QString& filter) override {
        *m_log << QStringLiteral("dialog %1 | %2 | %3 | %4")
                      .arg(title, QDir(test::programFolder()).relativeFilePath(folder), filter, name);
        // Each answer is used once, in order. With the queue empty the dialog returns an empty
        // name, which lets a test check the question alone.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;

private:
    QStringList* m_log;
};

class FileCommands : public test::CommandsFixture {
protected:
    // Borrowed: setFileChooser owns the object from SetUp on. The pointer is valid until TearDown
    // puts the previous chooser back.
    Chooser* chooser = nullptr;
    std::unique_ptr<common::FileChooser> previous;
    QString user;

    void SetUp() override {
        CommandsFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the lines below would run on a session that may not be there.
        if (HasFatalFailure()) return;
        auto c = std::make_unique<Chooser>(&calls);
        // Taken before the move, which leaves c null.
        chooser = c.get();
        previous = common::setFileChooser(std::move(c));
        user = test::tempDir() + QStringLiteral("/道路工程.vxqd");
        // Only the path is set; no file is written there. A test that needs the project on disk
        // saves it first.
        s->projectpath = user;
        // The database the base fixture opened serves as the working copy, so projectdb->path()
        // and workcopypath agree from the start. Several tests check that they still agree after a
        // command.
        s->workcopypath = s->projectdb->path();
        s->quotalibname = QStringLiteral("演示建筑装饰定额");
        // Gives the unit tree a root, whose text the save-as tests expect to change to the new
        // project title.
        s->window.unittree.add(-1, project::UnitTree::Relation::Top, QStringLiteral("i1"), QStringLiteral("演示工程"), 0);
    }
    void TearDown() override {
        app::releaseallworkingcopies();
        common::closesystemdb();
        // The chooser returned here is a temporary, so the test's Chooser is destroyed at the end
        // of this statement.
        common::setFileChooser(std::move(previous));
        app::frmfs().list().setpath(QString());
        // The import source outlives a test. Left filled, it would make a later reference() go
        // straight to the import window without asking for a file.
        exchange::importsource() = {};
        CommandsFixture::TearDown();
    }
    // Built anew for each command. It borrows the port and the window slots, and gives the save
    // step the same program folder as the command itself.
    app::FileCommandContext context() {
        app::FileCommandContext c;
        c.programfolder = test::programFolder();
        c.windows = &project::windowslots();
        c.port = port.get();
        c.save.programfolder = test::programFolder();
        return c;
    }
    void shipped(const QString& relative) {
        const QString to = test::programFolder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy does not overwrite, so a file already at the target fails here. The ASSERT
        // leaves only this helper; the caller goes on unless it checks HasFatalFailure().
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QLatin1Char('/') + relative, to)) << relative.toStdString();
        // The copy takes over the permissions of its source, which may be read-only.
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    void regiondatabase() {
        auto region = std::make_unique<db::Database>();
        // Opened in place and read-only, so tests cannot change the built data. A test whose
        // command writes to the region database needs a writable copy of its own instead.
        region->open(test::dataBuild() + QStringLiteral("/gdsd.sys"), db::OpenMode::ReadOnly);
        common::setsystemdb(std::move(region));
    }
    // Reads through a second connection that closes on return, so the result is what is stored in
    // the file and not what the session holds. No matching row gives an invalid QVariant.
    static QVariant value(const QString& file, const QString& sql, const QVariantList& params = {}) {
        db::Database other;
        other.open(file, db::OpenMode::ReadOnly);
        return other.scalar(sql, params);
    }
};

// ---- save as ----

TEST_F(FileCommands, SaveAsGoesOnWithTheNewFileOnANewWorkingCopy) {
    // Kept now, since the save moves workcopypath on to another file.
    const QString oldcopy = s->workcopypath;
    const QString target = test::tempDir() + QStringLiteral("/其他/b.vxqd");
    QDir().mkpath(QFileInfo(target).absolutePath());
    chooser->answers << target;
    // An empty target makes the command ask for one through the dialog. The tests that pass a path
    // get no dialog.
    EXPECT_EQ(app::cgcwj(*s, {}, context()), app::SaveAsOutcome::Renamed);
    EXPECT_TRUE(calls.first().startsWith(QStringLiteral("dialog 另存工程文件")));
    EXPECT_EQ(s->projectpath, app::canonicalprojectpath(target));
    EXPECT_EQ(s->workcopypath, app::workingcopyfor(test::programFolder(), target));
    EXPECT_EQ(s->projectdb->path(), s->workcopypath);
    EXPECT_TRUE(app::holdsworkingcopy(s.get()));
    EXPECT_FALSE(QFileInfo::exists(oldcopy));
    // The title goes into the project and the root of the unit tree.
    EXPECT_EQ(d().scalar("SELECT mc FROM gcgl WHERE stid = 1").toString(), QStringLiteral("b"));
    EXPECT_EQ(d().scalar("SELECT nr FROM gcxx WHERE bl = 'ysmc'").toString(), QStringLiteral("b"));
    EXPECT_EQ(s->window.unittree.node(s->window.unittree.first()).text, QStringLiteral("b"));
    EXPECT_TRUE(calls.contains("renamed"));
    // The written file holds the rows of the window.
    EXPECT_EQ(value(target, "SELECT count(*) FROM tjb WHERE glid = 3").toInt(), shown().size() + 3);
    // Beside it only the lock that says the window has it open.
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"b.vxqd", QFileInfo(project::locknameof(target)).fileName()}));
}

TEST_F(FileCommands, SaveAsUnderAPlainNameAddsTheProjectExtensionAndKeepsTheName) {
    // The user types a name without an extension in the save dialog.
    const QString typed = test::tempDir() + QStringLiteral("/定额预算乙");
    chooser->answers << typed;
    EXPECT_EQ(app::cgcwj(*s, {}, context()), app::SaveAsOutcome::Renamed);
    const QString written = typed + QStringLiteral(".vxqd");
    EXPECT_TRUE(QFileInfo::exists(written));
    // The extension is part of the name before anything is written, so no second file stays under
    // the typed name.
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_EQ(s->projectpath, app::canonicalprojectpath(written));
    EXPECT_EQ(d().scalar("SELECT mc FROM gcgl WHERE stid = 1").toString(), QStringLiteral("定额预算乙"));
    EXPECT_EQ(d().scalar("SELECT nr FROM gcxx WHERE bl = 'ysmc'").toString(), QStringLiteral("定额预算乙"));
    EXPECT_EQ(s->window.unittree.node(s->window.unittree.first()).text, QStringLiteral("定额预算乙"));
}

// A project saved under a new name is in the recent list at once (the main
// menu's file tools and the quick wizard's 最新 tab), as an opening of it
// would put it.
TEST_F(FileCommands, SaveAsPutsTheNewFileInTheRecentList) {
    // The recent list is kept in the region database, so this test opens a writable copy instead
    // of the read-only one of regiondatabase().
    const QString region = test::tempDir() + QStringLiteral("/gdsd.sys");
    ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/gdsd.sys"), region));
    QFile(region).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto db = std::make_unique<db::Database>();
    db->open(region, db::OpenMode::ReadWrite);
    common::setsystemdb(std::move(db));
    const QString typed = test::tempDir() + QStringLiteral("/定额预算丙.vxqd");
    chooser->answers << typed;
    ASSERT_EQ(app::cgcwj(*s, {}, context()), app::SaveAsOutcome::Renamed);
    const app::RecentFill fill = app::fillrecentlist(*common::systemdb());
    ASSERT_FALSE(fill.items.isEmpty());
    EXPECT_EQ(fill.items.first().path, app::canonicalprojectpath(typed));
    EXPECT_EQ(fill.items.first().title, QStringLiteral("定额预算丙"));
    const app::ToolInstance* tool = app::mainbars().tool(QStringLiteral("file1"));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->path, app::canonicalprojectpath(typed));
    EXPECT_TRUE(app::takerecentreload());
}

TEST_F(FileCommands, SaveAsOntoTheOpenFileOnlySavesIt) {
    const QString copy = s->workcopypath;
    // The target is the session's own project path, so the result is Saved and not Renamed: the
    // working copy stays and no rename reaches the window. The file did not exist before; this
    // call creates it.
    EXPECT_EQ(app::cgcwj(*s, user, context()), app::SaveAsOutcome::Saved);
    EXPECT_TRUE(QFileInfo::exists(user));
    EXPECT_EQ(s->workcopypath, copy);
    EXPECT_FALSE(calls.contains("renamed"));
}

TEST_F(FileCommands, SaveAsRefusesAFileAnotherWindowHasOpen) {
    const QString other = test::tempDir() + QStringLiteral("/其他.vxqd");
    // Holds the other project as if a second window had it open. A negative result means it could
    // not be held, and the refusal below would prove nothing.
    ASSERT_GE(test::holdproject(other), 0);
    EXPECT_EQ(app::cgcwj(*s, other, context()), app::SaveAsOutcome::Refused);
    EXPECT_EQ(test::prompts().texts(), QStringList{app::saveastargetopen(app::canonicalprojectpath(other))});
    EXPECT_EQ(s->projectpath, user);
    // The slots are shared beyond this test, so the one in use is given back. Slot 0 is taken when
    // no window is current.
    project::windowslots().releaseslot(project::windowslots().curwindow().value_or(0));
}

TEST_F(FileCommands, AFailedSaveAsLeavesTheWindowAndTheTargetAsTheyWere) {
    const QString target = test::tempDir() + QStringLiteral("/b.vxqd");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("older file");
    f.close();
    // The write goes to a name taken by a folder.
    QDir().mkpath(project::savingnameof(target));
    const QString copy = s->workcopypath;
    EXPECT_EQ(app::cgcwj(*s, target, context()), app::SaveAsOutcome::Failed);
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().firsttext().startsWith(QStringLiteral("另存工程文件失败：")));
    EXPECT_EQ(s->projectpath, user);
    EXPECT_EQ(s->workcopypath, copy);
    // The session must still be on its open working copy, so work can go on after the failure.
    EXPECT_EQ(s->projectdb->path(), copy);
    EXPECT_TRUE(s->projectdb->isOpen());
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // The failure comes before the target is replaced, so its old bytes are all there.
    EXPECT_EQ(back.readAll(), QByteArray("older file"));
}

// ---- budget file ----

class BudgetFile : public FileCommands {
protected:
    QString target;
    void SetUp() override {
        FileCommands::SetUp();
        if (HasFatalFailure()) return;
        // budgetfile looks for the template under the program folder of the context, so it has to
        // be there before the command runs.
        shipped(QStringLiteral("模板文件/演示定额预算.jrys"));
        regiondatabase();
        // The budget file takes the base name of the project and goes to the program's project
        // folder: 道路工程.vxqd becomes 我的工程文件/道路工程.jrys. Nothing exists there yet.
        target = test::programFolder() + QStringLiteral("/我的工程文件/道路工程.jrys");
    }
};

TEST_F(BudgetFile, AQuotaBudgetOfTheItemsUnderTheirLevelRowsTakesTheBudgetTemplate) {
    // Answers are used in the order of the questions: Yes to making the budget, No to the question
    // that reports it done. The texts checked below confirm that both were asked.
    test::prompts().answer(ui::Answer::Yes);
    test::prompts().answer(ui::Answer::No);
    const QString written = app::budgetfile(*s, context());
    EXPECT_EQ(written, target);
    EXPECT_EQ(test::prompts().texts(),
              (QStringList{app::kBudgetQuestion, app::budgetdonequestion(QDir::toNativeSeparators(target))}));
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(value(target, "SELECT nr FROM xtxx WHERE mc = '计价方式'").toString(), QStringLiteral("4"));
    EXPECT_EQ(value(target, "SELECT nr FROM xtxx WHERE mc = '重算工程'").toString(), QStringLiteral("1"));
    EXPECT_EQ(value(target, "SELECT nr FROM gcxx WHERE bl = 'yslb'").toString(), QStringLiteral("预算"));
    EXPECT_EQ(value(target, "SELECT count(*) FROM tjb WHERE lb IN ('清单', '内容')").toInt(), 0);
    EXPECT_EQ(value(target, "SELECT count(*) FROM tznr").toInt(), 0);
    // The items hang under the division above them, one level below it.
    for (qint64 id : {kQ1, kQ2, kQ3}) {
        // Before the command these rows hang under kBill1 and kBill2. The bills are dropped from
        // the budget, so the parent in dwxs has to move up to kDivA or it would name a row that is
        // gone.
        EXPECT_EQ(value(target, "SELECT dwxs FROM tjb WHERE id = ?", {id}).toLongLong(), kDivA) << id;
        EXPECT_EQ(value(target, "SELECT lbid FROM tjb WHERE id = ?", {id}).toInt(), 2) << id;
        EXPECT_EQ(value(target, "SELECT zjid FROM tjb WHERE id = ?", {id}).toInt(), 0) << id;
    }
    // The unit's fee summary is the budget template's.
    const QString templ = test::programFolder() + QStringLiteral("/模板文件/演示定额预算.jrys");
    // Joins the names in stored order into one string, so a missing, extra or misplaced row shows
    // in a single comparison.
    EXPECT_EQ(value(target, "SELECT group_concat(mc, '|') FROM (SELECT mc FROM hzb WHERE glid = 3 ORDER BY rowid)"),
              value(templ, "SELECT group_concat(mc, '|') FROM (SELECT mc FROM hzb WHERE glid = 3 ORDER BY rowid)"));
    // The window works on its own copy again, bills and all.
    EXPECT_EQ(s->projectdb->path(), s->workcopypath);
    EXPECT_EQ(*s->curunit, 3);
    EXPECT_EQ(s->quotalibname, QStringLiteral("演示建筑装饰定额"));
    EXPECT_TRUE(exists(kBill1));
    // Compared with the user's file and not with a literal: the 4 written to the budget must not
    // have reached the session's project.
    EXPECT_EQ(d().scalar("SELECT nr FROM xtxx WHERE mc = '计价方式'").toString(),
              value(user, "SELECT nr FROM xtxx WHERE mc = '计价方式'").toString());
    // Names with ~$ are lock files; none may stay beside the finished budget.
    EXPECT_TRUE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter("~$").isEmpty());
}

TEST_F(BudgetFile, AnOlderBudgetFileIsReplacedOnlyByACompleteOne) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    {
        // The inner block closes the file, which flushes the text to disk before the command runs.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older budget");
    }
    // A unit without library: nothing to make, the older file stays.
    d().execute("UPDATE gcgl SET dek = NULL");
    // One answer is enough: the question comes first, then a notice that there is no unit to make
    // a budget from, and the done question is not reached.
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(app::budgetfile(*s, context()).isEmpty());
    EXPECT_EQ(test::prompts().lasttext(), app::kBudgetNoUnit);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("older budget"));
    // Closed before the second half replaces this file, which an open handle would prevent on
    // Windows.
    f.close();
    EXPECT_EQ(s->projectdb->path(), s->workcopypath);

    // Gives the library back to unit 3 alone, which is enough for the budget to be made.
    d().execute("UPDATE gcgl SET dek = '演示建筑装饰定额' WHERE stid = 3");
    test::prompts().answer(ui::Answer::Yes);
    test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(app::budgetfile(*s, context()), target);
    EXPECT_EQ(value(target, "SELECT nr FROM xtxx WHERE mc = '计价方式'").toString(), QStringLiteral("4"));
}

// A quota-budget unit finds the template's unit of its class; a unit of a
// class the template has no unit for is told once, and no budget file is
// made or reported made.
TEST_F(BudgetFile, EachUnitFindsTheTemplateUnitOfItsClassOrNoFileIsMade) {
    const QString templ = test::programFolder() + QStringLiteral("/模板文件/演示定额预算.jrys");
    struct Case {
        const char* lb;
        bool made;
    };
    for (const Case c : {Case{"定额预算", true}, Case{"概算", false}}) {
        SCOPED_TRACE(c.lb);
        // Without this the file of the first round would still be there in the second, and the
        // check that none is made would fail.
        QFile::remove(target);
        test::prompts().clear();
        d().execute("UPDATE gcgl SET lb = ? WHERE stid = 3", {QString::fromUtf8(c.lb)});
        test::prompts().answer(ui::Answer::Yes);
        // The done question follows only when a file was made, so the second answer is queued for
        // that case alone.
        if (c.made) test::prompts().answer(ui::Answer::No);
        const QString written = app::budgetfile(*s, context());
        if (c.made) {
            EXPECT_EQ(written, target);
            EXPECT_EQ(test::prompts().texts(), (QStringList{app::kBudgetQuestion,
                                                            app::budgetdonequestion(QDir::toNativeSeparators(target))}));
            // The unit is 3 in the project, but its class matches the template's unit 4. The rows
            // must therefore be those of template unit 4, stored under glid 3; copying by equal
            // number would bring the wrong ones.
            EXPECT_EQ(value(target, "SELECT group_concat(gs, '|') FROM (SELECT gs FROM zjb WHERE glid = 3 ORDER BY rowid)"),
                      value(templ, "SELECT group_concat(gs, '|') FROM (SELECT gs FROM zjb WHERE glid = 4 ORDER BY rowid)"));
        } else {
            EXPECT_TRUE(written.isEmpty());
            EXPECT_EQ(test::prompts().texts(), (QStringList{app::kBudgetQuestion, project::kTemplateWrongLibrary}));
            // The wrong class is found out before anything stands under the final name.
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        // Holds for both outcomes: the session is back on its working copy even when the budget
        // was given up.
        EXPECT_EQ(s->projectdb->path(), s->workcopypath);
    }
}

TEST_F(BudgetFile, NoAsksNothingMore) {
    test::prompts().answer(ui::Answer::No);
    EXPECT_TRUE(app::budgetfile(*s, context()).isEmpty());
    // Declining writes nothing, and no second answer was queued because no second question is
    // expected.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(FileCommands, AHiddenThirdTabMergesSheet10IntoSheet1) {
    const QString copy = test::tempDir() + QStringLiteral("/budget.jrys");
    // Works on a copy of the project file, so the rows of the session stay as they were.
    ASSERT_TRUE(QFile::copy(s->workcopypath, copy));
    db::Database b;
    b.open(copy, db::OpenMode::ReadWrite);
    b.execute("UPDATE xtxx SET nr = 'a\\b\\c\\|True\\True\\False\\' WHERE mc = '选项页'");
    // A resource line on sheet 10, so there is something for the count of such lines below to find
    // if the merge misses it.
    b.execute("INSERT INTO hlb (id, lb, cjid) VALUES (?, 10, 'x')", {kLinked});
    app::makebudgetrows(b, 12);
    EXPECT_EQ(b.scalar("SELECT bg FROM tjb WHERE id = ?", {kLinked}).toInt(), 1);
    // The 12 given to makebudgetrows shifts the order numbers of the moved rows: 3 on sheet 10
    // becomes 15, behind the rows of sheet 1.
    EXPECT_EQ(b.scalar("SELECT syid FROM tjb WHERE id = ?", {kLinked}).toInt(), 3 + 12);
    EXPECT_EQ(b.scalar("SELECT count(*) FROM hlb WHERE lb = 10").toInt(), 0);
    // scalar() gives an invalid value when no row matches, so this says the division row of sheet
    // 10 is gone while the next line says its top row stays.
    EXPECT_FALSE(b.scalar("SELECT 1 FROM tjb WHERE id = ?", {kDiv10}).isValid());
    EXPECT_TRUE(b.scalar("SELECT 1 FROM tjb WHERE id = ?", {kTop10}).isValid());
    // Moved behind sheet 1's rows, under its last level row.
    EXPECT_EQ(b.scalar("SELECT dwxs FROM tjb WHERE id = ?", {kLinked}).toLongLong(), kDivC);
}

// ---- 引用 ----

TEST_F(FileCommands, ReferenceAsksByTabAndGridAndPressesThePriceAndFeeButtons) {
    struct Case {
        int tab, grid;
        QString expected;
    };
    // Expected lines follow the Chooser's pattern of title, folder, filter and name. The filter
    // 造价文件|*.vxqd| ends in a bar of its own and the name is empty, hence the two bars at the end.
    // On tab 1 the grid decides: 6 asks for a fee table, 1 for a whole project.
    const QList<Case> cases = {
        {6, 1, "dialog 引用报表文件 | 我的工程文件 | 造价文件|*.vxqd| | "},
        {1, 6, "dialog 引用子目取费表 | 我的工程文件 | 造价文件|*.vxqd| | "},
        {3, 11, "dialog 引用措施项目费 | 我的工程文件 | 工程文件|*.vxqd| | "},
        {1, 1, "dialog 导入造价文件 | 我的工程文件 | 造价文件|*.vxqd;*.jrys| | "},
        {4, 12, "Command1 8"},
        {5, 13, "Command1 10"},
    };
    for (const Case& c : cases) {
        calls.clear();
        s->window.uppertab = c.tab;
        s->curgrid = c.grid;
        // No answer is queued, so a dialog returns an empty name and the command stops there. That
        // leaves one line per case, either the dialog or the button.
        app::reference(*s, context());
        EXPECT_EQ(calls, QStringList{c.expected}) << c.tab << "/" << c.grid;
    }
}

TEST_F(FileCommands, TheImportDialogAsksForItsFileOnceAndShowsItsUnits) {
    s->curgrid = 1;
    app::cgcwj(*s, user, context());  // the user's file exists
    calls.clear();
    chooser->answers << user;
    app::reference(*s, context());
    // Two calls: the file dialog, then the import window.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.last(), QStringLiteral("Frmgcl"));
    EXPECT_EQ(exchange::importsource().tag, QStringLiteral("1"));
    EXPECT_EQ(exchange::importsource().caption, QStringLiteral("导入工程数据"));
    ASSERT_FALSE(exchange::importsource().units.isEmpty());
    EXPECT_EQ(exchange::importsource().units.first().level(), 1);
    calls.clear();
    // The import source still holds the units read before, so the same command now opens the
    // window without a dialog.
    app::reference(*s, context());
    EXPECT_EQ(calls, QStringList{"Frmgcl"});
}

// ---- table files ----

TEST_F(FileCommands, AFeeSummarySavedAsAFileOpensBackIntoItsGridAndNamesTheCombo) {
    s->window.uppertab = 5;
    s->curgrid = 13;
    calc::jfjs(*s, QStringLiteral("hzb"), {}, 2);
    grid::GridData& fees = g(13);
    ASSERT_GT(fees.rowCount(), 3);
    // The first row below the fixed ones serves as a sample to recognise the table in the preview
    // and after it is loaded back.
    const QString before = fees.text(fees.fixedRows(), 2);
    // The text of the combo becomes the name the save dialog suggests, which is the last part of
    // the line checked below.
    port->combotext = QStringLiteral("三类工程");
    const QString file = test::programFolder() + QStringLiteral("/取费文件/三类工程.vxjf");
    chooser->answers << file;
    app::savegrid(*s, context());
    EXPECT_EQ(calls.first(), QStringLiteral("dialog 另存取费文件 | 取费文件 | 取费文件|*.vxjf| | 三类工程"));
    ASSERT_TRUE(QFileInfo::exists(file));

    // Opening: the library's own folder holds no fee file, so 取费文件.
    const auto rows = [this] { return d().scalar("SELECT count(*) FROM hzb WHERE glid = 3 AND syid = 0").toInt(); };
    const int stored = rows();
    ASSERT_GT(stored, 1);
    // Takes the last row out of the stored summary. Otherwise the row count after OK would be
    // right even if OK stored nothing.
    d().execute("DELETE FROM hzb WHERE glid = 3 AND syid = 0 AND rowid = (SELECT max(rowid) FROM hzb "
                "WHERE glid = 3 AND syid = 0)");
    calls.clear();
    app::opengrid(*s, context());
    EXPECT_EQ(calls, QStringList{"Frmfs"});
    app::FileOpenDialog& dialog = app::frmfs();
    EXPECT_EQ(dialog.caption, QStringLiteral("打开取费文件"));
    EXPECT_EQ(dialog.list().names(), QStringList{"三类工程.vxjf"});
    // The file is already in the preview although no click was made.
    EXPECT_EQ(dialog.preview().text(dialog.preview().fixedRows(), 2), before);
    calls.clear();
    // OK names the combo and stores the file's rows as the shown summary.
    ASSERT_TRUE(dialog.accept(*s, port.get()));
    EXPECT_EQ(calls, QStringList{"combo 三类工程"});
    EXPECT_EQ(rows(), stored);
    EXPECT_EQ(fees.text(fees.fixedRows(), 2), before);

    // Into a grid of another kind it does not go.
    s->curgrid = 18;
    // The dialog still holds the fee file; only the current grid has changed. The kind is checked
    // against the grid at the time of OK, not at the time of opening.
    EXPECT_FALSE(dialog.accept(*s, port.get()));
    EXPECT_EQ(test::prompts().lasttext(), app::kWrongTableFile);
}

TEST_F(FileCommands, TheLibrarysOwnFeeFolderComesFirstAndOtherGridsKeepTheDialogsSettings) {
    // The subfolder carries the name in quotalibname, which is how the command finds it.
    const QString own = test::programFolder() + QStringLiteral("/取费文件/演示建筑装饰定额");
    QDir().mkpath(own);
    s->curgrid = 13;
    calc::jfjs(*s, QStringLiteral("hzb"), {}, 2);
    // An empty folder would not do: with no fee file in it the dialog falls back on 取费文件 itself.
    ASSERT_TRUE(grid::saveGridFile(g(13), own + QStringLiteral("/一类.vxjf")));
    app::opengrid(*s, context());
    EXPECT_EQ(app::frmfs().list().path(), own);
    // Grid 2 has no table files of its own here, so the path and caption set for the fee summary
    // have to survive the second call.
    s->curgrid = 2;
    app::opengrid(*s, context());
    EXPECT_EQ(app::frmfs().list().path(), own);
    EXPECT_EQ(app::frmfs().caption, QStringLiteral("打开取费文件"));
    // 保存为 does nothing there.
    calls.clear();
    app::savegrid(*s, context());
    EXPECT_TRUE(calls.isEmpty());
}

TEST(FileOpenDialog, OutlineButtonsMoveTheCurrentNodeAndAFileWithoutOutlineGetsOne) {
    const QString folder = test::tempDir();
    grid::GridData flat(5, 3, 1, 1);
    // Rows 1 to 4 get 一, 1, 2 and 二; index 0 of the list only fills the place of the fixed row. No
    // outline is set, so any levels seen later come from the numbering.
    for (int r = 1; r < 5; ++r) flat.setText(r, 1, QStringList{"", "一", "1", "2", "二"}.at(r));
    ASSERT_TRUE(grid::saveGridFile(flat, folder + QStringLiteral("/a.vxjf")));
    files::FileList list;
    app::FileOpenDialog dialog(list);
    dialog.setup(QStringLiteral("打开取费文件"), QStringLiteral("*.vxjf"), folder);
    ASSERT_TRUE(dialog.clickfile(0));
    grid::GridData& p = dialog.preview();
    // The numbering gave levels (under a hidden field-name row).
    const int one = p.findRow("一", 0, 1), first = p.findRow("1", 0, 1), two = p.findRow("二", 0, 1);
    ASSERT_TRUE(p.isNode(one) && p.isNode(first));
    EXPECT_GT(p.outlineLevel(first), p.outlineLevel(one));
    // The buttons act on the current row, so it is set before each group of clicks.
    p.setCurrentCell(first, 1);
    dialog.outlineout();
    // One step out puts 1 on the level of 一, and the step in below takes it back under it.
    EXPECT_EQ(p.outlineLevel(first), p.outlineLevel(one));
    dialog.outlinein();
    EXPECT_GT(p.outlineLevel(first), p.outlineLevel(one));
    // 下移 on "一" puts it (with its children) after "二".
    p.setCurrentCell(one, 1);
    dialog.movedown();
    EXPECT_LT(p.findRow("二", 0, 1), p.findRow("一", 0, 1));
    EXPECT_EQ(p.text(p.currentRow(), 1), QStringLiteral("一"));
    dialog.moveup();
    EXPECT_LT(p.findRow("一", 0, 1), p.findRow("二", 0, 1));
    (void)two;
    // A damaged file leaves the preview as it was.
    QFile bad(folder + QStringLiteral("/b.vxjf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{ not a grid");
    bad.close();
    // The list does not see the new file until it is read again; after that b.vxjf is entry 1,
    // behind a.vxjf at 0.
    list.refresh();
    const int rows = p.rowCount();
    EXPECT_FALSE(dialog.clickfile(1));
    EXPECT_EQ(p.rowCount(), rows);
    // One message in the whole test, from the damaged file: loading and moving rows stayed silent.
    EXPECT_EQ(test::prompts().shown().size(), 1);
}

// ---- preview ----

TEST_F(FileCommands, ThePreviewCodeFollowsTabGridAndPage) {
    struct Case {
        int tab, lowertab, grid, feetablekind, node, code;
    };
    // Lower tab 5 gives 6 on tab 1 and on tab 2, whatever the grid. On tab 0 the node decides and
    // the code is negative: node 1 gives -1, node 4 gives -2. On tab 3 the fee table kind decides:
    // kinds 1, 2 and 6 give 21, 24 and 26.
    const QList<Case> cases = {
        {1, 0, 1, 1, 0, 1},  {1, 5, 1, 1, 0, 6},  {2, 5, 10, 1, 0, 6},  {0, 0, 0, 1, 1, -1}, {0, 0, 0, 1, 4, -2},
        {3, 0, 11, 1, 0, 21}, {3, 0, 11, 2, 0, 24}, {3, 0, 11, 6, 0, 26}, {5, 0, 13, 1, 0, 13}, {7, 0, 18, 1, 0, 18},
    };
    for (const Case& c : cases) {
        s->window.uppertab = c.tab;
        s->window.lowertab = c.lowertab;
        s->curgrid = c.grid;
        s->feetablekind = c.feetablekind;
        EXPECT_EQ(app::previewcode(*s, c.node), c.code) << c.tab << "/" << c.grid << "/" << c.feetablekind;
    }
}

TEST_F(FileCommands, PreviewAsksForANodeThenFindsTheReportAndWritesTheSheetOrder) {
    s->curgrid = 1;
    cursor(kQ1);
    // An item row is no node to preview, so the command stops with a message. On the bill it gets
    // one step further and stops at the missing report.
    app::preview(*s, context());
    EXPECT_EQ(test::prompts().texts(), QStringList{app::kPreviewNeedsNode});
    cursor(kBill1);
    app::preview(*s, context());
    EXPECT_EQ(test::prompts().lasttext(), app::kPreviewNoReport);
    d().execute("INSERT INTO bb (mc, jjlb, bti, path) VALUES ('分部分项工程量清单计价表', 5, '1', 'x.grf')");
    // Puts the stored order out of step with the grid, so the check on syid below can pass only if
    // the preview writes the grid's row numbers back.
    d().execute("UPDATE tjb SET syid = 99 WHERE id = ?", {kQ2});
    app::preview(*s, context());
    EXPECT_EQ(calls.last(), QStringLiteral("Frmview 分部分项工程量清单计价表"));
    EXPECT_EQ(num(kQ2, "syid"), gridrow(1, kQ2));
    EXPECT_EQ(reports::reportstate().reportitemid, kBill1);
}

// ---- template scripts ----

TEST_F(FileCommands, TemplateScriptsAreListedWithTheirTitlesAndAppliedAfterTheQuestion) {
    const QString folder = test::programFolder() + QStringLiteral("/模板文件");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/改费率.bti"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line is the title shown in the list; the SQL starts on the second.
    f.write("按三类工程设置费率\nupdate xtxx set nr = '已设置' where mc = '标记'\n");
    f.close();
    // A marker row the script changes, so a look at its value tells whether the script ran.
    d().execute("INSERT INTO xtxx (mc, nr) VALUES ('标记', '原始')");
    const QList<app::BatchFile> files = app::batchfiles(test::programFolder());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().name, QStringLiteral("改费率"));
    EXPECT_EQ(files.first().title, QStringLiteral("按三类工程设置费率"));

    // With no name given the command shows a message and returns before the question, so no answer
    // is queued for it.
    EXPECT_FALSE(app::applybatchfile(*s, test::programFolder(), {}));
    EXPECT_EQ(test::prompts().lasttext(), app::kPickBatchFile);
    test::prompts().answer(ui::Answer::No);
    EXPECT_FALSE(app::applybatchfile(*s, test::programFolder(), QStringLiteral("改费率")));
    // After No the marker is as it was inserted: nothing runs before the question is answered.
    EXPECT_EQ(d().scalar("SELECT nr FROM xtxx WHERE mc = '标记'").toString(), QStringLiteral("原始"));
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(app::applybatchfile(*s, test::programFolder(), QStringLiteral("改费率")));
    EXPECT_EQ(test::prompts().lasttext(), app::batchquestion(QStringLiteral("改费率")));
    EXPECT_EQ(d().scalar("SELECT nr FROM xtxx WHERE mc = '标记'").toString(), QStringLiteral("已设置"));
    // A name is a name inside 模板文件, never a path.
    test::prompts().answer(ui::Answer::Yes);
    // The script exists only inside 模板文件, so success here means the ../ was dropped and the file
    // in that folder was used.
    EXPECT_TRUE(app::applybatchfile(*s, test::programFolder(), QStringLiteral("../改费率")));
}

}  // namespace
