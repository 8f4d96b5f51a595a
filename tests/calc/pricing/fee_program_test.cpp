// Compilation of sub-item fee programs: column order and numbers, formulas
// of rows without one, ranges, rates, the zero-rate copies, rows that cannot
// be compiled, the rate table of the 分部 rows, and the compilation run on a
// project database.
#include "calc/fee_program.h"

#include <memory>

#include "calc/tjb_fields.h"
#include "pricing_support.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;
using pricingtest::prow;

namespace {

// The columns of a program as "row|expression|target".
QStringList columnsOf(const FeeProgram* p) {
    // A missing program gives the same empty list as one without columns, so tests that care about
    // the difference compare the pointer with nullptr.
    QStringList out;
    if (!p) return out;
    for (const FeeColumn& c : p->columns)
        out << QStringLiteral("%1|%2|%3").arg(c.row).arg(c.expression, c.target);
    return out;
}

}  // namespace

// The rows are given out of order and are sorted by layer id, where each further three characters
// are one level down. Row 3 has no formula, so it becomes F4+F5, the sum of its children 003001
// and 003002, and must be computed after them. F numbers refer to the row number, not to the
// position in the list. A rate wraps the whole formula: F1 with 20 gives (F1)*20/100.
TEST(FeeProgram, CompilesChildrenBeforeTheirTopRowAndSumsRowsWithoutFormula) {
    const FeePrograms p = FeePrograms::compile({
        prow("1", "003", 3, "", "", "hj"),
        prow("1", "001", 1, "rgf*gcl"),
        prow("1", "003002", 5, "F2"),
        prow("1", "002", 2, "F1", "20", "glf"),
        prow("1", "003001", 4, "F1"),
    });
    EXPECT_EQ(columnsOf(p.program("1")),
              (QStringList{"1|rgf*gcl|", "2|(F1)*20/100|glf", "4|F1|", "5|F2|", "3|F4+F5|hj"}));
    // The zero-rate copy prices fee file "0" on sheet 1.
    EXPECT_EQ(columnsOf(p.programFor("0", 1)),
              (QStringList{"1|rgf*gcl|", "2|(F1)*0/100|glf", "4|F1|", "5|F2|", "3|F4+F5|hj"}));
    EXPECT_EQ(p.programFor("0", 10), nullptr);  // no fee file 10 here
    // An empty fee file falls back to the program that belongs to the item sheet, here file 1 for
    // sheet 1.
    EXPECT_EQ(p.programFor("", 1), p.program("1"));
    EXPECT_TRUE(p.problems().isEmpty()) << p.problemText().toStdString();
}

// Under 001, rows 3 and 6 come first, then their parent 2 as F3+F6, then row 4, and last row 1 as
// F2+F4. 002 stays behind the whole subtree although it is first in the input. Columns are
// computed in this order, so a sum finds its children ready.
TEST(FeeProgram, DeeperRowsComeFirstWithinEachChildsSubtree) {
    const FeePrograms p = FeePrograms::compile({
        prow("5", "002", 5, "1"),
        prow("5", "001", 1, ""),
        prow("5", "001001", 2, ""),
        prow("5", "001001001", 3, "7"),
        prow("5", "001001002", 6, "8"),
        prow("5", "001002", 4, "9"),
    });
    EXPECT_EQ(columnsOf(p.program("5")),
              (QStringList{"3|7|", "6|8|", "2|F3+F6|", "4|9|", "1|F2+F4|", "5|1|"}));
    EXPECT_EQ(p.feecolumncount("5"), 6);
}

TEST(FeeProgram, EachFeeFileIsNumberedOnItsOwnAndAnyIdHasItsProgram) {
    const FeePrograms p = FeePrograms::compile({
        prow("10", "001", 1, "rgf", "5"),
        prow("45", "001", 1, "clf"),
        prow("45", "002", 2, ""),  // no formula and no children
        prow("31", "001", 1, "jxf"),
        prow("10", "002", 2, "F1"),
        prow("02", "001", 1, "sbf"),
        prow("lx", "001", 1, "zcf"),
    });
    EXPECT_EQ(columnsOf(p.program("10")), (QStringList{"1|(rgf)*5/100|", "2|F1|"}));
    EXPECT_EQ(columnsOf(p.program("45")), (QStringList{"1|clf|", "2|0|"}));
    // 31 is an ordinary fee file; the zero-rate copy of 10 is kept apart.
    EXPECT_EQ(columnsOf(p.program("31")), QStringList{"1|jxf|"});
    // Only the rate is set to zero in the copy; a column without a rate, such as F1, is taken over
    // unchanged. Sheet 19 uses the copy made from file 10.
    EXPECT_EQ(columnsOf(p.programFor("0", 19)), (QStringList{"1|(rgf)*0/100|", "2|F1|"}));
    // Stored as "02" and found as "2", and the next one stored as "lx" and found as "LX": neither
    // a leading zero nor the case of an id separates two fee files.
    EXPECT_EQ(columnsOf(p.program("2")), QStringList{"1|sbf|"});
    EXPECT_EQ(columnsOf(p.program("LX")), QStringList{"1|zcf|"});
    // A fee file without program rows has no columns.
    EXPECT_EQ(p.program("3"), nullptr);
    EXPECT_EQ(p.feecolumncount("3"), 0);
    EXPECT_EQ(p.feecolumncount("10"), 2);
}

// A range becomes a plain sum without brackets of its own, so a factor for all its columns needs
// brackets in the formula, as in (F1:F3)*2. Blanks and lower case are accepted, and a range of one
// column is that column. A falling range or one with a far too large end is refused instead of
// being written out.
TEST(FeeProgram, RangesAreExpandedInPlace) {
    struct Case {
        const char* formula;
        const char* expanded;  // empty: refused
    };
    const Case cases[] = {
        {"F3:F5+F9", "F3+F4+F5+F9"},
        {"F1+F2+F3:F5", "F1+F2+F3+F4+F5"},
        {"F1+F3:F5+F9", "F1+F3+F4+F5+F9"},
        {"(F1:F3)*2", "(F1+F2+F3)*2"},
        {"F1:F2+F4:F5", "F1+F2+F4+F5"},
        {"f2 : f2", "F2"},
        {"rgf*gcl", "rgf*gcl"},
        {"xf1:f3", "xf1:f3"},  // no range: part of a name
        {"F5:F3", ""},
        {"F1:F9999999", ""},
    };
    for (const Case& c : cases) {
        QString error;
        const QString out = expandRanges(QString::fromLatin1(c.formula), &error);
        EXPECT_EQ(out, QString::fromLatin1(c.expanded)) << c.formula;
        // The error text must be set exactly when the result is refused: the left side is true for
        // no error, the right side for an expected text.
        EXPECT_EQ(error.isEmpty(), QByteArray(c.expanded).size() > 0) << c.formula;
    }
}

TEST(FeeProgram, ColumnsThatCannotBeCompiledAreReportedWithFileAndRow) {
    const FeePrograms p = FeePrograms::compile({
        prow("1", "001", 1, "rgf*gcl"),
        prow("1", "002", 2, "nosuch*2"),
        prow("1", "003", 3, "F5:F4"),
        prow("1", "004", 41, "F1"),
        prow("1", "005", std::nullopt, "F1"),
        prow("1", "006", 6, "rgf+", "", "hj"),
        prow("1", "007", 7, "F1", "", "xyz"),
        prow("1", "008", 8, "F1", "", "id"),
        prow("1", "009001", 9, "F1"),  // its parent 009 is missing
        prow("1", "010", 10, "F1", "abc"),
    });
    const FeeProgram* prog = p.program("1");
    ASSERT_NE(prog, nullptr);
    // What fits f1 ... f40 is compiled; rows 41, empty and the orphan are not.
    QList<int> rows;
    for (const FeeColumn& c : prog->columns) rows << c.row;
    // Rows 2, 3, 6 and 10 are in the list although their formulas or rates are bad: a row keeps
    // its column as long as its number fits and its parent exists.
    EXPECT_EQ(rows, (QList<int>{1, 2, 3, 6, 7, 8, 10}));
    EXPECT_TRUE(prog->columns[0].program.isValid());
    // These are positions in the list, not row numbers: 1, 2, 3 and 6 are row 2 with an unknown
    // name, row 3 with a falling range, row 6 with an unfinished sum and row 10 with the rate
    // "abc".
    for (int i : {1, 2, 3, 6}) EXPECT_FALSE(prog->columns[i].program.isValid()) << i;
    // A target that is no writable field: the column is kept, the target not.
    EXPECT_TRUE(prog->columns[4].program.isValid());
    EXPECT_EQ(prog->columns[4].targetField, -1);
    EXPECT_EQ(prog->columns[5].targetField, -1);
    // The formula of row 6 is broken but its target is good, so the two are settled independently
    // of each other.
    EXPECT_EQ(prog->columns[3].targetField, TjbFields::get().hj);

    QStringList reported;
    for (const FeeProgramProblem& pr : p.problems()) {
        EXPECT_EQ(pr.feefile, QStringLiteral("1"));
        reported << pr.layerid;
    }
    // Nine of the ten rows are reported, all but 001. The orphan comes first and the others follow
    // by layer id, not in the order of the kinds of problem.
    EXPECT_EQ(reported, (QStringList{"009001", "002", "003", "004", "005", "006", "007", "008", "010"}));
    const QString text = p.problemText();
    EXPECT_TRUE(text.contains(QStringLiteral("取费文件 1 第 41 行"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nosuch"))) << text.toStdString();
}

TEST(FeeProgram, EquipmentFreightRateIsTheFirstSbyfRowOfTheFile) {
    const FeePrograms p = FeePrograms::compile({
        prow("30", "001", 1, "sbf"),
        prow("30", "002", 2, "F1", "4", "sbyf"),
        prow("30", "003", 3, "F1", "9", "SBYF"),
        prow("7", "001", 1, "F1", "x", "sbyf"),
    });
    // The second sbyf row, with 9, is ignored; the target name is matched without regard to case.
    // A rate that is no number, as in file 7, and a fee file without rows both give 0.
    EXPECT_DOUBLE_EQ(p.equipmentFreightRate("30"), 4);
    EXPECT_DOUBLE_EQ(p.equipmentFreightRate("7"), 0);
    EXPECT_DOUBLE_EQ(p.equipmentFreightRate("1"), 0);
}

// Each entry is sheet, chapter and rate. The result is indexed by chapter and then by sheet, with
// sheets 1, 10 and 19 in places 0, 1 and 2. An empty chapter counts as chapter 1, so the first
// entry lands in r[1][0].
TEST(FeeProgram, DivisionRatesFollowTheChapterAndSheet) {
    const DivisionRates r = compileDivisionRates({
        {1, "", 3},
        {10, "2", 4},
        {19, "2", 6},
        {1, "2", 5},
        {1, "2", 7},  // a later division of the same chapter wins
        {1, "abc", 9},
        {1, "51", 9},
        {1, "2.5", 9},
        {5, "3", 9},  // no item sheet
    });
    EXPECT_EQ(r[1][0], 3);
    EXPECT_EQ(r[2][0], 7);
    EXPECT_EQ(r[2][1], 4);
    EXPECT_EQ(r[2][2], 6);
    // Adds up all cells except r[1][0] and those of chapter 2. A sum of 0 shows that none of the
    // entries with rate 9 found a place under some other chapter or sheet.
    double others = 0;
    for (size_t c = 0; c < r.size(); ++c)
        for (size_t k = 0; k < 3; ++k)
            if (!((c == 1 && k == 0) || c == 2)) others += r[c][k];
    EXPECT_EQ(others, 0);
}

namespace {

struct Compose : ::testing::Test {
    project::ProjectSession s{0};
    void SetUp() override {
        test::newprojectdb(s);
        // Rows are written for unit 3 unless a test names another, so they belong to the unit
        // being compiled; rows of unit 4 must have no effect.
        s.curunit = 3;
    }
    void program(const QString& fy, const QString& layer, int row, const QString& gs, const QString& fl1 = {},
                 const QString& dh = {}, qint64 unit = 3) {
        // An empty rate is stored as NULL. Values are bound and not pasted into the statement, so
        // a test can store quotes and SQL text as plain data.
        s.projectdb->execute(
            "INSERT INTO zjb (glid, fy, LayerID, \"row\", gs, fl1, dh) VALUES (?,?,?,?,?,?,?)",
            {unit, fy, layer, row, gs, fl1.isEmpty() ? QVariant() : QVariant(fl1), dh});
    }
    void division(qint64 id, int bg, const QVariant& zj, const QVariant& jcxs, int syid, qint64 unit = 3) {
        s.projectdb->execute(
            "INSERT INTO tjb (id, glid, bg, syid, lb, delb, zj, jcxs) VALUES (?,?,?,?,'分部',1,?,?)",
            {id, unit, bg, syid, zj, jcxs});
    }
};

}  // namespace

TEST_F(Compose, CompilesTheCurrentUnitRebuildsRatesAndClearsTheFlag) {
    program("1", "001", 1, "rgf*gcl");
    program("1", "002", 2, "F1", "20", "glf");
    program("10", "001", 1, "jxf");
    program("1", "001", 1, "clf", {}, {}, 4);  // another unit
    division(1, 1, QVariant(), 3, 1);
    division(2, 10, "4", 2.5, 2);
    division(3, 1, "4", 8, 3, 4);  // another unit
    s.feetablesdirty = true;
    // Values left from an earlier run, like the rate set below. Both must be 0 afterwards, which
    // shows that the tables are rebuilt and not merely added to.
    s.feecolumncount[7] = 9;
    s.divisionrates[5][1] = 1;

    const QList<FeeProgramProblem> problems = composefeeformulas(s);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_FALSE(s.feetablesdirty);
    EXPECT_EQ(s.feeformulas.unit(), std::optional<qint64>(3));
    EXPECT_EQ(columnsOf(s.feeformulas.program("1")), (QStringList{"1|rgf*gcl|", "2|(F1)*20/100|glf"}));
    EXPECT_EQ(s.feeformulas.feecolumncount("10"), 1);
    EXPECT_EQ(s.feecolumncount[1], 2);
    EXPECT_EQ(s.feecolumncount[0], 2);   // zero-rate copy of 1
    EXPECT_EQ(s.feecolumncount[31], 1);  // zero-rate copy of 10
    EXPECT_EQ(s.feecolumncount[7], 0);
    EXPECT_EQ(s.divisionrates[1][0], 3);
    EXPECT_EQ(s.divisionrates[4][1], 2.5);
    // The division of unit 4 would have put 8 here had the unit not been part of the query.
    EXPECT_EQ(s.divisionrates[4][0], 0);
    EXPECT_EQ(s.divisionrates[5][1], 0);
    EXPECT_FALSE(s.feeformulas.storedFields().empty());
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    // Rows, their children and resources are found by index from now on.
    EXPECT_EQ(s.projectdb
                  ->scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                           "('tjb_id', 'tjb_dwxs_glid_bg_syid', 'hlb_id_cjid')")
                  .toInt(),
              3);
}

TEST_F(Compose, ReportsBadColumnsOnceInOneMessage) {
    program("1", "001", 1, "rgf*gcl");
    // mc is not a name a formula may use, and row 45 below lies beyond f40, so two different kinds
    // of problem from two fee files have to share one message.
    program("1", "002", 2, "rgf+mc");
    program("2", "001", 45, "F1");
    const QList<FeeProgramProblem> problems = composefeeformulas(s);
    ASSERT_EQ(problems.size(), 2);
    const QStringList texts = gj::test::prompts().texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("取费文件 1 第 2 行"))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().contains(QStringLiteral("取费文件 2 第 45 行"))) << texts.first().toStdString();
    EXPECT_EQ(gj::test::prompts().shown().first().style, ui::Style::Exclamation);
}

TEST_F(Compose, DataNeverChangesTheQueries) {
    // Quotes and SQL in the program rows are only data.
    program("1' OR '1'='1", "001", 1, "rgf'); DROP TABLE tjb; --");
    program("1", "001", 1, "rgf");
    s.curunit = 3;
    composefeeformulas(s);
    EXPECT_TRUE(s.projectdb->hasTable("tjb"));
    // The odd fee file id stays an id of its own: were its text read as a condition, file 1 would
    // not end up with exactly its one column. The one problem counted next is the formula that
    // does not compile.
    EXPECT_EQ(s.feeformulas.feecolumncount("1"), 1);
    EXPECT_EQ(s.feeformulas.problems().size(), 1);
}
