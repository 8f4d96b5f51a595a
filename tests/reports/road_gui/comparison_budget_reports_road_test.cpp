// The comparison and budget sheets over the priced demo estimate typed
// through the window (app/road_gui/demo_estimate.h), each clicked in the
// report tab's catalogue: every figure against what the project summary
// and fee summary tabs show, each closing line against the lines it
// closes, and every printed base in words.
#include <QHash>
#include <QRegularExpression>

#include "../report_tab.h"

using namespace gj;

namespace {

// A printed base names what it is made of: no code of the formula language.
bool inwords(const QString& base) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return !base.contains(latin);
}

using Row = QHash<QString, QString>;

class SheetReports : public test::ReportTabEstimate {
protected:
    // The data rows of a summary tab (5 the fee summary in grid 13, 7 the
    // project summary in grid 18) as it shows them, each row's cells by the
    // field its column shows.
    QList<Row> tabrows(int tab, int gridindex) {
        window()->sstab1(0)->setCurrentIndex(tab);
        settle();
        grid::GridData& g = data(gridindex);
        const int fields = g.fixedRows() - 1;
        QList<Row> out;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            Row row;
            for (int c = 0; c < g.colCount(); ++c)
                if (!g.text(fields, c).isEmpty()) row.insert(g.text(fields, c), g.text(r, c));
            if (!row.value(QStringLiteral("mc")).isEmpty()) out << row;
        }
        return out;
    }
    QList<Row> feesummary() { return tabrows(5, 13); }
    QList<Row> projectsummary() { return tabrows(7, 18); }
    static double amount(const Row& row, const char* field) {
        return num::val(row.value(QString::fromLatin1(field)));
    }
    static Row named(const QList<Row>& rows, const QString& name) {
        for (const Row& r : rows)
            if (r.value(QStringLiteral("mc")) == name) return r;
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }

    // The report of that title clicked in the report tab's catalogue.
    void open(const char* title) {
        openreporttab();
        ASSERT_TRUE(showreport(QString::fromUtf8(title))) << title;
        ASSERT_FALSE(shownpages().isEmpty()) << title;
    }
    QList<double> numbers(const char* field) {
        QList<double> out;
        for (const QString& v : values(field)) out << num::val(v);
        return out;
    }
    bool headerholds(const QString& text) {
        for (const reports::PageItem* item :
             test::banditems(shownpages(), QStringLiteral("columnheader"), reports::PageItem::Kind::Text))
            if (item->text == text) return true;
        return false;
    }

    // 工程费用横项对比表: the unit's fee summary (默认取费) in the first slot,
    // each line's rate and amount as the fee summary tab shows them, the
    // line's total its amount, its base the words the summary line carries.
    void checkfeecomparison() {
        const QList<Row> summary = feesummary();
        ASSERT_FALSE(summary.isEmpty());
        open("工程费用横项对比表");
        EXPECT_TRUE(headerholds(QStringLiteral("默认取费")));
        const QStringList names = values("名称"), bases = values("计算基数");
        const QList<double> rates = numbers("费率1"), amounts = numbers("金额1"), totals = numbers("合计");
        ASSERT_EQ(names.size(), summary.size());
        for (int i = 0; i < summary.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            EXPECT_EQ(names[i], summary[i].value(QStringLiteral("mc")));
            EXPECT_MONEY_EQ(amounts[i], amount(summary[i], "je"));
            EXPECT_DOUBLE_EQ(rates[i], amount(summary[i], "fl"));
            EXPECT_MONEY_EQ(totals[i], amounts[i]);
            EXPECT_EQ(bases[i], summary[i].value(QStringLiteral("gs1")));
            EXPECT_TRUE(inwords(bases[i])) << bases[i].toStdString();
        }
        EXPECT_GT(totals.last(), 0);
    }

    // 总预算表 as shown, its columns by field.
    struct Budget {
        QStringList kinds, names;
        QList<double> totals, shares, building, installation, equipment, other;
    };
    // 总预算表 opened: each cost row (no ratio or index row) the sum of its
    // parts and named in words; the cost rows adding up to the project
    // summary's `investment` line, column by column to its split, their
    // shares to 100.
    Budget closedbudget(const Row& investment) {
        open("总预算表");
        Budget b{values("类别"),          values("名称"),          numbers("合价"),     numbers("比例"),
                 numbers("建筑工程费"), numbers("安装工程费"), numbers("设备购置费"), numbers("其他费")};
        SCOPED_TRACE(b.names.join(QStringLiteral(" | ")).toStdString());
        double total = 0, share = 0, columns[3] = {0, 0, 0};
        for (int i = 0; i < b.names.size(); ++i) {
            if (!b.kinds[i].isEmpty()) continue;
            SCOPED_TRACE(b.names[i].toStdString());
            EXPECT_MONEY_EQ(b.building[i] + b.installation[i] + b.equipment[i] + b.other[i], b.totals[i]);
            EXPECT_TRUE(inwords(b.names[i]));
            total += b.totals[i];
            share += b.shares[i];
            columns[0] += b.building[i];
            columns[1] += b.installation[i];
            columns[2] += b.equipment[i];
        }
        EXPECT_MONEY_EQ(total, amount(investment, "je"));
        EXPECT_MONEY_EQ(columns[0], amount(investment, "jzf"));
        EXPECT_MONEY_EQ(columns[1], amount(investment, "azf"));
        EXPECT_MONEY_EQ(columns[2], amount(investment, "sbf"));
        EXPECT_NEAR(share, 100, 1e-6);
        return b;
    }

    // 总预算表 of a building unit: its works (sheet 1, no installation from
    // the measures sheet) and what they leave of 工程总投资; the ratio row's
    // 100 and its split as the project summary shows it.
    void checktotalbudget() {
        const QList<Row> summary = projectsummary();
        const double works = amount(feesummary().value(0), "je");
        const Budget b = closedbudget(named(summary, QStringLiteral("工程总投资")));
        SCOPED_TRACE(b.names.join(QStringLiteral(" | ")).toStdString());
        ASSERT_GE(b.names.size(), 3);
        // The works as the sheet totals them (the fee summary's first line).
        EXPECT_MONEY_EQ(b.totals[0], works);
        for (int i = 0; i < b.names.size(); ++i) {
            if (b.kinds[i].isEmpty()) {
                EXPECT_EQ(b.installation[i], 0) << b.names[i].toStdString();
            }
        }
        const qsizetype ratio = b.kinds.indexOf(QStringLiteral("比例"));
        ASSERT_GE(ratio, 0);
        EXPECT_EQ(b.totals[ratio], 100);
        EXPECT_MONEY_EQ(b.building[ratio], amount(named(summary, b.names[ratio]), "jzf"));
    }

    // 编制年价差计算表 and its 明细: each line's base named, the closing line
    // the sum of the lines above it and the price difference the project
    // summary shows inside its total.
    void checkpricedifferences() {
        const double shown = amount(named(projectsummary(), QStringLiteral("其中：价差")), "je");
        for (const char* title : {"编制年价差计算表", "编制年价差计算表明细"}) {
            SCOPED_TRACE(title);
            open(title);
            const QStringList names = values("名称"), bases = values("计算基数");
            const QList<double> amounts = numbers("金额");
            ASSERT_EQ(names.size(), 4);
            EXPECT_EQ(bases, (QStringList{"人工价差", "材料价差", "机械价差", ""}));
            EXPECT_EQ(names.last(), QStringLiteral("价差合计"));
            EXPECT_MONEY_EQ(amounts[0] + amounts[1] + amounts[2], amounts[3]);
            EXPECT_MONEY_EQ(amounts[3], shown);
        }
    }

    // Every base any report of the catalogue prints, each clicked in turn:
    // in words.
    void everybaseinwords() {
        openreporttab();
        for (QTreeWidgetItem* item : reportnodes()) {
            SCOPED_TRACE(item->text(0).toStdString());
            click(item);
            for (const char* field : {"计算基础", "计算基数"}) {
                if (!report().column(QString::fromUtf8(field))) continue;
                for (const QString& base : values(field)) EXPECT_TRUE(inwords(base)) << base.toStdString();
            }
        }
    }

    // The priced estimate of a building template, its comparison and budget
    // sheets each checked.
    void checkbuildingtemplate(bool bills) {
        pricedestimate(bills);
        if (HasFatalFailure()) return;
        checkfeecomparison();
        checktotalbudget();
        checkpricedifferences();
        openreporttab();
        EXPECT_FALSE(showreport(QStringLiteral("费用预算表")));
    }
};

// The comparison and budget sheets of the bill template and of the quota
// budget, and no fee budget: their units have no length to state
// investment per km of.
TEST_F(SheetReports, TheBillEstimatesComparisonAndBudgetSheetsAddUp) { checkbuildingtemplate(true); }

TEST_F(SheetReports, TheQuotaBudgetsComparisonAndBudgetSheetsAddUp) { checkbuildingtemplate(false); }

// 项目造项横项对比表 over two units (the first copied with 复制工程 and
// 粘贴工程, a quantity of the copy changed, 汇总计算): a slot per unit, each
// line's amount as that unit's project summary tab shows it, the ratio
// row's 100 among them; a line's total the sum of its units, the ratio
// row's 100, the index row's (单位投资, each unit's over its own size) none;
// the bases in words.
TEST_F(SheetReports, TheCostComparisonPrintsEachUnitsProjectSummary) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    const QList<Row> first = projectsummary();
    clickunit(QStringLiteral("演示单位工程"));
    unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");
    unittreemenu(QStringLiteral("演示单位工程"), "Toolpase");
    clickunit(QStringLiteral("演示单位工程"), 1);
    const qint64 copy = *session()->curunit;
    ASSERT_NE(copy, unit);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 dig =
        qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'A1-5'").arg(copy)));
    typeat(1, rowat(1, dig), 8, QStringLiteral("200"));
    recalculate();
    const QList<Row> second = projectsummary();
    ASSERT_EQ(second.size(), first.size());
    ASSERT_NE(amount(named(second, QStringLiteral("工程总投资")), "je"),
              amount(named(first, QStringLiteral("工程总投资")), "je"));

    open("项目造项横项对比表");
    EXPECT_EQ(report().column(QStringLiteral("金额1"))->title, QStringLiteral("演示单位工程"));
    EXPECT_TRUE(report().column(QStringLiteral("金额2"))->visible);
    EXPECT_FALSE(report().column(QStringLiteral("金额3"))->visible);
    const QStringList names = values("名称"), bases = values("计算基数");
    const QList<double> a1 = numbers("金额1"), a2 = numbers("金额2"), totals = numbers("金额");
    ASSERT_EQ(names.size(), first.size());
    for (int i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(names[i], first[i].value(QStringLiteral("mc")));
        EXPECT_MONEY_EQ(a1[i], amount(first[i], "je"));
        EXPECT_MONEY_EQ(a2[i], amount(second[i], "je"));
        if (names[i].contains(QStringLiteral("比例")))
            EXPECT_EQ(totals[i], 100);
        else if (names[i].contains(QStringLiteral("单位投资")))
            EXPECT_TRUE(values("金额")[i].trimmed().isEmpty()) << "an index of each unit summed: " << totals[i];
        else
            EXPECT_MONEY_EQ(totals[i], a1[i] + a2[i]);
        EXPECT_TRUE(inwords(bases[i])) << bases[i].toStdString();
    }
    EXPECT_EQ(a1[names.indexOf(QStringLiteral("各项费用比例(%)"))], 100);
    EXPECT_EQ(bases[names.indexOf(QStringLiteral("工程费用小计"))],
              QStringLiteral("建筑工程费+安装工程费+设备购置费"));
    EXPECT_EQ(bases[names.indexOf(QStringLiteral("工程总投资"))], QStringLiteral("工程费用小计"));
}

// A project made before the fee lines carried their bases in words (the
// words column gs1 emptied in its fee summary, measure, fee and
// price-difference tables and project summary): every report that prints a
// base names it from the names the project holds for its variables and
// lines, and no report of the catalogue prints a code.
TEST_F(SheetReports, AProjectWithoutBasesInWordsPrintsThemNamed) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    for (const char* table : {"hzb", "csxmb", "qtcsf", "qtgzf", "jzjc", "xmb"})
        session()->projectdb->execute(QStringLiteral("UPDATE %1 SET gs1 = NULL").arg(QLatin1String(table)));
    const QHash<QString, QString> summary{
        {QStringLiteral("分部分项工程费"), QStringLiteral("分部分项合计")},
        {QStringLiteral("措施项目费"), QStringLiteral("单价措施项目费+总价措施项目费+其他措施费")},
        {QStringLiteral("税金"), QStringLiteral("分部分项工程费+措施项目费+其他项目费+规费")},
        {QStringLiteral("工程造价"), QStringLiteral("分部分项工程费至税金之和")}};
    const QHash<QString, QString> measures{
        {QStringLiteral("安全文明施工费"), QStringLiteral("分部分项合计+单价措施项目费")},
        {QStringLiteral("已完工程及设备保护费"), QStringLiteral("分部分项合计+单价措施项目费")}};
    const struct {
        const char *report, *name, *base;
        const QHash<QString, QString>& words;
    } cases[] = {{"单位工程费用汇总表", "项目名称", "计算基础", summary},
                 {"单位工程汇总表", "名称", "计算基础", summary},
                 {"工程费用横项对比表", "名称", "计算基数", summary},
                 {"措施项目清单计价表", "项目名称", "计算基础", measures},
                 {"编制年价差计算表", "名称", "计算基数", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        open(c.report);
        const QStringList names = values(c.name), bases = values(c.base);
        ASSERT_EQ(names.size(), bases.size());
        int named = 0;
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(inwords(bases[i])) << names[i].toStdString() << ": " << bases[i].toStdString();
            if (!c.words.contains(names[i])) continue;
            EXPECT_EQ(bases[i], c.words.value(names[i])) << names[i].toStdString();
            ++named;
        }
        EXPECT_EQ(named, c.words.size());
    }
    everybaseinwords();
}

// A substation budget (a copy of the power template opened as a project),
// a foundation typed under its building works (sheet 1) and a steel frame
// under its installation works (sheet 10), 汇总计算: 总预算表 puts the
// building works under 建筑工程费 in the line of their heading (主要生产工程)
// and the installation works under 安装工程费 in the line of theirs (主变压器
// 系统, a name the building sheet does not give a heading), and closes on
// the project summary's investment; every report of the catalogue that
// prints a base prints it in words.
TEST_F(SheetReports, ASubstationsTotalBudgetSplitsBuildingAndInstallationWorks) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    opentemplatecopy(QStringLiteral("变电预算模板"), test::tempDir() + QStringLiteral("/演示变电站.vxqd"));
    if (HasFatalFailure()) return;
    const auto works = [&](int sheet) {
        return qint64(number(
            QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = %2 AND lb = '工程'").arg(unit).arg(sheet)));
    };
    // Each item under the first heading of its sheet (一、主要生产工程, 一、主变压器系统).
    const auto firstheading = [&](int sheet) {
        return qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = %2 AND lb = '分部' ORDER BY syid")
                                 .arg(unit)
                                 .arg(sheet)));
    };
    const auto typedunder = [&](int sheet, const char* code, double quantity) {
        window()->sstab1(0)->setCurrentIndex(sheet == 1 ? 1 : 2);
        settle();
        ASSERT_GT(firstheading(sheet), 0) << sheet;
        quota(sheet, firstheading(sheet), code, quantity);
    };
    for (const auto& [sheet, code, quantity] : {std::tuple{1, "YT2-2", 2.0}, std::tuple{1, "YT2-1", 10.0},
                                                 std::tuple{10, "YT1-2", 0.5}, std::tuple{10, "YT3-1", 5.0}}) {
        typedunder(sheet, code, quantity);
        if (HasFatalFailure()) return;
    }
    recalculate();
    const auto sheettotal = [&](int sheet) {
        return number(QStringLiteral("SELECT hj FROM tjb WHERE id = %1").arg(works(sheet)));
    };
    const double building = sheettotal(1), installed = sheettotal(10);
    ASSERT_GT(building, 0);
    ASSERT_GT(installed, 0);
    const Budget b = closedbudget(named(projectsummary(), QStringLiteral("工程静态投资")));
    SCOPED_TRACE(b.names.join(QStringLiteral(" | ")).toStdString());
    ASSERT_GE(b.names.size(), 2);
    // The building works in their heading's line, the installation works
    // in theirs.
    EXPECT_EQ(b.names[0], QStringLiteral("主要生产工程"));
    EXPECT_MONEY_EQ(b.building[0], building);
    EXPECT_MONEY_EQ(b.installation[0], 0);
    EXPECT_MONEY_EQ(b.totals[0], building);
    const qsizetype transformer = b.names.indexOf(QStringLiteral("主变压器系统"));
    ASSERT_GT(transformer, 0);
    EXPECT_MONEY_EQ(b.building[transformer], 0);
    EXPECT_MONEY_EQ(b.installation[transformer], installed);
    EXPECT_MONEY_EQ(b.totals[transformer], installed);

    everybaseinwords();
}

}  // namespace
