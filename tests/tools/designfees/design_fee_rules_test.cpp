// The rules of the survey and design fee calculation, without a database:
// the grade pair, the interpolated base price, the stage formulas, the fee
// base of the design amount, P1 following B1, and the fee items with their
// row references.
#include "calc/expression_parser.h"
#include "support/test_support.h"
#include "tools/designfees/design_fees.h"

namespace gj::tools {
namespace {

// Checks the fee rules as plain calculations, from hand-worked input to an exact result. The first
// tests call free functions that pick grades, write formulas as text or choose a fee base; a
// written formula is compared as text and then evaluated and rounded to two places, so both its
// wording and its amount are held. The FeeItems tests drive a DesignFeeSheet that was given no
// database or project: they set X and J or change a cell, call the step or edit method, and read
// back the amounts and the total D.
TEST(DesignFeeRules, GradesGiveTheirPair) {
    struct Case {
        QStringList grades;
        const char* lower;
        const char* upper;
    } cases[] = {
        {{"I", "III", "II", "小计"}, "II", "III"},
        {{"I", "I"}, "I", "I"},
        {{}, "I", "I"},
        {{"II"}, "I", "II"},
        {{"IV", "I"}, "III", "IV"},
        {{"V", " II "}, "IV", "V"},
        {{"VI", "x", ""}, "I", "I"},
    };
    for (const Case& c : cases) {
        const GradePair p = gradepair(c.grades);
        EXPECT_EQ(p.lower, QString::fromUtf8(c.lower)) << c.grades.join(',').toStdString();
        EXPECT_EQ(p.upper, QString::fromUtf8(c.upper)) << c.grades.join(',').toStdString();
    }
}

TEST(DesignFeeRules, FormulasAreWrittenWithTheirNumbersAndEvaluate) {
    calc::ExpressionParser parser;
    struct Case {
        QString formula;
        const char* text;
        double value;
    } cases[] = {
        // The base price interpolated by the score.
        {interpolatedbase(1000, 1500, 20, 30, 25), "(1500-1000)/(30-20)*(25-20)+1000", 1250},
        {interpolatedbase(1500, 1500, 20, 20, 25), "1500", 1500},
        // Two coefficients of the list and one independent term.
        {stageformula(1000, 2, {"1.2", "0.9"}, "+1000*2*0.1"), "1000*2*(1.2+0.9-2+1)+1000*2*0.1", 2400},
        {stageformula(1000, 2, {}, {}), "1000*2", 2000},
        {stageformula(1000, 2, {}, "+1000*2*0.1"), "1000*2*0.1", 200},
        {stageformula(1250.5, 1.5, {"1.1"}, {}), "1250.5*1.5*(1.1-1+1)", 2063.32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.formula, QString::fromUtf8(c.text));
        // Third case worked: 1000*2*(1.2+0.9-2+1) is 2000*1.1 = 2200, and the independent term
        // adds 200. With an independent term but no list coefficient the plain 1000*2 drops out,
        // leaving 200. Equal prices give the bare price, so equal scores do not become a division
        // by zero.
        const auto v = evaluate(parser, c.formula);
        ASSERT_TRUE(v) << c.text;
        EXPECT_DOUBLE_EQ(round2(*v), c.value) << c.text;
    }
}

TEST(DesignFeeRules, TheDesignAmountFindsItsFeeBase) {
    const QList<std::pair<double, double>> table = {{2000000, 90000}, {5000000, 209000}, {10000000, 388000}};
    calc::ExpressionParser parser;
    struct Case {
        double x;
        const char* p10;  // nullptr: above the table
        double j;
        int first, last;
    } cases[] = {
        {1000000, "1000000*4.5/100", 45000, 1, 1},
        {2000000, "90000", 90000, 1, 1},
        {5000000, "209000", 209000, 1, 2},
        {3500000, "((209000-90000)/(5000000-2000000))*(3500000-2000000)+90000", 149500, 1, 2},
        {7500000, "((388000-209000)/(10000000-5000000))*(7500000-5000000)+209000", 298500, 2, 3},
        {10000001, nullptr, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // 3500000 lies between the first two limits: 119000/3000000*1500000+90000 = 149500. The
        // row numbers count from 1 and name the rows used; an amount equal to a limit takes that
        // row's fee without interpolation.
        const DesignBaseChoice d = designbaseformula(c.x, table);
        if (!c.p10) {
            EXPECT_FALSE(d.p10) << c.x;
            continue;
        }
        ASSERT_TRUE(d.p10) << c.x;
        EXPECT_EQ(*d.p10, QString::fromUtf8(c.p10));
        EXPECT_DOUBLE_EQ(round2(*evaluate(parser, *d.p10)), c.j);
        EXPECT_EQ(d.firstrow, c.first) << c.x;
        EXPECT_EQ(d.lastrow, c.last) << c.x;
    }
}

TEST(DesignFeeRules, P1FollowsB1WhereItHoldsTheOldValue) {
    struct Case {
        const char* p1;
        const char* previousb2;
        const char* expected;
    } cases[] = {
        {"", "0", "1300"},
        {" 1250 ", "1250", "1300"},
        {"1250*1.1", "1250", "1300*1.1"},
        {"2*1250+1250", "1250", "2*1300+1250"},
        // A number inside another is no occurrence of it.
        {"10*2", "0", "10*2"},
        {"11250*1.1", "1250", "11250*1.1"},
        {"1250.5*2", "1250", "1250.5*2"},
        {"800*1.1", "1250", "800*1.1"},
    };
    // An empty P1, or one that equals the previous B2 apart from spaces, becomes the new value; in
    // a longer formula the first occurrence alone is replaced, so 2*1250+1250 keeps its second
    // 1250.
    for (const Case& c : cases)
        EXPECT_EQ(nextp1(QString::fromUtf8(c.p1), QString::fromUtf8(c.previousb2), QStringLiteral("1300")),
                  QString::fromUtf8(c.expected))
            << c.p1;
}

TEST(DesignFeeRules, ValuesRoundHalvesToEvenAndBadFormulasHaveNone) {
    // The same rounding explains the stage formula case above: 1250.5*1.5*1.1 is 2063.325 and is
    // expected as 2063.32.
    EXPECT_DOUBLE_EQ(round2(2.345), 2.34);
    EXPECT_DOUBLE_EQ(round2(2.355), 2.36);
    EXPECT_DOUBLE_EQ(round2(1249.995), 1250);
    calc::ExpressionParser parser;
    // A missing operator is an error too: 2(3) is not read as a multiplication.
    for (const char* bad : {"", "1/0", "2+unknown", "2(3)", "3*", "(1+2"})
        EXPECT_FALSE(evaluate(parser, QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(evaluate(parser, QStringLiteral(" 2 * (3+4) ")), 14.0);
}

// The default fee items over a fee base J and a design amount X.
class FeeItems : public ::testing::Test {
protected:
    DesignFeeSheet sheet;
    QString amount(int row) { return sheet.feeitems.text(row, DesignFeeSheet::kFeeAmount); }
};

TEST_F(FeeItems, DefaultRowsGiveTheBaseTimesTheCoefficients) {
    EXPECT_EQ(sheet.feeitems.rowCount(), 14);
    // F and a number stand for the amount in that row. Three coefficients of 1 give 3-3+1 = 1, so
    // the basic fee equals the fee base.
    EXPECT_EQ(sheet.feeitems.text(7, DesignFeeSheet::kFeeFormula), QStringLiteral("F3*(F4+F5+F6-3+1)"));
    sheet.X = 1200000;
    sheet.J = 50000;
    // X and J are plain fields here; the amounts follow them once this step has run.
    sheet.feeitemsstep();
    EXPECT_EQ(amount(2), QStringLiteral("1200000"));
    EXPECT_EQ(amount(3), QStringLiteral("50000"));
    EXPECT_EQ(amount(7), QStringLiteral("50000"));
    EXPECT_DOUBLE_EQ(sheet.D, 50000);
    EXPECT_EQ(sheet.text[DesignFeeSheet::DesignTotal], QStringLiteral("50000.00"));

    sheet.feeitems.setText(4, DesignFeeSheet::kFeeAmount, QStringLiteral("1.1"));
    // setText changes the cell alone; this call recalculates. Row 7 becomes 50000*(1.1+1+1-3+1) =
    // 55000.
    sheet.feeitemedited(4, DesignFeeSheet::kFeeAmount);
    EXPECT_DOUBLE_EQ(sheet.D, 55000);

    // Other design fees of 2 % of the basic fee, referred to in any case.
    sheet.feeitems.setText(10, DesignFeeSheet::kFeeFormula, QStringLiteral("f7*2/100"));
    sheet.feeitemedited(10, DesignFeeSheet::kFeeFormula);
    EXPECT_EQ(amount(10), QStringLiteral("1100"));
    EXPECT_DOUBLE_EQ(sheet.D, 56100);
}

TEST_F(FeeItems, AFormulaThatCannotBeEvaluatedKeepsItsAmountAndTheChainGoesOn) {
    sheet.J = 40000;
    sheet.feeitemsstep();
    EXPECT_EQ(amount(9), QStringLiteral("0"));
    sheet.feeitems.setText(9, DesignFeeSheet::kFeeFormula, QStringLiteral("F7*标准/100"));
    sheet.feeitems.setText(9, DesignFeeSheet::kFeeAmount, QStringLiteral("300"));
    sheet.feeitemedited(9, DesignFeeSheet::kFeeFormula);
    EXPECT_EQ(amount(9), QStringLiteral("300"));
    // The kept 300 still enters the later rows and the total: 40000+300 = 40300. Once J is gone,
    // the 300 is all that remains.
    EXPECT_EQ(amount(12), QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(sheet.D, 40300);
    // Without a fee base the items count 0.
    sheet.J.reset();
    sheet.feeitemsstep();
    EXPECT_DOUBLE_EQ(sheet.D, 300);
}

}  // namespace
}  // namespace gj::tools
