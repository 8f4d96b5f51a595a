// The dialogs of the main-material conversion and the project-wide
// conversions: their grids, the edits they allow, what OK, Cancel and 删除主材
// do, the picker hand-over. With GUJIA_GALLERY=DIR each dialog is also saved
// as a picture there.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "../batch/batch_fixture.h"
#include "conversions/command_hooks.h"
#include "conversions/forms/frmcgjs.h"
#include "conversions/forms/frmhs.h"
#include "conversions/forms/frmjl.h"
#include "conversions/forms/frmzchs.h"
#include "gallery.h"
#include "prices/resource_summary.h"
#include "support/project_db.h"

namespace gj::test {
namespace {

class BatchDialogs : public BatchFixture {};

TEST_F(BatchDialogs, MainMaterialDeletionsWaitForOkAndCancelKeepsThem) {
    put(kQuota, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 0, 760, 1);
    put(kQuota, QStringLiteral("610001"), QStringLiteral("风机"), 6, QStringLiteral("台"), 5000, 5000, 1);
    put(kQuota, QStringLiteral("610002"), QStringLiteral("水泵"), 6, QStringLiteral("台"), 3000, 3000, 1);
    const QStringList before = resources(kQuota);
    {
        conversions::Frmzchs d(*s);
        d.loadhs(kQuota);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("主材换算"));
        grid::GridData& g = d.grid();
        ASSERT_EQ(g.rowCount(), 1 + 3 + conversions::kNewMainMaterialRows);
        EXPECT_EQ(g.text(1, 0), QStringLiteral("510001"));
        EXPECT_EQ(g.text(1, 4), QStringLiteral("760"));
        EXPECT_EQ(g.backColor(5, 4), QColor(255, 255, 200));
        EXPECT_EQ(g.colComboList(6), QStringLiteral("甲供材|乙供材"));
        EXPECT_EQ(d.button(2)->toolTip(), QStringLiteral("删除子目中的主材或设备"));
        picture(&d, QStringLiteral("p9b_frmzchs"));
        // Rows 2 and 3 and an empty row selected: the two materials go.
        g.setCurrentCell(2, 0);
        g.setSelectionEnd(4, 0);
        d.button(2)->click();
        EXPECT_EQ(g.rowCount(), 1 + 1 + conversions::kNewMainMaterialRows);
        EXPECT_EQ(d.deleted(), (QStringList{QStringLiteral("610002"), QStringLiteral("610001")}));
        d.button(1)->click();
    }
    EXPECT_EQ(resources(kQuota), before);

    conversions::Frmzchs d(*s);
    d.loadhs(kQuota);
    d.grid().setCurrentCell(2, 0);
    d.grid().setSelectionEnd(3, 0);
    d.deleterows();
    d.grid().setRowTexts(2, 0, {QStringLiteral("520001"), QStringLiteral("石材"), {}, QStringLiteral("m2"),
                                QStringLiteral("abc"), QStringLiteral("1"), {}});
    d.button(0)->click();
    // A price that is no number: told, the dialog and the item stay.
    EXPECT_EQ(prompts().texts().size(), 1);
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(resources(kQuota), before);
    EXPECT_TRUE(d.grid().editCell(2, 4, QStringLiteral("120")));
    d.button(0)->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(resources(kQuota), (QStringList{QStringLiteral("510001|木门|樘|760|760"),
                                              QStringLiteral("520001|石材|m2|120|120")}));
}

TEST_F(BatchDialogs, BatchReplacementGridUndoesEditsOfTheResourceAndTakesThePickersChoice) {
    put(kQuota, QStringLiteral("020101"), QStringLiteral("水泥"), 2, QStringLiteral("kg"), 0.5, 0.5, 10);
    put(kQuota, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 760, 760, 1);
    d().execute(QStringLiteral("UPDATE tjb SET gcl = 5 WHERE id = ?"), {kQuota});
    conversions::Frmhs d(*s);
    QStringList opened;
    int closed = 0;
    d.openpicker = [&](const QString& code) { opened << code; };
    d.closepicker = [&] { ++closed; };
    d.load();
    grid::GridData& g = d.grid();
    EXPECT_TRUE(d.option(0)->isChecked());
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("编码"));
    EXPECT_EQ(g.text(0, 7), QStringLiteral("替换为"));
    EXPECT_EQ(g.text(2, 1), QStringLiteral("020101"));
    picture(&d, QStringLiteral("p9b_frmhs"));
    d.option(5)->click();
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.text(2, 1), QStringLiteral("510001"));

    // Editing the resource as it is: undone, the replacement filled in.
    EXPECT_TRUE(g.editCell(2, 2, QStringLiteral("别的")));
    EXPECT_EQ(g.text(2, 2), QStringLiteral("木门"));
    EXPECT_EQ(g.text(2, 6), QStringLiteral("510001"));
    EXPECT_EQ(g.text(2, 10), QStringLiteral("760"));
    // The "..." button opens the picker on the resource's code; its choice
    // fills columns 6 to 10.
    g.userCellButton(2, 6);
    EXPECT_EQ(opened, QStringList{QStringLiteral("510001")});
    conversions::commandhooks().frmhspick = nullptr;
    conversions::installbatchconversiondialogs();
    // The picker offers the user's supplementary materials too.
    supplement().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb) VALUES "
                                        "('510099', '钢门', '樘', 1200, 1250, 5)"));
    conversions::commandhooks().frmhspick({QStringLiteral("510099"), QStringLiteral("钢门"), {}, QStringLiteral("樘"),
                                           1200, 1250, 5});
    EXPECT_EQ(g.text(2, 6), QStringLiteral("510099"));
    EXPECT_EQ(g.text(2, 10), QStringLiteral("1250"));
    d.button(0)->click();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(resources(kQuota).contains(QStringLiteral("510099|钢门|樘|1200|1250")));
    conversions::resetcommandhooks();
}

// A mortar T401 made of 1 t of cement T021 (150) and 1 m3 of sand T022
// (60) costs 210. One item uses the mortar, the other the cement and the
// sand themselves. 批量换算 puts the listed cement T023 in the cement's
// place and a sand T025 that only the library lists in the sand's: that
// item takes them, and the mortar, still made of T021 and T022, keeps 210
// after the summary is made again (not 60 for a cement gone from the price
// list).
TEST_F(BatchDialogs, ReplacingMixComponentsLeavesTheMixItsPrice) {
    for (const auto& [code, name, unit, price] : {std::tuple{"T021", "水泥", "t", 150.0},
                                                  {"T022", "中砂", "m3", 60.0},
                                                  {"T023", "水泥 普通", "t", 160.0}})
        list(QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(unit), price, price);
    list(QStringLiteral("T401"), QStringLiteral("砂浆"), QStringLiteral("m3"), 210, 210, 4);
    d().execute(
        QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('T401', 'T021', 1), ('T401', 'T022', 1)"));
    put(kQuota, QStringLiteral("T401"), QStringLiteral("砂浆"), 4, QStringLiteral("m3"), 210, 210, 1);
    put(kQuota100, QStringLiteral("T021"), QStringLiteral("水泥"), 2, QStringLiteral("t"), 150, 150, 1);
    put(kQuota100, QStringLiteral("T022"), QStringLiteral("中砂"), 2, QStringLiteral("m3"), 60, 60, 1);
    s->libraries.quotalibdb->execute(
        QStringLiteral("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb) VALUES ('T025', '中砂', 'm3', 62, 62, 2)"));
    conversions::Frmhs dialog(*s);
    dialog.load();
    grid::GridData& grid = dialog.grid();
    for (const auto& [from, to] : {std::pair{"T021", "T023"}, {"T022", "T025"}}) {
        const int row = grid.findRow(QLatin1String(from), 2, 1);
        ASSERT_GE(row, 2) << from << " is not listed";
        EXPECT_TRUE(grid.editCell(row, 6, QLatin1String(to)));
    }
    dialog.button(0)->click();
    EXPECT_EQ(resources(kQuota100), (QStringList{QStringLiteral("T023|水泥 普通|t|160|160"),
                                                 QStringLiteral("T025|中砂|m3|62|62")}));
    prices::rcj(*s, 1);
    EXPECT_EQ(test::rowsof(d(), QStringLiteral("SELECT scdj FROM cjb WHERE cjid = 'T401' UNION ALL "
                                               "SELECT scdj FROM hlb WHERE cjid = 'T401'")),
              (QStringList{QStringLiteral("210"), QStringLiteral("210")}));
    EXPECT_EQ(listed(QStringLiteral("T021")), QStringList{QStringLiteral("水泥|t|150|150")});
    EXPECT_EQ(listed(QStringLiteral("T022")), QStringList{QStringLiteral("中砂|m3|60|60")});
    EXPECT_EQ(listed(QStringLiteral("T025")), QStringList{QStringLiteral("中砂|m3|62|62")});
    EXPECT_EQ(prompts().texts(), QStringList{});
}

TEST_F(BatchDialogs, AggregateDialogStaysOpenAfterNoOrAMessageAndRemembersTheLastChoice) {
    project::writextxx(d(), QStringLiteral("更换集料"), QStringLiteral("卵石"), project::RowWrite::AddWhenMissing);
    conversions::Frmjl d(*s);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("统一配合比换算"));
    EXPECT_EQ(d.box(0)->currentText(), QString());
    EXPECT_EQ(d.box(1)->currentText(), QStringLiteral("卵石"));
    picture(&d, QStringLiteral("p9b_frmjl"));
    prompts().answer(ui::Answer::No);
    d.ok();
    prompts().answer(ui::Answer::Yes);
    d.ok();
    EXPECT_EQ(prompts().texts(), (QStringList{conversions::kAskAggregates, conversions::kAskAggregates,
                                              conversions::kNoSourceAggregate}));
    EXPECT_EQ(d.result(), 0);
    // Nothing of the project matches: the dialog closes all the same.
    d.box(0)->setCurrentIndex(0);
    prompts().answer(ui::Answer::Yes);
    d.ok();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(conversions::rememberedaggregate(*s), QStringLiteral("卵石"));
}

TEST_F(BatchDialogs, HeightDialogStartsWithTheSelectedRowsAndListsTheCategories) {
    q().execute(QStringLiteral("DROP TABLE IF EXISTS ZMLBMC"));
    q().execute(QStringLiteral("CREATE TABLE ZMLBMC (ZMLB INTEGER, MC TEXT)"));
    q().execute(QStringLiteral("INSERT INTO ZMLBMC VALUES (1, '檐高20m以内'), (2, '檐高30m以内')"));
    conversions::Frmcgjs d(*s);
    EXPECT_TRUE(d.option(1)->isChecked());
    EXPECT_EQ(d.list()->count(), 2);
    picture(&d, QStringLiteral("p9b_frmcgjs"));
    d.option(0)->setChecked(true);
    d.list()->setCurrentRow(1);
    d.ok();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(field(kQuota, QStringLiteral("hzlb1")).toInt(), 2);
}

}  // namespace
}  // namespace gj::test
