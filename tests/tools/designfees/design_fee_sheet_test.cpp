// The working state of 勘察及设计费计算 over the shipped dl.sjk: the chains a
// power type, a complexity edit, a base price choice and the coefficients
// run, and the state a project keeps (restore and store).
#include <QFile>

#include "calc/fee_formula.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "support/failing_writes.h"
#include "support/project_db.h"
#include "support/test_support.h"
#include "tools/designfees/design_fees.h"

namespace gj::tools {
namespace {

using S = DesignFeeSheet;

// Runs DesignFeeSheet against the shipped fee tables and, where a test calls project(), against a
// project session with known costs. A test first hands the sheet its sources, then loads a power
// type or restores the project's state, changes a grid cell or text box and calls the matching
// edit method, which recalculates what depends on it. Results are read from the sheet's texts and
// numbers, and after store() from the project database itself. Helpers that read the project need
// project() to have run, as the session is empty until then.
class DesignFeeSheetTest : public ::testing::Test {
protected:
    db::Database fees;
    std::unique_ptr<project::ProjectSession> s;

    void SetUp() override { fees.open(test::dataBuild() + QStringLiteral("/dl.sjk"), db::OpenMode::ReadOnly); }

    // A saved project of the power-line template, its unit's costs known to
    // the window's formulas.
    project::ProjectSession& project(double directcost = 3000000) {
        s = std::make_unique<project::ProjectSession>(0);
        test::templatecopy(*s, QStringLiteral("演示送电线路"));
        // The path is what makes this a saved project to the sheet; the last test clears it to
        // show the difference.
        s->projectpath = s->projectdb->path();
        // The same unit number is fixed in xtbl() and in the query on glid below, so they must
        // change together.
        s->curunit = 3;
        s->loadsettings();
        // All five names start at 0 and two then get amounts, which is why the design amount later
        // reads 3000000+0+500000+0.
        for (const char* v : {"zjf", "jzjf", "sbf", "jsbf", "tshj"}) s->fees.jrbl(QString::fromLatin1(v), 0.0);
        s->fees.rebl(QStringLiteral("zjf"), directcost);
        s->fees.rebl(QStringLiteral("sbf"), 500000.0);
        return *s;
    }
    db::Database& pd() { return *s->projectdb; }
    // The marker tells a key that was not written from one stored with an empty value.
    QString xtxx(const char* key) { return project::readxtxx(pd(), QString::fromUtf8(key)).value_or(QStringLiteral("<none>")); }
    // -1 stands for a variable the unit does not have, since 0 is a proper fee.
    double xtbl(const char* name) { return project::readxtbl(pd(), 3, QString::fromLatin1(name)).value_or(-1); }
    static void tick(grid::GridData& g, int row, int col, bool on) {
        // This sets the check box alone; a test must call coefficientsedited() afterwards for the
        // formulas to follow.
        g.setCheck(grid::CellRange::cell(row, col), on ? grid::CheckState::Ticked : grid::CheckState::Cleared);
    }
    static bool ticked(const grid::GridData& g, int row, int col) {
        return g.effectiveCheck(row, col) == grid::CheckState::Ticked;
    }
};

TEST_F(DesignFeeSheetTest, APowerTypeLoadsItsTablesAndTheSurveyChainRuns) {
    S sheet;
    sheet.setsources(&fees, nullptr);
    // The number before the dash selects the type, here 3.
    sheet.choosepowertype(QStringLiteral("3-送电"));
    EXPECT_EQ(sheet.powertype, 3);
    ASSERT_EQ(sheet.complexity.rowCount(), 6);  // heading, four factors, 小计
    EXPECT_EQ(sheet.complexity.text(1, S::kCategory), QStringLiteral("地形地貌"));
    EXPECT_EQ(sheet.complexity.text(1, S::kFactor), QStringLiteral("平原"));
    EXPECT_EQ(sheet.complexity.text(5, S::kCategory), kSubtotal);
    EXPECT_EQ(sheet.complexity.text(5, S::kScore), QStringLiteral("20"));
    EXPECT_EQ(sheet.coefficients.rowCount(), 5);
    // The table's text has no leading zero, while a formula built from it writes 0.2, as the
    // coefficient test shows.
    EXPECT_EQ(sheet.coefficients.text(4, S::kCoef), QStringLiteral(".2"));
    EXPECT_EQ(sheet.designbase.rowCount(), 14);
    EXPECT_EQ(sheet.prepclasses, (QStringList{"110kV", "220kV", "500kV"}));
    EXPECT_EQ(sheet.prepclass, QStringLiteral("110kV"));
    // Grade I throughout: the base price of 110kV at grade I.
    EXPECT_EQ(sheet.baseprice.text(1, S::kBaseNote), QStringLiteral("110kV"));
    EXPECT_EQ(sheet.text[S::P0], QStringLiteral("1200"));
    EXPECT_EQ(sheet.text[S::P1], QStringLiteral("1200"));
    EXPECT_EQ(sheet.text[S::P4], QStringLiteral("1200*1"));
    EXPECT_EQ(sheet.text[S::P6], QStringLiteral("1200+1200"));
    // Both stages cost 1200, together 2400. The preparation class 110kV adds 15 %, 360, which
    // makes 2760; 500kV adds 10 %, 240, which makes 2640.
    EXPECT_EQ(sheet.text[S::P7], QStringLiteral("2400*15/100"));
    EXPECT_EQ(sheet.text[S::P8], QStringLiteral("2400+360"));
    EXPECT_DOUBLE_EQ(sheet.K, 2760);
    EXPECT_EQ(sheet.text[S::SurveyTotal], QStringLiteral("2760.00"));
    // Without a project the design amount is the window's own formula: its
    // names are unknown there, so it has no value yet.
    EXPECT_DOUBLE_EQ(sheet.X, 0);

    sheet.chooseprepclass(QStringLiteral("500kV"));
    EXPECT_EQ(sheet.text[S::P7], QStringLiteral("2400*10/100"));
    EXPECT_DOUBLE_EQ(sheet.K, 2640);
    // A choice without "-" is no power type.
    sheet.choosepowertype(QStringLiteral("送电"));
    // The refused choice leaves the type loaded before in place.
    EXPECT_EQ(sheet.powertype, 3);
}

TEST_F(DesignFeeSheetTest, ComplexityEditsSetGradeScoreAndTheInterpolatedBase) {
    S sheet;
    sheet.setsources(&fees, nullptr);
    sheet.choosepowertype(QStringLiteral("3-送电"));
    EXPECT_FALSE(sheet.complexityeditable(5, S::kScore));  // 小计
    EXPECT_FALSE(sheet.complexityeditable(1, S::kNumber));
    EXPECT_TRUE(sheet.complexityeditable(1, S::kCategory));
    EXPECT_EQ(sheet.complexitylist(1, S::kFactor), QStringLiteral("平原|丘陵|一般山地|高山大岭|峻岭"));
    EXPECT_EQ(sheet.complexitylist(1, S::kGrade), kGrades);

    // A grade: score and factor of that grade's first record.
    sheet.complexity.setText(2, S::kGrade, QStringLiteral("III"));
    // The edited column decides what is filled in: a grade brings factor and score, a factor
    // brings grade and score, a score brings neither. The column passed must therefore be the one
    // just changed.
    sheet.complexityedited(2, S::kGrade);
    EXPECT_EQ(sheet.complexity.text(2, S::kFactor), QStringLiteral("中等复杂"));
    EXPECT_EQ(sheet.complexity.text(2, S::kScore), QStringLiteral("15"));
    // A factor: its grade, then that grade's score.
    sheet.complexity.setText(3, S::kFactor, QStringLiteral("较便利"));
    sheet.complexityedited(3, S::kFactor);
    EXPECT_EQ(sheet.complexity.text(3, S::kGrade), QStringLiteral("II"));
    EXPECT_EQ(sheet.complexity.text(3, S::kScore), QStringLiteral("10"));
    // A typed score stays.
    sheet.complexity.setText(4, S::kScore, QStringLiteral("12"));
    sheet.complexityedited(4, S::kScore);
    EXPECT_EQ(sheet.complexity.text(4, S::kScore), QStringLiteral("12"));
    EXPECT_EQ(sheet.complexity.text(5, S::kScore), QStringLiteral("42"));  // 5 + 15 + 10 + 12

    // Grades I, III, II: between II (score 40, 1560) and III (60, 2040).
    EXPECT_EQ(sheet.baseprice.text(1, S::kLowerCol), QStringLiteral("II"));
    EXPECT_EQ(sheet.baseprice.text(1, S::kUpperCol), QStringLiteral("III"));
    // The subtotal 42 lies 2 above the lower score: 480/20*2+1560 = 1608.
    EXPECT_EQ(sheet.text[S::P0], QStringLiteral("(2040-1560)/(60-40)*(42-40)+1560"));
    EXPECT_DOUBLE_EQ(sheet.B1, 1608);
    // B2 equals B1 because P1 was not typed over and follows the base price.
    EXPECT_DOUBLE_EQ(sheet.B2, 1608);

    // Another capacity class of the lower grade.
    sheet.baseprice.setText(1, S::kBaseNote, QStringLiteral("500kV"));
    // One class choice moves both ends of the interpolation: 840/20*2+2730 = 2814.
    sheet.basepriceedited(1, S::kBaseNote);
    EXPECT_EQ(sheet.basetag, QStringLiteral("500kV"));
    EXPECT_EQ(sheet.text[S::P0], QStringLiteral("(3570-2730)/(60-40)*(42-40)+2730"));
    EXPECT_DOUBLE_EQ(sheet.B1, 2814);
}

TEST_F(DesignFeeSheetTest, ChosenCoefficientsBuildTheStageAmounts) {
    S sheet;
    sheet.setsources(&fees, nullptr);
    sheet.choosepowertype(QStringLiteral("3-送电"));
    grid::GridData& c = sheet.coefficients;
    // 跨越通航河流 1.2 for both stages; 大跨越勘测 .2 of its own, drawings only.
    tick(c, 2, S::kChosen, true);
    tick(c, 4, S::kChosen, true);
    sheet.coefficientsedited();
    // The 1.2 enters the bracket of both stages, 1200*1.2 = 1440. The independent .2 is a term of
    // its own on the drawing stage, 1200*0.2 = 240, hence 1680 there.
    EXPECT_EQ(sheet.text[S::P4], QStringLiteral("1200*1*(1.2-1+1)"));
    EXPECT_EQ(sheet.text[S::P5], QStringLiteral("1200*1*(1.2-1+1)+1200*1*0.2"));
    EXPECT_DOUBLE_EQ(sheet.A1, 1440);
    EXPECT_DOUBLE_EQ(sheet.A2, 1680);
    sheet.text[S::Q1] = QStringLiteral("3.5");
    sheet.boxchanged(S::Q1);
    EXPECT_EQ(sheet.text[S::P4], QStringLiteral("1200*3.5*(1.2-1+1)"));
    // Q1 belongs to the first stage alone: 1200*3.5*1.2 = 5040, while the second stays at 1680.
    EXPECT_DOUBLE_EQ(sheet.E, 5040 + 1680);
    // A typed stage formula sets its value and what follows from it.
    sheet.text[S::P5] = QStringLiteral("1000*2");
    sheet.boxchanged(S::P5);
    EXPECT_EQ(sheet.text[S::P6], QStringLiteral("5040+2000"));
    // The typed 2000 replaces the second stage's 1680, and the 15 % of 110kV is added to the new
    // sum.
    EXPECT_DOUBLE_EQ(sheet.K, 7040 * 1.15);
}

TEST_F(DesignFeeSheetTest, TheDesignAmountComesFromTheUnitAndAboveTheTableAsksForABase) {
    project(3000000);
    S sheet;
    sheet.setsources(&fees, s.get());
    // No type is chosen here, so the tables of the sheet's initial type are loaded.
    sheet.loadtypetables();
    EXPECT_EQ(sheet.designparts, QStringLiteral("3000000+0+500000+0"));
    EXPECT_DOUBLE_EQ(sheet.X, 3500000);
    EXPECT_EQ(sheet.text[S::P10], QStringLiteral("((209000-90000)/(5000000-2000000))*(3500000-2000000)+90000"));
    // 3500000 is halfway between the limits 2000000 and 5000000, and 149500 halfway between their
    // fees.
    EXPECT_EQ(sheet.J, 149500.0);
    EXPECT_DOUBLE_EQ(sheet.D, 149500);
    EXPECT_TRUE(sheet.notice.isEmpty());

    sheet.text[S::P9] = QStringLiteral("3000000000");
    sheet.boxchanged(S::P9);
    EXPECT_TRUE(sheet.text[S::P10].isEmpty());
    // An empty J means no fee base was found, which differs from a base of 0; the total still
    // shows 0 until the user types a formula.
    EXPECT_FALSE(sheet.J.has_value());
    EXPECT_EQ(sheet.notice, kAboveDesignBase);
    EXPECT_DOUBLE_EQ(sheet.D, 0);
    sheet.text[S::P10] = QStringLiteral("3000000000*1.8/100");
    sheet.boxchanged(S::P10);
    EXPECT_EQ(sheet.J, 54000000.0);
    EXPECT_DOUBLE_EQ(sheet.D, 54000000);
}

TEST_F(DesignFeeSheetTest, AProjectKeepsWhatTheWindowShowedAndTheUnitGetsItsFees) {
    project();
    {
        // The sheet lives in its own block, so what the second one shows can come only from the
        // project.
        S sheet;
        sheet.setsources(&fees, s.get());
        sheet.restore();
        // Nothing stored yet: type 1, the default items, no stage ticks.
        EXPECT_EQ(sheet.powertypetext, QStringLiteral("1-火电"));
        EXPECT_EQ(sheet.feeitems.rowCount(), 14);
        // Row 0 is the heading. The cleared ticks belong to a restore with nothing stored; a type
        // chosen afterwards brings the table's own ticks.
        for (int r = 1; r < sheet.coefficients.rowCount(); ++r)
            for (int col : {int(S::kPrelim), int(S::kDrawing), int(S::kIndependent)})
                EXPECT_FALSE(ticked(sheet.coefficients, r, col)) << r << ' ' << col;

        sheet.choosepowertype(QStringLiteral("2-变电"));
        sheet.complexity.setText(1, S::kGrade, QStringLiteral("II"));
        sheet.complexityedited(1, S::kGrade);
        tick(sheet.coefficients, 3, S::kChosen, true);
        tick(sheet.coefficients, 3, S::kPrelim, true);
        sheet.coefficientsedited();
        sheet.chooseprepclass(QStringLiteral("220kV"));
        sheet.text[S::Capacity] = QStringLiteral("2×180MVA");
        sheet.surveyticked = true;
        sheet.designticked = false;
        // A total typed over is what the unit receives.
        sheet.text[S::SurveyTotal] = QStringLiteral("88888");
        ASSERT_TRUE(sheet.store());
        EXPECT_TRUE(test::prompts().texts().isEmpty());
    }
    EXPECT_EQ(xtxx("电力类别"), QStringLiteral("2-变电"));
    // The two flags are survey and design. With design off the unit gets 0 as its design fee,
    // although the fee items hold amounts.
    EXPECT_EQ(xtxx("是否计算勘察"), QStringLiteral("1|0"));
    EXPECT_EQ(xtxx("机组容量"), QStringLiteral("220kV"));
    EXPECT_TRUE(xtxx("复杂程度").startsWith(QStringLiteral("地形地貌@II@丘陵@10|岩土工程条件@I@简单@5|")));
    // One entry, beginning with its row number: the chosen row is written and the others are left
    // out, so a restore finds nothing for them.
    EXPECT_EQ(xtxx("附加系数"), QStringLiteral("3；1；城区变电站；1.2；1；1；0|"));
    EXPECT_TRUE(xtxx("设计数据").endsWith(QStringLiteral("|2×180MVA|")));
    // The grid's 14 rows less the heading.
    EXPECT_EQ(pd().scalar("SELECT count(*) FROM sjf").toInt(), 13);
    EXPECT_EQ(test::rowsof(pd(), "SELECT id, bl, mc, gs, je FROM sjf WHERE id IN (3, 4) ORDER BY id"),
              (QStringList{"3|1.2|工程收费基价|sfjj|149500", "4|1.3|专业调整系数||1"}));
    EXPECT_DOUBLE_EQ(xtbl("KCF"), 88888);
    EXPECT_DOUBLE_EQ(xtbl("SJF"), 0);
    EXPECT_EQ(pd().scalar("SELECT syid || mc FROM xtbl WHERE glid = 3 AND bl = 'KCF'").toString(),
              QStringLiteral("0902勘察费"));
    // The session's parser receives the fees as well as the table, so formulas can use them
    // without the project being loaded again.
    EXPECT_EQ(s->parser.constant(QStringLiteral("kcf")), 88888.0);
    EXPECT_EQ(s->parser.constant(QStringLiteral("sjf")), 0.0);

    S again;
    again.setsources(&fees, s.get());
    again.restore();
    EXPECT_EQ(again.powertype, 2);
    EXPECT_EQ(again.complexity.text(1, S::kGrade), QStringLiteral("II"));
    EXPECT_EQ(again.complexity.text(1, S::kFactor), QStringLiteral("丘陵"));
    EXPECT_TRUE(again.surveyticked);
    EXPECT_FALSE(again.designticked);
    EXPECT_EQ(again.prepclass, QStringLiteral("220kV"));
    EXPECT_TRUE(ticked(again.coefficients, 3, S::kChosen));
    EXPECT_TRUE(ticked(again.coefficients, 3, S::kPrelim));
    // A row the stored state does not name keeps what the table gave it.
    EXPECT_TRUE(ticked(again.coefficients, 1, S::kPrelim));
    EXPECT_FALSE(ticked(again.coefficients, 1, S::kChosen));
    EXPECT_EQ(again.text[S::Capacity], QStringLiteral("2×180MVA"));
    // The restored grade, tick and coefficient have to reach the survey chain: 60200 is the base
    // price and 1.2 the coefficient of row 3.
    EXPECT_EQ(again.text[S::P4], QStringLiteral("60200*1*(1.2-1+1)"));
}

TEST_F(DesignFeeSheetTest, ARestoreKeepsATypedRateOfTheFeeBase) {
    project(800000);
    S sheet;
    sheet.setsources(&fees, s.get());
    sheet.restore();
    // 800000+500000 = 1300000 lies below the first limit of the table, so a rate is written
    // instead of an interpolation.
    EXPECT_EQ(sheet.text[S::P10], QStringLiteral("1300000*4.5/100"));
    sheet.text[S::P10] = QStringLiteral("1300000*4.2/100");
    sheet.boxchanged(S::P10);
    EXPECT_EQ(sheet.J, 54600.0);
    ASSERT_TRUE(sheet.store());

    // The unit's cost changed meanwhile: the new amount, the typed rate.
    s->fees.rebl(QStringLiteral("zjf"), 1000000.0);
    S again;
    again.setsources(&fees, s.get());
    again.restore();
    // The amount is worked out afresh, 1000000+500000, and the 4.2 is carried over from the stored
    // formula: 63000 instead of the 67500 that 4.5 would give.
    EXPECT_EQ(again.text[S::P10], QStringLiteral("1500000*4.2/100"));
    EXPECT_EQ(again.J, 63000.0);
    EXPECT_DOUBLE_EQ(again.D, 63000);
}

TEST_F(DesignFeeSheetTest, TheFeeTableIsMadeWhenMissingAndAFailedStoreWritesNothing) {
    project();
    // With the table gone, restore() must still read the power type, and store() must create the
    // table before filling it.
    pd().execute("DROP TABLE sjf");
    project::writextxx(pd(), QStringLiteral("电力类别"), QStringLiteral("3-送电"));
    S sheet;
    sheet.setsources(&fees, s.get());
    sheet.restore();
    EXPECT_EQ(sheet.powertype, 3);
    ASSERT_TRUE(sheet.store());
    EXPECT_EQ(pd().scalar("SELECT count(*) FROM sjf").toInt(), 13);

    // The unit's variables cannot be written: nothing of the store stays.
    gj::test::runtriggers(pd());
    // The abort strikes when the unit's variables are updated. Other writes of the same store must
    // be undone with it, or the project would hold new settings beside old fees.
    pd().execute("CREATE TRIGGER refuse BEFORE UPDATE ON xtbl BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The class is changed so that a partial write would show: 110kV was stored before, and 500kV
    // must not appear.
    sheet.chooseprepclass(QStringLiteral("500kV"));
    QString error;
    EXPECT_FALSE(sheet.store(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(xtxx("机组容量"), QStringLiteral("110kV"));
}

TEST_F(DesignFeeSheetTest, WithoutASavedProjectTheSheetOnlyCalculates) {
    project();
    s->projectpath.clear();
    S sheet;
    sheet.setsources(&fees, s.get());
    // A stored type the sheet could read if it looked; the type 1 expected below shows that
    // restore() does not use it.
    project::writextxx(pd(), QStringLiteral("电力类别"), QStringLiteral("3-送电"));
    sheet.restore();
    EXPECT_EQ(sheet.powertype, 1);
    // With nowhere to write, store() reports success. The settings key stays missing and the
    // unit's survey fee stays 0.
    EXPECT_TRUE(sheet.store());
    EXPECT_EQ(xtxx("是否计算勘察"), QStringLiteral("<none>"));
    EXPECT_DOUBLE_EQ(xtbl("KCF"), 0);
}

}  // namespace
}  // namespace gj::tools
