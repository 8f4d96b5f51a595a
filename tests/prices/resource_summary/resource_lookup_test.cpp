// The resource tab's category grid, the lookup grid under it (items that
// use a resource, what a resource is made of), the resource panel of the
// sheets with its composition panel, and Check4.
#include <QDir>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "prices/price_services.h"
#include "prices/resource_list.h"
#include "prices/summary_prices.h"
#include "prices/resource_lookup.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"
#include "sheet/market_price_pick.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Unit 3. Sheet 1: quota D1 (qty 10) uses labour R1 2, material C1 0.5 and
// mix P1 0.3 (P1 = 0.25 C1 + 1.1 C2); sheet 10: quota D2 (qty 4) uses R1 1.5
// and C1 1; supplementary material C1-1, the management fee glf. Unit 4 uses
// C1 too. The library gives D1 0.5 and D2 1.2 of C1, machine J1 a
// composition, J2 none.
class ResourceTab : public ::testing::Test {
protected:
    // The fixture owns the session, and the session in turn owns the project database and the
    // library handed to it in SetUp. d() and g() only return references into it, so neither may be
    // used once TearDown has reset it.
    std::unique_ptr<project::ProjectSession> s;
    void SetUp() override {
        // Global application state outlives a test, so it is reset before the session is built;
        // otherwise values left by an earlier test could leak into this one.
        app::resetappstate();
        s = std::make_unique<project::ProjectSession>(0);
        test::newprojectdb(*s, tempDir() + QStringLiteral("/p.vxqd"));
        s->curunit = 3;
        // The amounts are chosen so that each route to C1 gives its own figure: 10 × 0.5 = 5
        // directly in D1, 10 × 0.3 × 0.25 = 0.75 through P1 and 4 × 1 = 4 in D2. Row 9 belongs to
        // unit 4 and must stay out of every result for unit 3.
        d().executeScript(QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, lb, deh, debh, mc, dw, gcl, dj, hj) "
            "  VALUES (1, 3, 1, '定额', 'D1', 'D1', '砌墙', 'm3', 10, 100, 1000);"
            "INSERT INTO tjb (id, glid, bg, lb, deh, debh, mc, dw, gcl, dj, hj) "
            "  VALUES (2, 3, 10, '定额', 'D2换', 'D2', '抹灰', 'm2', 4, 20, 80);"
            "INSERT INTO tjb (id, glid, bg, lb, deh, debh, mc, gcl) VALUES (9, 4, 1, '定额', 'D1', 'D1', '别的', 7);"
            "INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES "
            "  (1, 'R1', '综合工日', '工日', 50, 60, 2, 1, 1), (1, 'C1', '水泥', 't', 300, 300, 0.5, 1, 2),"
            "  (1, 'P1', '砂浆', 'm3', 150, 150, 0.3, 1, 4), (1, 'glf', '管理费', '元', 1, 1, 5, 1, 8),"
            "  (1, 'C1-1', '水泥', 't', 300, 310, 0.1, 1, 2),"
            "  (2, 'R1', '综合工日', '工日', 50, 60, 1.5, 1, 1), (2, 'C1', '水泥', 't', 300, 300, 1, 1, 2),"
            "  (9, 'C1', '水泥', 't', 300, 300, 1, 1, 2);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'C1', 0.25), ('P1', 'C2', 1.1);"
            "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, xs) VALUES ('C2', '中砂', 'm3', 60, 65, 2, 1);"));
        // The library gives P1 a different composition (C7) from the project's (C1 and C2), so a
        // test can tell from the codes alone which database an answer came from.
        auto lib = std::make_unique<db::Database>();
        lib->open(tempDir() + QStringLiteral("/l.dde"), db::OpenMode::Create);
        lib->executeScript(QStringLiteral(
            "CREATE TABLE cjb (cjid Text(20), mc Text(100), xhgg Text(100), dw Text(20), dedj Double, scdj Double, "
            "sc YesNo Integer, cjlb Short Integer);"
            "CREATE TABLE cjphb (phid Text(20), cjid Text(20), sl Double);"
            "CREATE TABLE decjb (deh Text(20), cjid Text(20), sl Text(20));"
            "INSERT INTO decjb VALUES ('D1', 'C1', '0.5'), ('D2', 'C1', '1.2');"
            "INSERT INTO cjb (cjid, mc, cjlb, sc) VALUES ('J1', '搅拌机', 3, -1), ('J2', '电焊机', 3, -1);"
            "INSERT INTO cjb (cjid, mc, cjlb) VALUES ('C7', '石子', 2);"
            "INSERT INTO cjphb VALUES ('J1', 'R1', 2), ('P1', 'C7', 3);"));
        s->libraries.quotalibdb = std::move(lib);
        s->libraries.quotalibname = QStringLiteral("演示定额");
        // The summary is built last because it needs the rows seeded above. A fatal failure here
        // makes googletest skip the test body, so no test runs against a summary that was not
        // built.
        ASSERT_TRUE(prices::rcj(*s, 1));
    }
    void TearDown() override { s.reset(); }
    db::Database& d() { return *s->projectdb; }
    grid::GridData& g(int n) { return *s->window.mstj(n); }
    // Collects one column below the fixed rows, top to bottom. Comparing the result with a list
    // therefore checks the order of the rows and the absence of extra ones, not just their
    // presence.
    QStringList column(int grid, int col) {
        QStringList out;
        for (int r = g(grid).fixedRows(); r < g(grid).rowCount(); ++r) out << g(grid).text(r, col);
        return out;
    }
    // The ASSERT returns from this helper only. The calling test carries on after a failure here,
    // and its later checks then read whatever grid 12 held before.
    void show(const QString& text, const QString& path) { ASSERT_TRUE(prices::rejg(*s, text, path, g(12))); }
    // Makes `code` the summary grid's current row.
    void pick(const QString& code) {
        // The search starts below the fixed rows so that a header cell cannot match, and it looks
        // in column 1, where the summary grid keeps the code.
        const int row = g(12).findRow(code, g(12).fixedRows(), 1);
        ASSERT_GE(row, 0) << code.toStdString();
        g(12).setCurrentCell(row, 1);
    }
};

TEST_F(ResourceTab, CategoriesChooseSheetAndClass) {
    struct Case {
        const char* text;
        const char* path;
        QStringList codes;
    };
    // The middle part of the path chooses the sheet: 建筑工程 gives the resources of sheet 1 and 安装工程
    // those of sheet 10, where D2 uses only R1 and C1. C2 is used by no item directly and gets
    // into the lists through P1.
    const Case cases[] = {
        // Materials with mixes, both sheets, each once; the fee never shows.
        {"材料", "\\全部\\材料", {"C1", "C1-1", "C2", "P1"}},
        {"人工", "\\安装工程\\人工", {"R1"}},
        {"材料", "\\建筑工程\\材料", {"C1", "C1-1", "C2", "P1"}},
        {"材料", "\\安装工程\\材料", {"C1"}},
        {"补充材料", "\\补充材料", {"C1-1"}},
        {"全部", "\\全部", {"C1", "C1-1", "C2", "P1", "R1"}},
    };
    for (const Case& c : cases) {
        show(QString::fromUtf8(c.text), QString::fromUtf8(c.path));
        EXPECT_EQ(column(12, 1), c.codes) << c.path;
    }
    // Summed over the sheets: C1 10×0.5 + 0.25×3 + 4×1, at the price list's price.
    show(QStringLiteral("材料"), QStringLiteral("\\全部\\材料"));
    // An UPDATE adds no row, so C1 must already be in cjb at this point although SetUp inserts
    // only C2 there. The items still hold 300, so a shown price of 333 can only come from the
    // price list.
    d().execute(QStringLiteral("UPDATE cjb SET scdj = 333 WHERE cjid = 'C1'"));
    show(QStringLiteral("材料"), QStringLiteral("\\全部\\材料"));
    EXPECT_DOUBLE_EQ(g(12).text(3, 5).toDouble(), 9.75);
    EXPECT_DOUBLE_EQ(g(12).text(3, 7).toDouble(), 333);
    // Bold marks a market price that differs from the quota price, here 333 against 300.
    EXPECT_TRUE(g(12).isBold(3, 7));
    // Row 2 is still a fixed row and holds the field name of each column; the data starts at row
    // 3.
    EXPECT_EQ(g(12).text(2, 7), QStringLiteral("scdj"));
    EXPECT_FALSE(prices::buildupshown(g(12)));
}

TEST_F(ResourceTab, AdjustedMaterialsListFiltersTheAdjustmentNode) {
    show(QStringLiteral("显示需调差项目"), QStringLiteral("\\显示需调差项目"));
    EXPECT_EQ(column(12, 1), (QStringList{"C1", "C1-1", "C2", "P1", "R1"}));  // sheet 1 without a list
    // The price file is found by the name of the quota library, so the file name below has to
    // match the quotalibname set in SetUp.
    const QString folder = programFolder() + QStringLiteral("/价格文件");
    QDir().mkpath(folder);
    {
        // The inner scope closes the list database before the node is shown again, so the file is
        // complete and no longer held open when the code under test reads it.
        db::Database list;
        list.open(folder + QStringLiteral("/演示定额.tzcl"), db::OpenMode::Create);
        list.executeScript(QStringLiteral("CREATE TABLE jgk (cjid Text(20), scdj Double);"
                                          "INSERT INTO jgk VALUES ('C2', 1), ('R1', 1);"));
    }
    show(QStringLiteral("显示需调差项目"), QStringLiteral("\\显示需调差项目"));
    EXPECT_EQ(column(12, 1), (QStringList{"C2", "R1"}));
}

TEST_F(ResourceTab, LayoutFifteenHidesColumnsAndColumnEighteenListsClasses) {
    // Layout 15 counts its columns from 1 while the grid counts from 0, so the hidden entry for
    // col 4 hides grid column 3. The classes are inserted as 2, 1 to show that the drop-down sorts
    // them by number.
    d().executeScript(QStringLiteral(
        "INSERT INTO bg (bgid, col, mc, yc) VALUES (15, 1, '选择', 0), (15, 2, '编号', 0), (15, 3, '名称', 0),"
        "  (15, 4, '规格', -1);"
        "DELETE FROM sdclist; INSERT INTO sdclist (sdc, mc) VALUES (2, '钢材'), (1, '非三材');"));
    show(QStringLiteral("全部"), QStringLiteral("\\全部"));
    EXPECT_FALSE(g(12).isColHidden(2));
    EXPECT_TRUE(g(12).isColHidden(3));
    EXPECT_EQ(g(12).colComboList(18), QStringLiteral("|1\t非三材|2\t钢材|"));
    // Ticks in fixed row 2 mark the columns that can be edited: the market price in column 7 can,
    // the quota price in column 6 cannot.
    EXPECT_EQ(g(12).check(2, 7), grid::CheckState::Ticked);
    EXPECT_EQ(g(12).check(2, 6), grid::CheckState::Cleared);
}

TEST_F(ResourceTab, BuildUpLayoutForMaterialsUnderPriceCalculation) {
    s->matpricecalc = -1;
    // Layout 16 uses its col as the grid column directly, unlike layout 15, and column 0 comes on
    // top, so five entries make six columns. A title with a hyphen is split over header rows 0 and
    // 1. The fifth entry has a field text that names no field.
    d().executeScript(QStringLiteral(
        "INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 1, '编号', 'cjid', 0, '', 900),"
        "  (16, 2, '单价-原价', 'scdj', 0, '0.00', 0), (16, 3, '运杂费', 'dwyf', -1, '0.00', 0),"
        "  (16, 4, '其他-是否', 'bz', 0, 'check', 0), (16, 5, '坏', 'shl); drop table cjb; --', 0, '', 0);"));
    show(QStringLiteral("材料"), QStringLiteral("\\建筑工程\\材料"));
    ASSERT_TRUE(prices::buildupshown(g(12)));
    ASSERT_EQ(g(12).colCount(), 6);
    EXPECT_EQ(g(12).text(0, 2), QStringLiteral("单价"));
    EXPECT_EQ(g(12).text(1, 2), QStringLiteral("原价"));
    // A title without a hyphen can be read in row 1 as well, so the lower header row is filled for
    // every kind of title.
    EXPECT_EQ(g(12).text(1, 1), QStringLiteral("编号"));
    EXPECT_TRUE(g(12).isColHidden(3));
    EXPECT_TRUE(g(12).isCheckBoxCol(4));
    EXPECT_EQ(g(12).colWidthTwips(1), 900);
    // The expected ticks of row 2 by column: the code in column 1 and the hidden column 3 are not
    // editable, while the price, the check box column and column 0 are.
    for (const auto& [col, editable] : {std::pair{0, true}, {1, false}, {2, true}, {3, false}, {4, true}})
        EXPECT_EQ(g(12).check(2, col) == grid::CheckState::Ticked, editable) << col;
    EXPECT_EQ(column(12, 1), (QStringList{"C1", "C1-1", "C2", "P1"}));
    EXPECT_TRUE(column(12, 5).join(QString()).isEmpty());  // a layout field that is no field shows nothing
    // The field text of the fifth entry contains a drop statement for this table; that the table
    // still exists shows the text was not run as SQL.
    EXPECT_TRUE(d().hasTable(QStringLiteral("cjb")));
    // Other nodes keep the standard layout.
    show(QStringLiteral("人工"), QStringLiteral("\\建筑工程\\人工"));
    EXPECT_FALSE(prices::buildupshown(g(12)));
    EXPECT_EQ(g(12).colCount(), 20);
}

TEST_F(ResourceTab, APriceChangeRefreshesTheRowsDifferenceColumnsInBothLayouts) {
    show(QStringLiteral("材料"), QStringLiteral("\\全部\\材料"));
    const int row = g(12).findRow(QStringLiteral("C1"), 3, 1);
    ASSERT_GE(row, 3);
    // The new prices go to the rcj table behind the grid's back. The grid still shows the old ones
    // until pricediffrow reads them for the row, whereas the consumption is taken from the grid's
    // column 5.
    d().execute(QStringLiteral("UPDATE rcj SET dedj = 300, scdj = 400, xs = 1.1 WHERE cjid = 'C1'"));
    g(12).setText(row, 5, QString());  // an empty consumption counts as 0
    prices::pricediffrow(*s, row);
    EXPECT_DOUBLE_EQ(g(12).text(row, 10).toDouble(), 0);
    g(12).setText(row, 5, QStringLiteral("9.75"));
    prices::pricediffrow(*s, row);
    EXPECT_DOUBLE_EQ(g(12).text(row, 6).toDouble(), 300);
    EXPECT_DOUBLE_EQ(g(12).text(row, 7).toDouble(), 400);
    EXPECT_TRUE(g(12).isBold(row, 7));
    // Worked through: the amount is 9.75 × 400 × 1.1 = 4290, the difference per unit is 440 − 300
    // = 140, and the difference for the whole consumption is 9.75 × 140 = 1365.
    EXPECT_NEAR(g(12).text(row, 10).toDouble(), 9.75 * 400 * 1.1, 1e-9);  // unrounded
    EXPECT_NEAR(g(12).text(row, 11).toDouble(), 400 * 1.1 - 300, 1e-9);
    EXPECT_NEAR(g(12).text(row, 12).toDouble(), 9.75 * (400 * 1.1 - 300), 1e-9);
    // Back to the quota price: the market price is plain again.
    d().execute(QStringLiteral("UPDATE rcj SET scdj = 300, xs = 1 WHERE cjid = 'C1'"));
    prices::pricediffrow(*s, row);
    EXPECT_FALSE(g(12).isBold(row, 7));
    EXPECT_DOUBLE_EQ(g(12).text(row, 12).toDouble(), 0);

    // The build-up layout shows the prices in the columns of their fields.
    s->matpricecalc = -1;
    d().executeScript(QStringLiteral(
        "INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 1, '编号', 'cjid', 0, '', 900),"
        "  (16, 2, '单价-原价', 'scdj', 0, '0.00', 0);"));
    show(QStringLiteral("材料"), QStringLiteral("\\建筑工程\\材料"));
    ASSERT_TRUE(prices::buildupshown(g(12)));
    const int built = g(12).findRow(QStringLiteral("C1"), 3, 1);
    ASSERT_GE(built, 3);
    d().execute(QStringLiteral("UPDATE rcj SET scdj = 512.5 WHERE cjid = 'C1'"));
    // The price must land in column 2 because this layout puts scdj there; in the standard layout
    // it was column 7.
    prices::pricediffrow(*s, built);
    EXPECT_DOUBLE_EQ(g(12).text(built, 2).toDouble(), 512.5);
}

TEST_F(ResourceTab, APickedMarketPriceGoesIntoTheMarketColumnOfEitherLayout) {
    // The freight column is placed before the market price on purpose. Code that took the price to
    // be in a fixed column would overwrite the freight, and the check on column 2 would catch it.
    d().executeScript(QStringLiteral(
        "INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 1, '编号', 'cjid', 0, '', 900),"
        "  (16, 2, '运杂费', 'dwyf', 0, '0.00', 0), (16, 3, '单价-原价', 'scdj', 0, '0.00', 0);"));
    struct Case {
        int matpricecalc;
        QString path;
        int column;
        QString price;
    };
    // Each case picks its own price. The first leaves 15.5 in the price list, so finding 16.25
    // after the second proves that the second pick was written too.
    for (const Case& c : {Case{0, QStringLiteral("\\全部\\材料"), 7, QStringLiteral("15.5")},
                          Case{-1, QStringLiteral("\\建筑工程\\材料"), 3, QStringLiteral("16.25")}}) {
        SCOPED_TRACE(c.column);
        s->matpricecalc = c.matpricecalc;
        show(QStringLiteral("材料"), c.path);
        ASSERT_EQ(prices::buildupshown(g(12)), c.matpricecalc != 0);
        ASSERT_EQ(prices::marketpricecolumn(g(12)), c.column);
        const int row = g(12).findRow(QStringLiteral("C1"), 3, 1);
        ASSERT_GE(row, 3);
        // pickmarketprice gets no row, so it works on the current row of the summary grid. The
        // cursor is put in the code column to show that the price goes to the market column
        // wherever the cursor stands.
        g(12).setCurrentCell(row, 1);
        const QString before = g(12).text(row, 2);
        ASSERT_TRUE(sheet::pickmarketprice(*s, sheet::marketpriceitem(c.price, QStringLiteral("信息价"))));
        EXPECT_EQ(g(12).text(row, c.column), c.price);
        EXPECT_TRUE(g(12).isBold(row, c.column));
        if (c.column != 2) {
            EXPECT_EQ(g(12).text(row, 2), before);  // the freight column keeps its value
        }
        EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = 'C1'")).toDouble(),
                         c.price.toDouble());
    }
}

TEST_F(ResourceTab, UsersOfAMaterialDirectFirstThenThroughMixes) {
    show(QStringLiteral("全部"), QStringLiteral("\\全部"));
    pick(QStringLiteral("C1"));
    // This switch decides what tracematerial lists for the current resource: the items that use it
    // when true, what it is made of when false.
    s->gridevents.materialuses = true;
    prices::tracematerial(*s);
    // D1 and D2 directly (unit 4's D1 not), then D1 through P1.
    EXPECT_EQ(column(15, 1), (QStringList{"D1", "D2换", "D1"}));
    // The item's quantity times its consumption, 10 × 0.5 = 5. Through the mix two rows below, it
    // is 10 × 0.3 × 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(g(15).text(2, 7).toDouble(), 5);
    EXPECT_DOUBLE_EQ(g(15).text(4, 7).toDouble(), 0.75);
    // Standard consumption from the library's amount of the entered code.
    EXPECT_EQ(g(15).text(2, 8), QStringLiteral("5.000"));
    EXPECT_EQ(g(15).text(2, 9), QStringLiteral("0.000"));
    EXPECT_FALSE(g(15).isBold(2, 9));
    // The library amount times the quantity, 1.2 × 4 = 4.8. The item really uses 4 × 1 = 4, which
    // leaves a difference of 0.8, shown bold because it is not zero. The library is asked for D2,
    // not for the displayed code D2换.
    EXPECT_EQ(g(15).text(3, 8), QStringLiteral("4.800"));
    EXPECT_EQ(g(15).text(3, 9), QStringLiteral("0.800"));
    EXPECT_TRUE(g(15).isBold(3, 9));
    EXPECT_EQ(g(15).text(4, 8), QString());  // no entered code through the mix
    EXPECT_TRUE(s->gridevents.grid15tag.isEmpty());
}

TEST_F(ResourceTab, CompositionOfAMixAndOfUnknownCodes) {
    show(QStringLiteral("全部"), QStringLiteral("\\全部"));
    pick(QStringLiteral("P1"));
    s->gridevents.materialuses = false;
    prices::tracematerial(*s);
    EXPECT_EQ(column(15, 1), (QStringList{"C1", "C2"}));
    // The component's share times its market price, 1.1 × 65 = 71.5; the quota price of 60 would
    // give 66.
    EXPECT_DOUBLE_EQ(g(15).text(3, 6).toDouble(), 1.1 * 65);
    // The tag tells which kind of list grid 15 holds: empty for the using items, 2 for a
    // composition, 1 for a price build-up.
    EXPECT_EQ(s->gridevents.grid15tag, QStringLiteral("2"));
    // Labour under price calculation shows its price build-up.
    s->matpricecalc = -1;
    d().execute(QStringLiteral("INSERT INTO PriceManulCalFoundation (cjid, usercode, Name, price, layerid) "
                               "VALUES ('R1', '1', '基本工资', 40, '0001')"));
    pick(QStringLiteral("R1"));
    prices::tracematerial(*s);
    EXPECT_EQ(s->gridevents.grid15tag, QStringLiteral("1"));
    EXPECT_EQ(column(15, 2), (QStringList{"基本工资"}));
    EXPECT_EQ(g(15).text(0, 4), QStringLiteral("计算基础"));
    // A code the price list lacks shows nothing.
    d().execute(QStringLiteral("DELETE FROM cjb WHERE cjid = 'R1'"));
    prices::tracematerial(*s);
    EXPECT_TRUE(column(15, 1).isEmpty());
}

TEST_F(ResourceTab, ResourcePanelOfABillAndOfAnItem) {
    // Items belong to the bill through id1, so D1 and item 21 both come under bill 20. Item 21
    // covers the special cases: a price without a quota price, an adjustment row, and Z1 with a
    // zero consumption.
    d().executeScript(QStringLiteral(
        "UPDATE tjb SET id1 = 20, delb = 3 WHERE id = 1;"
        "INSERT INTO tjb (id, id1, glid, bg, lb, delb, gcl) VALUES (20, 20, 3, 1, '清单', 1, 1);"
        "INSERT INTO tjb (id, id1, glid, bg, lb, delb, gcl) VALUES (21, 20, 3, 1, '定额', 3, 2);"
        "INSERT INTO hlb (id, cjid, mc, dedj, scdj, shl, xs, cjlb) VALUES (21, 'C1', '水泥 其他', 0, 5, 1, 1, 2),"
        "  (21, 'rgtz', '人工调整', 1, 1, 3, 1, 1), (21, 'Z1', '钢管', 0, 0, 0, 1, 5);"));
    s->cursheet = 1;
    prices::resourcesummary(*s, 20, 1);
    // One row per code, summed over the bill's items; no adjustment row.
    EXPECT_EQ(column(4, 0), (QStringList{"C1", "C1-1", "glf", "P1", "R1", "Z1"}));
    // Only direct use is summed, 10 × 0.5 + 2 × 1 = 7. The mix P1 keeps its own row and its share
    // of C1 is not added, which is also why C2 is missing from the list.
    EXPECT_DOUBLE_EQ(g(4).text(2, 7).toDouble(), 10 * 0.5 + 2 * 1);
    EXPECT_FALSE(s->lowertabs.compositionbuttons);  // 补充 … 删除 off for a bill

    prices::resourcesummary(*s, 21, 2);
    EXPECT_EQ(column(4, 0), (QStringList{"C1", "Z1"}));
    EXPECT_TRUE(g(4).isBold(2, 5));                                  // market price differs
    EXPECT_EQ(g(4).backColor(2, 0), QColor(0xF0, 0xF8, 0xFF));       // no quota price
    EXPECT_EQ(g(4).backColor(2, 5), QColor(0xFF, 0xFF, 0xC8));       // the market-price column
    EXPECT_TRUE(s->lowertabs.compositionbuttons);
    s->gridevents.showmainmaterial = true;
    prices::resourcesummary(*s, 21, 2);
    EXPECT_EQ(column(4, 0), (QStringList{"Z1"}));
    // The filter has to be off again before the next check, since it reduces the list to Z1 and
    // would hide the adjustment row that option 18 brings in.
    s->gridevents.showmainmaterial = false;
    s->optionflags[18] = -1;
    prices::resourcesummary(*s, 21, 2);
    EXPECT_EQ(column(4, 0), (QStringList{"rgtz", "C1", "Z1"}));
}

TEST_F(ResourceTab, CompositionPanelTakesTheItemsCopyThenTheProjectsThenTheLibrarys) {
    prices::resourcesummary(*s, 1, 2);
    g(4).setCurrentCell(g(4).findRow(QStringLiteral("P1"), 2, 0), 0);
    // The item's own copy of a composition is stored per item, so showcomposition needs the row id
    // besides the resource selected in grid 4.
    s->currowid = 1;
    const int before = g(5).rowCount();
    prices::showcomposition(*s);
    EXPECT_EQ(g(5).rowCount(), before);  // 显示组成 not ticked: nothing
    s->gridevents.showcomposition = true;
    prices::showcomposition(*s);
    EXPECT_EQ(column(5, 0), (QStringList{"C1", "C2"}));
    EXPECT_EQ(g(5).text(g(5).fixedRows() + 1, 6), QStringLiteral("1.100"));
    // The item's copy replaces the project's composition as a whole: only C9 is listed afterwards,
    // not C9 together with C1 and C2.
    d().execute(QStringLiteral("INSERT INTO cjhlb (id, cjid1, cjid, mc, shl, cjlb) VALUES (1, 'P1', 'C9', '自配', 2, 2)"));
    prices::showcomposition(*s);
    EXPECT_EQ(column(5, 0), (QStringList{"C9"}));
    // Without a project price list the library's composition is shown.
    d().executeScript(QStringLiteral("DELETE FROM cjhlb; DELETE FROM cjb;"));
    g(4).setCurrentCell(g(4).findRow(QStringLiteral("P1"), 2, 0), 0);
    prices::showcomposition(*s);
    EXPECT_EQ(column(5, 0), (QStringList{"C7"}));
    EXPECT_EQ(g(5).text(g(5).fixedRows(), 6), QStringLiteral("3.000"));
}

TEST_F(ResourceTab, DecomposingMachinesSetsTheirFlagsAndRebuilds) {
    // The machines are added to the project's price list as well, because the switch has to keep
    // the flags in both databases in step.
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, cjlb, sc) VALUES ('J1', '搅拌机', 3, -1), "
                               "('J2', '电焊机', 3, -1)"));
    for (const bool on : {true, false}) {
        ASSERT_TRUE(prices::decomposemachines(*s, on));
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '分解材料'")).toString(),
                  on ? QStringLiteral("1") : QStringLiteral("0"));
        // Both passes write the same setting, so a count of 1 shows that the second call changed
        // the row instead of adding another.
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '分解材料'")).toInt(), 1);
        for (db::Database* db : {&d(), s->libraries.quotalibdb.get()}) {
            // J1 can be decomposed, so its flag drops to 0 when the switch is on and returns to -1
            // when it is off. J2 has no composition and keeps -1 in both passes.
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT sc FROM cjb WHERE cjid = 'J1'")).toInt(), on ? 0 : -1);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT sc FROM cjb WHERE cjid = 'J2'")).toInt(), -1);
        }
        EXPECT_FALSE(s->recalcflags[0]);
    }
}

}  // namespace
}  // namespace gj::test
