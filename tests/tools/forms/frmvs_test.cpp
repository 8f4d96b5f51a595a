// 文件审核比较器 as a window, reached through the main window's slot: it
// shows maximised with the submitted side loaded, places the lower grids
// only on the item-sheet tabs, refuses the tools without an approved file
// and deletes its comparison files on closing.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "reports/engine/xlsx_cells.h"
#include "support/test_support.h"
#include "tools/command_hooks.h"
#include "tools/comparer/audit_projects.h"
#include "tools/comparer/comparer.h"
#include "tools/forms/frmvs.h"

namespace gj::tools {
namespace {

class FrmvsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Deleting a window also deletes its own top-level popups (the unit
        // boxes' lists): collect the windows first.
        QList<QPointer<Frmvs>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Frmvs*>(w)) windows << f;
        for (const QPointer<Frmvs>& f : windows) delete f.data();
        resetcommandhooks();
    }
    static Frmvs* window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Frmvs*>(w); f && f->isVisible()) return f;
        return nullptr;
    }
};

TEST_F(FrmvsTest, SlotShowsTheWindowWithTheSubmittedSide) {
    const QString submitted = test::submittedproject();
    const QString approved = test::approvedproject();
    installfrmvs(nullptr);
    ASSERT_TRUE(commandhooks().frmvs);
    commandhooks().frmvs(submitted);
    Frmvs* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("文件审核比较器"));
    EXPECT_EQ(w->text1(0)->text(), submitted);
    EXPECT_EQ(w->combo1(0)->count(), 2);
    EXPECT_FALSE(w->tabtool(2)->isVisible());
    EXPECT_EQ(w->tabtool(6)->text(), QStringLiteral("其他项目费"));
    EXPECT_GT(w->comparer().mstj(0).rowCount(), 3);

    // No approved file: the tool tells so and compares nothing.
    test::prompts().clear();
    w->tool(QStringLiteral("but1"))->trigger();
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("请选择对比文件后才可以进行对比!")});

    // Lower grids only on the item-sheet tabs; the grids share the width.
    w->resize(1200, 800);
    w->arrange();
    EXPECT_TRUE(w->mstj(2)->isVisibleTo(w));
    w->tabtool(3)->trigger();
    EXPECT_FALSE(w->mstj(2)->isVisibleTo(w));
    EXPECT_EQ(w->mstj(0)->width() + w->mstj(1)->width(), w->width());
    EXPECT_EQ(w->mstj(1)->x(), w->mstj(0)->width());

    // With the approved file the compare tool marks the right grid and saves
    // the tab's sheet as its workbook; closing deletes the comparison files.
    w->loadfile(1, approved);
    w->tabtool(1)->trigger();
    w->tool(QStringLiteral("but1"))->trigger();
    const grid::GridData& R = w->comparer().mstj(1);
    EXPECT_TRUE(R.isBold(R.findRow(QStringLiteral("010101001"), 3, 2), 7));
    const QString folder = w->comparer().backupfolder();
    EXPECT_FALSE(QDir(folder).entryList({QStringLiteral("*.vxbg")}).isEmpty());
    const auto sheet = reports::readxlsx(w->comparer().sheetfile(1));
    ASSERT_TRUE(sheet && !sheet->isEmpty());
    EXPECT_TRUE(reports::dumpxlsx(*sheet).contains(QStringLiteral(" s 010101001")));
    w->close();
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.vxbg")}).isEmpty());
}

// Loading the approved file fills the submitted grid again; whether its
// rows are read again (the file written to in between) or come back as
// they were, the submitted view stands the same after the same clicks:
// scrolled, current cell, rows shown.
TEST_F(FrmvsTest, TheSubmittedViewStandsTheSameWhenTheApprovedFileLoads) {
    const QString approved = test::approvedproject();
    installfrmvs(nullptr);
    const auto standing = [&](const char* name, bool written) {
        const QString submitted = test::auditproject(QString::fromUtf8(name), QStringLiteral("submitted.sql"));
        commandhooks().frmvs(submitted);
        Frmvs* w = window();
        EXPECT_TRUE(w);
        if (!w) return QStringList();
        w->resize(700, 260);
        w->arrange();
        grid::GridView* v = w->mstj(0);
        grid::GridData& L = w->comparer().mstj(0);
        const int bill = L.findRow(QStringLiteral("010101001"), 3, 2);
        L.setCollapsed(bill, false);
        L.setCurrentCell(L.rowCount() - 1, 5);
        v->scrollTo(v->model()->index(L.rowCount() - 1, 8));
        QApplication::processEvents();
        if (written) {
            db::Database other;
            other.open(submitted, db::OpenMode::ReadWrite);
            other.execute(QStringLiteral("insert into xtxx (mc,nr) values ('其它','1')"));
        }
        w->loadfile(1, approved);
        QApplication::processEvents();
        QStringList out{QStringLiteral("scroll %1 %2 current %3 %4 grid %5 %6")
                            .arg(v->verticalScrollBar()->value())
                            .arg(v->horizontalScrollBar()->value())
                            .arg(v->currentIndex().row())
                            .arg(v->currentIndex().column())
                            .arg(L.currentRow())
                            .arg(L.currentCol())};
        for (int r = 0; r < L.rowCount(); ++r) out << QStringLiteral("%1 %2").arg(r).arg(v->isRowHidden(r));
        delete w;
        return out;
    };
    const QStringList read = standing("读过", true);
    ASSERT_GT(read.size(), 4);
    EXPECT_EQ(standing("未读", false), read);
}

}  // namespace
}  // namespace gj::tools
