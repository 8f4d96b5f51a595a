// The project window on a copy of the shipped bill-of-quantities template:
// its controls, the tab switch applied to a main window's tools, the lower
// tabs of a row, the pane toggles, the splitters and the unit tree.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_view.h"
#include "app/app_state.h"
#include "project/command_hooks.h"
#include "app/forms/fortb.h"
#include "platform/ui/desktop_pictures.h"
#include "project/forms/frmxmname.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "project/window_slots.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;
using gj::app::Fortb;

namespace {

// Each test works on its own copy of the template, with a session whose database, settings and
// unit tree are ready before the test body runs. The window is not built in SetUp but by open(),
// so a test can first change the flags it gets. Tests then drive the window through its public
// methods or real clicks and read the result from three places: the window's widgets, the
// session's state and the project database. Teardown destroys the window while the session it
// refers to still exists.
class FortbTest : public ::testing::Test {
protected:
    std::unique_ptr<ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    // Not an owner: setCentralWidget() in open() hands the window to main, so this pointer is null
    // before open() and dangles once main is reset.
    Fortb* f = nullptr;
    // Passed to the window's constructor, so a test that needs a flag sets it before calling
    // open().
    ProductFlags flags{};

    void SetUp() override {
        const QString copy = gj::test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        // QFile::copy() does not overwrite and returns false when the target exists, so the
        // temporary folder must not already hold this name. The tests write to the copy, which
        // leaves the template unchanged for the next one.
        ASSERT_TRUE(QFile::copy(gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        s = std::make_unique<ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        // A missing setting becomes an empty string, and toInt() turns that, like any text that is
        // not a number, into 0.
        s->pricingmode = readxtxx(*s->projectdb, QStringLiteral("计价方式")).value_or(QString()).toInt();
        buildunittree(*s);
    }
    void TearDown() override {
        // Destroys the main window and with it its central widget f, while session s is still
        // alive; the window was built with a reference to that session.
        main.reset();
        // The hooks are shared beyond one test. Replacing them with empty ones drops closures that
        // hold references to a finished test's locals, such as the list of loaded units in the
        // unit tree test.
        windowhooks() = {};
        unitloadhooks() = {};
    }

    // The window inside a main window that holds the tools the tab rules
    // name: one action per tool, the moving tools in band barTable and
    // miEzc also in the pop-up popEdit.
    void open() {
        main = std::make_unique<QMainWindow>();
        auto* menu = new QMenu(QStringLiteral("编辑"), main.get());
        menu->setObjectName(QStringLiteral("popEdit"));
        auto* bar = main->addToolBar(QStringLiteral("表格"));
        bar->setObjectName(QStringLiteral("barTable"));
        // The object name, not the caption, is what tool() searches for, so both are set from the
        // same string here; a caption may change with the tab while the name stays.
        for (const char* t : {"miEopen", "miEbc", "miEgc", "miEfb", "miESB", "miEqd", "miEtzzj", "miEsort",
                              "miEycl", "miEinsert", "miEDelete", "miEzjs", "miEde", "miEcgjs"}) {
            QAction* a = main->menuBar()->addAction(QString::fromLatin1(t));
            a->setObjectName(QString::fromLatin1(t));
        }
        for (const char* t : {"miEmove1", "miEmove2", "miEmove3", "miEmove4", "miEfindde"}) {
            QAction* a = bar->addAction(QString::fromLatin1(t));
            a->setObjectName(QString::fromLatin1(t));
        }
        QAction* zc = menu->addAction(QStringLiteral("插入主材设备"));
        zc->setObjectName(QStringLiteral("miEzc"));
        f = new Fortb(*s, flags);
        main->setCentralWidget(f);
        main->resize(1280, 860);
        // A widget's isVisible() is true only when its ancestors are shown too, so the visibility
        // checks in the tests depend on this call.
        main->show();
        // Lets the pending show and layout events run, so that sizes read by a test are those of
        // the laid-out window.
        QApplication::processEvents();
    }
    // Searches the whole main window, including menus and bars. An unknown name gives null, and
    // the tests use the result unchecked, so a tool named in a test must be among those created in
    // open().
    QAction* tool(const char* name) { return main->findChild<QAction*>(QString::fromLatin1(name)); }
    // Collects indexes in ascending order, so the result can be compared directly with a literal
    // list. It reads the setting of each tab, not whether its page is the one in front.
    QList<int> visiblelowertabs() {
        QList<int> out;
        for (int i = 0; i < f->sstab1(1)->count(); ++i)
            if (f->sstab1(1)->isTabVisible(i)) out << i;
        return out;
    }
};

TEST_F(FortbTest, HoldsTheControlsOfItsDesign) {
    open();
    EXPECT_TRUE(f->findChild<QTreeWidget*>(QStringLiteral("Tree2")));
    EXPECT_EQ(f->command3()->toolTip(), QStringLiteral("点击关闭左边管理窗口"));
    // count() includes hidden tabs, so the indexes stay fixed whatever is shown: the lower widget
    // has ten tabs, and index 8 exists although it is hidden.
    EXPECT_EQ(f->sstab1(0)->count(), 9);
    EXPECT_EQ(f->sstab1(1)->count(), 10);
    EXPECT_FALSE(f->sstab1(1)->isTabVisible(8));
    // Bands 0, 1, 3 and 4; no band 2 repeats the upper tabs' captions.
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(f->abar1(i)) << i;
    EXPECT_FALSE(f->abar1(2));
    for (const char* t : {"butqd", "butde", "butjg", "butzc", "butbz", "butsb"})
        EXPECT_TRUE(f->abar1(0)->findChild<QAction*>(QString::fromLatin1(t))) << t;
    for (const char* t : {"Combo2", "Opttz(2)", "Opttz(3)", "Command1(19)", "Command2"})
        EXPECT_TRUE(f->abar1(0)->findChild<QWidget*>(QString::fromLatin1(t))) << t;
    for (const char* t : {"butexcel", "butpdf", "butline", "butblank"})
        EXPECT_TRUE(f->abar1(3)->findChild<QAction*>(QString::fromLatin1(t))) << t;
    for (const char* t : {"butopen", "butsave", "butbold", "butset"})
        EXPECT_TRUE(f->abar1(4)->findChild<QAction*>(QString::fromLatin1(t))) << t;
    // Every grid of the table is a view over the session's grid.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19}) {
        // Stops the test on a null view, because the next two lines dereference it. The numbers 7,
        // 14 and 16 are left out of the list.
        ASSERT_TRUE(f->mstj(n)) << n;
        // Compares addresses: the view must show the very grid object the session holds, so that a
        // change made through the session needs no copying to reach the window.
        EXPECT_EQ(f->mstj(n)->grid(), s->window.mstj(n)) << n;
        EXPECT_EQ(f->mstj(n)->objectName(), QStringLiteral("mstj(%1)").arg(n));
    }
    for (int n = 0; n < 9; ++n) EXPECT_TRUE(f->tree1(n)) << n;
    for (int n = 0; n < 6; ++n) EXPECT_TRUE(f->labre(n)) << n;
    // The parentheses are part of the object name; findChild() compares the whole string and gives
    // the index no meaning.
    for (const char* w : {"RBox1", "Pic1", "GRPrintViewer1", "Text4", "Label2(5)", "Text1(0)", "Text1(1)", "Text1(2)",
                          "Combo1(0)", "Combo1(1)", "Combo1(2)", "Combo1(3)", "Combo1(4)", "Combo1(5)", "ListView1",
                          "ListView2", "Frame1(0)", "Frame1(6)", "Check5", "Command4", "Label2(2)", "Label2(3)",
                          "Label2(10)"})
        EXPECT_TRUE(f->findChild<QWidget*>(QString::fromUtf8(w))) << w;
    // Upper tab captions and visibility come from 选项页.
    EXPECT_EQ(f->sstab1(0)->tabText(1), QStringLiteral("分部分项"));
    EXPECT_FALSE(f->sstab1(0)->isTabVisible(8));
}

TEST_F(FortbTest, TheLoadStepSetsListsToolsAndFont) {
    // Both flags are set before open() because the constructor receives them. With them at -1 the
    // test expects butzc, butdj and butxs hidden, while butbz and butsb stay visible.
    flags[8] = -1;
    flags[11] = -1;
    open();
    const QString classes = s->window.mstj(4)->colComboList(9);
    EXPECT_EQ(grid::ComboList::parse(classes).items.size(), 9);
    EXPECT_TRUE(grid::ComboList::parse(classes).editable);
    EXPECT_EQ(grid::ComboList::parse(classes).cellText(4), QStringLiteral("4"));
    auto* size = f->findChild<QComboBox*>(QStringLiteral("butsize"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->itemText(0), QStringLiteral("6"));
    // The sizes are not in ascending order: 11 stands at index 3 and 10 at index 4. A size is
    // therefore to be found by its text, not by assuming a sorted list.
    EXPECT_EQ(size->itemText(3), QStringLiteral("11"));
    EXPECT_EQ(size->itemText(4), QStringLiteral("10"));
    EXPECT_EQ(size->itemText(size->count() - 1), QStringLiteral("48"));
    EXPECT_GT(f->findChild<QComboBox*>(QStringLiteral("butfont"))->count(), 0);
    EXPECT_FALSE(f->abar1(0)->findChild<QAction*>(QStringLiteral("butzc"))->isVisible());
    EXPECT_TRUE(f->abar1(0)->findChild<QAction*>(QStringLiteral("butbz"))->isVisible());
    EXPECT_TRUE(f->abar1(0)->findChild<QAction*>(QStringLiteral("butsb"))->isVisible());
    EXPECT_FALSE(f->abar1(3)->findChild<QAction*>(QStringLiteral("butdj"))->isVisible());
    EXPECT_FALSE(f->abar1(3)->findChild<QAction*>(QStringLiteral("butxs"))->isVisible());
    // Labels read in 宋体 or, where it is missing, an installed CJK font.
    const QString family = f->findChild<QLabel*>(QStringLiteral("Label2(2)"))->font().family();
    EXPECT_EQ(family, ui::cjkfamily());
    // A machine without any font for simplified Chinese cannot meet the next check, so there the
    // family is compared with cjkfamily() alone.
    if (!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese)) << family.toStdString();
    }
}

TEST_F(FortbTest, SwitchingTabsMovesTheLowerTabsAndTheTools) {
    open();
    f->switchuppertab(1);
    EXPECT_TRUE(f->sstab1(1)->isVisible());
    // The current grid's number is not the tab's index: this test expects tab 1 to give grid 1,
    // tab 2 grid 10 and tab 7 grid 18.
    EXPECT_EQ(s->curgrid, 1);
    EXPECT_TRUE(tool("miEgc")->isVisible());
    EXPECT_TRUE(tool("miEinsert")->isEnabled());
    EXPECT_TRUE(tool("miEmove1")->isVisible());
    EXPECT_FALSE(tool("miEcgjs")->isVisible());  // the demo library has no ZMLBMC rows open here
    // One action serves several tabs under different captions: it starts as 插入主材设备, reads 插入主材
    // here and 插入下级行 on tab 3.
    EXPECT_EQ(tool("miEzc")->text(), QStringLiteral("插入主材"));
    // A remembered split.
    f->labre(0)->setSizes({500, 260});
    QApplication::processEvents();
    const QList<int> before = f->labre(0)->sizes();

    // Tab 6 hides the lower tabs, which takes one pane out of the splitter. The later switch to
    // tab 2 shows whether the recorded split survives that.
    f->switchuppertab(6);
    EXPECT_FALSE(f->sstab1(1)->isVisible());
    EXPECT_FALSE(tool("miEgc")->isVisible());
    EXPECT_FALSE(tool("miEmove1")->isVisible());
    EXPECT_FALSE(tool("miEycl")->isVisible());
    EXPECT_FALSE(tool("miEinsert")->isEnabled());
    EXPECT_TRUE(tool("miEtzzj")->isVisible());  // other tabs do not hide it
    EXPECT_TRUE(f->timer1()->isActive());

    f->switchuppertab(3);
    EXPECT_TRUE(tool("miEopen")->isVisible());
    EXPECT_EQ(tool("miEzc")->text(), QStringLiteral("插入下级行"));
    EXPECT_TRUE(tool("miEmove1")->isVisible());

    f->switchuppertab(2);
    QApplication::processEvents();
    EXPECT_TRUE(f->sstab1(1)->isVisible());
    EXPECT_EQ(f->labre(0)->sizes(), before);
    EXPECT_EQ(s->curgrid, 10);

    f->switchuppertab(7);
    EXPECT_EQ(s->curgrid, 18);
    f->switchuppertab(0);
    EXPECT_FALSE(tool("miEmove4")->isVisible());
}

TEST_F(FortbTest, TheLowerTabsFollowTheRowKind) {
    open();
    grid::GridData* g = s->window.mstj(1);
    // Six columns make column 3 valid, where the row's kind is written. Row 0 is the fixed header,
    // leaving rows 1 and 2 for data.
    g->setColCount(6);
    g->setFixedRows(1);
    g->setRowCount(3);
    g->setText(1, 3, QStringLiteral("清单"));
    g->setText(2, 3, QStringLiteral("子目"));
    // settabsforrow() takes no argument, so the sheet number, the row kinds and the current cell
    // have to be in place before it is called.
    s->cursheet = 1;
    g->setCurrentCell(2, 1);
    f->settabsforrow();
    // A 子目 row loses tab 1 here, and the 清单 row below loses tabs 2, 4 and 6. Some tabs shown for
    // both kinds change their caption, so an index alone does not tell what a tab holds.
    EXPECT_EQ(visiblelowertabs(), (QList<int>{0, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(f->sstab1(1)->tabText(3), QStringLiteral("子目工料机"));
    EXPECT_EQ(f->sstab1(1)->tabText(5), QStringLiteral("子目取费及费用设置"));
    g->setCurrentCell(1, 1);
    f->settabsforrow();
    EXPECT_EQ(visiblelowertabs(), (QList<int>{0, 1, 3, 5, 7}));
    EXPECT_EQ(f->sstab1(1)->tabText(7), QStringLiteral("清单工程量"));
}

TEST_F(FortbTest, TheUnitPriceLayoutShowsTheOutlineWithTab7) {
    open();
    s->unitpricemode = -1;
    // The row is bound to the current unit through glid and to sheet 1 through syid; its deh value
    // is the code expected later in column 1 of the list.
    s->projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, delb, lb, deh, lbid) "
                                         "VALUES (77, ?, 1, 1, 2, '清单', '010101001001', 2)"),
                          {*s->curunit});
    // Five rows are put in beforehand so that the count of two, the header plus the inserted bill,
    // proves that the switch refilled the grid.
    s->window.mstj(2)->setRowCount(5);
    f->switchuppertab(2);
    // The library list shows sheet 1's outline: its header and the bill.
    ASSERT_EQ(s->window.mstj(2)->rowCount(), 2);
    EXPECT_EQ(s->window.mstj(2)->text(1, 1), QStringLiteral("010101001001"));
    EXPECT_EQ(visiblelowertabs(), (QList<int>{0, 7}));
    EXPECT_FALSE(f->abar1(0)->isVisible());
    EXPECT_TRUE(f->mstj(2)->isVisible());
    // Brings band 0 back without leaving upper tab 2, so its visibility here depends on this inner
    // tab as well as on the upper one.
    f->setdjtab(1);
    EXPECT_TRUE(f->abar1(0)->isVisible());
}

TEST_F(FortbTest, CollapsingAndRestoringTheLowerTabsSplitsAtHalfTheHeight) {
    open();
    f->switchuppertab(1);
    QApplication::processEvents();
    const int lowerbefore = f->labre(0)->sizes().at(1);
    f->command2()->click();
    QApplication::processEvents();
    // The tag holds the state of the toggle: "1" while the lower tabs are collapsed and empty once
    // they are restored.
    EXPECT_EQ(s->window.command2tag, QStringLiteral("1"));
    EXPECT_LT(f->labre(0)->sizes().at(1), lowerbefore);
    f->command2()->click();
    QApplication::processEvents();
    // Restoring splits the height anew instead of returning to the earlier sizes, so the height is
    // compared with half the window's and not with lowerbefore. The tolerance is a tenth: for a
    // window 800 high, 320 to 480 passes.
    EXPECT_TRUE(s->window.command2tag.isEmpty());
    // The sheet grid now takes about half the window's height.
    EXPECT_NEAR(f->mstj(1)->height(), f->height() / 2, f->height() / 10);
}

TEST_F(FortbTest, TheUnitTreeToggleObeysOption40) {
    open();
    f->command3()->click();
    EXPECT_FALSE(f->tree2()->isVisible());
    s->optionflags[40] = -1;
    // A click refused by the option must leave the toggle's state alone. If it flipped the state
    // unseen, the third click would hide the tree instead of showing it.
    f->command3()->click();
    EXPECT_FALSE(f->tree2()->isVisible());
    s->optionflags[40] = 0;
    f->command3()->click();
    EXPECT_TRUE(f->tree2()->isVisible());
}

TEST_F(FortbTest, TheSixSplittersMoveTheirPanes) {
    open();
    // The lookup grid under the resource summary shows once an option is on.
    f->findChild<QRadioButton*>(QStringLiteral("optrcj(0)"))->setChecked(true);
    // Pairs of splitter number and the upper tab that shows it. The tab has to be in front, since
    // a splitter on a hidden page does not lay its panes out.
    const std::pair<int, int> pages[] = {{1, 0}, {3, 4}, {5, 4}, {4, 6}};
    for (auto [labre, tab] : pages) {
        f->switchuppertab(tab);
        QApplication::processEvents();
        QSplitter* sp = f->labre(labre);
        QWidget* first = sp->widget(0);
        // Measures the pane itself along the splitter's direction, so the test proves that the
        // widget moved and not merely that the splitter stored new numbers.
        const int before = sp->orientation() == Qt::Horizontal ? first->width() : first->height();
        const QList<int> sizes = sp->sizes();
        // Keeps the sum unchanged, so there is nothing to redistribute: 300 and 200 become 360 and
        // 140. The second pane must be able to give up 60 without falling below its minimum size.
        sp->setSizes({sizes[0] + 60, sizes[1] - 60});
        QApplication::processEvents();
        const int after = sp->orientation() == Qt::Horizontal ? first->width() : first->height();
        EXPECT_EQ(after, before + 60) << "Labre(" << labre << ")";
    }
    f->switchuppertab(1);
    for (int labre : {0, 2}) {
        // Events are processed before the sizes are read, so that the tab switch, or the move of
        // the previous splitter, has settled.
        QApplication::processEvents();
        QSplitter* sp = f->labre(labre);
        const QList<int> sizes = sp->sizes();
        sp->setSizes({sizes[0] - 40, sizes[1] + 40});
        QApplication::processEvents();
        EXPECT_EQ(sp->sizes()[0], sizes[0] - 40) << "Labre(" << labre << ")";
    }
}

TEST_F(FortbTest, TheUnitTreeShowsTheProjectAndSelectsUnits) {
    QList<qint64> loaded;
    open();
    // Each unit shown loads its sheets through the window.
    unitloadhooks().loadsheets = [&, inner = unitloadhooks().loadsheets](ProjectSession& x) {
        loaded << *x.curunit;
        return inner ? inner(x) : QStringList();
    };
    QTreeWidget* t = f->tree2();
    ASSERT_EQ(t->topLevelItemCount(), 1);
    EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral("演示工程"));
    ASSERT_TRUE(t->currentItem());
    EXPECT_EQ(t->currentItem()->text(0), QStringLiteral("演示单位工程"));
    // 3 is the demo unit's stid in gcgl, the key that the properties test queries as well.
    EXPECT_EQ(*s->curunit, 3);

    // A new unit beside the demo unit, then a click back on the demo unit.
    f->rununittreetool(QStringLiteral("Toolnew"));
    ASSERT_TRUE(t->currentItem());
    EXPECT_EQ(t->currentItem()->text(0), kNewNodeName);
    const qint64 added = *s->curunit;
    EXPECT_NE(added, 3);
    // The path runs from the project over its first child to the unit. The new unit was added
    // beside the demo unit, which is still the first child.
    QTreeWidgetItem* demo = t->topLevelItem(0)->child(0)->child(0);
    ASSERT_EQ(demo->text(0), QStringLiteral("演示单位工程"));
    // visualItemRect() gives an empty rectangle for an item that is not in view, and the click
    // would then miss, so the item is scrolled in first.
    t->scrollToItem(demo);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(demo).center());
    EXPECT_EQ(*s->curunit, 3);
    EXPECT_EQ(loaded.last(), 3);
    EXPECT_TRUE(t->toolTip().startsWith(QStringLiteral("工程类别:工程量清单计价")));
    // An upper node changes nothing.
    const int before = int(loaded.size());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(0)).center());
    EXPECT_EQ(*s->curunit, 3);
    EXPECT_EQ(loaded.size(), before);
}

TEST_F(FortbTest, PropertiesWriteTheBoxes) {
    open();
    // Has the window as parent but lives on the stack; it is destroyed at the end of the test,
    // before TearDown deletes the window, so it is not deleted twice.
    Frmxmname dialog(*s, f);
    EXPECT_EQ(dialog.box(1)->text(), QStringLiteral("演示单位工程"));
    EXPECT_EQ(dialog.box(6)->text(), QStringLiteral("演示建筑装饰定额"));
    // Sends real key events, which also emit textEdited; setText() would not. Typing in box 3
    // empties box 6 and puts 估价 in box 2, and both values must later reach the database.
    QTest::keyClicks(dialog.box(3), QStringLiteral("5"));
    EXPECT_TRUE(dialog.box(6)->text().isEmpty());
    EXPECT_EQ(dialog.box(2)->text(), QStringLiteral("估价"));
    dialog.box(1)->setText(QStringLiteral("综合楼"));
    dialog.ok();
    // The tree is brought up to date explicitly before its caption is checked against the new
    // name.
    f->syncunittree();
    EXPECT_EQ(f->tree2()->currentItem()->text(0), QStringLiteral("综合楼"));
    db::Recordset rs = s->projectdb->query(QStringLiteral("SELECT mc, lb, dek, zj FROM gcgl WHERE stid = 3"));
    EXPECT_EQ(rs.text(QStringLiteral("mc")), QStringLiteral("综合楼"));
    EXPECT_EQ(rs.text(QStringLiteral("lb")), QStringLiteral("估价"));
    EXPECT_TRUE(rs.text(QStringLiteral("dek")).isEmpty());
    // The 5 typed into box 3, stored as the unit's total. The node with stid 1 must show the same
    // 5, as no other unit adds to it.
    EXPECT_EQ(rs.number(QStringLiteral("zj")), 5);
    // The upper nodes took the unit's total.
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT zj FROM gcgl WHERE stid = 1")).toDouble(), 5);
}

TEST_F(FortbTest, TheMainWindowsCommandsActOnTheCurrentWindow) {
    // A second window in a real slot, made current.
    const QString copy = gj::test::tempDir() + QStringLiteral("/~$第二.vxqd");
    ASSERT_TRUE(QFile::copy(s->workcopypath, copy));
    // This session comes from the slot table, unlike the fixture's, which is constructed directly.
    // The current-window lookup works through those slots.
    ProjectSession* second = app::windowslots().takeslot(copy).session;
    ASSERT_TRUE(second);
    second->projectdb = std::make_unique<db::Database>();
    second->projectdb->open(copy, db::OpenMode::ReadWrite);
    buildunittree(*second);
    open();
    // A child of f, so it would go with f at the latest; the test deletes it earlier to see what
    // remains without it.
    auto* other = new Fortb(*second, flags, f);
    ASSERT_EQ(Fortb::windowof(second), other);

    // The main window's commands go to Fortb::current(), the engines' to the
    // command hooks: both reach the current window only.
    second->window.unittree.select(second->window.unittree.first());
    ASSERT_EQ(Fortb::current(), other);
    Fortb::current()->addprojectnode(4, kNewNodeName, QString(), 1);
    EXPECT_EQ(other->tree2()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(f->tree2()->topLevelItem(0)->childCount(), 1);  // the other window is untouched
    commandhooks().focusgrid(3);
    EXPECT_EQ(second->curgrid, 3);
    EXPECT_EQ(commandhooks().uppertab(), other->sstab1(0)->currentIndex());
    Fortb::current()->rununittreetool(QStringLiteral("Tooldel"));  // the new, empty node
    EXPECT_EQ(other->tree2()->topLevelItem(0)->childCount(), 1);

    // The window goes first, while its session still exists; the lookups below must then return
    // null and not a stale pointer.
    delete other;
    EXPECT_FALSE(Fortb::windowof(second));
    EXPECT_FALSE(Fortb::current());  // no window of the current slot: nothing to act on
    EXPECT_FALSE(canpasteunit());
    // The slots and command hooks outlive the test, and TearDown clears neither, so they are put
    // back here for the tests that follow.
    app::resetappstate();
    resetcommandhooks();
}

// Lays the window out on the demo project and keeps a picture of it (to
// the file named by GUJIA_FORTB_SHOT, else a temporary one).
TEST_F(FortbTest, LaysOutOnTheDemoTemplate) {
    open();
    f->switchuppertab(1);
    QApplication::processEvents();
    const QPixmap shot = main->grab();
    EXPECT_FALSE(shot.isNull());
    QString path = qEnvironmentVariable("GUJIA_FORTB_SHOT");
    if (path.isEmpty()) path = gj::test::tempDir() + QStringLiteral("/fortb.png");
    EXPECT_TRUE(shot.save(path));
    // The other page layouts beside it, when a picture was asked for.
    if (!qEnvironmentVariable("GUJIA_FORTB_SHOT").isEmpty())
        for (int tab : {0, 4, 6}) {
            f->switchuppertab(tab);
            QApplication::processEvents();
            // replace() changes the string in place, so it works on a copy and path keeps its
            // value for the next round: with tab 4, a.png gives a-tab4.png.
            EXPECT_TRUE(main->grab().save(QString(path).replace(QStringLiteral(".png"), QStringLiteral("-tab%1.png").arg(tab))));
        }
    // The loop may have ended on tab 6, which hides the lower tabs, so the window returns to tab 1
    // before positions are compared.
    f->switchuppertab(1);
    QApplication::processEvents();
    // The panes share the window: tree at the left, upper over lower tabs.
    EXPECT_LT(f->tree2()->geometry().right(), f->sstab1(0)->mapTo(f, QPoint(0, 0)).x());
    // A widget's own position is relative to its parent. mapTo() converts both origins to the
    // window's coordinates, which makes them comparable.
    EXPECT_LT(f->sstab1(0)->mapTo(f, QPoint(0, 0)).y(), f->sstab1(1)->mapTo(f, QPoint(0, 0)).y());
    EXPECT_GT(f->sstab1(0)->width(), f->width() / 2);
}

}  // namespace

namespace {

// Working in a window (focus into one of its controls, activating or resizing
// it) makes its slot current, so commands act on the window the user is in.
TEST(FortbCurrentWindow, FocusActivationAndResizeMakeTheWindowCurrent) {
    auto& ws = gj::app::windowslots();
    std::vector<std::unique_ptr<Fortb>> windows;
    // Slot numbers are kept apart from the sessions so that the slots can be released after the
    // windows are gone.
    int taken[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        const QString copy = gj::test::tempDir() + QStringLiteral("/~$演示%1.vxqd").arg(i);
        ASSERT_TRUE(QFile::copy(gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        auto r = ws.takeslot(copy);
        ASSERT_NE(r.session, nullptr);
        taken[i] = r.session->slot();
        r.session->workcopypath = copy;
        r.session->projectdb = std::make_unique<db::Database>();
        r.session->projectdb->open(copy, db::OpenMode::ReadWrite);
        r.session->loadsettings();
        buildunittree(*r.session);
        windows.push_back(std::make_unique<Fortb>(*r.session));
        windows.back()->show();
    }
    QApplication::processEvents();  // the windows' first layout and sizes
    // With both windows shown, the one created last is expected to be current, which gives the
    // focus step below a real change to make.
    ASSERT_EQ(ws.curwindow(), std::optional<int>(taken[1]));

    // A widget receives focus only in the active window, so the window is activated before
    // setFocus().
    QApplication::setActiveWindow(windows[0].get());
    windows[0]->tree2()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ws.curwindow(), std::optional<int>(taken[0]));

    // The width has to change: resizing to the present size would send no resize event and leave
    // the first window current.
    windows[1]->resize(windows[1]->width() + 40, windows[1]->height());
    QApplication::processEvents();
    EXPECT_EQ(ws.curwindow(), std::optional<int>(taken[1]));

    // The windows refer to the slots' sessions, so they are destroyed before the slots are
    // released.
    windows.clear();
    for (int slot : taken) ws.releaseslot(slot);
}

}  // namespace
