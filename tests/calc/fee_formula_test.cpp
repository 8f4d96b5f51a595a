// The fee formula language: ranges, the conditional, labels, the braced
// lookup, rounding by grid, and the window's variable operations.
#include "calc/fee_formula.h"

#include "calc/expression_parser.h"
#include "platform/db/database.h"
#include "support/test_support.h"
#include "tools/site_transport_values.h"

using gj::calc::ExpressionParser;
using gj::calc::FeeFormulaEvaluator;
using gj::calc::FormulaContext;
using gj::db::ColumnDef;
using gj::db::ColumnKind;

namespace {

class FeeFormula : public ::testing::Test {
protected:
    FeeFormula() : fees(parser) {
        for (int i = 1; i <= 8; ++i) parser.AddConstant(QStringLiteral("F%1").arg(i), i);
    }
    QString eval(const char* formula) { return fees.jsbl(QString::fromUtf8(formula), ctx); }
    void setF(int row, double v) { fees.rebl(QStringLiteral("F%1").arg(row), v); }

    ExpressionParser parser;
    FeeFormulaEvaluator fees;
    FormulaContext ctx;
};

struct FormulaCase {
    const char* formula;
    const char* expected;
};

}  // namespace

TEST_F(FeeFormula, RangesOpenTheFormulaAndKeepTheirTail) {
    for (const FormulaCase& c : std::initializer_list<FormulaCase>{
             {"F3:F7", "25"},
             {"F3:F7+100", "125"},
             {"F3:F7-F2", "23"},
             {"F3:F7-F2+F1", "1"},  // the first "+" wins: end "7-F2" is no number, only "+F1" stays
             {"F3:F3", "3"},
             {"f2:f4*2", "0"},      // no "+" or "-": the end "4*2" is no number, nothing stays
             {"100+F3:F7", "0"},    // a range not at the start leaves only its tail
             {"F7:F3", ""},         // end before start fails
             {"F1:F99999999", ""},  // far longer than any fee table
         })
        EXPECT_EQ(eval(c.formula), QString::fromUtf8(c.expected)) << c.formula;
    // The plain evaluation knows no ranges.
    EXPECT_EQ(fees.jsblz(QStringLiteral("F3:F7")), 0.0);
}

// A range is whole row numbers up to 9,999; any other bound is an invalid
// formula, and no range takes long or grows memory.
TEST_F(FeeFormula, RangeBoundsAreWholeRowNumbers) {
    for (const FormulaCase& c : std::initializer_list<FormulaCase>{
             {"F9007199254740992:F9007199254740992", ""},  // 1.0 added to it changes nothing
             {"F9007199254740992:F9007199254740993", ""},
             {"F1e300:F1e300", "0"},  // no number: only the (empty) tail stays
             {"F1.5:F3", ""},
             {"F1:F2.5", ""},
             {"F-1:F3", ""},
             {"F0:F10000", ""},
             {"F3:F3.0", "3"},
             {"F0:F9999", "36"},        // every row of the largest table; rows 1 to 8 hold values
             {"F1:F2000+1", "37"},      // too long to write out as a sum, still a range
             {"F9990:F9999-F2", "-2"},  // rows without a value count 0
         })
        EXPECT_EQ(eval(c.formula), QString::fromUtf8(c.expected)) << c.formula;
}

TEST_F(FeeFormula, ConditionalWithOneOrTwoConditions) {
    setF(3, 200);
    setF(4, 4);
    EXPECT_EQ(eval("if(F3>100 and F4<5,F3*0.1,0)"), "20");
    setF(4, 6);
    EXPECT_EQ(eval("if(F3>100 and F4<5,F3*0.1,0)"), "0");
    // Without the blank after "and" the second condition loses its first
    // character: "4<5" always holds.
    EXPECT_EQ(eval("if(F3>100 andF4<5,F3*0.1,0)"), "20");
    EXPECT_EQ(eval("if(F3<=100,1,2)"), "2");
    // A value that is no valid expression gives the parser's partial value.
    EXPECT_EQ(eval("if(F3>100,2(5),7)"), "2");
    // No comma at all: the inner text is parsed as it is.
    EXPECT_EQ(eval("if(F3)"), "200");
    // An empty first condition never holds.
    EXPECT_EQ(eval("if(,1,2)"), "2");
}

TEST_F(FeeFormula, ConditionalWithoutItsSecondValueIsEmptyEitherWay) {
    setF(3, 200);
    EXPECT_EQ(eval("if(F3>100,5)"), "");
    EXPECT_EQ(eval("if(F3<100,5)"), "");
    EXPECT_EQ(fees.jsblValue(QStringLiteral("if(F3<100,5)"), ctx), 0.0);
}

TEST_F(FeeFormula, NotEqualInAConditional) {
    setF(3, 200);
    EXPECT_EQ(eval("if(F3<>200,1,2)"), "2");
    setF(3, 50);
    EXPECT_EQ(eval("if(F3<>200,1,2)"), "1");
}

TEST_F(FeeFormula, ConditionReadsTheSiteTransportRun) {
    gj::tools::SiteTransportValues run;
    ctx.transport = &run;
    EXPECT_EQ(eval("if('汽车运距'>10,F3,F4)"), "4");
    run.set(QStringLiteral("汽车运距"), 12);
    EXPECT_EQ(eval("if('汽车运距'>10,F3,F4)"), "3");
}

// A stored or typed formula of 100,000 nested brackets reaches the parser
// through jsbl: it is an invalid formula (value 0), the program goes on.
TEST_F(FeeFormula, HostileNestingIsAnInvalidFormula) {
    const QString deep = QString(100000, QLatin1Char('(')) + QStringLiteral("F3") + QString(100000, QLatin1Char(')'));
    EXPECT_EQ(fees.jsbl(deep, ctx), QStringLiteral("0"));
    EXPECT_EQ(fees.jsbl(QStringLiteral("[标签]") + deep, ctx), QStringLiteral("0"));
    EXPECT_EQ(fees.jsbl(QStringLiteral("if(F3>1,") + deep + QStringLiteral(",0)"), ctx), QStringLiteral("0"));
    EXPECT_EQ(eval("(F3+F4)*2"), QStringLiteral("14"));
}

TEST_F(FeeFormula, LabelsAreRemoved) {
    EXPECT_EQ(eval("[人工费]F3+F4"), "7");
    EXPECT_EQ(eval("F3[a]+[b]F4[c]"), "7");
    EXPECT_EQ(FeeFormulaEvaluator::fmtgs(QStringLiteral("[a]x[b]y")), "xy");
    EXPECT_EQ(FeeFormulaEvaluator::fmtgs(QStringLiteral("x[open")), "x[open");
    // A "]" before the first "[" stays; the label after it goes.
    EXPECT_EQ(FeeFormulaEvaluator::fmtgs(QStringLiteral("a]b[c]d")), "a]bd");
    EXPECT_EQ(FeeFormulaEvaluator::fmtgs(QStringLiteral("]]")), "]]");
}

TEST_F(FeeFormula, RoundingFollowsTheGrid) {
    struct GridCase {
        int grid;
        const char* fmt;
        const char* formula;
        const char* expected;
    };
    for (const GridCase& c : std::initializer_list<GridCase>{
             {0, "0.00", "0.015625", "0.01562"},  // five decimals, tie to even
             {1, "0.00", "0.015635", "0.01564"},
             {-3, "0.00", "0.015625", "0.01562"},
             {9, "0.00", "1/3", "0.33333"},
             {10, "0.00", "2.000005", "2"},
             {12, "0.00", "0.0625", "0.063"},  // "0.000", tie away from zero
             {12, "0.00", "-0.0625", "-0.063"},
             {13, "0.00", "2.675", "2.68"},    // totalfmt, the tie on the decimal value
             {11, "0", "2.5", "3"},
             {18, "0", "-2.5", "-3"},
             {6, "0.0000", "1/8", "0.1250"},
             {13, "0.00", "1/2", "0.50"},
             {0, "0.00", "1/2", "0.5"},
         }) {
        ctx.curgrid = c.grid;
        ctx.totalfmt = QString::fromUtf8(c.fmt);
        EXPECT_EQ(eval(c.formula), QString::fromUtf8(c.expected)) << c.formula << " grid " << c.grid;
    }
}

TEST_F(FeeFormula, VariableOperations) {
    fees.jrbl(QStringLiteral("a"), QVariant(QStringLiteral(" 12.5 ")));
    EXPECT_EQ(parser.constant(QStringLiteral("A")), 12.5);
    fees.jrbl(QStringLiteral("a"), 3.0);  // adding keeps the old value
    EXPECT_EQ(parser.constant(QStringLiteral("a")), 12.5);
    fees.rebl(QStringLiteral("A"), 3.0);
    EXPECT_EQ(parser.constant(QStringLiteral("a")), 3.0);

    // The value guard: other texts, empty texts and nulls change nothing.
    for (const QVariant& bad : {QVariant(QStringLiteral("abc")), QVariant(QString()), QVariant(),
                                QVariant(QMetaType::fromType<double>()), QVariant(QStringLiteral("1,5"))}) {
        fees.rebl(QStringLiteral("a"), bad);
        fees.jrbl(QStringLiteral("b"), bad);
    }
    EXPECT_EQ(parser.constant(QStringLiteral("a")), 3.0);
    EXPECT_FALSE(parser.constant(QStringLiteral("b")));

    fees.rebl(QStringLiteral("c"), QVariant(qint64(7)));  // replacing a missing name adds it
    EXPECT_EQ(eval("a*c"), "21");
    fees.jrbl(QStringLiteral("  "), 1.0);
    fees.rebl(QStringLiteral("人工费"), 1.0);  // no valid parser name
    fees.rebl(QStringLiteral("SIN"), 1.0);
    EXPECT_NEAR(parser.ParseExpression(QStringLiteral("SIN(90)")), 1.0, 1e-12);

    fees.scbl(QStringLiteral(" C "));
    EXPECT_EQ(eval("a*c"), "0");
    fees.clsbl();
    EXPECT_EQ(eval("PI+a+F3"), "0");
    EXPECT_EQ(parser.constantCount(), 0);
}

// ---------------------------------------------------------------------------
// The braced lookup reads the project database.

namespace {

class FeeLookup : public FeeFormula {
protected:
    void SetUp() override {
        db.openMemory();
        const ColumnDef mc{QStringLiteral("mc"), ColumnKind::Text, 100};
        const ColumnDef je{QStringLiteral("je"), ColumnKind::Double};
        const ColumnDef glid{QStringLiteral("glid"), ColumnKind::Long};
        const ColumnDef syid{QStringLiteral("syid"), ColumnKind::Long};
        db.createTable(QStringLiteral("hzb"), {glid, syid, mc, je});
        db.createTable(QStringLiteral("xmb"), {glid, mc, je});
        db.createTable(QStringLiteral("xtbl"), {glid, {QStringLiteral("bl"), ColumnKind::Text, 50}, mc, je});
        db.createTable(QStringLiteral("csxmb"), {syid, mc, je});
        db.createTable(QStringLiteral("secret"), {glid, syid, mc, je});
        // Another unit's row comes first in the table's order.
        insert("hzb", {2, 0, QStringLiteral("规费"), 100.0});
        insert("hzb", {1, 3, QStringLiteral("规费"), 60.0});
        insert("hzb", {1, 0, QStringLiteral("规费"), 40.0});
        insert("hzb", {1, 0, QStringLiteral("空"), QVariant()});
        insert("xmb", {2, QStringLiteral("合计"), 900.0});
        insert("xmb", {1, QStringLiteral("合计"), 300.0});
        insert("xtbl", {2, QStringLiteral("rgf"), QStringLiteral("人工费"), 11.0});
        insert("xtbl", {1, QStringLiteral("rgf"), QStringLiteral("人工费"), 12.0});
        insert("csxmb", {2, QStringLiteral("安全文明施工费"), 70.0});
        insert("csxmb", {1, QStringLiteral("安全文明施工费"), 80.0});
        insert("secret", {1, 0, QStringLiteral("规费"), 999.0});
        ctx.db = &db;
        ctx.unit = 1;
        ctx.feeSummaryFile = 0;
    }
    void insert(const char* table, const QVariantList& values) {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
        db.execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QLatin1String(table), marks.join(u',')), values);
    }
    gj::db::Database db;
};

}  // namespace

TEST_F(FeeLookup, TakesTheAmountOfTheCurrentUnitAndSummaryFile) {
    EXPECT_EQ(eval("{hzb.规费}*0.5"), "20");
    ctx.feeSummaryFile = 3;
    EXPECT_EQ(eval("{hzb.规费}*0.5"), "30");
    ctx.unit = 2;
    ctx.feeSummaryFile = 0;
    EXPECT_EQ(eval("{hzb.规费}*0.5"), "50");
    EXPECT_EQ(eval("{xmb.合计}+1"), "901");
    ctx.unit = 1;
    EXPECT_EQ(eval("10-{xmb.合计}"), "-290");
    EXPECT_EQ(eval("{XTBL.人工费}"), "12");
    EXPECT_EQ(eval("{csxmb.安全文明施工费}/F8"), "10");  // the measure tables keep the unit in syid
    EXPECT_EQ(eval("[规费]{hzb.规费}"), "40");             // labels go first
    EXPECT_EQ(eval("{hzb.空}+5"), "5");                    // a row without an amount reads 0
}

TEST_F(FeeLookup, AMissKeepsTheBraces) {
    // The braces stay and the parser stops at the stray "{": the sum is 0.
    EXPECT_EQ(eval("5+{hzb.无此项}"), "0");
    EXPECT_EQ(eval("5+{hzb规费}"), "0");  // no "." : nothing is looked up
    ctx.unit = 7;
    EXPECT_EQ(eval("5+{hzb.规费}"), "0");
    ctx.unit = QVariant();
    EXPECT_EQ(eval("5+{hzb.规费}"), "0");
    ctx.unit = 1;
    ctx.db = nullptr;
    EXPECT_EQ(eval("5+{hzb.规费}"), "0");
}

TEST_F(FeeLookup, OnlyTheFixedTablesAreReadAndTheNameIsBound) {
    const QStringList before = db.tables();
    for (const char* formula : {
             "5+{secret.规费}",                        // holds mc and je, but is not a fee table
             "5+{sqlite_master.name}",
             "5+{zlje.规费}",                          // listed, but this database lacks it
             "5+{hzb where 1=1 or mc<>'x'.规费}",
             "5+{hzb;DROP TABLE xmb;--.规费}",
             "5+{hzb.规费' OR '1'='1}",
             "5+{hzb.x'; DROP TABLE xmb;--}",
         })
        EXPECT_EQ(eval(formula), "0") << formula;
    EXPECT_EQ(db.tables(), before);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM xmb")).toInt(), 2);
    EXPECT_EQ(eval("{secret.规费}"), "0");
    EXPECT_EQ(eval("{hzb.规费}"), "40");
}

TEST_F(FeeLookup, AClosingBraceBeforeTheOpeningOneFails) {
    EXPECT_EQ(eval("}+{hzb.规费}"), "");
    EXPECT_EQ(eval("5+{hzb.规费"), "");
}
