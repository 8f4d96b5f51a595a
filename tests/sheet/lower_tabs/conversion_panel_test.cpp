// The conversion panel of a quota row (lower tab 4): rules of the library,
// recorded conversions of the row.
#include "sheet/conversion_panel.h"

#include "lower_tabs_fixture.h"
#include "platform/common/program_state.h"

using namespace gj;

namespace {

class ConversionPanel : public test::LowerTabsFixture {
protected:
    sheet::ConversionPanelView& panel() { return view().conversion; }
    void quota(const QString& code) {
        d().execute("UPDATE tjb SET debh = ?, deh = ? WHERE id = ?", {code, code, kQuota});
        select(kQuota, 4);
    }
    void TearDown() override {
        common::programstate().region.regioncode.clear();
        LowerTabsFixture::TearDown();
    }
};

TEST_F(ConversionPanel, AQuotaNotInTheLibraryHidesThePanel) {
    quota(QStringLiteral("X9-9"));
    EXPECT_EQ(view().panel, 4);  // the buttons' panel is shown all the same
    EXPECT_FALSE(panel().found);
    // Other rows than 子目 leave the panel alone.
    panel().found = true;
    select(kBill, 4);
    EXPECT_TRUE(panel().found);
}

TEST_F(ConversionPanel, ConditionAndStepRules) {
    quota(QStringLiteral("A5-7"));
    ASSERT_TRUE(panel().found);
    EXPECT_EQ(panel().frames, (std::array<bool, 5>{true, false, true, true, false}));
    // The conditions grid: the rule in row 1, no empty row with a box after it.
    EXPECT_EQ(g(7).rowCount(), 2);
    EXPECT_EQ(cell(7, 1, 2), QStringLiteral("立面涂刷"));
    EXPECT_FALSE(cell(7, 1, 1).isEmpty());
    // The step rule: base 2, step 0.5, merged with A5-8.
    EXPECT_EQ(panel().texhs[7], QStringLiteral("涂膜厚度(mm)=2"));
    EXPECT_EQ(panel().texhs[8], QStringLiteral("2"));
    EXPECT_EQ(panel().texhs[9], QStringLiteral("0.5"));
    EXPECT_EQ(panel().texhs[6], QStringLiteral("A5-8"));
    EXPECT_EQ(panel().steptag, QStringLiteral("A5-7"));
    // The coefficients start at 1.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(panel().texhs[size_t(i)], QStringLiteral("1"));
}

TEST_F(ConversionPanel, MixAlternativesOrEveryLibraryMix) {
    quota(QStringLiteral("A3-2"));  // 401002 with five alternatives
    EXPECT_TRUE(panel().frames[1]);
    EXPECT_TRUE(panel().before.startsWith(QStringLiteral("401002\\现浇混凝土\\m3\\")));
    EXPECT_EQ(column(14, 0), (QStringList{"401002", "401001", "401003", "401004", "401005", "401006"}));
    // Mixes of one name told apart by their grade beside the name.
    EXPECT_EQ(column(14, 1).mid(2, 2), (QStringList{"现浇混凝土", "现浇混凝土"}));
    EXPECT_EQ(column(14, 2).mid(2, 2), (QStringList{"C25 碎石20", "C30 碎石20"}));
    EXPECT_EQ(panel().mixrow, 1);
    EXPECT_EQ(g(14).backColor(1, 3), QColor(255, 255, 200));
    EXPECT_FALSE(g(14).isEditable());
    EXPECT_TRUE(view().focussheet);

    // Option 35: every mix of the library.
    g(14).setRowCount(1);
    s->optionflags[35] = -1;
    quota(QStringLiteral("A3-2"));
    const int mixes = s->libraries.quotalibdb->scalar("SELECT count(*) FROM cjb WHERE cjlb = 4").toInt();
    EXPECT_EQ(g(14).rowCount() - 1, mixes);
    EXPECT_GE(panel().mixrow, 1);
    EXPECT_EQ(cell(14, panel().mixrow, 0), QStringLiteral("401002"));
}

TEST_F(ConversionPanel, RecordedConversionsFillTheirControls) {
    const std::pair<int, const char*> records[] = {{0, "1.1\\1.05\\1\\1"},
                                                   {1, "401003\\现浇混凝土\\m3\\300"},
                                                   {2, "30\\1\\0"},
                                                   {3, "-1\\0"},
                                                   {4, "1甲材料|0乙材料"}};
    for (auto [lb, nr] : records)
        d().execute("INSERT INTO hsb (id, lb, nr) VALUES (?, ?, ?)", {kQuota, lb, QString::fromUtf8(nr)});
    quota(QStringLiteral("A5-7"));
    EXPECT_EQ(panel().texhs[1], QStringLiteral("1.1"));
    EXPECT_EQ(panel().texhs[2], QStringLiteral("1.05"));
    EXPECT_EQ(panel().texhs[3], QStringLiteral("1"));
    EXPECT_EQ(panel().after, QStringLiteral("401003\\现浇混凝土\\m3\\300"));
    EXPECT_EQ(panel().aftertag, QStringLiteral("1"));
    EXPECT_EQ(panel().texhs[5], QStringLiteral("30"));
    EXPECT_TRUE(panel().mergerelated);
    EXPECT_FALSE(panel().decreasebelow);
    EXPECT_EQ(g(7).check(1, 0), grid::CheckState::Ticked);
    // The record's tick for a second condition finds no rule: no row is made for it.
    EXPECT_EQ(g(7).rowCount(), 2);
    EXPECT_TRUE(panel().frames[4]);
    EXPECT_EQ(panel().contents, (QStringList{"甲材料", "乙材料"}));
    EXPECT_EQ(panel().chosen, (QList<bool>{true, false}));
}

TEST_F(ConversionPanel, RegionCode5ShowsNoRulesButTheRecords) {
    common::programstate().region.regioncode = QStringLiteral("5");
    d().execute("INSERT INTO hsb (id, lb, nr) VALUES (?, 0, '1.2\\1\\1\\1')", {kQuota});
    quota(QStringLiteral("A5-7"));
    EXPECT_TRUE(panel().found);
    EXPECT_EQ(panel().frames, (std::array<bool, 5>{true, false, false, false, false}));
    EXPECT_TRUE(panel().texhs[7].isEmpty());
    EXPECT_EQ(panel().texhs[1], QStringLiteral("1.2"));
}

TEST_F(ConversionPanel, LibrariesByIdTakeTheRowsLibraryId) {
    s->libraries.libversionflag = true;
    d().execute("UPDATE tjb SET deid = 83, debh = 'whatever' WHERE id = ?", {kQuota});
    select(kQuota, 4);
    EXPECT_TRUE(panel().found);
    EXPECT_EQ(panel().steptag, QStringLiteral("83"));
}

}  // namespace
