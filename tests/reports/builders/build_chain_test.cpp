// The chain of titled builders: which steps a report goes through, by its
// title, query words, fields, options and flag, in the chain's order.
#include "reports/builders/build_chain.h"

#include "builder_fixture.h"
#include "platform/common/program_state.h"

using namespace gj;

namespace {

// Runs the chain of builders over a buffer of a single data row and checks, by the numbers the
// context collects in stepsrun, which steps a report goes through and in what order. Session,
// report, buffer and context are members of the fixture, and each call of run() replaces the last
// three, so the reference it returns is good only until the next call. Session settings are made
// before run(), changes to the context between run() and buildchain().
class Chain : public test::BuilderFixture {};

// Neighbouring cases mostly differ in one input, so the step that comes or goes shows its
// condition. For example, 分析表 with flag 1, option 7 and both 类别 and 人工消耗量 gives 14, 15, 16, 17;
// supplementmode -1 alone takes out 15, and dropping 类别 leaves only 15.
TEST_F(Chain, StepsRunByTitleQueryFieldsOptionsAndFlag) {
    struct Case {
        const char* what;
        QString title, query;
        int flag;
        QStringList fields;
        // Indexes into the session's optionflags, not values; an index left out means the option
        // is off.
        QList<int> options;
        // The cells stand in the order of fields. Their content matters too: ZJF under 计算方法 gives
        // steps 2 and 4, zjf+1 only 4.
        QStringList firstrow;
        // Kept in the order of running, which need not be ascending: the grouped resource summary
        // expects 14 before 13.
        QList<int> steps;
        int supplementmode = 0;
    } cases[] = {
        {"no step applies", "工料机汇总表", "select * from rcj", 0, {"编码", "名称"}, {}, {"A", "b"}, {}},
        {"年价差 and 费用预算表: 3, 5, 7", "编制年价差计算表 费用预算表", "select * from zjb", 0, {"名称"}, {}, {"x"},
         {3, 5, 7}},
        {"class names skip the price-difference totals", "汇总工料机", "select rcjsl.shl from cjb", 0,
         {"类别名称", "名称"}, {}, {"1", "x"}, {12}},
        {"without 类别名称 the totals run", "汇总工料机", "select rcjsl.shl from cjb", 0, {"名称"}, {}, {"x"}, {13}},
        {"consumption with classes: regrouping, quota lines, resource and fee lines", "分析表",
         "select cjb.mc from cjb", 1, {"名称", "类别", "人工消耗量", "分类"}, {7}, {"x", "1", "1", "1"},
         {14, 15, 16, 17}},
        {"consumption without classes goes to the quota lines", "分析表", "select cjb.mc from cjb", 1,
         {"名称", "人工消耗量", "分类"}, {7}, {"x", "1", "1"}, {15}},
        {"no quota lines for a supplementary item", "分析表", "select cjb.mc from cjb", 1,
         {"名称", "类别", "人工消耗量", "分类"}, {7}, {"x", "1", "1", "1"}, {14, 16, 17}, -1},
        {"option 7 off: no quota lines", "分析表", "select cjb.mc from cjb", 1, {"名称", "类别", "人工消耗量"}, {},
         {"x", "1", "1"}, {14, 16, 17}},
        {"without consumption no quota lines", "分析表", "select cjb.mc from cjb", 1, {"名称", "类别"}, {7},
         {"x", "1"}, {16, 17}},
        {"option 9: no fee lines", "分析表", "select cjb.mc from cjb", 1, {"名称", "类别"}, {9}, {"x", "1"}, {16}},
        {"不带取费: no fee lines", "分析表(不带取费)", "select cjb.mc from cjb", 1, {"名称", "类别"}, {}, {"x", "1"},
         {16}},
        {"flag clear: no resource lines", "分析表", "select cjb.mc from cjb", 0, {"名称", "类别"}, {}, {"x", "1"},
         {}},
        {"a resource summary of the unit: grouped, then its groups headed, no bill lines",
         "分部分项工料机汇总表(主材设备)", "select rcjsl.id1 as 分类,cjb.cjlb as 类别 from rcjsl inner join cjb", 1,
         {"名称", "类别", "消耗量", "分类"}, {7, 11}, {"x", "2", "1", ""}, {14, 13}},
        {"the same read without its work table: the class totals alone", "分部分项工料机汇总表(主材设备)",
         "select rcjsl.id1 as 分类,cjb.cjlb as 类别 from rcjsl inner join cjb", 0, {"名称", "类别", "消耗量", "分类"},
         {7, 11}, {"x", "2", "1", ""}, {13}},
        {"origin split", "工料机汇总表", "select mc as 名称,lb as 来源 from rcj", 0, {"名称", "类别", "来源"}, {},
         {"x", "1", "1"}, {13, 18}},
        {"first lines", "材料表", "select mc+$(10) as 名称 from cjb", 0, {"名称"}, {}, {"x"}, {19}},
        {"exact layout title", "分部分项工程量清单综合单价分析表", "select * from tjb", 0,
         {"编码", "名称", "工作内容", "类别"}, {}, {"", "", "", ""}, {20}},
        {"a title that only contains the layout's is no layout", "分部分项工程量清单综合单价分析表 ",
         "select * from tjb", 0, {"编码", "名称", "工作内容", "类别"}, {}, {"", "", "", ""}, {}},
        {"bill fields need 分类 of the clear list", "清单综合单价分析表", "select * from tjb", 0, {"分类", "名称"}, {},
         {"", ""}, {1}},
        {"with the flag set 分类 is the 索引", "清单综合单价分析表", "select * from tjb", 1, {"分类", "名称"}, {},
         {"", ""}, {}},
        {"provisional total: 计算方法 of row 1 is zjf in any case", "单位工程汇总表", "select * from hzb", 0,
         {"计算方法", "暂估价"}, {}, {"ZJF", ""}, {2, 4}},
        {"a longer 计算方法 is not zjf", "单位工程汇总表", "select * from hzb", 0, {"计算方法", "暂估价"}, {},
         {"zjf+1", ""}, {4}},
        {"budget with fees and row dressing", "预算书", "select * from tjb", 0, {"索引", "名称"}, {27},
         {"1", "x"}, {6, 8}},
        {"a query reading cjb has no budget fees", "预算书", "select * from tjb,cjb", 0, {"索引", "名称"}, {27},
         {"1", "x"}, {8}},
        {"total budget, zero fee rows", "总预算表", "select * from csxmb", 0, {"金额"}, {2}, {"0"}, {10, 11}},
        {"project summary rows", "费用表(带项目汇总)", "select * from hzb", 0, {"名称"}, {}, {"x"}, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One session serves all cases, so without this an option 7 of an earlier case would still
        // be on in the case that tests it off.
        s->optionflags.fill(0);
        for (int o : c.options) s->optionflags[size_t(o)] = -1;
        reports::BuildContext& x = run(c.title, c.query, c.flag, c.fields, {c.firstrow});
        // Set on the finished context, since run() has no parameter for it, and before the chain
        // reads it.
        x.supplementmode = c.supplementmode;
        reports::buildchain(x);
        EXPECT_EQ(x.stepsrun, c.steps);
        // With no step run the row must come out as it went in, with none added; rows() would also
        // show a hidden row by its "~".
        if (c.steps.isEmpty()) {
            EXPECT_EQ(rows(), QStringList{c.firstrow.join(QLatin1Char('|'))});
        }
    }
}

// A run changes its own copies only: the window's fee program and the
// program's class names stay as they were for the next report.
TEST_F(Chain, ARunLeavesTheWindowsAndTheProgramsStateAlone) {
    // The bill's fy 7 is the fee program the run is to take up, while curfeefile starts at 2, so a
    // write back to the window would show.
    d().execute("INSERT INTO tjb (id, glid, id1, lb, delb, fy, gcl, hj, xs) VALUES (1, 3, 1, '清单', 2, '7', 1, 10, 1)");
    d().execute("INSERT INTO zjb (glid, fy, row, mc1, mc, fl1) VALUES (3, '7', 1, 'A', '管理费', '10')");
    s->curfeefile = 2;
    // A copy by value; a reference would change along with the state and the comparison below
    // could not fail.
    const common::CostNames before = common::programstate().costnames;
    reports::BuildContext& x = run("分析表", "select cjb.mc from cjb", 1, {"名称", "类别", "分类"}, {{"砂", "2", "1"}});
    x.costnames[2] = "材料(本表)";
    reports::buildchain(x);
    EXPECT_EQ(x.feeprogram, 7);
    EXPECT_EQ(s->curfeefile, 2);
    EXPECT_EQ(common::programstate().costnames, before);
    // The second row was added by the chain, which shows that the run did work and did not leave
    // the state alone merely by doing nothing.
    EXPECT_EQ(column("类别"), (QStringList{"2", ""}));
}

}  // namespace
