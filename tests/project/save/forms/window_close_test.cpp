// A project window in the main window's MDI area: its own close asks the
// save question, 保存 reports in the status band, and a page being edited
// is stored when the project is saved.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "platform/db/database.h"
#include "project/command_hooks.h"
#include "app/forms/fortb.h"
#include "app/forms/project_window_close.h"
#include "project/pricing_template.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_load.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "project/window_slots.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;
using gj::app::Fortb;
using gj::app::installprojectwindowservices;
using gj::app::installwindowclose;

namespace {

// Builds a real main window with one project window, whose session works on a copy while the
// user's file lies beside it. Both files start as the same shipped project, so any difference
// found later comes from the test.
class WindowClose : public ::testing::Test {
protected:
    QString folder, copy, user;
    ProjectSession* s = nullptr;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    // A QPointer turns null when Qt deletes its object, so the tests can ask whether a window is
    // gone without touching freed memory.
    QPointer<QMdiSubWindow> sub;
    QPointer<Fortb> f;

    void SetUp() override {
        folder = gj::test::programFolder();
        QDir(folder).mkpath("我的工程文件");
        copy = QDir(folder).filePath("~$演示.vxqd");
        user = QDir(folder).filePath("我的工程文件/演示.vxqd");
        const QString shipped = gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd");
        ASSERT_TRUE(QFile::copy(shipped, copy));
        ASSERT_TRUE(QFile::copy(shipped, user));
        auto taken = app::windowslots().takeslot(copy);
        ASSERT_TRUE(taken.ok());
        // The slot owns the place of this session and the tests look at slot 0. That holds only if
        // every earlier test gave its slots back, which TearDown sees to.
        s = taken.session;
        s->workcopypath = copy;
        s->projectpath = user;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        buildunittree(*s);

        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        f = new Fortb(*s, ProductFlags{});
        installprojectwindowservices();
        // The sheets are not what this test is about.
        unitloadhooks().loadsheets = [](ProjectSession&) { return QStringList(); };
        sub = area->addSubWindow(f);
        // Without this attribute a closed subwindow is merely hidden, and the tests that expect
        // sub and f to become null would fail.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        installwindowclose(sub, *s);
        main->show();
        sub->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The windows go first: Fortb and the close handling were given a reference to the
        // session, so they must not outlive the release of its slot.
        main.reset();
        for (int slot = 0; slot < WindowSlots::kSlotCount; ++slot)
            if (app::windowslots().taken(slot)) app::windowslots().releaseslot(slot);
        // The hooks are shared by the whole process. Resetting them keeps this fixture's
        // replacements out of the next test.
        windowhooks() = {};
        unitloadhooks() = {};
        savehooks() = {};
        resetcommandhooks();
    }
    // deleteLater posts a DeferredDelete event, which processEvents does not deliver while no
    // event loop is running, so it is sent by hand. Several rounds are made because handling one
    // event can post others.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

TEST_F(WindowClose, CancelKeepsTheWindowItsCopyAndItsSlot) {
    // The answer is set before the close, since the question is asked and answered inside close().
    // close() returns false when the window refuses to go.
    test::prompts().answer(ui::Answer::Cancel);
    EXPECT_FALSE(sub->close());
    settle();
    EXPECT_EQ(test::prompts().texts(), QStringList{"关闭前是否保存[演示]工程文件？"});
    EXPECT_TRUE(sub);
    EXPECT_TRUE(app::windowslots().taken(0));
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(WindowClose, NoKeepsABackupReleasesTheSlotAndDeletesTheCopy) {
    test::prompts().answer(ui::Answer::No);
    EXPECT_TRUE(sub->close());
    settle();
    EXPECT_FALSE(sub);
    // The page widget belongs to the subwindow and is deleted with it.
    EXPECT_FALSE(f);
    EXPECT_FALSE(app::windowslots().taken(0));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("备份文件/演示.vxqd")));
}

TEST_F(WindowClose, YesWritesTheUsersFileThenTheWindowGoes) {
    // Changes the working copy alone. The new name can reach the user's file only through the save
    // that the answer Yes starts.
    s->projectdb->execute("UPDATE gcgl SET mc = '改过的单位' WHERE stid = 3");
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(sub->close());
    settle();
    EXPECT_FALSE(sub);
    EXPECT_FALSE(app::windowslots().taken(0));
    db::Database d;
    d.open(user, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.scalar("SELECT mc FROM gcgl WHERE stid = 3").toString(), QStringLiteral("改过的单位"));
}

TEST_F(WindowClose, SaveCommandReportsInTheStatusBandAndStoresTheEditedPage) {
    // The description page is shown in editing mode with a new text.
    QTreeWidget* pages = f->tree1(0);
    ASSERT_TRUE(pages);
    auto* node = new QTreeWidgetItem(pages, QStringList{"编制说明"});
    pages->setCurrentItem(node);
    auto* edit = f->abar1(4)->findChild<QAction*>("butset");
    ASSERT_TRUE(edit);
    // setChecked has no effect on an action that is not checkable, so this must come first;
    // otherwise the page would not count as being edited.
    edit->setCheckable(true);
    edit->setChecked(true);
    f->findChild<QTextEdit*>("RBox1")->setHtml("<p>本工程按新说明编制</p>");

    // The save command acts on the current window, which Fortb::current() finds through the
    // current slot.
    app::windowslots().setcurrent(0);
    ASSERT_EQ(Fortb::current(), f.data());
    Fortb::current()->saveproject(1);
    EXPECT_EQ(app::mainbars().tool("text")->caption, QStringLiteral("已成功保存[演示]文件"));
    db::Database d;
    d.open(user, db::OpenMode::ReadOnly);
    EXPECT_TRUE(
        d.scalar("SELECT nr FROM gcxxtree WHERE mc = '编制说明'").toString().contains("本工程按新说明编制"));

    // Outside the editing mode the page is left as stored.
    edit->setChecked(false);
    f->findChild<QTextEdit*>("RBox1")->setHtml("<p>不该写入</p>");
    // The project is saved again, but the text now in the box must not go into the page.
    Fortb::current()->saveproject(1);
    db::Database again;
    // A new connection, since the save puts a new file in place of the one that d was opened on.
    again.open(user, db::OpenMode::ReadOnly);
    EXPECT_FALSE(
        again.scalar("SELECT nr FROM gcxxtree WHERE mc = '编制说明'").toString().contains("不该写入"));
}

TEST_F(WindowClose, TemplateCommandAppliesTheTemplatesTabsAndToolsToTheWindow) {
    const QString file = QDir(folder).filePath("模板文件/分项模板.vxqd");
    QDir(folder).mkpath("模板文件");
    ASSERT_TRUE(QFile::copy(gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), file));
    {
        // The inner block closes this connection before openmbfile reads the template.
        db::Database t;
        t.open(file, db::OpenMode::ReadWrite);
        // Names stand before the bar and their switches after it, in the same order, each ended by
        // a backslash. The third switch is False, so the third tab, 措施项目, at index 2, must be
        // hidden below.
        writextxx(t, "选项页",
                  "工程信息\\清单分项\\措施项目\\其他项目\\工料机汇总\\费用汇总\\报表输出\\项目汇总\\|"
                  "True\\True\\False\\True\\True\\True\\True\\True\\");
        writextxx(t, "其他项目", "措施费\\|True\\");
        // Two switches in the same notation: the first, 0, leaves butline unchecked and the
        // second, 1, checks butblank.
        writextxx(t, "报表设置", "0\\1\\");
        t.execute("UPDATE zjb SET mc = '模板里的费用' WHERE glid = 3 AND row = 1");
    }
    // The template is a copy of the same shipped project, so session and template name the same
    // library, and applying it is expected to ask nothing.
    s->quotalibname = readxtxx(*s->projectdb, "定额库").value_or(QString());
    openmbfile(*s, file, 0, QString());
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join("\n").toStdString();
    EXPECT_EQ(f->sstab1(0)->tabText(1), QStringLiteral("清单分项"));
    EXPECT_FALSE(f->sstab1(0)->isTabVisible(2));
    EXPECT_EQ(f->abar1(1)->actions().first()->text(), QStringLiteral("措施费"));
    auto* line = f->abar1(3)->findChild<QAction*>("butline");
    auto* blank = f->abar1(3)->findChild<QAction*>("butblank");
    ASSERT_TRUE(line && blank);
    EXPECT_FALSE(line->isChecked());
    EXPECT_TRUE(blank->isChecked());
    EXPECT_EQ(f->sstab1(1)->property("tag").toString(), QStringLiteral("1"));
    // Besides tabs and tools, the template's own zjb row must have reached the project's working
    // database.
    EXPECT_EQ(s->projectdb->scalar("SELECT mc FROM zjb WHERE glid = 3 AND row = 1").toString(),
              QStringLiteral("模板里的费用"));
}

}  // namespace
