// The password prompt, the name dialogs, the 现存 and 最新 pages, the
// recovery dialog and the window side of an opening.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/forms/frmmm.h"
#include "app/forms/main_window.h"
#include "app/forms/name_dialogs.h"
#include "app/forms/open_pages.h"
#include "libraries/forms/library_pane.h"
#include "app/working_copy.h"
#include "app/forms/project_window_glue.h"
#include "app/open_project.h"
#include "app/recent_list.h"
#include "app/recovery.h"
#include "app/region_database.h"
#include "app/working_copy.h"
#include "platform/db/database.h"
#include "project/project_schema.h"
#include "project/settings_tables.h"
#include "project/window_slots.h"
#include "support/test_support.h"

using namespace gj;
using gj::test::prompts;

namespace {

// f runs once the standard tables exist, so it can write settings straight away. The returned path
// is the one passed in.
QString makeproject(const QString& path, const std::function<void(db::Database&)>& f = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    if (f) f(d);
    return path;
}

// One byte is enough where files are only listed, renamed, copied or moved. Such a file cannot be
// opened as a project.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

}  // namespace

TEST(Frmmm, AWrongPasswordKeepsThePromptOpenAndCancelClearsIt) {
    app::Frmmm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("要求输入密码"));
    EXPECT_EQ(f.text1()->echoMode(), QLineEdit::Password);
    QStringList checked;
    // The check decides whether the prompt may close, and it also shows the message for a wrong
    // password. The dialog itself only clears the box and stays open.
    f.setcheck([&](const QString& t) {
        checked << t;
        if (t == QLatin1String("right")) return true;
        ui::tell(project::kWrongPassword, ui::Style::Exclamation);
        return false;
    });
    f.show();
    f.text1()->setText(QStringLiteral("wrong"));
    f.cmdqd(0)->click();
    EXPECT_TRUE(f.isVisible());
    // The rejected text is gone, so the next attempt starts from an empty box.
    EXPECT_TRUE(f.text1()->text().isEmpty());
    EXPECT_EQ(prompts().texts(), QStringList{project::kWrongPassword});
    // Enter presses OK once.
    f.text1()->setText(QStringLiteral("wrong2"));
    QTest::keyClick(f.text1(), Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    // If one Enter pressed OK twice, the second press would check the emptied box and add a third
    // message here and an empty entry to checked.
    EXPECT_EQ(prompts().texts(), (QStringList{project::kWrongPassword, project::kWrongPassword}));
    f.text1()->setText(QStringLiteral("right"));
    QTest::keyClick(f.text1(), Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(checked, (QStringList{"wrong", "wrong2", "right"}));

    // No check is set on this one: Cancel closes the prompt without asking for one.
    app::Frmmm g;
    g.show();
    g.text1()->setText(QStringLiteral("half"));
    g.cmdqd(1)->click();
    EXPECT_EQ(g.result(), QDialog::Rejected);
    // Half a password must not be left in the box after Cancel.
    EXPECT_TRUE(g.text1()->text().isEmpty());
}

TEST(NameDialogs, AnEmptyNameIsAskedForAgainAndCancelEmptiesTheBoxes) {
    app::Frmnewg n;
    n.show();
    // Button 1 is OK and button 2 is Cancel, in both name dialogs.
    n.cmdex(1)->click();
    EXPECT_TRUE(n.isVisible());
    EXPECT_EQ(prompts().texts(), QStringList{app::kEnterName});
    n.text1()->setText(QStringLiteral("新名"));
    n.cmdex(2)->click();
    EXPECT_TRUE(n.text1()->text().isEmpty());

    app::Frmcopy c;
    EXPECT_EQ(c.windowTitle(), QStringLiteral("复制工程"));
    // Box 0 holds the number and box 1 the name. The caller reads them through number() and name()
    // after the dialog has closed, so OK has to leave them filled.
    c.text1(0)->setText(QStringLiteral("A1"));
    c.text1(1)->setText(QStringLiteral("楼"));
    c.show();
    c.cmdex(1)->click();
    EXPECT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(c.number(), QStringLiteral("A1"));  // kept for the next showing
    c.show();
    c.cmdex(2)->click();
    // The same dialog object is shown again, so Cancel clears what the earlier OK had kept;
    // otherwise the old values would look like a new entry.
    EXPECT_TRUE(c.number().isEmpty());
    EXPECT_TRUE(c.name().isEmpty());
}

TEST(ExistingFilesPage, ListsAFolderOpensTheSelectionAndRunsTheFileCommands) {
    const QString folder = gj::test::tempDir() + QStringLiteral("/工程");
    touch(folder + QStringLiteral("/甲.vxqd"));
    touch(folder + QStringLiteral("/乙.vxqd"));
    // The name of a working copy, with its "~$" in front. It lies in the same folder but is not
    // listed: three files, two rows.
    touch(folder + QStringLiteral("/~$甲~00000000.vxqd"));
    app::ExistingFilesPage page(gj::test::programFolder());
    page.setfolder(folder);
    // The folder is shown with a closing slash, although it was set without one.
    EXPECT_EQ(page.combo2()->currentText(), folder + QLatin1Char('/'));
    ASSERT_EQ(page.list()->topLevelItemCount(), 2);
    EXPECT_TRUE(page.okpath().isEmpty());  // nothing selected: OK does nothing

    // Rows show the title without folder or suffix; okpath() puts the full path together again.
    page.list()->setCurrentItem(page.list()->findItems(QStringLiteral("甲"), Qt::MatchExactly).first());
    EXPECT_EQ(page.okpath(), folder + QStringLiteral("/甲.vxqd"));
    QSignalSpy spy(&page, &app::ExistingFilesPage::openrequested);
    // The signal is sent directly, so the test does not depend on where the row is drawn.
    emit page.list()->itemDoubleClicked(page.list()->currentItem(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), folder + QStringLiteral("/甲.vxqd"));

    // 更名 through the name dialog, then 删除 with its question.
    QStringList asked;
    // Takes the place of the modal name dialog, which would wait for a user. It receives the
    // caption and the present title and returns the new one.
    page.namedialog = [&](const QString& caption, const QString& text) {
        asked << caption + ":" + text;
        return QStringLiteral("丙");
    };
    page.command1(2)->click();
    EXPECT_EQ(asked, QStringList{"文件重命名:甲"});
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/丙.vxqd")));
    // The selection follows the file to its new name. The delete below relies on that: it acts on
    // the selected row, now 丙.
    EXPECT_EQ(page.selectedtitle(), QStringLiteral("丙"));
    // Set before the click, because the delete asks its question inside the click.
    prompts().answer(ui::Answer::Yes);
    page.command1(1)->click();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/丙.vxqd")));
    // Deleting does not lose the file: it ends up in 备份文件 under the program folder.
    EXPECT_TRUE(QFileInfo::exists(gj::test::programFolder() + QStringLiteral("/备份文件/丙.vxqd")));
    EXPECT_EQ(page.list()->topLevelItemCount(), 1);

    // 复制 of the remaining file.
    page.list()->setCurrentItem(page.list()->topLevelItem(0));
    // Number and name come back through the references, and true stands for OK. The copy is named
    // name[number], here 副本[2].
    page.copydialog = [](QString& number, QString& name) {
        number = QStringLiteral("2");
        name = QStringLiteral("副本");
        return true;
    };
    page.command1(4)->click();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/副本[2].vxqd")));
    EXPECT_EQ(page.list()->topLevelItemCount(), 2);
    // A file added behind the page's back is listed when the tab is chosen.
    touch(folder + QStringLiteral("/新.vxqd"));
    page.refreshifchanged();
    // The rows are now 乙, 副本[2] and 新.
    EXPECT_EQ(page.list()->topLevelItemCount(), 3);
}

TEST(RecentFilesPage, FillsFromTheRegionDatabaseAndOpensTheFullPath) {
    // An empty region database with just the two tables used here, laid out as in the fixture for
    // openings.
    auto sys = std::make_unique<db::Database>();
    sys->open(gj::test::tempDir() + QStringLiteral("/r.sys"), db::OpenMode::Create);
    sys->execute(QStringLiteral("CREATE TABLE \"set\" (mc Text(50), \"set\" Memo)"));
    sys->execute(
        QStringLiteral("CREATE TABLE filelist (id Long Integer, mc Text(255), path Memo, timer Text(30))"));
    const QString f = gj::test::tempDir() + QStringLiteral("/最近.vxqd");
    touch(f);
    app::addrecent(*sys, f);
    // The mark is set before the page exists, so it is not kept in the page. reloadifmarked()
    // finds it and fills the list.
    app::markrecentreload();
    app::RecentFilesPage page;
    page.reloadifmarked(sys.get());
    ASSERT_EQ(page.list()->topLevelItemCount(), 1);
    EXPECT_EQ(page.list()->topLevelItem(0)->text(0), QStringLiteral("最近"));
    page.list()->setCurrentItem(page.list()->topLevelItem(0));
    EXPECT_EQ(page.okpath(), f);
    // The main bars carry the recent file as well, under file1 and with the full path, while the
    // list shows just the title.
    EXPECT_EQ(app::mainbars().tool(QStringLiteral("file1"))->path, f);
}

TEST(Frmhf, RestoresTheTickedCopiesAndCancelLeavesThem) {
    const QString home = gj::test::programFolder();
    // The title stands between "~$" and the second "~": 甲 from ~$甲~00000001.vxqd. It becomes the
    // file name when the copy is restored.
    const QString a = makeproject(home + QStringLiteral("/~$甲~00000001.vxqd"));
    const QString b = makeproject(home + QStringLiteral("/~$乙~00000002.vxqd"));
    {
        // The block ends this dialog before the second one lists the same folder.
        app::Frmhf d(home);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("恢复上次文件"));
        ASSERT_EQ(d.list()->topLevelItemCount(), 2);
        d.cancelbutton()->click();
    }
    // Cancel leaves both where they are, declined: the sweep may take them.
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(app::isdiscardable(a));
    EXPECT_TRUE(app::isdiscardable(b));
    // Clears the marks of the first dialog, so that the mark found on b below can only come from
    // the second.
    app::cleardiscardable();
    app::Frmhf d(home);
    // The row is looked up by its title, so the test does not rely on the order of the list. 甲 is
    // never ticked here: the rows start out ticked.
    for (int i = 0; i < 2; ++i)
        if (d.list()->topLevelItem(i)->text(0) == QStringLiteral("乙"))
            d.list()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    d.restorebutton()->click();
    // Restoring takes the copy out of the program folder; it is a move into 我的工程文件, not a second
    // file.
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/我的工程文件/甲.vxqd")));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(app::isdiscardable(b));  // unticked: declined
    app::cleardiscardable();
    // The copy of the file the program was started with is not offered.
    EXPECT_EQ(app::Frmhf(home, nullptr, {b}).list()->topLevelItemCount(), 0);
    // Nothing to offer: no dialog at all.
    QFile::remove(b);
    // Callers ask hascopies() before showing the dialog, so that an empty one never comes up.
    EXPECT_FALSE(app::Frmhf(home).hascopies());
}

TEST(ProjectWindowGlue, ControlsAreFoundByNameAndTreesShown) {
    QWidget w;
    auto* combo = new QComboBox(&w);
    // The object name is the key: a control that belongs to a numbered group carries its index in
    // brackets.
    combo->setObjectName(QStringLiteral("Combo1(1)"));
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("二类工程"));
    auto* label = new QLabel(&w);
    label->setObjectName(QStringLiteral("Label2(10)"));
    auto* check = new QCheckBox(&w);
    check->setObjectName(QStringLiteral("Check5"));
    auto* bar = new QToolBar(&w);
    QAction* butde = bar->addAction(QStringLiteral("定额"));
    butde->setObjectName(QStringLiteral("butde"));
    w.show();

    project::ControlStates c;
    c[QStringLiteral("Combo1(1)")].items = QStringList{"一类工程", "二类工程"};
    c[QStringLiteral("Combo1(1)")].tooltip = QString();
    c[QStringLiteral("Label2(10)")].visible = false;
    c[QStringLiteral("Check5")].caption = QStringLiteral("外海工程");
    c[QStringLiteral("Check5")].checked = true;
    c[QStringLiteral("butde")].checked = true;
    c[QStringLiteral("不存在")].visible = false;
    // 不存在 matches no control in the window and must be passed over without disturbing the others.
    app::applycontrolstates(w, c);
    EXPECT_EQ(combo->count(), 2);
    // Filling the list anew would leave the first item, 一类工程, in the box. The text from before has
    // to be put back afterwards.
    EXPECT_EQ(combo->currentText(), QStringLiteral("二类工程"));  // the text stays
    // This says something only because the window was shown first: a child of a hidden window is
    // never visible.
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(check->text(), QStringLiteral("外海工程"));
    EXPECT_TRUE(check->isChecked());
    // A tool bar button is an action and not a widget, so a search through the child widgets alone
    // would miss it.
    EXPECT_TRUE(butde->isChecked());

    libraries::LibraryTree model;
    QStandardItem* root = model.addNode(nullptr, {}, QStringLiteral("全部"), 2, 3);
    QStandardItem* child = model.addNode(root, {}, QStringLiteral("人工"), 2, 3);
    QTreeWidget tree;
    // The third argument is a node of the model. The tree gets items of its own, and the one made
    // for that node becomes the current item.
    libraries::filltree(tree, model, child);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("人工"));
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0)->child(0));
}

TEST(ProjectWindowGlue, AnOpenedProjectGetsItsWindowWithThePathInTheCaption) {
    // The settings are shared by the whole process, so the test starts from fresh ones and resets
    // them again at its end.
    app::resetappstate();
    const QString file = makeproject(gj::test::tempDir() + QStringLiteral("/窗口.vxqd"), [](db::Database& d) {
        project::writextxx(d, QStringLiteral("计价方式"), QStringLiteral("4"));
    });
    app::MainWindow main(app::appstate(), gj::test::programFolder());
    // Has to come before the opening, which would otherwise have no main window to put the project
    // in.
    app::installprojectwindowglue(main);
    const app::OpenGcResult r = app::opengcfile(file);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main.mdiArea()->subWindowList().first();
    // The caption shows the canonical path, so the expected text goes through the same function;
    // the temporary folder may be reached by another spelling.
    EXPECT_EQ(sub->windowTitle(), app::canonicalprojectpath(file));
    // The slot number stored on the window links it to its project, and the second opening below
    // has to come back to this same window.
    EXPECT_EQ(sub->property("slot").toInt(), r.slot);
    // Opening it again brings the same window forward.
    EXPECT_EQ(app::opengcfile(file).outcome, app::OpenGcOutcome::Activated);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(app::mainbars().instance(QStringLiteral("barTable"), QStringLiteral("miEbd"))->visible);
    // subWindowList() returns a list of its own, so deleting a window does not disturb the loop.
    for (QMdiSubWindow* s : main.mdiArea()->subWindowList()) delete s;
    app::releaseallworkingcopies();
    // The glue was installed for main, which ends with this test. Hooks left in place would lead
    // the next opening to a window that is gone.
    app::openprojecthooks() = {};
    app::resetappstate();
}
