// The lower tab refresh for the current sheet row, page by page.
#include "calc/fee_files.h"
#include "libraries/library_tree.h"
#include "lower_tabs_fixture.h"
#include "prices/panel_commands.h"
#include "prices/price_services.h"

using namespace gj;

namespace {

using Seletab = test::LowerTabsFixture;

TEST_F(Seletab, ARowWithoutIdChangesNothing) {
    view().worktext = QStringLiteral("kept");
    view().panel = 3;
    g(1).setCurrentCell(1, 2);  // the header
    s->window.lowertab = 1;
    sheet::seletab(*s);
    EXPECT_EQ(view().worktext, QStringLiteral("kept"));
    EXPECT_EQ(view().panel, 3);
    EXPECT_EQ(refreshed, 1);  // the window is told all the same
}

TEST_F(Seletab, WorkContentIsNumberedFromTheLibrary) {
    // The Part's case: plain, beginning with a digit, empty (counted, left out).
    EXPECT_EQ(sheet::numberedworkcontent({QStringLiteral("挖土"), QStringLiteral("2.运输"), QString()}),
              QStringLiteral("1.挖土\r\n2.运输\r\n"));
    EXPECT_EQ(sheet::numberedworkcontent({QStringLiteral("甲"), QString(), QStringLiteral("丙")}),
              QStringLiteral("1.甲\r\n3.丙\r\n"));
    EXPECT_EQ(sheet::numberedworkcontent({}), QString());
}

TEST_F(Seletab, FeaturesPageOfABill) {
    select(kBill, 1);
    EXPECT_TRUE(view().savebillenabled);
    EXPECT_EQ(view().billtextrow, kBill);
    EXPECT_EQ(view().worktext,
              QStringLiteral("1.排地表水\r\n2.土方开挖\r\n3.围护(挡土板)及拆除\r\n4.基底钎探\r\n5.运输\r\n"));
    EXPECT_EQ(view().workback, sheet::kEmptyText);
    EXPECT_TRUE(view().featuretext.isEmpty());
    EXPECT_EQ(view().featureback, sheet::kEmptyText);
    EXPECT_EQ(g(3).rowCount(), 5);
    EXPECT_EQ(g(3).backColor(2, 1), sheet::kFeatureCells);

    // Stored texts show on the stored colour.
    d().execute("UPDATE tjb SET nr = '自己的内容', xmtz = '1.土壤类别:三类土' WHERE id = ?", {kBill});
    select(kBill, 1);
    EXPECT_EQ(view().worktext, QStringLiteral("自己的内容"));
    EXPECT_EQ(view().workback, sheet::kStoredText);
    EXPECT_EQ(view().featuretext, QStringLiteral("1.土壤类别:三类土"));
    EXPECT_EQ(view().featureback, sheet::kStoredText);

    // Any other row: boxes emptied, grid cut, nothing to save.
    select(kQuota, 1);
    EXPECT_FALSE(view().savebillenabled);
    EXPECT_TRUE(view().worktext.isEmpty());
    EXPECT_TRUE(view().featuretext.isEmpty());
    EXPECT_EQ(g(3).rowCount(), 2);
    EXPECT_EQ(view().billtextrow, 0);
}

TEST_F(Seletab, TypedBillTextsAreSavedIntoTheirBillBeforeTheNextRowShows) {
    select(kBill, 1);
    view().worktext = QStringLiteral("打好的内容");
    view().featuretext = QStringLiteral("1.特征");
    s->gridevents.billtextdirty = -1;
    select(kQuota, 1);
    EXPECT_EQ(d().scalar("SELECT nr FROM tjb WHERE id = ?", {kBill}).toString(),
              QStringLiteral("打好的内容"));
    EXPECT_EQ(d().scalar("SELECT xmtz FROM tjb WHERE id = ?", {kBill}).toString(), QStringLiteral("1.特征"));
    EXPECT_TRUE(d().scalar("SELECT nr FROM tjb WHERE id = ?", {kQuota}).toString().isEmpty());
    EXPECT_EQ(s->gridevents.billtextdirty, 0);
}

TEST_F(Seletab, NotesPageByKind) {
    struct Case {
        qint64 row;
        int option;
        bool note;
    } cases[] = {{kQuota, 0, true}, {kBill, 0, true}, {kDivision, 1, false}};
    for (const Case& c : cases) {
        view().noteoption = -1;
        select(c.row, 2);
        EXPECT_EQ(view().panel, 2);
        EXPECT_EQ(view().noteoption, c.option) << c.row;
        EXPECT_EQ(!view().note.isEmpty(), c.note) << c.row;
    }
}

TEST_F(Seletab, CompositionOfAQuotaAndSummedForABill) {
    d().execute(
        "INSERT INTO hlb (id, cjid, mc, dw, shl, xs, dedj, scdj, cjlb) VALUES (?, '000101', '普工', '工日', "
        "2, 1, 92, 92, 1)",
        {kQuota});
    d().execute(
        "INSERT INTO hlb (id, cjid, mc, dw, shl, xs, dedj, scdj, cjlb) VALUES (?, 'rgtz', '人工调整', '元', "
        "1, 1, 1, 1, 1)",
        {kQuota});
    d().execute(
        "INSERT INTO hlb (id, cjid, mc, dw, shl, xs, dedj, scdj, cjlb) VALUES (?, '000101', '普工', '工日', "
        "0.5, 1, 92, 92, 1)",
        {kErrata});
    select(kQuota, 3);
    EXPECT_EQ(view().panel, 3);
    EXPECT_EQ(column(4, 0), QStringList{"000101"});  // the adjustment left out
    EXPECT_EQ(cell(4, 2, 7), QStringLiteral("2"));
    // The bill: consumption times each item's quantity (0.12 and 1), summed.
    select(kBill, 3);
    EXPECT_EQ(column(4, 0), QStringList{"000101"});
    EXPECT_DOUBLE_EQ(cell(4, 2, 7).toDouble(), 2 * 0.12 + 0.5 * 1);
}

TEST_F(Seletab, FeeFilePageShowsTheRowsFileElseTheSheets) {
    select(kQuota, 5);
    EXPECT_EQ(s->curfeefile, 1);
    select(kBill, 5);  // fee file column "1"
    EXPECT_EQ(s->curfeefile, 1);
    g(1).setText(gridrow(1, kQuota), 6, QStringLiteral("2"));
    select(kQuota, 5);
    EXPECT_EQ(s->curfeefile, 2);
}

TEST_F(Seletab, QuantityLinesKeepTheCurrentLine) {
    for (int r = 1; r <= 3; ++r)
        d().execute("INSERT INTO gcl (id, row, gs, gcl) VALUES (?, ?, ?, ?)",
                    {kQuota, r, QString::number(r), r});
    prices::formulacopy() = {};
    select(kQuota, 7);
    EXPECT_EQ(view().panel, 7);
    EXPECT_EQ(column(9, 1), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(g(9).isRowHidden(1));
    EXPECT_FALSE(view().pasteformulaenabled);
    g(9).setCurrentCell(3, 1);
    prices::formulacopy() = {s.get(), kErrata};
    select(kQuota, 7);
    EXPECT_EQ(g(9).currentRow(), 3);
    EXPECT_TRUE(view().pasteformulaenabled);
    prices::formulacopy() = {};
}

TEST_F(Seletab, ItemFeesAndAuditShowTheirPanels) {
    d().execute(
        "INSERT INTO gcf (id, lb, mc, hj, xs, rgxs) VALUES (?, '子目费用', '超高增加费', 1000, 10, 50)",
        {kQuota});
    select(kQuota, 6);
    EXPECT_EQ(view().panel, 6);
    EXPECT_EQ(cell(8, 2, 1), QStringLiteral("超高增加费"));
    // The fee 1000 × 10 % split by its shares, taken in proportion so that
    // the parts add up to the fee: a share of labour alone makes it all labour.
    EXPECT_DOUBLE_EQ(cell(8, 2, 9).toDouble(), 1000 * 10 / 100.0);
    EXPECT_DOUBLE_EQ(cell(8, 2, 10).toDouble(), 0);
    select(kQuota, 9);
    EXPECT_EQ(view().panel, 9);
    select(kQuota, 8);  // nothing is done on tab 8
    EXPECT_EQ(view().panel, 9);
}

// ---- tab 0: the library list follows the row ----

TEST_F(Seletab, QuotaBrowserListsNeighboursOfAnUnlistedCodeAndLocatesIt) {
    s->browserkind = 2;
    select(kQuota, 0);
    const QStringList codes = column(2, 2);
    EXPECT_TRUE(codes.contains(QStringLiteral("A1-1")));
    EXPECT_TRUE(codes.contains(QStringLiteral("A1-9")));
    EXPECT_FALSE(codes.contains(QStringLiteral("A1-10")));  // one character after "A1-"
    EXPECT_EQ(cell(2, g(2).currentRow(), 2), QStringLiteral("A1-1"));
    EXPECT_EQ(g(2).currentCol(), 0);

    // A code with a "+" or "*" part is located by its part before them.
    EXPECT_EQ(sheet::locatecode(QStringLiteral("A1-2+A1-3*2")), QStringLiteral("A1-2"));
    EXPECT_EQ(sheet::locatecode(QStringLiteral("A1-2*2")), QStringLiteral("A1-2"));
}

TEST_F(Seletab, NothingWhileTheListHasTheFocusOrTheConversionDialogIsOpen) {
    s->browserkind = 2;
    g(2).setRowCount(1);
    s->curgrid = 2;
    select(kQuota, 0);
    EXPECT_EQ(g(2).rowCount(), 1);
    s->curgrid = 1;
    view().conversiondialogshown = true;
    select(kQuota, 0);
    EXPECT_EQ(g(2).rowCount(), 1);
}

TEST_F(Seletab, BillBrowserShowsTheGuideOfTheEnclosingBill) {
    s->browserkind = 1;
    select(kQuota, 0);
    EXPECT_EQ(cell(2, 1, 2), QStringLiteral("010101002"));
    // A heading is no row of a bill: the list stays.
    g(2).setText(1, 2, QStringLiteral("other"));
    select(kDivision, 0);
    EXPECT_EQ(cell(2, 1, 2), QStringLiteral("other"));
}

// Bills without a library code between the row and the nearest coded bill:
// the guide is still the coded bill's, however many uncoded bills lie
// between; when no bill of the sheet has a code, the list stays.
TEST_F(Seletab, BillBrowserLooksPastUncodedBillsToTheNearestCodedOne) {
    s->browserkind = 1;
    for (qint64 b = 0; b < 6; ++b) {
        row(110 + b, 1, 2, kDivision, 10 + int(b), QStringLiteral("清单"), QStringLiteral("未编码清单"));
        d().execute(QStringLiteral("UPDATE tjb SET debh = NULL WHERE id = ?"), {110 + b});
        show(110 + b);
    }
    row(130, 1, 3, 115, 20, QStringLiteral("子目"), QStringLiteral("人工挖一般土方"), 1);
    show(130);
    select(130, 0);
    EXPECT_EQ(cell(2, 1, 2), QStringLiteral("010101002"));

    d().execute(QStringLiteral("UPDATE tjb SET debh = NULL WHERE id = ?"), {kBill});
    g(2).setText(1, 2, QStringLiteral("other"));
    select(130, 0);
    EXPECT_EQ(cell(2, 1, 2), QStringLiteral("other"));
}

TEST_F(Seletab, UnitPriceModeOnSheet10PicksOnlyBills) {
    s->window.uppertab = 2;
    s->unitpricemode = -1;
    grid::GridData& list = g(2);
    list.setColCount(5);
    list.setRowCount(3);
    list.setText(2, 1, QStringLiteral("010101002001"));
    list.setCurrentCell(1, 0);
    select(kQuota, 0);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_FALSE(view().focussheet);
    select(kBill, 0);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.currentCol(), 3);
    EXPECT_TRUE(view().focussheet);
}

TEST_F(Seletab, ProjectListBrowserFindsTheNodeNamedLikeTheRow) {
    s->browserkind = 5;
    libraries::LibraryTree& tree = *s->projectlisttree;
    QStandardItem* top = tree.addNode(nullptr, QStringLiteral("a"), QStringLiteral("建筑工程"), 0, 0);
    tree.addNode(top, QStringLiteral("b"), QStringLiteral("一、土石方工程"), 0, 0);
    tree.addNode(top, QStringLiteral("c"), QStringLiteral("二、砌筑工程"), 0, 0);
    select(kDivision, 0);
    EXPECT_EQ(view().projectlisthit, 1);
    // The last node is never taken.
    d().execute("UPDATE tjb SET mc = '砌筑工程' WHERE id = ?", {kDivision});
    g(1).setText(gridrow(1, kDivision), 4, QStringLiteral("砌筑工程"));
    select(kDivision, 0);
    EXPECT_EQ(view().projectlisthit, -1);
}

}  // namespace
