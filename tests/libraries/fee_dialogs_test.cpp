// The fee dialogs' engine on a copy of the demo bill-of-quantities template
// (unit 3): rates out of their entries, variables into formulas, new fee
// summary files, the pricing mode, the notes file and the fee-rate notes of
// the demo library.
#include <QTextStream>

#include "calc/fee_files.h"
#include "libraries/fee_dialogs.h"
#include "project/settings_tables.h"
#include "project/unit_load.h"
#include "sheet/sheet_fixture.h"

namespace gj::test {
namespace {

// Checks fee-rate parsing, formula building and notes reading as plain functions on their inputs,
// then exercises calls that change an opened project. Those later tests share the fixture's
// session s, its database d() and its grids g(n). They set session fields such as the current fee
// file or grid, make one engine call, and compare its return value with what the session, the grid
// and SQL then show. Order matters inside a test: a fee file has to be added before a template is
// loaded, because the load acts on the session's current file.
TEST(FeeRateEntries, TheRateIsTheNumberBeforeItsNote) {
    struct Case {
        const char* entry;
        std::optional<QString> rate;
    } cases[] = {
        {"3.5[一类工程]", QStringLiteral("3.5")}, {"3.5%", QStringLiteral("3.5")},   {" 2.8 [装饰]", QStringLiteral("2.8")},
        {"12", QStringLiteral("12")},           {"按实计算", std::nullopt},            {"[无]", std::nullopt},
        {"", std::nullopt},                      {"0.75元/m2", QStringLiteral("0.75")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(libraries::parserate(QString::fromUtf8(c.entry)), c.rate);
    }
}

// An empty formula becomes the variable alone, with no leading plus; otherwise the variable is
// appended after a plus sign.
TEST(FeeRateEntries, AVariableGoesIntoTheFormula) {
    EXPECT_EQ(libraries::withvariable(QString(), QStringLiteral("JZGCF")), QStringLiteral("JZGCF"));
    EXPECT_EQ(libraries::withvariable(QStringLiteral("F1"), QStringLiteral("JZGCF")), QStringLiteral("F1+JZGCF"));
}

TEST(FeeRateEntries, VariableNotesShowTheirFirstHundredLines) {
    const QString folder = tempDir();
    // The folder holds no notes file yet, and that gives no value rather than an empty list.
    EXPECT_FALSE(libraries::variablenotes(folder));
    QFile f(folder + QStringLiteral("/变量说明.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    // With 150 numbered lines the cut is visible: the hundredth line must be the last one
    // returned.
    for (int i = 1; i <= 150; ++i) out << "第" << i << "行\n";
    // Closing the file also flushes the text stream attached to it. The stream is still in scope
    // here, so its destructor has not yet written the buffer that the next call must read.
    f.close();
    const auto lines = libraries::variablenotes(folder);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 100);
    EXPECT_EQ(lines->last(), QStringLiteral("第100行"));
}

class FeeDialogs : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so the failure has
        // to be checked before going on.
        if (HasFatalFailure()) return;
        prompts().clear();
    }
};

TEST_F(FeeDialogs, NewFeeFilesAreProposedNumberedAndRefused) {
    EXPECT_EQ(libraries::proposefeefilecode(*s), QStringLiteral("FYWJ1"));
    // The order of the cases counts: the last one is refused only because the third has already
    // taken FYWJ1. An empty message means the file was accepted.
    struct Case {
        const char* name;
        const char* code;
        QString message;
    } cases[] = {
        {"", "X", libraries::kNeedFeeFileName},
        {"装饰工程", "", libraries::kNeedFeeFileCode},
        {"装饰工程", "FYWJ1", QString()},
        {"幕墙工程", "FYWJ2", QString()},
        {"再一个", "FYWJ1", libraries::kFeeFileCodeTaken},
    };
    int last = 30;  // the unit's largest fylist id
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = libraries::addfeefile(*s, QString::fromUtf8(c.name), QString::fromUtf8(c.code));
        EXPECT_EQ(r.message, c.message);
        if (c.message.isEmpty()) {
            // Ids continue from the largest one, so the two accepted files get 31 and 32; a
            // refused case must not use up a number.
            EXPECT_EQ(r.id, ++last);
            // An accepted file becomes the session's current summary file at once.
            EXPECT_EQ(s->feesummaryfile, r.id);
        }
    }
    EXPECT_EQ(libraries::proposefeefilecode(*s), QStringLiteral("FYWJ3"));
    const auto lists = calc::feefilelists(d(), 3);
    ASSERT_GE(lists.summaries.size(), 3);
    EXPECT_EQ(lists.summaries.last().name, QStringLiteral("幕墙工程"));
}

TEST_F(FeeDialogs, ANewFeeFileTakesItsTemplatesRows) {
    const QString vxjf = dataBuild() + QStringLiteral("/取费文件/演示建筑装饰定额/演示默认取费.vxjf");
    ASSERT_TRUE(QFile::exists(vxjf));
    const auto added = libraries::addfeefile(*s, QStringLiteral("演示默认取费"), QStringLiteral("FYWJ1"));
    ASSERT_TRUE(added.message.isEmpty());
    // No id is passed: the rows go to the file that addfeefile has just made current. In hzb they
    // carry its id as syid and the unit as glid.
    libraries::loadfeetemplate(*s, vxjf);
    const int rows = d().scalar(QStringLiteral("SELECT count(*) FROM hzb WHERE syid = ? AND glid = 3"), {added.id}).toInt();
    EXPECT_GT(rows, 3);
    EXPECT_EQ(g(13).rowCount() - g(13).fixedRows(), rows);
    // The default summary (0) keeps its own rows.
    EXPECT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM hzb WHERE syid = 0 AND glid = 3")).toInt(), 0);

    // Without a template the summary grid is emptied for the new file.
    const auto second = libraries::addfeefile(*s, QStringLiteral("空白"), QStringLiteral("FYWJ2"));
    libraries::loadfeetemplate(*s, QString());
    EXPECT_EQ(g(13).rowCount(), g(13).fixedRows());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hzb WHERE syid = ? AND glid = 3"), {second.id}).toInt(), 0);
}

TEST_F(FeeDialogs, PricingModeIsSavedAndTheSameModeChangesNothing) {
    int rebuilt = 0;
    // The hook counts rebuilds, so the test can tell a real change of mode from a call that does
    // nothing.
    project::unitloadhooks().loadbb = [&rebuilt](project::ProjectSession&) { ++rebuilt; };
    s->pricingmode = 2;
    EXPECT_FALSE(libraries::setpricingmode(*s, 2));
    EXPECT_EQ(rebuilt, 0);
    // A project without the row gets it, so it reopens in the chosen mode.
    d().execute(QStringLiteral("DELETE FROM xtxx WHERE mc = '计价方式'"));
    // Mode 2 to 3 is a real change: it returns true, updates the session, writes the deleted row
    // anew and runs the hook once.
    EXPECT_TRUE(libraries::setpricingmode(*s, 3));
    EXPECT_EQ(s->pricingmode, 3);
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("计价方式")), QStringLiteral("3"));
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(libraries::pricingmodecaption(3), QStringLiteral("标   底"));
    EXPECT_TRUE(libraries::pricingmodecaption(4).isEmpty());
    // The hooks outlive this test while the lambda refers to the local counter, so they are reset
    // before it goes out of scope.
    project::unitloadhooks() = {};
}

TEST_F(FeeDialogs, ARateInTheFeeProgramMarksItsFileChanged) {
    // The fee file and the grid are chosen first because applyrate is given only the rate; its
    // target is the current cell of the current grid.
    s->curfeefile = 1;
    s->curgrid = 6;
    calc::xszjb(*s, QStringLiteral("1"));
    grid::GridData& grid = g(6);
    ASSERT_GT(grid.rowCount(), 2);
    const int flcol = 5, first = grid.fixedRows();  // fl1 of the first row
    grid.setCurrentCell(first, flcol);
    ASSERT_TRUE(libraries::applyrate(*s, QStringLiteral("3.5")));
    EXPECT_EQ(grid.text(first, flcol), QStringLiteral("3.5"));
    // The last grid column holds the row's stid, which leads from the displayed row to its zjb
    // record.
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE stid = ?"), {grid.text(first, grid.colCount() - 1)})
                         .toDouble(),
                     3.5);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM fylist WHERE id = 1 AND glid = 3")).toString(),
              QStringLiteral("修改"));
    EXPECT_TRUE(s->feetablesdirty);
    // The other fee files stay as they were.
    EXPECT_NE(d().scalar(QStringLiteral("SELECT note FROM fylist WHERE id = 10 AND glid = 3")).toString(),
              QStringLiteral("修改"));
}

TEST_F(FeeDialogs, MacroVariablesAreGroupedByTheirCodes) {
    d().execute(QStringLiteral("DELETE FROM xtbl WHERE glid = 3"));
    // The rows go in out of order, so the result also proves the sorting by syid: empty, 01, 0101,
    // 0102. Two digits make one level, so 01 is level 1 and 0101 is level 2, while an empty code
    // counts as level 1.
    d().execute(QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0102', 'rgf', '人工费', 2), "
                               "(3, '01', 'jz', '建筑', 0), (3, '0101', 'zjf', '直接费', 1), (3, '', 'x', '无码', 0)"));
    const auto vars = libraries::loadbl(*s);
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0].level, 1);  // an empty code
    EXPECT_EQ(vars[1].name, QStringLiteral("jz"));
    EXPECT_EQ(vars[1].level, 1);
    EXPECT_EQ(vars[2].name, QStringLiteral("zjf"));
    EXPECT_EQ(vars[2].level, 2);
    EXPECT_EQ(vars[3].level, 2);
}

TEST_F(FeeDialogs, FeeRateNotesComeFromTheLibrary) {
    // The database object exists but has not been opened, which must give no value instead of an
    // empty tree.
    s->libraries.quotalibdb = std::make_unique<db::Database>();
    EXPECT_FALSE(libraries::feerateinfo(*s));  // no library open
    // This is the library in the build data itself, not a copy, so it is opened read-only.
    s->libraries.quotalibdb->open(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), db::OpenMode::ReadOnly);
    const auto nodes = libraries::feerateinfo(*s);
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 4u);
    EXPECT_EQ((*nodes)[1].name, QStringLiteral("管理费"));
    ASSERT_EQ((*nodes)[1].children.size(), 3u);
    EXPECT_EQ((*nodes)[2].children[0].children[0].name, QStringLiteral("建筑工程"));  // the third level
    EXPECT_TRUE(libraries::feeratetext(*s, 3, QStringLiteral("一类地区")).contains(QStringLiteral("15%")));
    EXPECT_TRUE(libraries::feeratetext(*s, 6, QStringLiteral("措施项目费")).isEmpty());
    // Number and name must both match: 3 finds its text under 一类地区 but gives an empty one under
    // another name.
    EXPECT_TRUE(libraries::feeratetext(*s, 3, QStringLiteral("别的名字")).isEmpty());
}

}  // namespace
}  // namespace gj::test
