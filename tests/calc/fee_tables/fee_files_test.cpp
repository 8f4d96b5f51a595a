// The fee-file lists of a unit: sub-item fee programs with the sheets'
// drop-down list, the fee summary files after the default one, and the
// program shown in the fee-program grid.
#include "calc/fee_files.h"
#include "support/failing_writes.h"

#include <QCryptographicHash>
#include <QFile>

#include "calc/fee_display.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct FeeFiles : ::testing::Test {
    project::ProjectSession s{0};
    db::Database& d() { return *s.projectdb; }

    void SetUp() override {
        test::newprojectdb(s);
        s.curunit = 3;
        // Unit 3: programs 1, 2, 10, 30 (inserted out of order), summaries 0
        // (renamed default), 12 and 11; unit 4 has a program of its own.
        const QVariantList rows[] = {
            {10, 10, "安装工程", 3}, {1, 1, "建筑工程", 3}, {30, 0, "设备购置费", 3}, {2, 1, "子目费用文件", 3},
            {12, -1, "附属工程", 3}, {0, -1, "工程造价", 3}, {11, -1, "室外工程", 3}, {5, 1, "别的单位", 4},
        };
        for (const auto& r : rows) d().execute("INSERT INTO fylist (id, lb, mc, glid) VALUES (?,?,?,?)", r);
        const QVariantList program[] = {
            {3, "1", 1, "001", "直接费", "f1", "rgf+clf+jxf", "", "", "", ""},
            {3, "1", 2, "002", "管理费", "f2", "f1", "5", "4", "3", "2"},
            {3, "10", 1, "001", "安装直接费", "f1", "rgf", "", "", "", ""},
            {4, "1", 1, "001", "别的单位", "f1", "rgf", "", "", "", ""},
        };
        for (const auto& r : program)
            d().execute("INSERT INTO zjb (glid, fy, \"row\", LayerID, mc, mc1, gs, fl1, fl2, fl3, fl4)"
                        " VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                        r);
        for (int n : {1, 10}) s.window.mstj(n)->setColCount(20);
        s.window.mstj(6)->setFixedRows(2);
    }
    void TearDown() override { feefileviews() = {}; }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return test::rowsof(d(), sql, params); }
    static QStringList names(const QList<FeeFileItem>& items) {
        QStringList out;
        for (const auto& i : items) out << i.name + "=" + i.id;
        return out;
    }
};

TEST_F(FeeFiles, ListsSplitProgramsFromSummariesByUnit) {
    const FeeFileLists l = feefilelists(d(), 3);
    // Programs by number, not by text.
    EXPECT_EQ(names(l.programs), (QStringList{"建筑工程=1", "子目费用文件=2", "安装工程=10", "设备购置费=30"}));
    EXPECT_EQ(l.sheetdropdown, "0\t不取费|1\t建筑工程|2\t子目费用文件|10\t安装工程|30\t设备购置费|");
    // The summary with id 0 renames the default instead of adding an item.
    EXPECT_EQ(names(l.summaries), (QStringList{"工程造价=0", "室外工程=11", "附属工程=12"}));

    // A unit with neither: only the default summary, no drop-down list.
    const FeeFileLists empty = feefilelists(d(), 99);
    EXPECT_TRUE(empty.programs.isEmpty());
    EXPECT_TRUE(empty.sheetdropdown.isEmpty());
    EXPECT_EQ(names(empty.summaries), (QStringList{"默认取费=0"}));

    // A project without the table still has the default summary.
    d().execute("DROP TABLE fylist");
    EXPECT_EQ(names(feefilelists(d(), 3).summaries), (QStringList{"默认取费=0"}));
}

TEST_F(FeeFiles, LoadGivesTheSheetsTheListAndShowsTheCurrentProgram) {
    s.cursheet = 1;
    s.curfeefile = 0;  // the program of the current sheet
    const FeeFileLists l = loadfylist(s);
    EXPECT_EQ(l.programs.size(), 4);
    for (int n : {1, 10}) EXPECT_EQ(s.window.mstj(n)->colComboList(6), l.sheetdropdown) << n;

    const grid::GridData& g = *s.window.mstj(6);
    const int first = g.fixedRows();
    ASSERT_EQ(g.rowCount() - first, 2);  // program 1 of unit 3 only
    EXPECT_EQ(g.text(first, 2), "直接费");
    EXPECT_EQ(g.text(first + 1, 2), "管理费");
    EXPECT_EQ(g.text(first + 1, 3), "f1");
    EXPECT_EQ(g.text(first + 1, 5), "5");
    EXPECT_EQ(g.text(first + 1, 8), "2");
    EXPECT_EQ(g.backColor(first + 1, 5), QColor(255, 255, 200));
    EXPECT_TRUE(g.isColHidden(13));

    // A unit without programs leaves the sheets' lists as they were.
    s.window.mstj(1)->setColComboList(6, "keep");
    s.curunit = 99;
    loadfylist(s);
    EXPECT_EQ(s.window.mstj(1)->colComboList(6), "keep");
}

TEST_F(FeeFiles, ShowingAProgramNamesIt) {
    struct Case {
        int sheet;
        QString fy, name, firstrow;
    };
    const Case cases[] = {
        {10, "0", "安装工程", "安装直接费"},  // "0": the current sheet's program
        {1, "10", "安装工程", "安装直接费"},
        {1, "2", "子目费用文件", ""},          // listed, but without rows
        {1, "77", "没有找到子目取费文件", ""},
        {1, "1' OR '1'='1", "没有找到子目取费文件", ""},  // bound, names nothing
    };
    for (const Case& c : cases) {
        s.cursheet = c.sheet;
        EXPECT_EQ(xszjb(s, c.fy), c.name) << c.fy.toStdString();
        const grid::GridData& g = *s.window.mstj(6);
        EXPECT_EQ(g.rowCount() > g.fixedRows() ? g.text(g.fixedRows(), 2) : QString(), c.firstrow)
            << c.fy.toStdString();
    }
    // Without a project nothing is shown.
    s.projectdb.reset();
    EXPECT_EQ(xszjb(s, "1"), "没有找到子目取费文件");
    EXPECT_TRUE(loadfylist(s).summaries.isEmpty());
}

TEST_F(FeeFiles, TheProgramGridShowsTheCurrentItemsFeeColumns) {
    // The current row of the current sheet is item 5.
    grid::GridData& sheet = *s.window.mstj(1);
    sheet.setRowCount(3);
    sheet.setFixedRows(2);
    sheet.setText(2, 19, "5");
    sheet.setCurrentCell(2, 4);
    d().execute("INSERT INTO tjb (id, glid, bg, lb, f1, f2, f40) VALUES (5, 3, 1, '子目', 12.5, 3, 40)");
    // Program 3 has 41 rows: the n-th shows f<n>; there is no f41.
    for (int n = 1; n <= 41; ++n)
        d().execute("INSERT INTO zjb (glid, fy, \"row\", LayerID, mc, je) VALUES (3, '3', ?, ?, ?, 7)",
                    {n, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("费用%1").arg(n)});
    QStringList shown;
    feefileviews().programshown = [&](project::ProjectSession&, const QString& name) { shown << name; };
    s.cursheet = 1;
    EXPECT_EQ(xszjb(s, "3"), "没有找到子目取费文件");
    EXPECT_EQ(shown, QStringList{"没有找到子目取费文件"});
    const grid::GridData& g = *s.window.mstj(6);
    const int first = g.fixedRows();
    ASSERT_EQ(g.rowCount() - first, 41);
    EXPECT_EQ(g.text(first, 9), "12.5");
    EXPECT_EQ(g.text(first + 1, 9), "3");
    EXPECT_EQ(g.text(first + 2, 9), "");       // an empty fee column of the item
    EXPECT_EQ(g.text(first + 39, 9), "40");
    EXPECT_EQ(g.text(first + 40, 9), "7");     // no fee column: the stored amount
    // A caption row over the hidden field-name row; the order column says 顺序.
    EXPECT_EQ(g.text(0, 11), "顺序");
    EXPECT_TRUE(g.isRowHidden(first - 1));
    EXPECT_FALSE(g.isRowHidden(0));
    EXPECT_EQ(g.text(first - 1, 9), "je");
}

TEST_F(FeeFiles, LoadingTheListsTellsTheWindow) {
    QList<FeeFileLists> told;
    feefileviews().listsloaded = [&](project::ProjectSession&, const FeeFileLists& l) { told << l; };
    const FeeFileLists l = loadfylist(s);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().programs, l.programs);
    EXPECT_EQ(told.first().summaries, l.summaries);
}

TEST_F(FeeFiles, ANewProgramIdAvoidsTheSheetAndTheOtherFeeFiles) {
    struct Case {
        QList<int> ids;      // fylist ids of the unit
        QStringList zjbfy;   // programs with rows but no list row
        int expected;        // 0: none free
    } cases[] = {
        {{1, 10, 30, 2}, {}, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 11},                                        // not 10
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18}, {}, 20},        // not 19
        {{1, 25}, {}, 2},                                                             // 26 belongs to others
        {{}, {"1", "10"}, 2},                                                         // 1 is sheet 1's program
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25}, {}, 0},
    };
    int unit = 50;
    for (const Case& c : cases) {
        ++unit;
        for (int id : c.ids) d().execute("INSERT INTO fylist (id, lb, mc, glid) VALUES (?, 1, 'x', ?)", {id, unit});
        for (const QString& fy : c.zjbfy) d().execute("INSERT INTO zjb (glid, fy) VALUES (?, ?)", {unit, fy});
        EXPECT_EQ(newfeefileid(d(), unit).value_or(0), c.expected) << unit;
    }
}

TEST_F(FeeFiles, ListEventsPickAndRenameFiles) {
    // A click on a program shows it; an empty id is program 1.
    EXPECT_EQ(pickfeeprogram(s, ""), "建筑工程");
    EXPECT_EQ(s.curfeefile, 1);
    EXPECT_EQ(pickfeeprogram(s, "10"), "安装工程");
    EXPECT_EQ(s.curfeefile, 10);
    // A rename is stored; an empty name (a cancelled edit) keeps it.
    EXPECT_EQ(renamefeeprogram(s, "2", "钢结构取费"), "钢结构取费");
    EXPECT_EQ(s.curfeefile, 2);
    EXPECT_EQ(renamefeeprogram(s, "2", ""), "钢结构取费");
    EXPECT_EQ(rows("SELECT mc FROM fylist WHERE id = 2 AND glid = 3"), QStringList{"钢结构取费"});
    // A program rename never touches a summary file of the same id.
    EXPECT_EQ(renamefeeprogram(s, "12", "改"), "");
    EXPECT_EQ(rows("SELECT mc FROM fylist WHERE id = 12 AND glid = 3"), QStringList{"附属工程"});

    // A click on a summary shows it; an id that is no number is the default.
    d().execute("INSERT INTO hzb (glid, syid, id, LayerID, mc) VALUES (3, 11, 1, '001', '室外直接费')");
    pickfeesummary(s, "11");
    EXPECT_EQ(s.feesummaryfile, 11);
    const grid::GridData& g = *s.window.mstj(13);
    ASSERT_EQ(g.rowCount(), g.fixedRows() + 1);
    EXPECT_EQ(g.text(g.fixedRows(), 2), "室外直接费");
    pickfeesummary(s, "默认");
    EXPECT_EQ(s.feesummaryfile, 0);
    // The default is renamed through its id-0 row only.
    EXPECT_EQ(renamefeesummary(s, "0", "工程总造价"), "工程总造价");
    EXPECT_EQ(rows("SELECT mc FROM fylist WHERE id = 0 AND glid = 3"), QStringList{"工程总造价"});
    EXPECT_EQ(renamefeesummary(s, "12", " "), "附属工程");
    s.curunit = 4;  // a unit without an id-0 row: nothing is stored
    EXPECT_EQ(renamefeesummary(s, "0", "别名"), "默认取费");
    EXPECT_EQ(rows("SELECT count(*) FROM fylist WHERE mc = '别名'"), QStringList{"0"});
}

// Sheet 1 of unit 3 with a heading, two items, a bill and an item; item 101
// on program 1, whose second rate was just changed from 5 to 8.
struct Separate : FeeFiles {
    grid::GridData& sheet() { return *s.window.mstj(1); }
    grid::GridData& program() { return *s.window.mstj(6); }
    void SetUp() override {
        FeeFiles::SetUp();
        const struct {
            int id;
            const char* lb;
            const char* fy;
        } items[] = {{100, "分部", ""}, {101, "子目", "1"}, {102, "主材", "1"}, {103, "清单", ""}, {104, "子目", ""}};
        sheet().setRowCount(2);
        sheet().setFixedRows(2);
        for (const auto& i : items) {
            d().execute("INSERT INTO tjb (id, glid, bg, lb, fy, zjid) VALUES (?, 3, 1, ?, ?, 1)", {i.id, i.lb, i.fy});
            const int r = sheet().appendRow();
            sheet().setText(r, 3, i.lb);
            sheet().setText(r, 6, i.fy);
            sheet().setText(r, 19, QString::number(i.id));
        }
        s.cursheet = 1;
        s.curfeefile = 1;
        xszjb(s, "1");
        const int rate = program().fixedRows() + 1;  // 管理费
        d().execute("UPDATE zjb SET fl1 = '8' WHERE glid = 3 AND fy = '1' AND \"row\" = 2");
        program().setText(rate, 5, "8");
        program().setCurrentCell(rate, 5);
        s.editoldtext = "5";
    }
    void select(int from, int to) {
        sheet().setCurrentCell(from, 4);
        sheet().setSelectionEnd(to, 4);
    }
    QStringList fees() { return rows("SELECT id, fy, zjid FROM tjb ORDER BY id"); }
};

TEST_F(Separate, SelectedItemsGetTheirOwnCopyOfTheProgram) {
    select(3, 6);  // item, main material, bill, item
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(separatefeefile(s), 13);  // after the largest id below 26: summary 12
    EXPECT_EQ(test::prompts().texts(), QStringList{"是否把当前子目设置为单独取费!"});
    EXPECT_EQ(rows("SELECT mc, lb FROM fylist WHERE id = 13 AND glid = 3"), QStringList{"子目费用文件|1"});
    // The copy keeps the changed rate; the source has its old one back.
    EXPECT_EQ(rows("SELECT \"row\", mc, gs, fl1, fl2 FROM zjb WHERE glid = 3 AND fy = '13' ORDER BY \"row\""),
              (QStringList{"1|直接费|rgf+clf+jxf||", "2|管理费|f1|8|4"}));
    EXPECT_EQ(rows("SELECT fl1 FROM zjb WHERE glid = 3 AND fy = '1' AND \"row\" = 2"), QStringList{"5"});
    // Items move and are repriced; the bill and the heading stay.
    EXPECT_EQ(fees(), (QStringList{"100||1", "101|13|0", "102|13|0", "103||1", "104|13|0"}));
    for (int r : {3, 4, 6}) {
        EXPECT_EQ(sheet().text(r, 6), "13") << r;
        EXPECT_EQ(sheet().foreColor(r, 2), QColor(255, 0, 0)) << r;
    }
    EXPECT_EQ(sheet().text(5, 6), "");
    EXPECT_TRUE(s.feetablesdirty);
    EXPECT_EQ(s.curfeefile, 13);
    EXPECT_EQ(program().text(program().fixedRows() + 1, 5), "8");  // the new program is shown

    // Already on a program of its own: nothing, no question.
    test::prompts().clear();
    select(3, 3);
    EXPECT_EQ(separatefeefile(s), 0);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

TEST_F(Separate, AnUpwardSelectionMovesItsItemsToo) {
    select(6, 3);
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(separatefeefile(s), 13);
    EXPECT_EQ(fees(), (QStringList{"100||1", "101|13|0", "102|13|0", "103||1", "104|13|0"}));
}

TEST_F(Separate, OnlyItemsAskAndNoChangesNothing) {
    select(2, 6);  // a heading
    EXPECT_EQ(separatefeefile(s), 0);
    select(5, 5);  // a bill
    EXPECT_EQ(separatefeefile(s), 0);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    select(3, 3);
    test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(separatefeefile(s), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM fylist WHERE id = 13"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT fl1 FROM zjb WHERE glid = 3 AND fy = '1' AND \"row\" = 2"), QStringList{"8"});
}

TEST_F(Separate, AFailureLeavesEverythingAsItWas) {
    gj::test::runtriggers(d());
    d().execute("CREATE TRIGGER nomove BEFORE UPDATE OF fy ON tjb WHEN NEW.id = 104 "
                "BEGIN SELECT RAISE(ABORT, '拒绝'); END");
    select(3, 6);
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(separatefeefile(s), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM fylist WHERE id = 13"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT count(*) FROM zjb WHERE fy = '13'"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT fl1 FROM zjb WHERE glid = 3 AND fy = '1' AND \"row\" = 2"), QStringList{"8"});
    EXPECT_EQ(fees(), (QStringList{"100||1", "101|1|1", "102|1|1", "103||1", "104||1"}));
    EXPECT_EQ(program().text(program().fixedRows() + 1, 5), "8");
    EXPECT_EQ(sheet().text(3, 6), "1");
    ASSERT_EQ(test::prompts().texts().size(), 2);
    EXPECT_TRUE(test::prompts().shown().last().detail.contains("拒绝"));
}

// Another project file with fee summaries of its own.
struct Import : FeeFiles {
    QString other;
    void SetUp() override {
        FeeFiles::SetUp();
        other = test::tempDir() + QStringLiteral("/别的工程.vxqd");
        {
            db::Database src;
            src.open(other, db::OpenMode::Create);
            project::createprojectdatabase(src);
            src.execute("INSERT INTO gcgl (stid, syid, mc, dek) VALUES (3, '001', '土建', '别的定额'), "
                        "(5, '002', '安装', '演示定额')");
            src.execute("INSERT INTO hzb (glid, syid, id, LayerID, mc, gs, fl, hj, bl) VALUES "
                        "(5, 0, 1, '001', '直接费', '1000', NULL, 0, 'zjf'), "
                        "(5, 0, 2, '002', '规费', 'F1', 10, 0, 'gf'), "
                        "(5, 0, 3, '003', '合计', NULL, NULL, -1, 'hj'), "
                        "(5, 1, 1, '001', '另一汇总', '1', NULL, 0, ''), "
                        "(3, 0, 1, '001', '土建直接费', '7', NULL, 0, '')");
        }
        d().execute("INSERT INTO hzb (glid, syid, id, LayerID, mc, gs) VALUES (3, 12, 1, '001', '原来的', '5'), "
                    "(3, 11, 1, '001', '别的文件', '6')");
        s.feesummaryfile = 12;
        s.libraries.quotalibname = "演示定额";
    }
    QByteArray hash() {
        QFile f(other);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QStringList shown() { return rows("SELECT mc, gs, je FROM hzb WHERE glid = 3 AND syid = 12 ORDER BY LayerID"); }
};

TEST_F(Import, TheSummaryShownIsReplacedByTheOtherFilesDefaultSummary) {
    const QByteArray before = hash();
    ASSERT_TRUE(importfeesummary(s, other)) << test::prompts().texts().join(" | ").toStdString();
    // Unit 5 shares the quota library; its default summary, recalculated.
    EXPECT_EQ(shown(), (QStringList{"直接费|1000|1000", "规费|F1|100", "合计||1100"}));
    EXPECT_EQ(rows("SELECT bl, fl, hj FROM hzb WHERE glid = 3 AND syid = 12 AND mc = '规费'"), QStringList{"gf|10|0"});
    EXPECT_EQ(rows("SELECT mc FROM hzb WHERE glid = 3 AND syid = 11"), QStringList{"别的文件"});
    const grid::GridData& g = *s.window.mstj(13);
    EXPECT_EQ(g.text(g.fixedRows(), 2), "直接费");
    // Read only, and closed again.
    EXPECT_EQ(hash(), before);
    EXPECT_EQ(project::windowslots().sideslot(), nullptr);
    EXPECT_TRUE(test::prompts().texts().isEmpty());

    // Another library: unit 3 of the file.
    s.libraries.quotalibname = "没有这个定额";
    ASSERT_TRUE(importfeesummary(s, other));
    EXPECT_EQ(shown(), QStringList{"土建直接费|7|7"});
}

TEST_F(Import, NothingToTakeOrABadFileChangesNothing) {
    {
        db::Database src;
        src.open(other, db::OpenMode::ReadWrite);
        src.execute("DELETE FROM hzb WHERE syid = 0");
    }
    EXPECT_FALSE(importfeesummary(s, other));
    EXPECT_EQ(test::prompts().texts(), QStringList{"对不起！引用的文件没有相关内容！"});
    EXPECT_EQ(shown(), QStringList{"原来的|5|"});

    test::prompts().clear();
    const QString text = test::tempDir() + QStringLiteral("/不是工程.vxqd");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    EXPECT_FALSE(importfeesummary(s, text));
    EXPECT_EQ(test::prompts().texts().size(), 1);
    EXPECT_EQ(shown(), QStringList{"原来的|5|"});
}

TEST_F(Import, AFailedCopyIsRolledBack) {
    gj::test::runtriggers(d());
    d().execute("CREATE TRIGGER nocopy BEFORE INSERT ON hzb WHEN NEW.mc = '规费' BEGIN SELECT RAISE(ABORT, '拒绝'); END");
    EXPECT_FALSE(importfeesummary(s, other));
    EXPECT_EQ(shown(), QStringList{"原来的|5|"});
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().shown().first().detail.contains("拒绝"));
}

}  // namespace
