// The fee-file lists of a unit: sub-item fee programs with the sheets'
// drop-down list, the fee summary files after the default one, and the
// program shown in the fee-program grid.
#include "calc/fee_files.h"

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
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

}  // namespace
