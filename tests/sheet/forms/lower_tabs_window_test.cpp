// The lower tab pages and "隐藏\显示列" in a project window: what the engine
// prepared reaches the boxes, options, frames and buttons; the dialog hides a
// column of the sheet. With GUJIA_GALLERY set, the pages and the dialog are
// saved as pictures there.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "app/forms/fortb.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "reports/command_hooks.h"
#include "sheet/command_hooks.h"
#include "sheet/forms/frmsetl.h"
#include "sheet/lower_tabs.h"
#include "sheet/sheet_loader.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// Opens a project window on one unit with a heading row, a bill and a quota, and checks what its
// lower tabs and the column dialog show. SetUp writes the rows and opens the libraries before the
// window exists, because the window reads its unit from the session as it comes up. The lower-tab
// tests go through show(), which moves the sheet's cursor and refreshes the chosen page. The
// dialog tests switch to upper tab 2 and compare the dialog with grid 10 and the bg table. The
// window holds a reference to the session, so it is destroyed first.
class LowerTabsWindow : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    // Owned by main as its central widget, so the pointer dangles once TearDown has reset main.
    app::Fortb* f = nullptr;
    // Empty when the variable is not set, which turns picture() into a no-op and leaves the checks
    // unaffected.
    QString gallery = qEnvironmentVariable("GUJIA_GALLERY");

    void SetUp() override {
        app::resetappstate();
        app::mainbars().reset();
        s = std::make_unique<project::ProjectSession>(0);
        test::templatecopy(*s, QStringLiteral("演示清单计价"));
        s->workcopypath = test::tempDir() + QStringLiteral("/演示清单计价.vxqd");
        s->loadsettings();
        // The rows inserted below carry glid 3, so the unit chosen here must be 3 for the sheet to
        // show them.
        s->curunit = 3;
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                                      db::OpenMode::ReadOnly);
        s->libraries.billlibdb = std::make_unique<db::Database>();
        s->libraries.billlibdb->open(test::dataBuild() + QStringLiteral("/定额文件/演示工程量清单.qdk"),
                                     db::OpenMode::ReadOnly);
        s->libraries.billlibversion = QStringLiteral("V5.0");
        db::Database& d = *s->projectdb;
        // lbid is the depth in the outline and dwxs the id of the parent row: the bill (id 2) has
        // 1 and 1, the quota (id 3) has 2 and 2, so the quota hangs under the bill and the bill
        // under row 1.
        const QString insert = QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, dj, hj, delb, dw, fy, deh, debh) "
            "VALUES (?, 3, 1, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, '1', ?, ?)");
        d.execute(insert, {1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示工程"), 0, 0, QString(),
                           QString(), QString()});
        // deh holds the twelve-digit code 010101002001, debh only its first nine digits,
        // 010101002.
        d.execute(insert,
                  {2, 1, 1, 2, QStringLiteral("清单"), QStringLiteral("挖一般土方"), 50, 2,
                   QStringLiteral("m3"), QStringLiteral("010101002001"), QStringLiteral("010101002")});
        // The name ends in 厚2mm, and the conversion test expects that thickness again as
        // 涂膜厚度(mm)=2.
        d.execute(insert, {3, 2, 2, 3, QStringLiteral("子目"), QStringLiteral("聚氨酯防水涂膜 厚2mm"), 0.5, 3,
                           QStringLiteral("100m2"), QStringLiteral("A5-7"), QStringLiteral("A5-7")});
        project::buildunittree(*s);
        main = std::make_unique<QMainWindow>();
        f = new app::Fortb(*s, project::ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1280, 860);
        main->show();
        // Showing the window queues further work, and events posted during one round may wait for
        // the next. Several rounds let the sheet fill before a test looks up a row.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void TearDown() override {
        // The order matters: the window goes while the session it refers to is alive, then the
        // global hooks are cleared so that nothing carries over to the next test, and the session
        // goes last.
        main.reset();
        reports::resetcommandhooks();
        project::windowhooks() = {};
        sheet::loadprogress() = {};
        s.reset();
    }
    grid::GridData& sheet1() { return *s->window.mstj(1); }
    // Searches the last column, where the sheet keeps the row id, from row 2 on because the first
    // two rows are headings. show() takes a result below 2 as not found.
    int rowof(qint64 id) { return sheet1().findRow(QString::number(id), 2, sheet1().colCount() - 1); }
    // The cursor on a row, then the lower tab chosen as the user would.
    void show(qint64 id, int tab) {
        // A failed ASSERT returns from show() only; the calling test still runs on, so later
        // failures there may just follow from a missing row.
        ASSERT_GE(rowof(id), 2);
        f->switchuppertab(1);
        sheet1().setCurrentCell(rowof(id), 4);
        // The tabs are set for the new row before the index is chosen, so the index applies to the
        // tabs that belong to this row.
        f->settabsforrow();
        f->sstab1(1)->setCurrentIndex(tab);
        sheet::seletab(*s);  // as the row change does
        QApplication::processEvents();
    }
    // The widget must match both the object name, index in brackets included, and the type W. A
    // mismatch in either gives null, and most callers use the result without a check.
    template <typename W>
    W* child(const QString& name) {
        return f->findChild<W*>(name);
    }
    void picture(const QString& name) {
        if (!gallery.isEmpty()) main->grab().save(gallery + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

TEST_F(LowerTabsWindow, ABillsFeaturesPageShowsItsTexts) {
    show(2, 1);
    auto* work = child<QTextEdit>(QStringLiteral("Text1(1)"));
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(work->toPlainText().startsWith(QStringLiteral("1.排地表水")));
    EXPECT_EQ(work->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_TRUE(child<QToolButton>(QStringLiteral("cmdqd(9)"))->isEnabled());
    // The feature names stand in grid 3, apart from the work text in the box, so both targets of
    // the page are checked.
    EXPECT_EQ(s->window.mstj(3)->text(3, 0), QStringLiteral("挖土深度"));
    picture(QStringLiteral("项目特征"));
}

TEST_F(LowerTabsWindow, NotesPageSelectsItsOptionAndTheOptionsShowNotes) {
    show(3, 2);
    EXPECT_TRUE(child<QRadioButton>(QStringLiteral("Option1(0)"))->isChecked());
    EXPECT_TRUE(child<QFrame>(QStringLiteral("Frame1(7)"))->isVisible());
    auto* notes = child<QTextEdit>(QStringLiteral("Text1(0)"));
    EXPECT_TRUE(notes->toPlainText().startsWith(QStringLiteral("[工作内容]：")));
    // The prefix was there before the click, so its absence afterwards shows that option 1
    // replaced the text.
    child<QRadioButton>(QStringLiteral("Option1(1)"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(notes->toPlainText().startsWith(QStringLiteral("[工作内容]：")));
    // click() runs the connected slots before it returns, so the box can be read without another
    // round of events.
    child<QRadioButton>(QStringLiteral("Option1(2)"))->click();
    EXPECT_TRUE(notes->toPlainText().isEmpty());
}

TEST_F(LowerTabsWindow, ConversionPanelShowsTheQuotasFrames) {
    show(3, 4);
    EXPECT_TRUE(child<QFrame>(QStringLiteral("Frame1(4)"))->isVisible());
    EXPECT_TRUE(child<QToolButton>(QStringLiteral("cmdqd(0)"))->isEnabled());
    // isVisible() is true only when every ancestor is shown too, so these checks need the shown
    // window and the current conversion tab. Quota A5-7 uses frames 0, 2 and 3; frame 1 appears
    // only in the mix test below.
    EXPECT_TRUE(child<QGroupBox>(QStringLiteral("Frahs(0)"))->isVisible());
    EXPECT_FALSE(child<QGroupBox>(QStringLiteral("Frahs(1)"))->isVisible());
    EXPECT_TRUE(child<QGroupBox>(QStringLiteral("Frahs(2)"))->isVisible());
    EXPECT_TRUE(child<QGroupBox>(QStringLiteral("Frahs(3)"))->isVisible());
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("Texhs(7)"))->text(), QStringLiteral("涂膜厚度(mm)=2"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("Texhs(6)"))->text(), QStringLiteral("A5-8"));
    picture(QStringLiteral("换算信息"));
    // A bill row: the quota's panel stays as it was; a quota the library lacks hides it.
    s->projectdb->execute(QStringLiteral("UPDATE tjb SET debh = 'X9-9' WHERE id = 3"));
    // The cursor already stands on this row, so moving it there again need not raise a row change.
    // The direct seletab() call in show() makes the panel read the new debh.
    show(3, 4);
    EXPECT_FALSE(child<QToolButton>(QStringLiteral("cmdqd(0)"))->isEnabled());
    EXPECT_FALSE(child<QWidget>(QStringLiteral("Picture1.body"))->isVisible());
}

TEST_F(LowerTabsWindow, MixConversionListsTheAlternativesWithTheCurrentMixMarked) {
    // The quota is swapped before the first show(), so the panel is prepared for A3-2 from the
    // start.
    s->projectdb->execute(QStringLiteral("UPDATE tjb SET debh = 'A3-2', deh = 'A3-2' WHERE id = 3"));
    show(3, 4);
    EXPECT_TRUE(child<QGroupBox>(QStringLiteral("Frahs(1)"))->isVisible());
    EXPECT_TRUE(
        child<QLabel>(QStringLiteral("Labjc(5)"))->text().startsWith(QStringLiteral("换算前:401002\\")));
    EXPECT_EQ(s->window.mstj(14)->rowCount(), 7);
    // The grid's own cursor is the mark on the current mix.
    EXPECT_EQ(s->window.mstj(14)->currentRow(), 1);
    picture(QStringLiteral("配合比换算"));
}

TEST_F(LowerTabsWindow, ColumnDialogHidesAColumnOfTheSecondSheet) {
    // Upper tab 2 makes grid 10 the dialog's subject, which is why the checks read mstj(10) and
    // bgid = 10.
    f->switchuppertab(2);
    QApplication::processEvents();
    sheet::installfrmsetl();
    ASSERT_TRUE(reports::commandhooks().frmsetl);  // 列显示/隐藏 opens the dialog
    sheet::Frmsetl dialog(*s, main.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("隐藏\\显示列"));
    QListWidget* list = dialog.columnlist();
    ASSERT_GT(list->count(), 5);
    EXPECT_EQ(dialog.captionbox()->text(), list->item(0)->text());
    // List rows count from 0 and stand one below the sheet column: row 4 is column 5 here, and row
    // 3 is column 4 in the rename test.
    list->setCurrentRow(4);
    EXPECT_EQ(dialog.captionbox()->text(), QStringLiteral("单位"));
    // A checked item means a hidden column, not a shown one.
    list->item(4)->setCheckState(Qt::Checked);
    if (!gallery.isEmpty()) dialog.grab().save(gallery + QStringLiteral("/隐藏显示列.png"));
    dialog.okbutton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(s->window.mstj(10)->isColHidden(5));
    // Any value other than 0 counts as hidden, so the check does not insist on 1.
    EXPECT_NE(s->projectdb->scalar(QStringLiteral("SELECT yc FROM bg WHERE bgid = 10 AND col = 5")).toInt(),
              0);
}

TEST_F(LowerTabsWindow, LeavingTheCaptionBoxRenamesTheColumn) {
    f->switchuppertab(2);
    sheet::Frmsetl dialog(*s, main.get());
    dialog.show();
    dialog.activateWindow();
    // A widget has keyboard focus only in the active window, so the focus checks below would fail
    // if the dialog were merely visible.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.columnlist()->setCurrentRow(3);
    dialog.captionbox()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.captionbox()->hasFocus());
    dialog.captionbox()->setText(QStringLiteral("项目名称"));
    // Moving the focus away is what commits the caption; setText() alone does not leave the box.
    dialog.columnlist()->setFocus();  // the box is left
    QApplication::processEvents();
    EXPECT_EQ(dialog.columnlist()->item(3)->text(), QStringLiteral("项目名称"));
    EXPECT_EQ(
        s->projectdb->scalar(QStringLiteral("SELECT mc FROM bg WHERE bgid = 10 AND col = 4")).toString(),
        QStringLiteral("项目名称"));
    // The new name was already in the bg table before this point, so rejecting the dialog has
    // nothing left to discard.
    dialog.reject();  // the rename stays
    EXPECT_EQ(
        s->projectdb->scalar(QStringLiteral("SELECT mc FROM bg WHERE bgid = 10 AND col = 4")).toString(),
        QStringLiteral("项目名称"));
}

}  // namespace
