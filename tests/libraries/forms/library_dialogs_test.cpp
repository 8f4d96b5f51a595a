// The library dialogs offscreen: the pricing-mode choice, the symbols, the
// related items' select-all, the handbooks and the fee dialogs. With
// GUJIA_GALLERY=DIR each dialog is also saved as a picture to look at.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "libraries/fee_dialogs.h"
#include "libraries/forms/fee_dialogs.h"
#include "libraries/forms/frmdezh.h"
#include "libraries/forms/handbook_windows.h"
#include "libraries/forms/related_dialogs.h"
#include "libraries/symbols.h"
#include "platform/grid/grid_view.h"
#include "sheet/sheet_fixture.h"

namespace gj::test {
namespace {

// Drives the library dialogs through their own methods, and in one test with real mouse clicks,
// then reads grids, labels, boxes and recorded prompts back. The fixture supplies a session with a
// read-only quota library and an empty prompt list, so a test can compare its messages exactly.
// Dialogs that need only a folder or nothing at all are built without the session. The helper here
// returns at once when no gallery folder is set, so an ordinary run neither shows nor saves
// anything through it.
void picture(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    w->adjustSize();
    w->show();
    QApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class LibraryDialogs : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the next lines would use a session that may not exist.
        if (HasFatalFailure()) return;
        const QString lib = dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde");
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(lib, db::OpenMode::ReadOnly);
        s->libraries.quotalibpath = lib;
        // Cleared last, because several tests compare the whole list of messages and must see only
        // their own.
        prompts().clear();
    }
};

TEST_F(LibraryDialogs, PricingModeShowsTheCurrentModeInBlue) {
    // Modes 1 to 3 belong to options 0 to 2, so mode 4 matches no option and the dialog must open
    // with none checked.
    s->pricingmode = 4;
    {
        libraries::Frmjjlb d(*s);
        for (int n = 0; n < 3; ++n) EXPECT_FALSE(d.option(n)->isChecked());
    }
    s->pricingmode = 2;
    libraries::Frmjjlb d(*s);
    EXPECT_TRUE(d.option(1)->isChecked());
    EXPECT_EQ(d.description(1)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_NE(d.description(0)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Blue follows the choice at once, but the session's mode is read only after ok(), where
    // option 2 becomes mode 3.
    d.option(2)->setChecked(true);
    EXPECT_EQ(d.option(2)->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    EXPECT_NE(d.option(1)->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    picture(&d, QStringLiteral("n15_frmjjlb"));
    d.ok();
    EXPECT_EQ(s->pricingmode, 3);
}

TEST_F(LibraryDialogs, SymbolsFollowTheSubsetAndGoToTheClipboard) {
    libraries::Frmfh d;
    const int arrows = libraries::firstrowofsubset(9);
    d.subsetchosen(9);
    EXPECT_EQ(d.grid().currentRow(), arrows);
    const int boxes = libraries::firstrowofsubset(12);
    // One row below the subset's first row, so the subset has to be found from the range a row
    // falls in, not from an exact match with a starting row.
    d.grid().setCurrentCell(boxes + 1, 3);
    EXPECT_EQ(d.subsets()->currentIndex(), 12);
    d.grid().setCurrentCell(libraries::firstrowofsubset(17), 2);
    EXPECT_TRUE(d.ok(nullptr));  // no project window: only the clipboard
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("壹"));
    d.subsetchosen(0);
    picture(&d, QStringLiteral("n15_frmfh"));
}

TEST_F(LibraryDialogs, RelatedItemsSelectAllIsKept) {
    // The flag is shared state that outlives the dialog. It is set here as well as at the end,
    // since a failed ASSERT leaves the test before its last line.
    libraries::relatedselectall() = false;
    libraries::Frmglde d(*s);
    d.load(QStringLiteral("54"), false, QString(), QStringLiteral("50"),
           libraries::findrelatedquotas(*s, QStringLiteral("54"), {}, {}, false));
    ASSERT_EQ(d.grid().rowCount(), 3);
    EXPECT_EQ(d.grid().check(2, 1), grid::CheckState::Cleared);
    EXPECT_EQ(d.option(1)->text(), QStringLiteral("建筑"));
    d.selectall()->click();
    EXPECT_EQ(d.grid().check(2, 1), grid::CheckState::Ticked);
    EXPECT_TRUE(libraries::relatedselectall());
    // This second dialog is never loaded: the tick must come from the kept flag when the dialog is
    // built.
    libraries::Frmglde again(*s);
    EXPECT_TRUE(again.selectall()->isChecked());
    picture(&d, QStringLiteral("n15_frmglde"));
    libraries::relatedselectall() = false;
}

TEST_F(LibraryDialogs, FeeDialogsShowTheirContent) {
    libraries::Frmflsm rates(*s);
    ASSERT_TRUE(rates.load());
    // Stops here on a wrong count, because the next line takes the second top node and its child
    // without a null check.
    ASSERT_EQ(rates.tree()->topLevelItemCount(), 4);
    rates.nodeclicked(rates.tree()->topLevelItem(1)->child(0));
    EXPECT_TRUE(rates.text()->toPlainText().contains(QStringLiteral("15%")));
    rates.tree()->expandAll();
    picture(&rates, QStringLiteral("n15_frmflsm"));

    libraries::Frmgcbl vars(*s);
    vars.loadbl();
    EXPECT_GT(vars.grid().rowCount(), 1);
    picture(&vars, QStringLiteral("n15_frmgcbl"));

    libraries::Frmnewjf newfile(*s);
    EXPECT_EQ(newfile.box(1)->text(), QStringLiteral("FYWJ1"));
    EXPECT_TRUE(newfile.box(2)->isReadOnly());
    EXPECT_FALSE(newfile.ok());  // no name
    // The exact list also shows that the two dialogs before this one raised no message.
    EXPECT_EQ(prompts().texts(), QStringList{libraries::kNeedFeeFileName});
    picture(&newfile, QStringLiteral("n15_frmnewjf"));

    libraries::Frmblsm notes;
    EXPECT_TRUE(notes.load(dataBuild()));
    EXPECT_GT(notes.list()->count(), 20);
    picture(&notes, QStringLiteral("n15_frmblsm"));

    // Taking the library away has to come last, as the dialogs above were built on the same
    // session and read from it.
    s->libraries.quotalibdb.reset();
    libraries::Frmflsm none(*s);
    EXPECT_FALSE(none.load());
    EXPECT_EQ(prompts().lasttext(), libraries::kNoFeeRates);
}

TEST_F(LibraryDialogs, CombinationDialogRefusesARepeatedMainCode) {
    libraries::Frmdezh d(*s);
    // Box 0 takes the main code, box 1 an auxiliary code and box 2 that item's quantity. After the
    // refusal the same dialog accepts a corrected code without being filled in again.
    d.box(0)->setText(QStringLiteral("A3-9"));
    d.box(1)->setText(QStringLiteral("A3-9"));
    d.box(2)->setText(QStringLiteral("2"));
    EXPECT_FALSE(d.combine());
    EXPECT_EQ(prompts().texts(), QStringList{libraries::kDuplicateAuxiliary});
    d.box(1)->setText(QStringLiteral("A3-33"));
    ASSERT_TRUE(d.combine());
    EXPECT_EQ(d.grid().text(0, 5), QStringLiteral("A3-9 含量"));
    EXPECT_EQ(d.grid().text(0, 6), QStringLiteral("A3-33 含量"));
    // The mix both use: 10.15 in 圈梁 and 2 x 10 in the supply item.
    const int mix = d.grid().findRow(QStringLiteral("401002"), 1, 1);
    // A failed search must end the test here, before its result is used as a row number.
    ASSERT_GT(mix, 0);
    // The auxiliary's amount is multiplied by its quantity before the two are added: 10.15 + 2 x
    // 10 = 30.15.
    EXPECT_EQ(d.grid().text(mix, 9), QStringLiteral("30.15"));
    picture(&d, QStringLiteral("n15_frmdezh"));
}

TEST_F(LibraryDialogs, HardwareHandbookLooksValuesUp) {
    libraries::Frmwj d;
    ASSERT_TRUE(d.load(dataBuild()));
    d.tree()->expandAll();
    d.nodeclicked(QStringLiteral("钢筋理论重量"));
    ASSERT_EQ(d.query().rowCount(), 4);
    EXPECT_EQ(d.query().text(1, 1), QStringLiteral("公称直径(mm)"));
    // Choosing 12 in row 1 fills the result in row 3. A 12 mm bar has a section of about 113.1
    // mm2, which at 7.85 t/m3 gives 0.888 kg/m.
    d.valuechosen(1, QStringLiteral("12"));
    EXPECT_EQ(d.query().text(3, 2), QStringLiteral("0.888"));
    EXPECT_EQ(d.table().text(0, 1), QStringLiteral("公称直径(mm)"));
    picture(&d, QStringLiteral("n15_frmwj"));

    libraries::Frmwj missing;
    EXPECT_FALSE(missing.load(tempDir()));
    EXPECT_EQ(prompts().lasttext(), libraries::kNoHardwareHandbook);
}

// 五金手册: a click on a 查询值 that has values to choose from drops its
// list down at once (not only F2 or a double click); the value clicked in
// the list is looked up. A click on a value without a list opens nothing.
TEST_F(LibraryDialogs, HardwareHandbookOpensTheValueListOnAClick) {
    libraries::Frmwj d;
    ASSERT_TRUE(d.load(dataBuild()));
    d.show();
    // Mouse positions are taken from laid-out items, so the window has to be on screen before
    // anything is clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.tree()->expandAll();
    const auto nodes =
        d.tree()->findItems(QStringLiteral("钢筋理论重量"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(nodes.isEmpty());
    // The node must be expanded into view and scrolled to first, otherwise its rectangle could lie
    // outside the viewport and the click would miss it.
    d.tree()->scrollToItem(nodes.first());
    QTest::mouseClick(d.tree()->viewport(), Qt::LeftButton, {},
                      d.tree()->visualItemRect(nodes.first()).center());
    ASSERT_EQ(d.query().rowCount(), 4);
    auto* view = d.findChild<grid::GridView*>(QStringLiteral("Grid1(0)"));
    ASSERT_TRUE(view);
    // Clicks column 2 of a row and returns the combo box that appeared inside the grid's viewport,
    // or null if none did. The event loop is run several times because opening the list may be
    // posted for later instead of happening within the click.
    const auto clickvalue = [&](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->cellIndex(row, 2)).center());
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        return view->viewport()->findChild<QComboBox*>();
    };
    // The result row (重量) has no list: nothing opens.
    ASSERT_TRUE(d.query().text(3, 4).isEmpty());
    // The row without a list is tried first, while no combo box from another row can be lying in
    // the viewport.
    EXPECT_EQ(clickvalue(3), nullptr);
    QComboBox* list = clickvalue(1);
    ASSERT_TRUE(list) << "a click on 查询值 opened no list";
    // An editor alone is not enough: a closed combo box would still need a second click.
    EXPECT_TRUE(list->view()->isVisible()) << "the list is not dropped down";
    const int twelve = list->findText(QStringLiteral("12"));
    ASSERT_GE(twelve, 0);
    const QModelIndex item = list->view()->model()->index(twelve, 0);
    // The popup shows only part of a long list, so the entry is scrolled into view before its
    // rectangle is used for the click.
    list->view()->scrollTo(item);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(item).center());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(d.query().text(1, 2), QStringLiteral("12"));
    EXPECT_EQ(d.query().text(3, 2), QStringLiteral("0.888"));
    d.hide();
}

TEST_F(LibraryDialogs, BudgetHandbookSavesOnSwitchAndAsksOnClose) {
    // This test writes to the handbook, so it works on its own folder and leaves the shipped one
    // alone.
    const QString folder = tempDir() + QStringLiteral("/prog");
    QDir().mkpath(folder + QStringLiteral("/定额文件"));
    {
        // The inner block ends this connection before the dialog opens the same file.
        db::Database book;
        book.open(folder + QStringLiteral("/定额文件/澄枫公式.gsk"), db::OpenMode::Create);
        // In txt a tab parts the cells and a line break the rows, with the row number as first
        // cell; cc lists the column widths, each closed by a backslash.
        book.executeScript(QStringLiteral(
            "CREATE TABLE yssc (syid Text(20), mc Text(100), txt Memo Text, cc Memo Text, pic Memo Text);"
            "INSERT INTO yssc VALUES ('0001', '甲', '\t名称\t数值\r\n1\ta\t1', '400\\1200\\1200\\', NULL);"
            "INSERT INTO yssc VALUES ('0002', '乙', '\t项目\r\n1\tb', '400\\1200\\', NULL);"));
    }
    libraries::Frmys d(folder);
    ASSERT_EQ(d.tree()->topLevelItemCount(), 2);
    d.showpage(QStringLiteral("甲"));
    EXPECT_EQ(d.page().text(1, 1), QStringLiteral("a"));
    bool cancel = false;
    // setText bypasses the cell editor, so the signal that precedes a user's edit is emitted by
    // hand before the text changes.
    emit d.page().beforeEdit(1, 1, cancel);
    d.page().setText(1, 1, QStringLiteral("改"));
    d.showpage(QStringLiteral("乙"));  // saved without a question
    EXPECT_TRUE(prompts().texts().isEmpty());
    // Coming back loads the page anew, so the changed text can only come from what the switch
    // stored.
    d.showpage(QStringLiteral("甲"));
    EXPECT_EQ(d.page().text(1, 1), QStringLiteral("改"));
    d.search()->setText(QStringLiteral("x"));
    d.find();
    EXPECT_EQ(prompts().lasttext(), QStringLiteral("没有找到[x]数据！"));
    picture(&d, QStringLiteral("n15_frmys"));

    emit d.page().beforeEdit(1, 2, cancel);
    d.page().setText(1, 2, QStringLiteral("9"));
    // The answer has to be waiting before closepage(), which asks its question during the call.
    prompts().answer(ui::Answer::No);
    d.closepage();
    EXPECT_EQ(prompts().lasttext(), libraries::kSaveHandbookQuestion);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.page().text(1, 2), QStringLiteral("9"));  // kept on show, not saved
}

}  // namespace
}  // namespace gj::test
