// The shipped templates whose rows a sheet makes: each runs on the demo
// project, declares its query's columns as its fields, and comes out of
// its sheet as a cost engineer reads it.
#include <gtest/gtest.h>

#include "prices/resource_summary.h"
#include "project/info_pages.h"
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
    // Through the record engine the sheet its title names runs too; without
    // it the buffer holds the query's rows only, for the sheets the builder
    // chain runs.
    void runquery(const QString& name, bool engine = true) {
        ASSERT_TRUE(report.loadfromfile(test::dataBuild() + "/报表文件/" + name + ".vxbb")) << name.toStdString();
        RewrittenQuery q = fjgcsy(report.query(), report, 3, report.title());
        ASSERT_TRUE(q.unknown.isEmpty());
        if (engine) {
            int flag = 0;
            ASSERT_TRUE(fetchreportrecords(*s, report, q.query, flag).has_value()) << q.query.toStdString();
        } else {
            const auto data = project::runpagequery(d(), q.query);
            ASSERT_TRUE(data.has_value()) << q.query.toStdString();
            test::fillbuffer(msbb(), data->columns);
            msbb().setRowCount(int(data->rows.size()) + 1);
            for (int r = 0; r < data->rows.size(); ++r)
                for (int c = 0; c < data->rows[r].size(); ++c)
                    if (!data->rows[r][c].isNull()) msbb().setText(r + 1, c + 1, data->rows[r][c].toString());
        }
        QStringList header, fields;
        for (int c = 1; c < msbb().colCount(); ++c) header << msbb().text(0, c);
        for (int f = 0; f < report.fieldcount(); ++f) fields << report.fieldname(f);
        ASSERT_EQ(header, fields) << name.toStdString();
    }
    // A field of every record handed to the report.
    QStringList handed(const QString& field) {
        QStringList out;
        for (int r = 0; r < report.recordcount(); ++r) out << report.value(r, report.fieldindex(field)).toString();
        return out;
    }
    FieldPositions positions() {
        QStringList header;
        for (int c = 1; c < msbb().colCount(); ++c) header << msbb().text(0, c);
        return findfieldpositions(report, header, 0);
    }
};

TEST_F(ShippedTemplates, ProjectSummaryNumbersTheSingleWorksAndTheirUnits) {
    runquery("工程项目汇总表");
    EXPECT_EQ(handed("名称"), (QStringList{"演示工程", "演示单项工程", "演示单位工程"}));
    EXPECT_EQ(handed("编号"), (QStringList{"", "一", "1"}));
}

TEST_F(ShippedTemplates, CostComparisonShowsTheUnitWithATotal) {
    d().execute("UPDATE xmb SET je = 1000 * id WHERE glid = 3");
    runquery("项目造项横项对比表");
    EXPECT_EQ(report.column("金额1")->title, "演示单位工程");
    EXPECT_FALSE(report.column("金额2")->visible);
    EXPECT_EQ(handed("金额1").mid(0, 3), (QStringList{"1000", "2000", "3000"}));
    EXPECT_EQ(handed("金额").mid(0, 3), (QStringList{"1000", "2000", "3000"}));
}

class ShippedPowerLine : public ShippedTemplates {
protected:
    ShippedPowerLine() { templatename = "演示送电线路"; }
};

TEST_F(ShippedPowerLine, MachineShiftPricesSplitIntoTheirParts) {
    ASSERT_TRUE(prices::rcj(*s, 1));
    runquery("机械台班单价计算表");
    const int row = msbb().findRow("302001", 1, 1);
    ASSERT_GT(row, 0);
    // 264.7 = depreciation 35 + repair 8 + dismantling 15 + labour 138 +
    // maintenance 30 and power 38.7 (with the fuel): nothing else.
    EXPECT_EQ(rowtext(msbb(), row).section('|', 4), "264.7|35|8|15|138|68.7|0");
}

TEST_F(ShippedPowerLine, TotalBudgetPutsTheHeadingsBeforeTheRatioAndIndexRows) {
    runquery("总预算表", false);
    const int queryrows = msbb().rowCount() - 1;
    ASSERT_EQ(queryrows, 2);  // the ratio and index rows of the project summary
    report.setparameter("XZZJ", "100000");
    report.setparameter("JZMJ", "100");
    sheettotalbudget(*s, msbb(), report, positions());
    // The template's option 29 leaves the whole project out: its two
    // divisions, numbered by their prefixes, what they leave of the
    // investment, then the query's rows.
    ASSERT_NE(s->optionflags[29], 0);
    EXPECT_EQ(columncells(msbb(), "名称"),
              (QStringList{"基础工程", "终端配电房", "其他费用", "各项费用比例(%)", "单位投资(元/km)"}));
    EXPECT_EQ(columncells(msbb(), "序号").mid(0, 3), (QStringList{"一", "二", ""}));
    const QStringList totals = columncells(msbb(), "合价");
    EXPECT_DOUBLE_EQ(totals[0].toDouble() + totals[1].toDouble() + totals[2].toDouble(), 100000);
    EXPECT_EQ(totals[3], "100");
}

TEST_F(ShippedPowerLine, ResourceSummaryWithClassNames) {
    ASSERT_TRUE(prices::rcj(*s, 1));
    runquery("汇总工料机表", false);
    ASSERT_GT(msbb().rowCount(), 1);
    sheetclassnames(msbb(), positions().at("类别名称"));
    // Every class code of the summary became its name.
    for (const QString& n : columncells(msbb(), "类别名称"))
        EXPECT_TRUE(QStringList({"人工", "材料", "机械", "主材", "设备", "7", "8"}).contains(n)) << n.toStdString();
}

}  // namespace
