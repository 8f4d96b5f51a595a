// What a person expects of a desktop program, tried on a new project in the
// real main window: the keys of the usual commands, Alt+F for the 工程 menu
// wherever the focus is (and for 查询 only inside the library pane), tool
// pictures on the bars, the program's icon and title, and tools that come
// back when a project window is active again; 关于 closes as a dialog does.
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/bar_model.h"
#include "app/app_state.h"
#include "app/forms/desktop_look.h"
#include "platform/ui/desktop_pictures.h"
#include "app/forms/library_windows.h"
#include "app/forms/main_bars.h"
#include "app/forms/splash_form.h"
#include "libraries/forms/frmdek.h"
#include "prices/forms/frmjg.h"
#include "prices/forms/frmjgk.h"
#include "app/command_hooks.h"
#include "app/forms/program_dialogs.h"
#include "conversions/command_hooks.h"
#include "exchange/command_hooks.h"
#include "libraries/command_hooks.h"
#include "prices/command_hooks.h"
#include "project/command_hooks.h"
#include "reports/command_hooks.h"
#include "tools/command_hooks.h"
#include "calc/fee_files.h"
#include "prices/forms/picker_port.h"
#include "project/project_save.h"
#include "sheet/row_engine_services.h"
#include "road_fixture.h"

using namespace gj;

namespace {

class Desktop : public test::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        startwithnewproject(QStringLiteral("桥梁工程"));
        if (HasFatalFailure()) return;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
    }
    // A tool's state as the user finds it in its first band.
    QAction* action(const char* tool) { return main()->bars()->action(QString::fromLatin1(tool)); }
    QMenu* filemenu() { return main()->bars()->menu(QStringLiteral("popFile")); }
    void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Keys reach the tools of the window the user works in.
        main()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main()));
        w->setFocus();
        settle();
        QTest::keyClick(w, key, modifiers);
        settle();
    }
};

TEST_F(Desktop, KeysOfTheUsualCommands) {
    // Ctrl+S in the sheet saves the project.
    const QString file = session()->projectpath;
    ASSERT_FALSE(QFileInfo::exists(file));
    press(window()->mstj(1), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    // Alt+F opens the 工程 menu from the sheet …
    ASSERT_TRUE(filemenu());
    press(window()->mstj(1), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(filemenu()->isVisible());
    filemenu()->hide();
    settle();

    // … but inside the library pane it is 查询(&F)'s, and the menu stays shut.
    auto* find = window()->findChild<QAbstractButton*>(QStringLiteral("Command1(19)"));
    ASSERT_TRUE(find);
    int searches = 0;
    QObject::connect(find, &QAbstractButton::clicked, [&] { ++searches; });
    window()->sstab1(1)->setCurrentIndex(0);
    press(window()->mstj(2), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(filemenu()->isVisible());
    filemenu()->hide();
    // The caption keeps its underlined F.
    EXPECT_EQ(find->text(), QStringLiteral("查询(&F)"));

    // The keys stand on the tools that mean them, and the menus show them.
    const std::pair<const char*, QKeySequence> keys[] = {
        {"miFnew", QKeySequence(Qt::CTRL | Qt::Key_N)}, {"miFopenfile", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"miFSave", QKeySequence(Qt::CTRL | Qt::Key_S)}, {"miECut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"miECopy", QKeySequence(Qt::CTRL | Qt::Key_C)}, {"miEPaste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"miEundo", QKeySequence(Qt::CTRL | Qt::Key_Z)}, {"miEDelete", QKeySequence(Qt::Key_Delete)},
        {"miHbz", QKeySequence(Qt::Key_F1)}};
    for (const auto& [tool, key] : keys) {
        ASSERT_TRUE(action(tool)) << tool;
        EXPECT_EQ(action(tool)->shortcut(), key) << tool;
    }
    // No key is claimed twice: every one reaches its single tool.
    QHash<QKeySequence, QString> owners;
    for (QAction* a : main()->findChildren<QAction*>())
        if (!a->shortcut().isEmpty() && a->isVisible()) {
            EXPECT_FALSE(owners.contains(a->shortcut()))
                << a->shortcut().toString().toStdString() << " on " << a->objectName().toStdString() << " and "
                << owners.value(a->shortcut()).toStdString();
            owners.insert(a->shortcut(), a->objectName());
        }
}

TEST_F(Desktop, EveryToolShowsAPictureAndTheMenusAreGrouped) {
    // Each tool of the menus and the two toolbars has a picture the theme
    // can draw; a bar button of a further band shows the same picture.
    for (const app::Band& b : app::mainbars().bands()) {
        if (b.kind == app::BandKind::MenuBar || b.kind == app::BandKind::StatusBar) continue;
        for (const app::ToolInstance& t : b.tools) {
            SCOPED_TRACE((b.name + QLatin1Char('/') + t.name).toStdString());
            EXPECT_FALSE(t.icon.isEmpty());
            EXPECT_FALSE(ui::toolicon(t.icon).isNull()) << "the theme has no " << t.icon.toStdString();
            QAction* a = main()->bars()->action(t.name);
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->icon().isNull());
            if (QToolButton* button = main()->bars()->bandButton(b.name, t.name)) {
                EXPECT_FALSE(button->icon().isNull());
            }
        }
    }
    // Separators stand between the groups of the 工程 menu, never first or
    // last, and never two in a row.
    const QList<QAction*> entries = main()->bars()->menu(QStringLiteral("popFile"))->actions();
    int separators = 0;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i]->isSeparator()) {
            ++separators;
            EXPECT_GT(i, 0);
            EXPECT_LT(i, entries.size() - 1);
            if (i + 1 < entries.size()) {
                EXPECT_FALSE(entries[i + 1]->isSeparator());
            }
        }
    EXPECT_GE(separators, 3);
    // Windows carry the program's icon, and the title names the program
    // once, then the project's file.
    EXPECT_EQ(main()->windowIcon().cacheKey(), app::programicon().cacheKey());
    EXPECT_FALSE(main()->mdiArea()->activeSubWindow()->windowIcon().isNull());
    main()->showMaximized();
    main()->mdiArea()->activeSubWindow()->showMaximized();
    settle();
    EXPECT_EQ(main()->windowTitle().count(QStringLiteral("估价")), 1) << main()->windowTitle().toStdString();
    EXPECT_TRUE(main()->windowTitle().contains(QStringLiteral("桥梁工程"))) << main()->windowTitle().toStdString();
}

TEST_F(Desktop, TheAboutBoxClosesByEscAndByItsButton) {
    for (const bool byesc : {true, false}) {
        click(QStringLiteral("miHabout"));
        auto* about = main()->findChild<app::SplashForm*>();
        ASSERT_TRUE(about && about->isVisible());
        if (byesc) {
            QTest::keyClick(about->closeButton(), Qt::Key_Escape);
        } else {
            ASSERT_TRUE(about->closeButton()->isVisible());
            about->closeButton()->click();
        }
        settle();
        EXPECT_FALSE(about->isVisible()) << (byesc ? "Esc" : "确定");
    }
}

TEST_F(Desktop, ToolsComeBackWhenTheProjectWindowIsActiveAgain) {
    // The tools as the sheet tab has them.
    const auto states = [&] {
        QStringList out;
        for (const char* t : {"miFSave", "miECut", "miEinsert", "miEDelete", "miEzjs", "miEqd", "miEopen", "miEde"})
            out << QStringLiteral("%1 %2 %3").arg(QLatin1String(t)).arg(action(t)->isEnabled()).arg(action(t)->isVisible());
        return out;
    };
    const QStringList sheettab = states();
    ASSERT_TRUE(action("miEinsert")->isEnabled());

    // 定额库维护 opens the quota library window on the library of the status
    // band; the project's tools are off while it is used.
    click(QStringLiteral("middek"));
    settle();
    gj::libraries::Frmdek* dek = gj::app::librarywindows::existingfrmdek();
    ASSERT_TRUE(dek);
    EXPECT_TRUE(dek->isVisible());
    EXPECT_GT(dek->tree()->topLevelItemCount(), 0);
    EXPECT_EQ(gj::app::appstate().pickertarget, 1);
    EXPECT_FALSE(action("miFSave")->isEnabled());
    // Closing it hides it and gives the project's tools back.
    dek->close();
    settle();
    EXPECT_FALSE(dek->isVisible());
    EXPECT_EQ(states(), sheettab);

    // Tools switched off by a library window come back as soon as the
    // project window is active again.
    main()->dispatcher().closecd(1, false);
    EXPECT_FALSE(action("miEinsert")->isEnabled());
    EXPECT_FALSE(action("miFSave")->isEnabled());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window(), &activate);
    settle();
    EXPECT_EQ(states(), sheettab);
}

// The unit tree's right-click menu is the main window's 工程管理: 复制工程
// there leaves 粘贴工程 enabled the next time it opens, and pasting adds the
// copied project beside the selected one.
TEST_F(Desktop, TheUnitTreesMenuPastesTheCopiedProject) {
    QTreeWidget* tree = window()->tree2();
    const auto count = [&] {
        int n = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
        return n;
    };
    QTreeWidgetItem* top = tree->topLevelItem(0);
    ASSERT_TRUE(top);
    // The unit project (the tree's first leaf): only a unit is pasted.
    QTreeWidgetItem* unit = top;
    while (unit->childCount()) unit = unit->child(0);
    const QString name = unit->text(0);
    const int before = count();
    QMenu* menu = main()->bars()->menu(QStringLiteral("popgcgl"));
    ASSERT_TRUE(menu);
    const auto rightclick = [&] {
        // The tree is drawn anew after each command: the node is found again.
        QTreeWidgetItem* at = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        ASSERT_TRUE(at);
        tree->scrollToItem(at);
        emit tree->customContextMenuRequested(tree->visualItemRect(at).center());
        settle();
        EXPECT_TRUE(menu->isVisible());
    };

    rightclick();
    EXPECT_FALSE(action("Toolpase")->isEnabled());  // nothing copied yet
    menu->hide();
    action("Toolcopy")->trigger();
    settle();

    rightclick();
    ASSERT_TRUE(action("Toolpase")->isEnabled());
    menu->hide();
    action("Toolpase")->trigger();
    settle();
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).size(), 2);

    // Pasted once, the copy waits for the next 复制工程.
    rightclick();
    EXPECT_FALSE(action("Toolpase")->isEnabled());
    menu->hide();
}

// 插入 from the toolbar while the keyboard is on the tab bar: the new row's
// code cell takes the keys, so a code typed at once lands in it.
TEST_F(Desktop, InsertPutsTheKeyboardInTheNewRowsCodeCell) {
    click(QStringLiteral("miEgc"));
    ASSERT_GE(sheet1().rowCount(), 3);
    // A bill for the quota item to go under.
    click(QStringLiteral("miEqd"));
    const qint64 bill = rowid(sheet1().currentRow());
    typeinto(rowof(bill), 2, QStringLiteral("010101001"));
    select(rowof(bill), 2);
    main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    window()->sstab1(0)->tabBar()->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), window()->sstab1(0)->tabBar());
    click(QStringLiteral("miEinsert"));
    EXPECT_EQ(QApplication::focusWidget(), window()->mstj(1));
    EXPECT_EQ(sheet1().currentCol(), 2);
    const qint64 added = rowid(sheet1().currentRow());
    EXPECT_NE(added, bill);
    EXPECT_EQ(sheet1().text(sheet1().currentRow(), 3), QStringLiteral("子目"));
    // Each key to whatever holds the keyboard, as typing does: the first
    // one opens the cell's editor.
    for (const QChar c : QStringLiteral("A1-1")) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
        settle();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(session()->projectdb->scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {added}).toString(),
              QStringLiteral("A1-1"));
}

// 招标信息 on the 工程信息 tab: a value typed into its grid is stored, and
// the page keeps its numbers (序号), names and headings.
TEST_F(Desktop, AnEditOnTheTenderInformationPageKeepsItsNumbers) {
    window()->sstab1(0)->setCurrentIndex(0);
    settle();
    QTreeWidget* tree = window()->tree1(0);
    ASSERT_TRUE(tree);
    QTreeWidgetItem* page = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("招标信息")) page = *it;
    ASSERT_TRUE(page);
    tree->setCurrentItem(page);
    emit tree->itemClicked(page, 0);
    settle();
    grid::GridView* view = window()->mstj(0);
    grid::GridData& g = *view->grid();
    ASSERT_GT(g.rowCount(), 3);
    auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < g.rowCount(); ++r)
            if (!g.isRowHidden(r)) rows << g.text(r, 0) + QLatin1Char('|') + g.text(r, 2);
        return rows;
    };
    const QStringList before = shown();
    EXPECT_EQ(g.text(0, 0), QStringLiteral("序号"));
    EXPECT_FALSE(g.text(2, 0).isEmpty());
    view->setCurrentIndex(view->cellIndex(2, 3));
    settle();
    view->edit(view->cellIndex(2, 3));
    settle();
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("演示招标单位"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(g.text(2, 3), QStringLiteral("演示招标单位"));
    if (const QString folder = qEnvironmentVariable("GUJIA_GALLERY"); !folder.isEmpty())
        main()->grab().save(folder + QStringLiteral("/52_tender_information_edited.png"));
    EXPECT_EQ(shown(), before);
    // The numbers are still in sight: the page fits the view, so the edit
    // did not scroll it sideways.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_LE(view->columnViewportPosition(3) + view->columnWidth(3), view->viewport()->width());
}

// 价格库维护 opens the price library window on the library of the status
// band; it shares the managing level with the quota library window, hands
// the picker's choice to itself while it is the target, and closing it
// gives the project's tools back.
TEST_F(Desktop, PriceLibraryWindowFromItsTool) {
    click(QStringLiteral("midjgk"));
    settle();
    gj::prices::Frmjgk* jgk = gj::app::librarywindows::existingfrmjgk();
    ASSERT_TRUE(jgk);
    EXPECT_TRUE(jgk->isVisible());
    EXPECT_FALSE(jgk->chaptersempty());
    EXPECT_EQ(gj::app::appstate().pickertarget, 3);
    EXPECT_EQ(jgk->engine().tag, gj::app::mainbars().combotext(QStringLiteral("comdek")));
    EXPECT_FALSE(action("miFSave")->isEnabled());

    // A level entered in one library window names itself in the other.
    gj::libraries::Frmdek* dek = gj::app::librarywindows::frmdek(main(), gj::files::ProgramFolder::home());
    dek->engine().onpricecaption(QStringLiteral("价格库-用户管理"));
    EXPECT_EQ(jgk->windowTitle(), QStringLiteral("价格库-用户管理"));
    jgk->engine().ondekcaption(QStringLiteral("定额库-系统管理"));
    EXPECT_EQ(dek->windowTitle(), QStringLiteral("定额库-系统管理"));

    // The picker, opened from the components grid, hands its row to the
    // price library window, which refuses it outside the edit modes.
    QTreeWidgetItem* mixes = jgk->tree()->findItems(QStringLiteral("砂浆配合比"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(mixes);
    jgk->choosechapter(mixes);
    ASSERT_GT(jgk->engine().componentgrid().rowCount(), 1);
    jgk->openpicker(jgk->engine().componentgrid().text(1, 1),
                    jgk->engine().materialchapter(jgk->engine().componentgrid().text(1, 1)));
    settle();
    gj::prices::Frmjg* picker = gj::app::librarywindows::existingfrmjg();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    gj::app::appstate().pickertarget = 3;
    const int components = jgk->engine().componentgrid().rowCount();
    picker->tool(QStringLiteral("butcr"))->trigger();
    EXPECT_EQ(test::prompts().texts().value(0), QStringLiteral("请先按[编辑]进入编辑状态，再修改材料的组成！"));
    EXPECT_EQ(jgk->engine().componentgrid().rowCount(), components);
    picker->close();
    EXPECT_FALSE(picker->isVisible());

    jgk->close();
    settle();
    EXPECT_FALSE(jgk->isVisible());
    EXPECT_TRUE(action("miFSave")->isEnabled());
}

// Every command of the menus and bars reaches a built handler, and every
// notification reaches its window: with the program started and a project
// window open, no hook of any part of the program is left empty — the
// command hooks, the start-up, opening, window, unit-load and save hooks,
// the fee-file views, the picker port and the dialogs of the row engine.
TEST_F(Desktop, NoHookIsLeftEmpty) {
    // A hook added to one of these sets must be added to the list below.
    constexpr size_t hook = sizeof(std::function<void()>);
    static_assert(sizeof(app::CommandHooks) == 2 * hook);
    static_assert(sizeof(app::StartupHooks) == 6 * hook);
    static_assert(sizeof(app::OpenProjectHooks) == 2 * hook);
    static_assert(sizeof(project::WindowHooks) == 1 * hook);
    static_assert(sizeof(project::UnitLoadHooks) == 8 * hook);
    static_assert(sizeof(project::SaveHooks) == 2 * hook);
    static_assert(sizeof(prices::PickerPort) == 4 * hook);
    static_assert(sizeof(calc::FeeFileViews) == 2 * hook);
    static_assert(sizeof(sheet::RowEngineDialogs) == 7 * hook);
    static_assert(sizeof(conversions::CommandHooks) == 16 * hook);
    static_assert(sizeof(exchange::CommandHooks) == 5 * hook);
    static_assert(sizeof(libraries::CommandHooks) == 11 * hook);
    static_assert(sizeof(prices::CommandHooks) == 4 * hook);
    static_assert(sizeof(project::CommandHooks) == 4 * hook);
    static_assert(sizeof(reports::CommandHooks) == 4 * hook);
    static_assert(sizeof(tools::CommandHooks) == 4 * hook);
    // The dialogs the program installs at its start, as main does.
    app::installprogramdialogs();
    const auto& a = app::commandhooks();
    const auto& c = conversions::commandhooks();
    const auto& e = exchange::commandhooks();
    const auto& l = libraries::commandhooks();
    const auto& p = prices::commandhooks();
    const auto& j = project::commandhooks();
    const auto& r = reports::commandhooks();
    const auto& t = tools::commandhooks();
    const auto& start = app::startuphooks();
    const auto& open = app::openprojecthooks();
    const auto& win = project::windowhooks();
    const auto& unit = project::unitloadhooks();
    const auto& save = project::savehooks();
    const auto& picker = prices::pickerport();
    const auto& fees = calc::feefileviews();
    // The dialogs of the row engine, which every new session copies.
    const sheet::RowEngineDialogs& dialogs = sheet::defaultrowenginedialogs();
    const std::pair<const char*, bool> hooks[] = {
        {"app showwizard", bool(a.showwizard)},
        {"app wizardfolder", bool(a.wizardfolder)},
        {"startup loadwizard", bool(start.loadwizard)},
        {"startup showwizard", bool(start.showwizard)},
        {"startup hidewizard", bool(start.hidewizard)},
        {"startup wizardvisible", bool(start.wizardvisible)},
        {"startup unloadprojectwindow", bool(start.unloadprojectwindow)},
        {"startup unloadtoolwindows", bool(start.unloadtoolwindows)},
        {"open showwindow", bool(open.showwindow)},
        {"open activatewindow", bool(open.activatewindow)},
        {"window loadgcxx", bool(win.loadgcxx)},
        {"unit loadsheets", bool(unit.loadsheets)},
        {"unit rcj", bool(unit.rcj)},
        {"unit settabsforrow", bool(unit.settabsforrow)},
        {"unit uppertab", bool(unit.uppertab)},
        {"unit loadbb", bool(unit.loadbb)},
        {"unit loadview", bool(unit.loadview)},
        {"unit showsettings", bool(unit.showsettings)},
        {"unit rateclasses", bool(unit.rateclasses)},
        {"save storeeditingpage", bool(save.storeeditingpage)},
        {"save projectfilechanged", bool(save.projectfilechanged)},
        {"picker setpickertarget", bool(picker.setpickertarget)},
        {"picker picker", bool(picker.picker)},
        {"picker existingpicker", bool(picker.existingpicker)},
        {"picker pickmachines", bool(picker.pickmachines)},
        {"fee files listsloaded", bool(fees.listsloaded)},
        {"fee files programshown", bool(fees.programshown)},
        {"conversions forhs1", bool(c.forhs1)},
        {"conversions frmwhhs", bool(c.frmwhhs)},
        {"conversions frmhs", bool(c.frmhs)},
        {"conversions frmhspick", bool(c.frmhspick)},
        {"conversions frmtzzj", bool(c.frmtzzj)},
        {"conversions frmjcjs", bool(c.frmjcjs)},
        {"conversions frmcgjs", bool(c.frmcgjs)},
        {"conversions frmjl", bool(c.frmjl)},
        {"conversions frmazgcf", bool(c.frmazgcf)},
        {"conversions frmjl1", bool(c.frmjl1)},
        {"conversions frmtzgcl", bool(c.frmtzgcl)},
        {"conversions frmxs", bool(c.frmxs)},
        {"conversions frmnewzj", bool(c.frmnewzj)},
        {"conversions enablerestore", bool(c.enablerestore)},
        {"conversions frmaddgcf", bool(c.frmaddgcf)},
        {"conversions frmcljs", bool(c.frmcljs)},
        {"exchange frmdcbs", bool(e.frmdcbs)},
        {"exchange frmdcgdbs", bool(e.frmdcgdbs)},
        {"exchange frmex", bool(e.frmex)},
        {"exchange frmdrxm", bool(e.frmdrxm)},
        {"exchange frmzhwj", bool(e.frmzhwj)},
        {"libraries frmqdk.chaptersempty", bool(l.frmqdk.chaptersempty)},
        {"libraries frmqdk.dkdek", bool(l.frmqdk.dkdek)},
        {"libraries frmqdk.show", bool(l.frmqdk.show)},
        {"libraries frmsjwh", bool(l.frmsjwh)},
        {"libraries frmys", bool(l.frmys)},
        {"libraries frmwj", bool(l.frmwj)},
        {"libraries frmfh", bool(l.frmfh)},
        {"libraries frmgcbl", bool(l.frmgcbl)},
        {"libraries frmfl", bool(l.frmfl)},
        {"libraries frmjjlb", bool(l.frmjjlb)},
        {"libraries frmnewjf", bool(l.frmnewjf)},
        {"prices frmbcjg", bool(p.frmbcjg)},
        {"prices frmjjg", bool(p.frmjjg)},
        // The utility price calculator takes the picker's machine only while
        // it is open: it fills this hook itself and empties it on closing.
        {"prices frmdfsaddjx", true},
        {"prices command1", bool(p.command1)},
        {"project createunitdescription", bool(j.createunitdescription)},
        {"project showprojectsettings", bool(j.showprojectsettings)},
        {"project uppertab", bool(j.uppertab)},
        {"project focusgrid", bool(j.focusgrid)},
        {"reports frmsetl", bool(r.frmsetl)},
        {"reports frmnew", bool(r.frmnew)},
        {"reports frmbcde", bool(r.frmbcde)},
        {"reports frmbbsj", bool(r.frmbbsj)},
        {"tools frmvs", bool(t.frmvs)},
        {"tools frmsjf", bool(t.frmsjf)},
        {"tools frmjdgl", bool(t.frmjdgl)},
        {"tools frmgq", bool(t.frmgq)},
    };
    const std::pair<const char*, bool> dialoghooks[] = {
        {"otherconversions", bool(dialogs.otherconversions)}, {"relateditems", bool(dialogs.relateditems)},
        {"makeitem", bool(dialogs.makeitem)},                 {"relatedquota", bool(dialogs.relatedquota)},
        {"conversions", bool(dialogs.conversions)},           {"mainmaterials", bool(dialogs.mainmaterials)},
        {"condition", bool(dialogs.condition)},
    };
    QStringList empty;
    for (const auto& [name, filled] : hooks)
        if (!filled) empty << QString::fromLatin1(name);
    for (const auto& [name, filled] : dialoghooks)
        if (!filled) empty << QStringLiteral("row engine ") + QString::fromLatin1(name);
    EXPECT_EQ(empty, QStringList());
}

}  // namespace
