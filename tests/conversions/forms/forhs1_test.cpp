// The rule-driven conversion dialog and the batch product dialog, driven
// offscreen: what they show on opening and restore, clicks on the grids,
// OK and Cancel. With GUJIA_GALLERY=DIR each dialog is also saved as a
// picture to look at.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include "../rules/rule_fixture.h"
#include "conversions/command_hooks.h"
#include "conversions/forms/forhs1.h"
#include "gallery.h"
#include "project/window_slots.h"

namespace gj::test {
namespace {

// Drives Forhs1 and Frmjl1 without running them modally: a test adds an item, builds the dialog on
// it, works its grids and buttons, then calls accept or reject. What the user enters lives in the
// dialog until accept writes it to the item's resource rows and its hsb records, from which a
// later opening restores it. The dialog hooks and the region marker are global, so the tests that
// change them set them back or set them anew before the next dialog is built.
class Forhs1Window : public RuleFixture {};

TEST_F(Forhs1Window, OpensAndRestoresAConvertedItem) {
    item(201, QStringLiteral("1-7"));
    {
        // Converts the item through the state functions first, with conditions 1 and 2 ticked. The
        // state ends with this block, so the dialog below can only restore what was stored.
        conversions::RuleDialog st = open(201);
        conversions::showcondition(*s, st, 1, 2);
        conversions::showcondition(*s, st, 2, 2);
        ASSERT_TRUE(conversions::confirmruleconversion(*s, st));
    }
    conversions::Forhs1 dlg(*s, open(201));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改子目换算[1-7]"));
    EXPECT_TRUE(dlg.tabs()->isTabVisible(0));
    EXPECT_FALSE(dlg.tabs()->isTabVisible(1));
    EXPECT_TRUE(dlg.tabs()->isTabVisible(2));
    grid::GridData& c = dlg.conditionsgrid();
    ASSERT_EQ(c.rowCount(), 5);  // header, three conditions, one empty row
    EXPECT_EQ(c.text(3, 2), QStringLiteral("水下砌筑"));
    EXPECT_EQ(c.text(4, 2), QString());
    EXPECT_EQ(c.check(1, 0), grid::CheckState::Ticked);
    EXPECT_EQ(c.check(2, 0), grid::CheckState::Ticked);
    EXPECT_EQ(c.check(3, 0), grid::CheckState::Cleared);
    EXPECT_EQ(dlg.coefficientbox(1)->text(), QStringLiteral("1.2"));
    ASSERT_EQ(dlg.entrylist()->count(), 1);
    EXPECT_EQ(dlg.entrylist()->item(0)->checkState(), Qt::Checked);
    // isVisibleTo tells whether the box would show once the dialog does; isVisible would be false
    // for as long as the dialog itself is not shown.
    EXPECT_FALSE(dlg.specialcheck()->isVisibleTo(&dlg));
    picture(&dlg, QStringLiteral("forhs1_conditions"));

    // A click on a condition's text ticks it and shows it.
    c.userMouseUp(3, 2, Qt::LeftButton);
    EXPECT_EQ(c.check(3, 0), grid::CheckState::Ticked);
    // The box and the entry list follow the condition shown last: condition 3 brings 1.3 and no
    // entries, though conditions 1 and 2 stay part of the item.
    EXPECT_EQ(dlg.coefficientbox(0)->text(), QStringLiteral("1.3"));
    EXPECT_EQ(dlg.entrylist()->count(), 0);

    // Cancel writes nothing.
    const QStringList before = rowsof(d(), QStringLiteral("SELECT lb, nr FROM hsb WHERE id = 201 ORDER BY lb"));
    dlg.reject();
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT lb, nr FROM hsb WHERE id = 201 ORDER BY lb")), before);
}

TEST_F(Forhs1Window, RuleGridEditsOnlyTheActualValue) {
    item(201, QStringLiteral("2739"));
    // The record holds the actual values in step order, each closed by a backslash. This one
    // covers two steps only: 12 for row 1 and 0 for row 2.
    d().execute(QStringLiteral("INSERT INTO hsb (id, lb, nr) VALUES (201, 5, '12\\0\\')"));
    conversions::Forhs1 dlg(*s, open(201));
    grid::GridData& r = dlg.rulegrid();
    ASSERT_EQ(r.rowCount(), 8);
    EXPECT_EQ(r.text(1, 5), QStringLiteral("12"));
    EXPECT_EQ(r.text(2, 5), QStringLiteral("0"));
    EXPECT_EQ(r.backColor(1, 5), QColor(255, 255, 0));
    EXPECT_TRUE(dlg.specialcheck()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.tabs()->isTabVisible(2));
    dlg.tabs()->setCurrentIndex(1);
    picture(&dlg, QStringLiteral("forhs1_steps"));

    r.setCurrentCell(7, 2);
    EXPECT_FALSE(r.canEdit(7, 2));
    r.userMouseUp(7, 2, Qt::LeftButton);
    EXPECT_EQ(dlg.contentlabel()->text(), QStringLiteral("[m04]+0.02;"));
    r.setCurrentCell(1, 5);
    EXPECT_TRUE(r.canEdit(1, 5));
    ASSERT_TRUE(r.editCell(1, 5, QStringLiteral("300")));
    // Steps count from 0 and grid rows from 1, because row 0 is the header.
    EXPECT_EQ(dlg.state().steps[0].actual, QStringLiteral("300"));
    dlg.accept();
    // All seven steps are written, though the record read had two values: the edited 300 comes
    // first and the other steps are saved as 0.
    EXPECT_EQ(record(201, 5), QStringLiteral("300\\0\\0\\0\\0\\0\\0\\"));
    EXPECT_EQ(cell(201, 2), QStringLiteral("2739换"));
}

TEST_F(Forhs1Window, ProductChainButtons) {
    item(201, QStringLiteral("1-5"));
    conversions::Forhs1 dlg(*s, open(201));
    dlg.tabs()->setCurrentIndex(2);
    // Group -1 holds the product types; groups from 0 on are the choices within the type, here the
    // method first.
    QButtonGroup* types = dlg.productgroup(-1);
    ASSERT_EQ(types->buttons().size(), 2);
    EXPECT_TRUE(types->button(0)->isChecked());
    QButtonGroup* method = dlg.productgroup(0);
    ASSERT_EQ(method->buttons().size(), 2);
    EXPECT_EQ(method->button(1)->text(), QStringLiteral("商品"));
    method->button(1)->click();
    // The label shows the product the buttons now lead to, as code, backslash and name.
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("Label3_1"))->text(), QStringLiteral("h11\\商品混凝土 C25 碎石20"));
    EXPECT_TRUE(dlg.productgroup(2)->button(0)->isChecked());  // grain size kept
    picture(&dlg, QStringLiteral("forhs1_product"));
    // The answer has to be ready before accept, which asks about the change to ready-mix while it
    // runs.
    prompts().answer(ui::Answer::Yes);
    dlg.accept();
    EXPECT_EQ(prompts().texts(), QStringList{conversions::kToReadyMix});
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("h11")), 10.15);
}

TEST_F(Forhs1Window, InstalledForTheMenuAndCodeEntry) {
    conversions::installruleconversiondialogs();
    EXPECT_TRUE(conversions::commandhooks().forhs1);
    EXPECT_TRUE(conversions::commandhooks().frmjl1);
    EXPECT_TRUE(sheet::defaultrowenginedialogs().otherconversions);
    // The hooks outlive the test, so they are emptied again before other tests can meet them.
    conversions::resetcommandhooks();
    sheet::defaultrowenginedialogs() = {};
    // A quota with nothing to show tells so and opens no dialog.
    item(201, QStringLiteral("9-1"));
    conversions::showforhs1(*s);
    EXPECT_EQ(prompts().texts(), QStringList{conversions::kNoConversions});
}

TEST_F(Forhs1Window, BatchDialog) {
    item(201, QStringLiteral("1-5"));
    for (const QString& marker : {QStringLiteral("gdsd.sys"), QStringLiteral("gksd.sys")}) {
        SCOPED_TRACE(marker.toStdString());
        // The marker is set before the dialog is built; the second box shows for gksd.sys only,
        // yet is ticked in both regions.
        app::appstate().region.regionmarker = marker;
        conversions::Frmjl1 dlg(*s);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("半成品智能换算"));
        EXPECT_TRUE(dlg.typegroup()->button(0)->isChecked());
        EXPECT_TRUE(dlg.methodgroup()->button(0)->isChecked());
        EXPECT_TRUE(dlg.box(0)->isChecked());
        EXPECT_TRUE(dlg.box(1)->isChecked());
        EXPECT_EQ(dlg.box(1)->isVisibleTo(&dlg), marker == QStringLiteral("gksd.sys"));
        if (marker == QStringLiteral("gksd.sys")) picture(&dlg, QStringLiteral("frmjl1"));
    }
    // The loop ended on gksd.sys, so the marker goes back to the region where the second box is
    // hidden.
    app::appstate().region.regionmarker = QStringLiteral("gdsd.sys");
    conversions::Frmjl1 dlg(*s);
    dlg.methodgroup()->button(1)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.exchanged(), 1);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("h11")), 10.15);
    EXPECT_DOUBLE_EQ(shl(201, QStringLiteral("f01")), 0);  // hidden box stays ticked
    // The f01 row is not deleted: its quantity becomes 0 and its note reads 12.0.
    EXPECT_EQ(line(201, QStringLiteral("f01"), "note").toString(), QStringLiteral("12.0"));
}

}  // namespace
}  // namespace gj::test
