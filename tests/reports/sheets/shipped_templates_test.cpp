// The shipped templates whose rows a sheet makes: each runs on the demo
// project, declares its query's columns as its fields, and comes out of
// its sheet as a cost engineer reads it.
#include <gtest/gtest.h>

#include "prices/resource_summary.h"
#include "reports/field_positions.h"
#include "reports/query_rewrite.h"
#include "reports/report_records.h"
#include "reports/sheets/report_sheets.h"
#include "sheets_fixture.h"

using namespace gj;
using namespace gj::reports;
using gj::test::columncells;
using gj::test::rowtext;

namespace {

class ShippedTemplates : public test::ProjectSheets {
protected:
    grid::GridData& msbb() { return s->window.msbb(); }

    // Loads a shipped template and runs its query for unit 3 into the row
    // buffer; the header must be the template's fields in their order.
    void runquery(const QString& name) {
        ASSERT_TRUE(report.loadfromfile(test::dataBuild() + "/报表文件/" + name + ".vxbb")) << name.toStdString();
        RewrittenQuery q = fjgcsy(report.query(), report, 3, report.title());
        ASSERT_TRUE(q.unknown.isEmpty());
        int flag = 0;
        ASSERT_TRUE(fetchreportrecords(*s, report, q.query, flag).has_value()) << q.query.toStdString();
        QStringList header, fields;
        for (int c = 1; c < msbb().colCount(); ++c) header << msbb().text(0, c);
        for (int f = 0; f < report.fieldcount(); ++f) fields << report.fieldname(f);
        ASSERT_EQ(header, fields) << name.toStdString();
    }
    FieldPositions positions() {
        QStringList header;
        for (int c = 1; c < msbb().colCount(); ++c) header << msbb().text(0, c);
        return findfieldpositions(report, header, 0);
    }
};

TEST_F(ShippedTemplates, ProjectSummaryNumbersTheSingleWorksAndTheirUnits) {
    runquery("工程项目汇总表");
    sheetnumbering(msbb());
    EXPECT_EQ(columncells(msbb(), "名称"), (QStringList{"演示工程", "演示单项工程", "演示单位工程"}));
    EXPECT_EQ(columncells(msbb(), "编号"), (QStringList{"", "一", "1"}));
}

TEST_F(ShippedTemplates, CostComparisonShowsTheUnitWithATotal) {
    d().execute("UPDATE xmb SET je = 1000 * id WHERE glid = 3");
    runquery("项目造项横项对比表");
    EXPECT_EQ(sheetcostcompare(*s, msbb(), report), QString());
    EXPECT_EQ(report.column("金额1")->title, "演示单位工程");
    EXPECT_FALSE(report.column("金额2")->visible);
    EXPECT_EQ(columncells(msbb(), "金额1").mid(0, 3), (QStringList{"1000", "2000", "3000"}));
    EXPECT_EQ(columncells(msbb(), "金额").mid(0, 3), (QStringList{"1000", "2000", "3000"}));
}

class ShippedPowerLine : public ShippedTemplates {
protected:
    ShippedPowerLine() { templatename = "演示送电线路"; }
};

TEST_F(ShippedPowerLine, MachineShiftPricesSplitIntoTheirParts) {
    ASSERT_TRUE(prices::rcj(*s, 1));
    runquery("机械台班单价计算表");
    sheetmachineshift(*s, msbb());
    const int row = msbb().findRow("302001", 1, 1);
    ASSERT_GT(row, 0);
    // 264.7 = depreciation 35 + repair 8 + dismantling 15 + labour 138 +
    // maintenance 30 and power 38.7 (with the fuel): nothing else.
    EXPECT_EQ(rowtext(msbb(), row).section('|', 4), "264.7|35|8|15|138|68.7|0");
}

TEST_F(ShippedPowerLine, TotalBudgetPutsTheHeadingsBeforeTheRatioAndIndexRows) {
    runquery("总预算表");
    const int queryrows = msbb().rowCount() - 1;
    ASSERT_EQ(queryrows, 2);  // the ratio and index rows of the project summary
    report.setparameter("XZZJ", "100000");
    report.setparameter("JZMJ", "100");
    sheettotalbudget(*s, msbb(), report, positions());
    // The template's option 29 leaves the whole project out: its two
    // divisions, numbered by their prefixes, then the query's rows.
    ASSERT_NE(s->optionflags[29], 0);
    EXPECT_EQ(columncells(msbb(), "名称"), (QStringList{"基础工程", "终端配电房", "各项费用比例(%)", "单位投资(元/m2)"}));
    EXPECT_EQ(columncells(msbb(), "序号").mid(0, 2), (QStringList{"一", "二"}));
    EXPECT_EQ(columncells(msbb(), "合价")[2], "100");
}

TEST_F(ShippedPowerLine, ResourceSummaryWithClassNames) {
    ASSERT_TRUE(prices::rcj(*s, 1));
    runquery("汇总工料机表");
    ASSERT_GT(msbb().rowCount(), 1);
    sheetclassnames(msbb(), positions().at("类别名称"));
    // Every class code of the summary became its name.
    for (const QString& n : columncells(msbb(), "类别名称"))
        EXPECT_TRUE(QStringList({"人工", "材料", "机械", "主材", "设备", "7", "8"}).contains(n)) << n.toStdString();
}

}  // namespace
