// Edits in the fee, resource and summary grids of the demo template: the
// sub-item fee program (6), the measure and other-item tables (11), the
// resource summary (12), the fee summary (13), the panel under the summary
// (15) and the project summary (18).
#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "detail_edits_fixture.h"
#include "platform/numbers/numbers.h"
#include "prices/price_services.h"
#include "prices/resource_list.h"
#include "prices/resource_summary.h"
#include "sheet/fee_edits.h"

namespace gj::test {
namespace {

class FeeGridEdit : public DetailEditFixture {
protected:
    // Summary columns as rejg lays them out.
    static constexpr int kMc = 2, kQuotaPrice = 6, kMarket = 7, kCoef = 8, kDiff = 11, kSupply = 14;

    // Resources of the price list and the unit's summary, laid out in grid 12.
    void summary() {
        d().execute(QStringLiteral("DELETE FROM cjb"));
        d().execute(QStringLiteral("DELETE FROM rcj"));
        const char* rows[][4] = {{"L1", "普工", "1", "92"}, {"M1", "水泥", "2", "300"}, {"M9", "石灰", "2", "200"},
                                 {"P1", "砂浆", "4", "150"}, {"000101", "普工", "1", "92"}};
        for (const auto& r : rows) {
            const QVariantList v = {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                                    QString::fromUtf8(r[3]), QString::fromUtf8(r[3])};
            d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, cjlb, dedj, scdj, xs) VALUES (?, ?, ?, ?, ?, 1)"), v);
            d().execute(QStringLiteral("INSERT INTO rcj (cjid, mc, cjlb, dedj, scdj, xs, lb, shl) "
                                       "VALUES (?, ?, ?, ?, ?, 1, 1, 2)"),
                        v);
        }
        resource(kQuota, QStringLiteral("L1"), QStringLiteral("普工"), 1, 92, 0.5, QStringLiteral("工日"));
        resource(kQuota, QStringLiteral("M1"), QStringLiteral("水泥"), 2, 300, 0.3, QStringLiteral("t"));
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
        ASSERT_TRUE(prices::rejg(*s, QStringLiteral("全部"), QStringLiteral("\\全部"), g(12)));
    }
    int summaryrow(const QString& code) { return g(12).findRow(code, 3, 1); }
    QString field(const QString& table, const QString& code, const QString& name) {
        return d().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE cjid = ?").arg(name, table), {code}).toString();
    }
    double price(const QString& table, const QString& code, const QString& name) {
        return d().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE cjid = ?").arg(name, table), {code}).toDouble();
    }
};

TEST_F(FeeGridEdit, TheSupplyKindFollowsItsRule) {
    summary();
    struct Case {
        const char* code;
        const char* old;
        const char* typed;
        bool accepted;
        bool itemsmarked;
    } cases[] = {
        {"L1", "", "甲供材", true, true},      // a supplied material, whatever its class
        {"L1", "", "暂定材料", false, false},  // labour cannot be provisional
        {"M9", "", "暂定材料", false, false},  // a material no item uses neither
        {"M1", "", "暂定材料", true, true},
        {"M1", "暂定材料", "", true, true},    // clearing is always taken
        {"M9", "", "三大材", true, false},     // neither kind special
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts().clear();
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
        const QString code = QString::fromUtf8(c.code), old = QString::fromUtf8(c.old);
        for (const char* table : {"cjb", "rcj"})
            d().execute(QStringLiteral("UPDATE %1 SET zcf = ? WHERE cjid = ?").arg(QString::fromLatin1(table)), {old, code});
        const int r = summaryrow(code);
        g(12).setText(r, kSupply, old);
        s->pricesdirty = false;
        ASSERT_TRUE(edit(12, r, kSupply, QString::fromUtf8(c.typed)));
        const QString stored = c.accepted ? QString::fromUtf8(c.typed) : old;
        EXPECT_EQ(field(QStringLiteral("cjb"), code, QStringLiteral("zcf")), stored);
        EXPECT_EQ(field(QStringLiteral("rcj"), code, QStringLiteral("zcf")), stored);
        EXPECT_EQ(g(12).text(r, kSupply), stored);
        EXPECT_EQ(prompts().texts(), c.accepted ? QStringList{} : QStringList{sheet::supplykindrefused(QString::fromUtf8(c.typed))});
        EXPECT_EQ(number(kQuota, QStringLiteral("zjid")) == 0, c.itemsmarked);
        EXPECT_EQ(s->pricesdirty, c.itemsmarked);
        if (c.itemsmarked) {
            EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM hlb WHERE cjid = ?"), {code}).toString(), stored);
        }
    }
}

TEST_F(FeeGridEdit, SummaryFieldsReachTheResourcesAndPricesMustBeNumbers) {
    summary();
    const int r = summaryrow(QStringLiteral("M1"));
    ASSERT_TRUE(edit(12, r, kMc, QStringLiteral("水泥P.O42.5")));
    for (const char* table : {"hlb", "rcj", "cjb"})
        EXPECT_EQ(field(QString::fromLatin1(table), QStringLiteral("M1"), QStringLiteral("mc")), QStringLiteral("水泥P.O42.5"));

    ASSERT_TRUE(edit(12, r, kMarket, QStringLiteral("32O")));
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kNotANumber});
    EXPECT_EQ(price(QStringLiteral("cjb"), QStringLiteral("M1"), QStringLiteral("scdj")), 300);
    EXPECT_EQ(g(12).text(r, kMarket), QStringLiteral("300"));

    ASSERT_TRUE(edit(12, r, kMarket, QStringLiteral("320")));
    EXPECT_EQ(price(QStringLiteral("hlb"), QStringLiteral("M1"), QStringLiteral("scdj")), 320);
    EXPECT_EQ(number(kQuota, QStringLiteral("zjid")), 0);
    EXPECT_EQ(g(12).text(r, kDiff), QStringLiteral("20"));
    EXPECT_TRUE(g(12).isBold(r, kMarket));

    // Another field of the summary: its value of the column's type.
    ASSERT_TRUE(edit(12, r, kCoef, QStringLiteral("1.05")));
    EXPECT_EQ(price(QStringLiteral("cjb"), QStringLiteral("M1"), QStringLiteral("xs")), 1.05);
    EXPECT_EQ(g(12).text(r, kDiff), QStringLiteral("36"));
}

TEST_F(FeeGridEdit, AQuotaPriceRepricesTheMarketPriceByTheMaterialFormula) {
    summary();
    s->matpricecalc = -1;
    const int r = summaryrow(QStringLiteral("M1"));
    struct Case {
        const char* formula;
        double quota;
        double market;  // stored afterwards
    } cases[] = {
        {"dedj*1.1+dwyf", 100, 110},
        {"dedj*2", 150, 300},
        {"dedj*2+nosuchfield", 160, 300},      // no value: the price stays
        {"dedj);DELETE FROM cjb;--", 170, 300},  // never run as SQL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        s->matpriceformula = QString::fromUtf8(c.formula);
        d().execute(QStringLiteral("UPDATE cjb SET dwyf = 0 WHERE cjid = 'M1'"));
        ASSERT_TRUE(edit(12, r, kQuotaPrice, num::plainText(c.quota)));
        EXPECT_EQ(price(QStringLiteral("cjb"), QStringLiteral("M1"), QStringLiteral("dedj")), c.quota);
        EXPECT_NEAR(price(QStringLiteral("cjb"), QStringLiteral("M1"), QStringLiteral("scdj")), c.market, 1e-9);
    }
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjb")).toInt(), 5);
}

TEST_F(FeeGridEdit, AnUnchangedCellDoesNothingButASummaryTickAlwaysCounts) {
    summary();
    const int r = summaryrow(QStringLiteral("M1"));
    s->editoldtext = g(12).text(r, kMc);
    g(12).setCurrentCell(r, kMc);
    d().execute(QStringLiteral("UPDATE hlb SET mc = 'x' WHERE cjid = 'M1'"));
    sheet::afteredit(*s, 12, r, kMc);
    EXPECT_EQ(field(QStringLiteral("hlb"), QStringLiteral("M1"), QStringLiteral("mc")), QStringLiteral("x"));
    // The 选择 column ticks sc.
    g(12).setCheck({r, 0, r, 0}, grid::CheckState::Ticked);
    s->editoldtext = g(12).text(r, 0);
    s->recalcflags[4] = false;
    sheet::afteredit(*s, 12, r, 0);
    EXPECT_EQ(field(QStringLiteral("cjb"), QStringLiteral("M1"), QStringLiteral("sc")), QStringLiteral("-1"));
    EXPECT_TRUE(s->recalcflags[4]);
}

// With no fee file chosen (curfeefile 0) the grid shows sheet 1's own
// program, file 1: that one is marked.
TEST_F(FeeGridEdit, AFormulaRateOrTargetOfTheFeeProgramMarksItsFile) {
    grid::GridData& program = g(6);
    at(kQuota, 4);
    struct Case {
        int shown, col;
        bool marked;
    } cases[] = {{1, 4, false}, {1, 3, true}, {1, 10, true}, {1, 5, true}, {0, 3, true}, {0, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("file %1 column %2").arg(c.shown).arg(c.col).toStdString());
        s->curfeefile = c.shown;
        s->cursheet = 1;
        calc::xszjb(*s, QString::number(c.shown));
        ASSERT_GT(program.rowCount(), program.fixedRows());
        ASSERT_EQ(program.text(program.fixedRows() - 1, 3), QStringLiteral("gs"));
        d().execute(QStringLiteral("UPDATE fylist SET note = '' WHERE glid = 3"));
        s->feetablesdirty = false;
        if (c.col == 5) prompts().answer(ui::Answer::No);  // not a fee file of its own
        const int r = program.fixedRows();
        const QString typed = c.col == 5 ? QStringLiteral("7.5") : program.text(r, c.col) + QStringLiteral("+0");
        ASSERT_TRUE(edit(6, r, c.col, typed));
        EXPECT_EQ(s->feetablesdirty, c.marked);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM fylist WHERE id = 1 AND glid = 3")).toString(),
                  c.marked ? QStringLiteral("修改") : QString());
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM fylist WHERE glid = 3 AND note = '修改'"))
                      .toInt(),
                  c.marked ? 1 : 0);
    }
    EXPECT_EQ(prompts().pendingAnswers(), 0);
}

// A measure line's quantity and formula are worked out at once, with the
// other items after them; a typed formula gets its 计算基础 in words; a name
// changes no amount. A unit price typed is the line's own price: its
// formula the price, its rate (3 %) gone, so the line costs quantity ×
// price.
TEST_F(FeeGridEdit, AMeasureLineTypedIsWorkedOutAndItsBasisFollowsItsFormula) {
    s->feetablekind = 1;
    calc::xscsb(*s, QStringLiteral("csxmb"));
    grid::GridData& table = g(11);
    const int namerow = table.fixedRows() - 1;
    ASSERT_EQ(table.text(namerow, 5), QStringLiteral("gs"));
    ASSERT_EQ(table.text(namerow, 6), QStringLiteral("gs1"));
    ASSERT_EQ(table.text(namerow, 8), QStringLiteral("gcl"));
    const int r = table.fixedRows();
    const QString key = table.text(r, table.colCount() - 1);
    auto stored = [&](const char* field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM csxmb WHERE rowid = ?").arg(QLatin1String(field)), {key});
    };
    auto spoilothers = [&] { d().execute(QStringLiteral("UPDATE qtxmf SET je = 999 WHERE syid = 3")); };
    auto otherstouched = [&] {
        return d().scalar(QStringLiteral("SELECT count(*) FROM qtxmf WHERE syid = 3 AND je = 999")).toInt() == 0;
    };
    struct Case {
        int col;
        const char* typed;
        bool recalculated;
    } cases[] = {
        {8, "2", true},
        {5, "100*3", true},
        {2, "场地清理", false},  // the name: no recalculation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        spoilothers();
        ASSERT_TRUE(edit(11, r, c.col, QString::fromUtf8(c.typed)));
        EXPECT_EQ(otherstouched(), c.recalculated);
        EXPECT_EQ(s->feetablekind, 1);
    }
    // 2 × 3 % of 300; the 计算基础 the formula (no codes in it).
    EXPECT_EQ(stored("gs1").toString(), QStringLiteral("100*3"));
    EXPECT_EQ(table.text(r, 6), QStringLiteral("100*3"));
    EXPECT_DOUBLE_EQ(stored("je").toDouble(), 18);
    ASSERT_TRUE(edit(11, r, 9, QStringLiteral("120")));
    EXPECT_EQ(table.text(r, 5), QStringLiteral("120"));
    EXPECT_EQ(table.text(r, 7), QString());
    EXPECT_EQ(stored("gs").toString(), QStringLiteral("120"));
    EXPECT_TRUE(stored("fl").isNull());
    EXPECT_EQ(stored("gs1").toString(), QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(stored("je").toDouble(), 240);
}

TEST_F(FeeGridEdit, FeeAndProjectSummaryEditsRecalculateTheirTables) {
    calc::xsjfb(*s, 0);
    grid::GridData& fees = g(13);
    ASSERT_GT(fees.rowCount(), fees.fixedRows());
    auto spoil = [&] { d().execute(QStringLiteral("UPDATE hzb SET je = 999 WHERE glid = 3 AND syid = 0")); };
    auto recalculated = [&] {
        return d().scalar(QStringLiteral("SELECT count(*) FROM hzb WHERE glid = 3 AND syid = 0 AND je = 999")).toInt() == 0;
    };
    const int r = fees.fixedRows();
    spoil();
    ASSERT_TRUE(edit(13, r, 2, fees.text(r, 2) + QStringLiteral("费")));
    EXPECT_FALSE(recalculated());
    ASSERT_TRUE(edit(13, r, 8, QStringLiteral("备注")));
    EXPECT_FALSE(recalculated());
    ASSERT_TRUE(edit(13, r, 5, QStringLiteral("100")));
    EXPECT_TRUE(recalculated());
    // A code retyped: the unit's tax and fees are the lines coded so.
    int codecol = -1;
    for (int c = 1; c < fees.colCount(); ++c)
        if (fees.text(fees.fixedRows() - 1, c).trimmed().compare(QLatin1String("bl"), Qt::CaseInsensitive) == 0) codecol = c;
    ASSERT_GT(codecol, 0);
    spoil();
    ASSERT_TRUE(edit(13, r, codecol, fees.text(r, codecol) + QStringLiteral("X")));
    EXPECT_TRUE(recalculated());

    calc::xsxmb(*s);
    grid::GridData& project = g(18);
    ASSERT_GT(project.rowCount(), project.fixedRows());
    d().execute(QStringLiteral("UPDATE xmb SET je = 999"));
    ASSERT_TRUE(edit(18, project.fixedRows(), 1, QStringLiteral("1")));
    EXPECT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM xmb WHERE je = 999")).toInt(), 0);
    ASSERT_TRUE(edit(18, project.fixedRows(), 2, project.text(project.fixedRows(), 2) + QStringLiteral(" ")));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM xmb WHERE je = 999")).toInt(), 0);
}

// Which cells of a measure or fee table take typing: an amount only where
// nothing works it out (a line with lines under it sums them, a rate or a
// formula of codes makes it, a total adds the others), a unit price not on
// a total line nor on a line priced from the sheet.
TEST(FeeCellTyping, OnlyWhatNothingWorksOutTakesTyping) {
    const QStringList fields = {QString(), QStringLiteral("layerid"), QStringLiteral("mc"), QStringLiteral("gs"),
                                QStringLiteral("fl"), QStringLiteral("gcl"), QStringLiteral("dj"), QStringLiteral("je"),
                                QStringLiteral("hj"), QStringLiteral("lb"), QStringLiteral("stid")};
    struct Line {
        const char* layer;
        const char* gs;
        const char* fl;
        const char* hj;
        const char* lb;
        bool amount;
        bool price;
    } lines[] = {
        {"01", "", "", "", "", false, true},        // 100 + 200 stand under it
        {"0101", "100", "", "", "", true, true},
        {"0102", "200", "", "", "", true, true},
        {"02", "rgf", "3", "", "", false, true},    // a rate of a base
        {"03", "", "", "1", "", false, false},      // the total line
        {"04", "", "", "", "定额", true, false},   // priced from the sheet
        {"05", "", "", "", "", true, true},
    };
    grid::GridData g(1 + int(std::size(lines)), int(fields.size()), 1, 1);
    for (int c = 0; c < fields.size(); ++c) g.setText(0, c, fields[c]);
    int r = 1;
    for (const Line& l : lines) {
        g.setText(r, 1, QString::fromUtf8(l.layer));
        g.setText(r, 3, QString::fromUtf8(l.gs));
        g.setText(r, 4, QString::fromUtf8(l.fl));
        g.setText(r, 8, QString::fromUtf8(l.hj));
        g.setText(r, 9, QString::fromUtf8(l.lb));
        ++r;
    }
    r = 1;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.layer);
        EXPECT_EQ(sheet::feecelltakestyping(g, r, 7), l.amount);
        EXPECT_EQ(sheet::feecelltakestyping(g, r, 6), l.price);
        EXPECT_TRUE(sheet::feecelltakestyping(g, r, 2));   // the name
        EXPECT_FALSE(sheet::feecelltakestyping(g, r, 1));  // its place
        ++r;
    }
}

TEST_F(FeeGridEdit, ALabourBuildUpLineGivesTheLabourItsPrice) {
    summary();
    s->matpricecalc = -1;  // labour priced by its build-up
    g(12).setCurrentCell(summaryrow(QStringLiteral("000101")), 2);
    prices::tracematerial(*s);
    ASSERT_EQ(s->gridevents.grid15tag, QStringLiteral("1"));
    grid::GridData& panel = g(15);
    const int wage = panel.findRow(QStringLiteral("基本工资"), 2, 2);
    ASSERT_GE(wage, 2);
    // The calculation basis of 基本工资 (column 4) typed anew.
    ASSERT_TRUE(edit(15, wage, 4, QStringLiteral("[70元]")));
    EXPECT_EQ(s->manualpricecode, QStringLiteral("000101"));
    EXPECT_EQ(s->manualpricename, QStringLiteral("普工"));
    // 70 + 20 + 14 (工资附加费 is 20 % of 基本工资)
    for (const char* f : {"dedj", "scdj"})
        EXPECT_EQ(price(QStringLiteral("cjb"), QStringLiteral("000101"), QString::fromLatin1(f)), 104);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT price FROM PriceManulCalFoundation WHERE layerid = '0001'")).toDouble(), 104);
    // The summary is shown again with its row current.
    EXPECT_EQ(g(12).text(g(12).currentRow(), 1), QStringLiteral("000101"));
    EXPECT_EQ(g(12).text(g(12).currentRow(), kMarket), QStringLiteral("104"));
}

TEST_F(FeeGridEdit, AMixComponentsAmountRepricesTheMix) {
    summary();
    d().execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'M1', 0.3), ('P1', 'M9', 0.3)"));
    g(12).setCurrentCell(summaryrow(QStringLiteral("P1")), 2);
    prices::tracematerial(*s);
    ASSERT_EQ(s->gridevents.grid15tag, QStringLiteral("2"));
    grid::GridData& panel = g(15);
    const int cement = panel.findRow(QStringLiteral("M1"), 2, 1);
    ASSERT_GE(cement, 2);
    ASSERT_TRUE(edit(15, cement, 4, QStringLiteral("0.5")));
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT sl FROM cjphb WHERE phid = 'P1' AND cjid = 'M1'")).toDouble(), 0.5);
    // 0.5 × 300 + 0.3 × 200
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("P1"), QStringLiteral("scdj")), 210);
}

// A component's price changed in the price list by any road (a price file,
// rows brought in) reprices the mixes made of it when the summary is made
// again, and the items that hold such a mix (not the component) are to be
// priced again: the roll-up prices marked rows only.
TEST_F(FeeGridEdit, AComponentsNewPriceMarksTheItemsHoldingItsMix) {
    resource(kQuota, QStringLiteral("P1"), QStringLiteral("砂浆"), 4, 150, 0.1, QStringLiteral("m3"));
    d().execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'M1', 0.3), ('P1', 'M9', 0.3)"));
    summary();
    d().execute(QStringLiteral("UPDATE cjb SET scdj = 300 WHERE cjid = 'M9'"));
    d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
    s->recalcflags[0] = true;
    ASSERT_TRUE(prices::rcj(*s, 1, std::nullopt));
    // 0.3 × 300 + 0.3 × 300
    EXPECT_DOUBLE_EQ(hlbnumber(kQuota, QStringLiteral("P1"), QStringLiteral("scdj")), 180);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT zjid FROM tjb WHERE id = ?"), {kQuota}).toInt(), 0);
}

}  // namespace
}  // namespace gj::test
