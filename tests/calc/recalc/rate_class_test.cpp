// Choosing a rate class: which rows of the fee programs, the measure table
// and the fee summaries take the class's rate for each scope, and what is
// marked for recalculation.
#include "../fee_tables/fee_tables_fixture.h"
#include "calc/rate_classes.h"
#include "platform/grid/grid_data.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct RateClass : test::FeeTablesFixture {
    void SetUp() override {
        FeeTablesFixture::SetUp();
        for (int unit : {3, 4}) {
            d().execute("INSERT INTO zjb (glid, fy, row, LayerID, dh, fl1, st) VALUES (?, '1', 1, '001', 'glf', '15', "
                        "'15[一类]|13[二类]|11[三类]')",
                        {unit});
            d().execute("INSERT INTO zjb (glid, fy, row, LayerID, dh, fl1, st) VALUES (?, '1', 2, '002', 'lr', '10', "
                        "'10[一类]')",
                        {unit});
            d().execute("INSERT INTO csxmb (syid, id, LayerID, mc, fl, st) VALUES (?, 1, '001', '夜间', 0.5, "
                        "'0.5[一类]|0.4[二类]')",
                        {unit});
            // The fee summary file 2 of each unit, and the default one.
            d().execute("INSERT INTO hzb (glid, syid, id, LayerID, mc, fl, st) VALUES (?, 2, 1, '001', '规费', 1, "
                        "'1[一类]|2.5[二类]')",
                        {unit});
            d().execute("INSERT INTO hzb (glid, syid, id, LayerID, mc, fl, st) VALUES (?, 0, 1, '001', '规费', 1, "
                        "'1[一类]|2.5[二类]')",
                        {unit});
            for (int file : {1, 10})
                d().execute("INSERT INTO fylist (id, lb, mc, note, glid) VALUES (?, ?, '文件', ' ', ?)",
                            {file, file, unit});
        }
    }
    QString fl1(int unit, const char* dh) {
        return d().scalar("SELECT fl1 FROM zjb WHERE glid = ? AND dh = ?", {unit, QString::fromUtf8(dh)}).toString();
    }
    double measure(int unit) { return d().scalar("SELECT fl FROM csxmb WHERE syid = ?", {unit}).toDouble(); }
    double summary(int unit, int file) {
        return d().scalar("SELECT fl FROM hzb WHERE glid = ? AND syid = ?", {unit, file}).toDouble();
    }
    int marked(int unit) {
        return d().scalar("SELECT count(*) FROM fylist WHERE glid = ? AND note = '修改'", {unit}).toInt();
    }
};

}  // namespace

TEST_F(RateClass, TheCurrentUnitTakesTheRatesAndMarksEveryFeeFile) {
    s.feesummaryfile = 2;
    const ChangeLbResult r = changelb(s, 1, QStringLiteral("二类"));
    EXPECT_EQ(r.feeprogramrows, 1);
    EXPECT_EQ(fl1(3, "glf"), QStringLiteral("13"));
    EXPECT_EQ(fl1(3, "lr"), QStringLiteral("10"));  // its text does not name 二类
    EXPECT_DOUBLE_EQ(measure(3), 0.4);
    // Every fee summary of the unit, the one shown and the others.
    EXPECT_DOUBLE_EQ(summary(3, 2), 2.5);
    EXPECT_DOUBLE_EQ(summary(3, 0), 2.5);
    // Another unit keeps its rates, even in the fee summary of the same id.
    EXPECT_EQ(fl1(4, "glf"), QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(measure(4), 0.5);
    EXPECT_DOUBLE_EQ(summary(4, 2), 1);
    // Every fee file of the unit is marked, not only file 1 whose rows changed.
    EXPECT_EQ(marked(3), 2);
    EXPECT_EQ(marked(4), 0);
    EXPECT_TRUE(s.feetablesdirty);
    EXPECT_TRUE(s.recalcflags[3]);
}

TEST_F(RateClass, EveryUnitWithScope0AndNothingMarked) {
    changelb(s, 0, QStringLiteral("三类"));
    EXPECT_EQ(fl1(3, "glf"), QStringLiteral("11"));
    EXPECT_EQ(fl1(4, "glf"), QStringLiteral("11"));
    EXPECT_EQ(marked(3) + marked(4), 0);
    EXPECT_FALSE(s.feetablesdirty);
    EXPECT_FALSE(s.recalcflags[3]);  // no measure or summary rate for 三类

    changelb(s, 0, QStringLiteral("二类"));
    EXPECT_DOUBLE_EQ(measure(4), 0.4);
    EXPECT_DOUBLE_EQ(summary(4, 2), 2.5);
    EXPECT_DOUBLE_EQ(summary(4, 0), 2.5);
    EXPECT_TRUE(s.recalcflags[3]);
    EXPECT_FALSE(s.feetablesdirty);
}

// Whichever fee table the window shows, every measure and other-item table
// of the unit takes the class's rates; rows that list no rate (a class code
// such as _1) keep theirs.
TEST_F(RateClass, EveryMeasureTableWhicheverIsShown) {
    d().execute("INSERT INTO qtcsf (syid, id, LayerID, mc, fl, st) VALUES (3, 1, '001', '冬雨季', 0.2, "
                "'0.2[一类]|0.15[二类]')");
    d().execute("INSERT INTO qtxmf (syid, id, LayerID, mc, fl, st) VALUES (3, 1, '001', '总包', 1.5, '_1')");
    for (int kind : {2, 4}) {
        s.feetablekind = kind;
        d().execute("UPDATE csxmb SET fl = 0.5");
        d().execute("UPDATE qtcsf SET fl = 0.2");
        const ChangeLbResult r = changelb(s, 1, QStringLiteral("二类"));
        EXPECT_EQ(r.measurerows, 2) << kind;
        EXPECT_DOUBLE_EQ(measure(3), 0.4) << kind;
        EXPECT_DOUBLE_EQ(d().scalar("SELECT fl FROM qtcsf WHERE syid = 3").toDouble(), 0.15) << kind;
        EXPECT_DOUBLE_EQ(d().scalar("SELECT fl FROM qtxmf WHERE syid = 3").toDouble(), 1.5) << kind;
        EXPECT_DOUBLE_EQ(measure(4), 0.5) << kind;
    }
}

TEST_F(RateClass, TheClassTextMatchesLiterally) {
    // As LIKE patterns these would match every rate text.
    for (const char* cls : {"%", "_", "二%", "%类"}) {
        const ChangeLbResult r = changelb(s, 0, QString::fromUtf8(cls));
        EXPECT_EQ(r.feeprogramrows + r.measurerows + r.summaryrows, 0) << cls;
    }
    d().execute("UPDATE zjb SET st = '9[二_类]|8[1%]' WHERE glid = 3 AND dh = 'lr'");
    EXPECT_EQ(changelb(s, 0, QStringLiteral("二_类")).feeprogramrows, 1);
    EXPECT_EQ(fl1(3, "lr"), QStringLiteral("9"));
    EXPECT_EQ(changelb(s, 0, QStringLiteral("1%")).feeprogramrows, 1);
    EXPECT_EQ(fl1(3, "lr"), QStringLiteral("8"));
}

TEST_F(RateClass, Scope2ShowsTheFeeSummaryAgain) {
    grid::GridData& g = *s.window.mstj(13);
    g.setRowCount(0);
    s.feesummaryfile = 2;
    changelb(s, 2, QStringLiteral("四类"));  // no rate anywhere
    EXPECT_GT(g.rowCount(), g.fixedRows());
    EXPECT_FALSE(s.recalcflags[3]);
}
