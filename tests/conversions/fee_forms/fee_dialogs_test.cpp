// The sheet-wide fee dialogs in a project window: the conversion panel's
// 外海/内港 button hidden until the opener shows it, then opening the
// offshore dialog; the offshore options filling the boxes and a box that
// is no number keeping the dialog open; a refused fee-file entry keeping
// its dialog open; the installation fee grid offering a cell's rules.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/forms/project_window_glue.h"
#include "conversions/command_hooks.h"
#include "conversions/forms/frmazgcf.h"
#include "conversions/forms/frmnewzj.h"
#include "conversions/forms/frmwhhs.h"
#include "conversions/installation_fees.h"
#include "platform/db/database.h"
#include "app/forms/fortb.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "reports/command_hooks.h"
#include "sheet/sheet_loader.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// Drives the fee dialogs through their real widgets, found by object name, over a copy of the demo
// project with unit 3 current. SetUp builds the session, then the unit tree, then a shown window
// around Fortb; tests click buttons and read back widget text, dialog results, recorded prompts
// and the database. Dialogs are constructed but not executed, so a result of 0 means that OK has
// not accepted them. Prompts, command hooks and application state are global, so they are reset
// around each test.
class FeeDialogs : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    app::Fortb* f = nullptr;

    void SetUp() override {
        // State left by an earlier test would otherwise leak in: old prompts, for one, would break
        // the comparisons of the whole prompt list.
        app::resetappstate();
        app::mainbars().reset();
        test::prompts().clear();
        s = std::make_unique<project::ProjectSession>(0);
        test::templatecopy(*s, QStringLiteral("演示清单计价"));
        s->loadsettings();
        s->curunit = 3;
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                                      db::OpenMode::ReadOnly);
        project::buildunittree(*s);
        main = std::make_unique<QMainWindow>();
        f = new app::Fortb(*s, project::ProductFlags{});
        // The window takes ownership of f here, so f stays a plain pointer and must not be deleted
        // or used once main is gone.
        main->setCentralWidget(f);
        main->show();
        // Lets pending show and layout events run before a test looks at the widgets.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first because Fortb was built on a reference to the session, which must
        // outlive it.
        main.reset();
        // Hooks set by a test may capture its local variables by reference, so they must not
        // survive the test.
        conversions::resetcommandhooks();
        reports::resetcommandhooks();
        project::windowhooks() = {};
        sheet::loadprogress() = {};
        s.reset();
    }
    // Gives null when no child has that name and type; most callers use the result directly, so a
    // renamed control ends the test run with a crash and not a failed check.
    template <typename W>
    static W* child(QWidget* w, const QString& name) {
        return w->findChild<W*>(name);
    }
};

TEST_F(FeeDialogs, TheOffshoreButtonShowsOnlyWhenTheOpenerSaysSoAndOpensTheDialog) {
    auto* sea = child<QToolButton>(f, QStringLiteral("cmdqd(6)"));
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->text(), QStringLiteral("外海/内港"));
    // isHidden asks about the button's own state; isVisible would also depend on whether its
    // parents are shown.
    EXPECT_TRUE(sea->isHidden());
    project::ControlStates controls;
    controls[QStringLiteral("cmdqd(6)")].visible = true;
    app::applycontrolstates(*f, controls);
    EXPECT_FALSE(sea->isHidden());
    int opened = 0;
    // Stands in for the real opener, so the click is only counted and no modal dialog blocks the
    // test.
    conversions::commandhooks().frmwhhs = [&] { ++opened; };
    sea->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(FeeDialogs, OffshoreOptionsFillTheBoxesAndABadBoxKeepsTheDialogOpen) {
    conversions::Frmwhhs d(*s, main.get());
    auto* labour = child<QLineEdit>(&d, QStringLiteral("Text2(0)"));
    auto* machine = child<QLineEdit>(&d, QStringLiteral("Text2(1)"));
    // The offshore option fills in 1.1 for labour and 1.25 for machinery; the other option puts
    // both back to 1.
    child<QRadioButton>(&d, QStringLiteral("Option1(1)"))->click();
    EXPECT_EQ(labour->text() + QLatin1Char(' ') + machine->text(), QStringLiteral("1.1 1.25"));
    EXPECT_TRUE(d.choice().offshore);
    child<QRadioButton>(&d, QStringLiteral("Option1(0)"))->click();
    EXPECT_EQ(labour->text() + QLatin1Char(' ') + machine->text(), QStringLiteral("1 1"));
    // Words for a number do not count as one: OK shows a single message and the dialog is not
    // accepted.
    labour->setText(QStringLiteral("一点一"));
    child<QPushButton>(&d, QStringLiteral("cmdqd(0)"))->click();
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("人工系数不是数字，请重新录入！")});
    // No to the question still closes it.
    labour->setText(QStringLiteral("1"));
    // The answer has to be queued before the click, since the question is asked while the click is
    // being handled.
    test::prompts().answer(ui::Answer::No);
    child<QPushButton>(&d, QStringLiteral("cmdqd(0)"))->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST_F(FeeDialogs, ANewFeeFileDialogStaysOpenOnARefusalAndClosesOnceWritten) {
    conversions::Frmnewzj d(*s, main.get());
    EXPECT_EQ(child<QComboBox>(&d, QStringLiteral("Combo1(1)"))->currentText(), QStringLiteral("0-一般取费"));
    EXPECT_EQ(child<QComboBox>(&d, QStringLiteral("Combo1(0)"))->currentText(), QStringLiteral("0-默认分部"));
    // The name is still empty, so OK must refuse with kNoFeeName and leave the dialog usable for
    // the second attempt below.
    child<QPushButton>(&d, QStringLiteral("cmdqd(0)"))->click();
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(test::prompts().texts(), QStringList{conversions::kNoFeeName});
    child<QLineEdit>(&d, QStringLiteral("Text1(0)"))->setText(QStringLiteral("安装工程"));
    child<QPushButton>(&d, QStringLiteral("cmdqd(0)"))->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // The new entry belongs to unit 3, the current one, and the session's current fee file must
    // now be its id.
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT id FROM fylist WHERE mc = '安装工程' AND glid = 3")).toInt(),
              s->curfeefile);
}

TEST_F(FeeDialogs, TheInstallationFeeGridOffersTheRulesOfTheCurrentCell) {
    conversions::Frmazgcf d(*s, main.get());
    grid::GridData& g = d.grid();
    ASSERT_GE(g.colCount(), conversions::kFirstSectionCol + 4);
    EXPECT_EQ(g.currentRow(), 1);
    // Entries are separated by "|", and within one a tab divides the rule's name from its rate.
    EXPECT_EQ(g.colComboList(2), QStringLiteral("无\t人工费的(0%)|脚手架搭拆费\t人工费的(5%)"));
    // Moving the current cell is what loads the rules of the new column.
    g.setCurrentCell(1, 3);
    EXPECT_EQ(g.colComboList(3), QStringLiteral("无\t人工费的(0%)|檐高20m以上\t人工费的(2%)|檐高40m以上\t人工费的(4%)"));
    // Column 1 belongs to the chapter and is fixed; the section cells from column 2 on can be
    // edited.
    EXPECT_FALSE(g.canEdit(1, 1));
    EXPECT_TRUE(g.canEdit(1, 2));
    // The items carry no fee: every cell opens at "无".
    EXPECT_EQ(g.text(1, 2), QStringLiteral("无"));
    ASSERT_TRUE(g.editCell(1, 2, QStringLiteral("脚手架搭拆费")));
    g.setCurrentCell(1, 3);
    // This button drops the unsaved choice, so the cell shows "无" again, and the current cell
    // stays in column 3 where it was.
    child<QPushButton>(&d, QStringLiteral("cmdqd(2)"))->click();
    EXPECT_EQ(g.text(1, 2), QStringLiteral("无"));
    EXPECT_EQ(g.currentCol(), 3);
}

}  // namespace
