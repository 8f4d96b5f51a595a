// The estimate of demo_estimate.h, typed into each shipped demo template
// through the program's own widgets, priced with 普工 bought dearer, and
// every line of the fee summary and of the project summary checked to the
// cent against figures worked by hand.
//
// Quota prices per unit of each quota, the library's 基价 (A6-2*2 twice
// A6-2's 163.30 / 157.97 / 14.83), and the labour at 普工 110:
//            人工      材料      机械   | 人工 at 110
//   A1-5   3995.56     0.00      6.09  | 4722.76  (40.4 普工 + 2.02 技工 × 138)
//   A1-21   184.00    54.00   7749.58  |  220.00  (8.45 × 875.50 + 0.6 × 586.00)
//   A6-8   2507.46  7359.90     76.55  | 2637.06
//   A6-1   1093.42   696.22     56.01  | 1149.94
//   A6-2*2  326.60   315.94     29.66  |  343.52
//   A9-4   1950.40   335.25      0.00  | 2051.20
//   A9-5   1427.38   660.40      0.00  | 1501.18
//   A10-1  1427.38   310.09     79.37  | 1501.18
// 企业管理费 15 % and 利润 10 % of 定额人工 + 定额机械 a unit, each to the cent
// (A1-5: 4001.65 → 600.25 and 400.17); they do not move with the market
// price. 普工 used: 124.036 工日 (103.536 on sheet 1, 20.5 on the
// scaffold), so the labour price difference is 124.036 × 18 = 2232.648 →
// 2232.65, rounded once. 规费 on 定额人工 20867.26 + 7136.90 = 28004.16:
// 20 % 5600.83, 8 % 2240.33.
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>
#include <vector>

#include "../../exchange/bidxml/bid_fixture.h"
#include "demo_estimate.h"
#include "exchange/bidxml/bid_export.h"
#include "exchange/forms/frmdcgdbs.h"
#include "platform/numbers/numbers.h"
#include "project/info_pages.h"
#include "sheet/row_order.h"
#include "support/folder_opener.h"
#include "support/modal_dialog.h"

using namespace gj;

namespace {

// An item as priced: its 单价 and 合价.
struct Priced {
    const char* code;
    double dj, hj;
};
// A line of a fee table or of the fee summary: its amount.
struct Amount {
    const char* table;
    const char* layer;
    const char* what;
    double je;
};
// A row of the project summary: its amount and its split into building,
// equipment, installation and other cost, as the grid shows them.
struct Split {
    int id;
    const char* what;
    double je, jzf, sbf, azf, qsf;
};

class DemoEstimateRoad : public test::DemoEstimate {
protected:
    // Each item's stored 单价 and 合价, and the sheet's row: the same price
    // and total shown, and the parts shown (`parts`, the columns of those
    // fields) adding up to the price shown.
    void checkitems(const std::vector<Priced>& items, const QStringList& parts) {
        for (const Priced& p : items) {
            SCOPED_TRACE(p.code);
            const qint64 id = qint64(
                number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = '%2'").arg(unit).arg(p.code)));
            const int sheet = int(number(QStringLiteral("SELECT bg FROM tjb WHERE id = %1").arg(id)));
            EXPECT_MONEY_EQ(number(QStringLiteral("SELECT dj FROM tjb WHERE id = %1").arg(id)), p.dj);
            EXPECT_MONEY_EQ(number(QStringLiteral("SELECT hj FROM tjb WHERE id = %1").arg(id)), p.hj);
            window()->sstab1(0)->setCurrentIndex(sheet == 1 ? 1 : 2);
            settle();
            const int row = rowat(sheet, id);
            ASSERT_GE(row, 0);
            auto shown = [&](const QString& field) {
                const int col = int(number(
                    QStringLiteral("SELECT col FROM bg WHERE bgid = %1 AND gs = '%2'").arg(sheet).arg(field)));
                EXPECT_GT(col, 0) << field.toStdString();
                return data(sheet).text(row, col).toDouble();
            };
            EXPECT_MONEY_EQ(shown(QStringLiteral("dj")), p.dj);
            EXPECT_MONEY_EQ(shown(QStringLiteral("hj")), p.hj);
            double sum = 0;
            for (const QString& f : parts) sum += shown(f);
            EXPECT_MONEY_EQ(sum, p.dj) << "the parts shown: " << parts.join('+').toStdString();
        }
    }

    // The amounts stored, and for the fee summary also the amounts its grid
    // shows.
    void checkamounts(const std::vector<Amount>& amounts) {
        grid::GridData& summary = data(13);
        int jecol = -1;
        for (int c = 0; c < summary.colCount(); ++c)
            if (summary.text(summary.fixedRows() - 1, c) == QStringLiteral("je")) jecol = c;
        ASSERT_GE(jecol, 0);
        for (const Amount& a : amounts) {
            const bool hzb = QLatin1String(a.table) == QLatin1String("hzb");
            const QString scope = hzb ? QStringLiteral("glid = %1 AND syid = 0").arg(unit)
                                      : QStringLiteral("syid = %1").arg(unit);
            EXPECT_MONEY_EQ(number(QStringLiteral("SELECT je FROM %1 WHERE %2 AND LayerID = '%3'")
                                       .arg(QLatin1String(a.table), scope, QLatin1String(a.layer))),
                            a.je)
                << a.what;
            if (!hzb) continue;
            const QString stid = text(QStringLiteral("SELECT stid FROM hzb WHERE %1 AND LayerID = '%2'")
                                          .arg(scope, QLatin1String(a.layer)));
            const int row = summary.findRow(stid, summary.fixedRows(), summary.colCount() - 1);
            ASSERT_GE(row, 0) << a.what;
            EXPECT_EQ(summary.text(row, 2), QString::fromUtf8(a.what));
            EXPECT_MONEY_EQ(summary.text(row, jecol).toDouble(), a.je) << a.what << " as shown";
            // The whole amount is readable in its column.
            grid::GridView* view = window()->mstj(13);
            EXPECT_GE(view->columnWidth(jecol), view->fontMetrics().horizontalAdvance(summary.text(row, jecol)))
                << a.what << " cut";
        }
    }

    // The project summary as its grid shows it, row by row, and as stored
    // (the ratio row's 100 stands in the grid only).
    void checksummary(const std::vector<Split>& rows) {
        grid::GridData& g = data(18);
        const int names = g.fixedRows() - 1;
        auto column = [&](const char* field) {
            for (int c = 0; c < g.colCount(); ++c)
                if (g.text(names, c) == QLatin1String(field)) return c;
            ADD_FAILURE() << "no column " << field;
            return 0;
        };
        ASSERT_EQ(g.rowCount() - g.fixedRows(), int(rows.size()));
        for (const Split& r : rows) {
            SCOPED_TRACE(r.what);
            const int row = g.fixedRows() + r.id - 1;
            EXPECT_EQ(g.text(row, column("mc")), QString::fromUtf8(r.what));
            const std::pair<const char*, double> values[] = {
                {"je", r.je}, {"jzf", r.jzf}, {"sbf", r.sbf}, {"azf", r.azf}, {"qsf", r.qsf}};
            for (const auto& [field, v] : values) {
                EXPECT_MONEY_EQ(g.text(row, column(field)).toDouble(), v) << field << " as shown";
                if (QLatin1String(field) == QLatin1String("je") && QString::fromUtf8(r.what).contains("比例")) continue;
                EXPECT_MONEY_EQ(number(QStringLiteral("SELECT %1 FROM xmb WHERE glid = %2 AND id = %3")
                                           .arg(QLatin1String(field))
                                           .arg(unit)
                                           .arg(r.id)),
                                v)
                    << field;
            }
        }
    }

    // The bid file adds up: each list's bill items, measures, other items,
    // statutory fees and tax to its total, to the cent; each bill item's
    // and quota row's labour, material, main material, equipment, machine,
    // overhead and profit to its rate (its parts are stored unrounded). The
    // count of rates checked.
    int checkbidaddsup(const exchange::XmlElement& root) {
        int lists = 0, rates = 0;
        const std::function<void(const exchange::XmlElement&)> walk = [&](const exchange::XmlElement& e) {
            auto v = [&e](const char* name) { return e.value(QLatin1String(name)).toDouble(); };
            if (e.name == QStringLiteral("ProjectList") && !e.value(QStringLiteral("BQItemCost")).isEmpty()) {
                SCOPED_TRACE(e.value(QStringLiteral("Name")).toStdString());
                ++lists;
                EXPECT_MONEY_EQ(v("BQItemCost") + v("MeasureItemCost") + v("OtherItemCost") + v("LawfeeTotal") +
                                    v("TaxTotal"),
                                v("Total"));
            }
            // A measures sheet's item is priced as a bill item (a line of a
            // measure table has no rate of its own).
            const bool sheetmeasure = e.name == QStringLiteral("MeasureItem") &&
                                      e.value(QStringLiteral("NoncompetitiveCost")) == QStringLiteral("False");
            if (e.name == QStringLiteral("BQItem") || e.name == QStringLiteral("BQNormItem") ||
                e.name == QStringLiteral("MeasureNormItem") || sheetmeasure) {
                SCOPED_TRACE(e.value(QStringLiteral("Code")).toStdString());
                ++rates;
                EXPECT_NEAR(v("LaborRate") + v("MaterialRate") + v("MainMaterialRate") + v("EquipmentRate") +
                                v("MachineRate") + v("RestRate") + v("OverheadRate") + v("ProfitRate") +
                                v("RiskRate") + v("LawfeeRate") + v("TaxRate"),
                            v("Rate"), 0.005);
            }
            for (const exchange::XmlElement& c : e.children) walk(c);
        };
        walk(root);
        EXPECT_GE(lists, 2);
        return rates;
    }

    // The figure a sheet's row shows in the column of a field.
    double shown(int sheet, qint64 id, const QString& field) {
        window()->sstab1(0)->setCurrentIndex(sheet == 1 ? 1 : 2);
        settle();
        const int row = rowat(sheet, id);
        const int col = int(
            number(QStringLiteral("SELECT col FROM bg WHERE bgid = %1 AND gs = '%2'").arg(sheet).arg(field)));
        EXPECT_GE(row, 0) << id;
        EXPECT_GT(col, 0) << field.toStdString();
        return row < 0 || col <= 0 ? qQNaN() : data(sheet).text(row, col).toDouble();
    }

    // The fee summary's lines as its tab shows them: name → amount.
    QHash<QString, double> shownsummary() {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        grid::GridData& g = data(13);
        int jecol = -1;
        for (int c = 0; c < g.colCount(); ++c)
            if (g.text(g.fixedRows() - 1, c) == QStringLiteral("je")) jecol = c;
        EXPECT_GE(jecol, 0);
        QHash<QString, double> lines;
        for (int r = g.fixedRows(); r < g.rowCount() && jecol >= 0; ++r) lines.insert(g.text(r, 2), g.text(r, jecol).toDouble());
        return lines;
    }

    // The project list and the unit list of a file of one unit.
    static std::pair<const exchange::XmlElement*, const exchange::XmlElement*> projectandunit(const exchange::XmlElement& root) {
        const auto projects = test::childrennamed(root, QStringLiteral("ProjectList"));
        if (projects.size() != 1) return {nullptr, nullptr};
        const auto singles = test::childrennamed(*projects[0], QStringLiteral("ProjectList"));
        if (singles.size() != 1) return {projects[0], nullptr};
        const auto units = test::childrennamed(*singles[0], QStringLiteral("ProjectList"));
        return {projects[0], units.size() == 1 ? units[0] : nullptr};
    }

    // Each list's costs are the fee summary's lines as shown (the bill items
    // the sum of `itemlines`) and make its total; the measure table lists
    // measures adding up to 措施项目费. The measures listed: the code of a
    // sheet's item, the name of a table's line.
    QStringList checklistcosts(const exchange::XmlElement& root, const QStringList& itemlines) {
        const QHash<QString, double> summary = shownsummary();
        double items = 0;
        for (const QString& line : itemlines) {
            EXPECT_TRUE(summary.contains(line)) << line.toStdString();
            items += summary.value(line);
        }
        const auto [project, unitlist] = projectandunit(root);
        if (!project || !unitlist) {
            ADD_FAILURE() << "not one project of one unit";
            return {};
        }
        for (const exchange::XmlElement* list : {project, unitlist}) {
            SCOPED_TRACE(list->value(QStringLiteral("Name")).toStdString());
            auto v = [list](const char* name) { return list->value(QLatin1String(name)).toDouble(); };
            EXPECT_MONEY_EQ(v("BQItemCost"), items);
            EXPECT_MONEY_EQ(v("MeasureItemCost"), summary.value(QStringLiteral("措施项目费")));
            EXPECT_MONEY_EQ(v("OtherItemCost"), summary.value(QStringLiteral("其他项目费")));
            EXPECT_MONEY_EQ(v("LawfeeTotal"), summary.value(QStringLiteral("规费")));
            EXPECT_MONEY_EQ(v("TaxTotal"), summary.value(QStringLiteral("税金")));
            EXPECT_MONEY_EQ(v("Total"), summary.value(QStringLiteral("工程造价")));
            EXPECT_MONEY_EQ(v("BQItemCost") + v("MeasureItemCost") + v("OtherItemCost") + v("LawfeeTotal") +
                                v("TaxTotal"),
                            v("Total"));
        }
        // The measures: a sheet's item as its row shows it, a table's line
        // as its table holds it.
        const auto tables = test::childrennamed(*unitlist, QStringLiteral("MeasureTable"));
        if (tables.size() != 1) {
            ADD_FAILURE() << "no measure table";
            return {};
        }
        QStringList listed;
        double measures = 0;
        for (const exchange::XmlElement& title : tables[0]->children)
            for (const exchange::XmlElement& item : title.children) {
                const double total = item.value(QStringLiteral("Total")).toDouble();
                measures += total;
                if (item.value(QStringLiteral("NoncompetitiveCost")) == QStringLiteral("False")) {
                    const QString code = item.value(QStringLiteral("OrdCode"));
                    listed << code;
                    const qint64 id = qint64(number(
                        QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 10 AND deh = '%2'").arg(unit).arg(code)));
                    EXPECT_MONEY_EQ(total, shown(10, id, QStringLiteral("hj"))) << code.toStdString();
                    EXPECT_MONEY_EQ(item.value(QStringLiteral("Rate")).toDouble(), shown(10, id, QStringLiteral("dj")))
                        << code.toStdString();
                } else {
                    const QString name = item.value(QStringLiteral("Name"));
                    listed << name;
                    EXPECT_MONEY_EQ(total, number(QStringLiteral("SELECT je FROM csxmb WHERE syid = %1 AND mc = '%2' "
                                                                 "UNION ALL SELECT je FROM qtcsf WHERE syid = %1 AND mc = '%2'")
                                                      .arg(unit)
                                                      .arg(name)))
                        << name.toStdString();
                }
            }
        EXPECT_MONEY_EQ(measures, unitlist->value(QStringLiteral("MeasureItemCost")).toDouble());
        return listed;
    }
};

// The lines both templates work out alike: 规费 on 定额人工, and the labour
// price difference of the whole unit.
const std::vector<Amount> kLabourLines = {
    {"qtgzf", "001", "社会保险费", 5600.83},
    {"qtgzf", "002", "住房公积金", 2240.33},
    {"qtgzf", "003", "规费合计", 7841.16},
    {"jzjc", "001", "人工价差", 2232.65},
    {"jzjc", "002", "材料价差", 0},
    {"jzjc", "003", "机械价差", 0},
    {"jzjc", "004", "价差合计", 2232.65},
};

}  // namespace


// 清单计价: an item's 综合单价 is 人工 + 材料 + 机械 at market prices +
// 企业管理费 + 利润 a unit, its 合价 综合单价 × 工程量; a bill's 综合单价 its
// items' 合价 ÷ its 工程量 to the cent, its 合价 that × 工程量. The summary is
// the 汇总表 of GB 50500-2013: the scaffold is 单价措施 in 措施项目费, the
// market price is inside the items (no 价差 line), VAT 9 % once.
TEST_F(DemoEstimateRoad, BillOfQuantitiesEstimateToTheCent) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;

    // At the library's prices: A1-5 3995.56 + 6.09 + 600.25 + 400.17 =
    // 5002.07; the total 67324.87 (分部分项 40833.30, 措施 10967.65 +
    // 1968.43 + 155.40, 规费 7841.16, 税金 5558.93).
    recalculate();
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT dj FROM tjb WHERE deh = 'A1-5'")), 5002.07);
    EXPECT_MONEY_EQ(total(), 67324.87);

    buylabourdearer();

    // 综合单价 = market labour + material + machine + 管理费 + 利润:
    // A1-5 4722.76 + 0 + 6.09 + 600.25 + 400.17 = 5729.27, × 1.5 = 8593.905
    // → 8593.91; A1-21 220.00 + 54.00 + 7749.58 + 1190.04 + 793.36 =
    // 10006.98, × 0.15 = 1501.047 → 1501.05; A6-8 2637.06 + 7359.90 + 76.55
    // + 387.60 + 258.40 = 10719.51 (× 1.2); A6-1 1149.94 + 696.22 + 56.01 +
    // 172.41 + 114.94 = 2189.52; A6-2*2 343.52 + 315.94 + 29.66 + 53.44 +
    // 35.63 = 778.19; A9-4 2051.20 + 335.25 + 292.56 + 195.04 = 2874.05 (× 3);
    // A9-5 1501.18 + 660.40 + 214.11 + 142.74 = 2518.43; A10-1 1501.18 +
    // 310.09 + 79.37 + 226.01 + 150.68 = 2267.33 (× 5).
    checkitems({{"A1-5", 5729.27, 8593.91},
                {"A1-21", 10006.98, 1501.05},
                {"A6-8", 10719.51, 12863.41},
                {"A6-1", 2189.52, 2627.42},
                {"A6-2*2", 778.19, 933.83},
                {"A9-4", 2874.05, 8622.15},
                {"A9-5", 2518.43, 7555.29},
                {"A10-1", 2267.33, 11336.65}},
               {QStringLiteral("scrgf"), QStringLiteral("scclf"), QStringLiteral("scjxf"), QStringLiteral("glf"),
                QStringLiteral("lr"), QStringLiteral("zcf")});
    // Bills: 8593.91 + 1501.05 = 10094.96 / 150 = 67.2997 → 67.30, × 150 =
    // 10095.00; 12863.41 + 2627.42 + 933.83 = 16424.66 / 120 → 136.87,
    // 16424.40; 8622.15 + 7555.29 = 16177.44 / 300 → 53.92, 16176.00.
    const struct {
        const char* code;
        double dj, hj;
    } bills[] = {{"010101003001", 67.30, 10095.00}, {"011102003001", 136.87, 16424.40}, {"011407001001", 53.92, 16176.00}};
    for (const auto& b : bills) {
        EXPECT_MONEY_EQ(number(QStringLiteral("SELECT dj FROM tjb WHERE deh = '%1'").arg(QLatin1String(b.code))), b.dj)
            << b.code;
        EXPECT_MONEY_EQ(number(QStringLiteral("SELECT hj FROM tjb WHERE deh = '%1'").arg(QLatin1String(b.code))), b.hj)
            << b.code;
    }

    // 分部分项 42695.40 and 单价措施 11336.65: the 总价措施 on 54032.05.
    checkamounts({
        {"csxmb", "001", "安全文明施工费", 1620.96},  // 3 %: 1620.9615
        {"csxmb", "002", "夜间施工增加费", 270.16},   // 0.5 %: 270.16025
        {"csxmb", "003", "二次搬运费", 162.10},       // 0.3 %: 162.09615
        {"csxmb", "004", "措施项目合计", 2053.22},
        {"qtcsf", "001", "冬雨季施工增加费", 108.06},  // 0.2 %: 108.0641
        {"qtcsf", "002", "已完工程及设备保护费", 54.03},  // 0.1 %: 54.03205
        {"qtcsf", "003", "其他措施合计", 162.09},
        // The summary: 措施 11336.65 + 2053.22 + 162.09; 税金 9 % of
        // 64088.52 = 5767.9668.
        {"hzb", "001", "分部分项工程费", 42695.40},
        {"hzb", "002", "措施项目费", 13551.96},
        {"hzb", "003", "其他项目费", 0},
        {"hzb", "004", "规费", 7841.16},
        {"hzb", "005", "税金", 5767.97},
        {"hzb", "006", "工程造价", 69856.49},
    });
    EXPECT_MONEY_EQ(total(), 69856.49);
    // The labour price difference is inside the items' prices already.
    checkamounts(kLabourLines);
    // All of it building work; the ratio of the total to 4 decimals, the
    // total per m2 of the template's 1000 m2 to the cent.
    checksummary({
        {1, "建筑工程费", 69856.49, 69856.49, 0, 0, 0},
        {2, "安装工程费", 0, 0, 0, 0, 0},
        {3, "设备购置费", 0, 0, 0, 0, 0},
        {4, "工程费用小计", 69856.49, 69856.49, 0, 0, 0},
        {5, "其中：价差", 2232.65, 2232.65, 0, 0, 0},
        {6, "工程总投资", 69856.49, 69856.49, 0, 0, 0},
        {7, "各项费用比例(%)", 100, 100, 0, 0, 0},
        {8, "单位投资(元/m2)", 69.86, 69.86, 0, 0, 0},
    });
    // The description page names the total as it now stands.
    db::Database& d = *session()->projectdb;
    const std::optional<project::InfoPage> page = project::readpagebycode(d, QStringLiteral("0101"));
    ASSERT_TRUE(page);
    QTextDocument shown;
    shown.setHtml(project::loaddescpage(d, *page, session()->curunit, files::ProgramFolder::home(), 2, true));
    EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("三、工程造价：69856.49 元"))) << shown.toPlainText().toStdString();
}

// 定额预算: items at direct cost at quota prices (单价 = 人工 + 材料 + 机械
// a unit, 合计 × 工程量); the summary adds the 措施 tables, the items'
// 企业管理费 and 利润, the price difference of the whole unit, 规费 and VAT
// 9 %, each once.
TEST_F(DemoEstimateRoad, QuotaBudgetEstimateToTheCent) {
    startwithnewproject(QStringLiteral("演示综合楼"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(text(QStringLiteral("SELECT lb FROM gcgl WHERE stid = 3")), QStringLiteral("定额预算"));
    typeestimate(false);
    if (HasFatalFailure()) return;

    // At the library's prices the total is 66992.45 (no 价差, 税金 5531.49).
    recalculate();
    EXPECT_MONEY_EQ(total(), 66992.45);

    buylabourdearer();

    // The direct cost stays at quota prices: A1-5 4001.65 × 1.5 = 6002.475 →
    // 6002.48; A1-21 7987.58 × 0.15 = 1198.137 → 1198.14; A6-8 9943.91 ×
    // 1.2 = 11932.692; A6-1 1845.65 × 1.2; A6-2*2 672.20 × 1.2; A9-4 2285.65
    // × 3; A9-5 2087.78 × 3; A10-1 1816.84 × 5.
    checkitems({{"A1-5", 4001.65, 6002.48},
                {"A1-21", 7987.58, 1198.14},
                {"A6-8", 9943.91, 11932.69},
                {"A6-1", 1845.65, 2214.78},
                {"A6-2*2", 672.20, 806.64},
                {"A9-4", 2285.65, 6856.95},
                {"A9-5", 2087.78, 6263.34},
                {"A10-1", 1816.84, 9084.20}},
               {QStringLiteral("rgf"), QStringLiteral("clf"), QStringLiteral("jxf"), QStringLiteral("zcf")});

    // 直接工程费 35275.02 (the seven items of sheet 1) and 单价措施 9084.20:
    // the 总价措施 on 44359.22. 企业管理费 Σ 管理费 × 工程量: 600.25 × 1.5 +
    // 1190.04 × 0.15 + (387.60 + 172.41 + 53.44) × 1.2 + (292.56 + 214.11)
    // × 3 = 3335.031 and 226.01 × 5 = 1130.05; 利润 likewise 2223.363 and
    // 753.40.
    checkamounts({
        {"csxmb", "001", "安全文明施工费", 1330.78},  // 1330.7766
        {"csxmb", "002", "夜间施工增加费", 221.80},   // 221.7961
        {"csxmb", "003", "二次搬运费", 133.08},       // 133.07766
        {"csxmb", "004", "措施项目合计", 1685.66},
        {"qtcsf", "001", "冬雨季施工增加费", 88.72},  // 88.71844
        {"qtcsf", "002", "已完工程及设备保护费", 44.36},  // 44.35922
        {"qtcsf", "003", "其他措施合计", 133.08},
        // 措施 9084.20 + 1685.66 + 133.08; 税金 9 % of 63693.61 = 5732.4249.
        {"hzb", "001", "直接工程费", 35275.02},
        {"hzb", "002", "措施项目费", 10902.94},
        {"hzb", "003", "企业管理费", 4465.08},
        {"hzb", "004", "利润", 2976.76},
        {"hzb", "005", "其他项目费", 0},
        {"hzb", "006", "价差", 2232.65},
        {"hzb", "007", "规费", 7841.16},
        {"hzb", "008", "税金", 5732.42},
        {"hzb", "009", "工程造价", 69426.03},
    });
    EXPECT_MONEY_EQ(total(), 69426.03);
    checkamounts(kLabourLines);
    checksummary({
        {1, "建筑工程费", 69426.03, 69426.03, 0, 0, 0},
        {2, "安装工程费", 0, 0, 0, 0, 0},
        {3, "设备购置费", 0, 0, 0, 0, 0},
        {4, "工程费用小计", 69426.03, 69426.03, 0, 0, 0},
        {5, "其中：价差", 2232.65, 2232.65, 0, 0, 0},
        {6, "工程总投资", 69426.03, 69426.03, 0, 0, 0},
        {7, "各项费用比例(%)", 100, 100, 0, 0, 0},
        {8, "单位投资(元/m2)", 69.43, 69.43, 0, 0, 0},
    });
}

// 管理类别 一类 → 二类 on the priced quota budget, answered 是: the class's
// rates (企业管理费 15 → 13 %, 利润 10 → 9 %) reach every item at once, so
// 汇总计算 gives what pricing every row again gives, and a row typed
// afterwards is priced like the rows that were there.
TEST_F(DemoEstimateRoad, ManagementClassChangeReachesEveryItem) {
    startwithnewproject(QStringLiteral("演示综合楼"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    typeestimate(false);
    if (HasFatalFailure()) return;
    recalculate();
    auto amount = [&](const char* layer) {
        return number(QStringLiteral("SELECT je FROM hzb WHERE glid = %1 AND syid = 0 AND LayerID = '%2'")
                          .arg(unit)
                          .arg(QLatin1String(layer)));
    };
    const double overheadwas = amount("003"), profitwas = amount("004");
    ASSERT_NEAR(overheadwas, 4465.08, 0.005);

    EXPECT_EQ(choosemanagementclass(QStringLiteral("二类")), QStringList{QStringLiteral("是否统一设置管理类别:[二类]?")});
    EXPECT_EQ(number(QStringLiteral("SELECT fl1 FROM zjb WHERE dh = 'glf' AND glid = %1 LIMIT 1").arg(unit)), 13);

    recalculate();
    const double overhead = amount("003"), profit = amount("004");
    // Each item's fee at the new rate, rounded per item: within a cent per
    // item of the old fee scaled.
    EXPECT_NEAR(overhead, overheadwas * 13 / 15, 0.1);
    EXPECT_NEAR(profit, profitwas * 9 / 10, 0.1);
    const double totalnow = total();

    // Pricing every row again changes nothing.
    session()->optionflags[31] = -1;
    recalculate();
    session()->optionflags[31] = 0;
    EXPECT_MONEY_EQ(amount("003"), overhead);
    EXPECT_MONEY_EQ(amount("004"), profit);
    EXPECT_MONEY_EQ(total(), totalnow);
}

// 导出广东省电子评标文件(XML) on the priced estimate: the dialog shows the
// template's bid fields and the bid total in 万元, the bidder fills what is
// missing and presses 生成标书; the three files carry the figures above: the
// unit's total, the fee summary adding up to it once, each bill's 综合单价
// and 合价, and the analysis lines of every bill and quota row.
TEST_F(DemoEstimateRoad, BidEvaluationFilesCarryThePricedEstimate) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    ASSERT_NEAR(total(), 69856.49, 0.005);

    QList<QUrl> opened;
    const exchange::XmlElement root = exportbidfiles(
        [&](exchange::Frmdcgdbs& w) {
            // The project's name and the bid total in 万元, though 汇总计算
            // summed only the unit.
            EXPECT_EQ(w.text1(2)->text(), QStringLiteral("演示综合楼"));
            EXPECT_EQ(w.text1(6)->text(), QStringLiteral("6.985649"));
            EXPECT_EQ(w.combo1(0)->currentText(), QStringLiteral("一类"));
            // The template leaves the bidder, the manager and the surety open.
            w.command1()->click();
            EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("信息填写不完整!")});
            // The first empty box, the manager's, takes the keyboard.
            EXPECT_EQ(w.focusWidget(), w.text1(10));
            test::prompts().clear();
        },
        &opened);
    const QString folder = test::programFolder() + QStringLiteral("/导出格式");
    ASSERT_EQ(test::prompts().texts(), QStringList{QStringLiteral("电子评标文件[演示综合楼.xml]已成功生成!")});
    ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder)});

    ASSERT_EQ(root.name, QStringLiteral("ConstructProject"));
    const exchange::XmlElement& tender = *std::next(root.children.begin());
    EXPECT_EQ(tender.value(QStringLiteral("Tenderer")), QStringLiteral("演示建设集团有限公司"));
    EXPECT_EQ(tender.value(QStringLiteral("Total")), QStringLiteral("6.985649"));
    EXPECT_EQ(tender.value(QStringLiteral("SuretyKind")), QStringLiteral("1"));
    // Project, single project, unit: the same total at each level.
    const auto projects = test::childrennamed(root, QStringLiteral("ProjectList"));
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]->value(QStringLiteral("Total")), QStringLiteral("69856.49"));
    const auto singles = test::childrennamed(*projects[0], QStringLiteral("ProjectList"));
    ASSERT_EQ(singles.size(), 1u);
    const auto units = test::childrennamed(*singles[0], QStringLiteral("ProjectList"));
    ASSERT_EQ(units.size(), 1u);
    const exchange::XmlElement& unitlist = *units[0];
    EXPECT_EQ(unitlist.value(QStringLiteral("Total")), QStringLiteral("69856.49"));
    // The unit's costs as its fee summary shows them: 分部分项 42695.40,
    // 措施项目费 13551.96 (the scaffold and both measure tables), 规费 and
    // 税金; the project the same.
    for (const exchange::XmlElement* list : {projects[0], units[0]}) {
        EXPECT_EQ(list->value(QStringLiteral("BQItemCost")), QStringLiteral("42695.4"));
        EXPECT_EQ(list->value(QStringLiteral("MeasureItemCost")), QStringLiteral("13551.96"));
        EXPECT_EQ(list->value(QStringLiteral("OtherItemCost")), QStringLiteral("0"));
        EXPECT_EQ(list->value(QStringLiteral("LawfeeTotal")), QStringLiteral("7841.16"));
        EXPECT_EQ(list->value(QStringLiteral("TaxTotal")), QStringLiteral("5767.97"));
    }
    // The three bills and their seven quota rows; the scaffold of the
    // measures sheet and its norm row.
    EXPECT_EQ(checkbidaddsup(root), 12);

    // The fee summary: each line as worked above, the five adding up to the
    // total once.
    const auto summary = test::childrennamed(unitlist, QStringLiteral("Summary"));
    ASSERT_EQ(summary.size(), 1u);
    QStringList lines;
    double parts = 0;
    for (const exchange::XmlElement& item : summary[0]->children) {
        lines << item.value(QStringLiteral("Name")) + QLatin1Char(' ') + item.value(QStringLiteral("Total"));
        if (item.value(QStringLiteral("Name")) != QStringLiteral("工程造价"))
            parts += item.value(QStringLiteral("Total")).toDouble();
    }
    EXPECT_EQ(lines, (QStringList{"分部分项工程费 42695.4", "措施项目费 13551.96", "其他项目费 0", "规费 7841.16",
                                  "税金 5767.97", "工程造价 69856.49"}));
    EXPECT_MONEY_EQ(parts, 69856.49);

    // The bills with their prices and the quota rows under them (not the
    // empty row each bill keeps open for typing).
    QStringList bills, rows;
    const std::function<void(const exchange::XmlElement&)> walk = [&](const exchange::XmlElement& e) {
        if (e.name == QStringLiteral("BQItem"))
            bills << e.value(QStringLiteral("Code")) + QLatin1Char(' ') + e.value(QStringLiteral("Rate")) +
                         QLatin1Char(' ') + e.value(QStringLiteral("Addup"));
        if (e.name == QStringLiteral("BQNormItem")) rows << e.value(QStringLiteral("Code"));
        for (const exchange::XmlElement& c : e.children) walk(c);
    };
    walk(unitlist);
    EXPECT_EQ(bills, (QStringList{"010101003001 67.3 10095", "011102003001 136.87 16424.4",
                                  "011407001001 53.92 16176"}));
    EXPECT_EQ(rows, (QStringList{"A1-5", "A1-21", "A6-8", "A6-1", "A6-2*2", "A9-4", "A9-5"}));

    // The bill analysis: 综合单价 and 综合合价 as the main file has them, and
    // the per-unit lines of each bill; the quota-row analysis, one entry a
    // quota row under a bill, each with the resources it uses.
    const exchange::XmlElement items =
        test::readxml(test::readbytes(folder + QStringLiteral("/演示综合楼_BQItemPriceAnalysis.xml")));
    const auto analysed = test::childrennamed(items, QStringLiteral("ProjectList"));
    ASSERT_EQ(analysed.size(), 1u);
    QStringList prices;
    for (const exchange::XmlElement& bill : analysed[0]->children) {
        QString dj, hj;
        for (const exchange::XmlElement& line : bill.children) {
            if (line.value(QStringLiteral("CostCode")) == QStringLiteral("ZMDJ")) dj = line.value(QStringLiteral("Total"));
            if (line.value(QStringLiteral("CostCode")) == QStringLiteral("ZMHJ")) hj = line.value(QStringLiteral("Total"));
        }
        prices << dj + QLatin1Char(' ') + hj;
    }
    EXPECT_EQ(prices, (QStringList{"67.3 10095", "136.87 16424.4", "53.92 16176"}));
    const exchange::XmlElement normrows =
        test::readxml(test::readbytes(folder + QStringLiteral("/演示综合楼_BQNormItemPriceAnalysis.xml")));
    const auto normunits = test::childrennamed(normrows, QStringLiteral("ProjectList"));
    ASSERT_EQ(normunits.size(), 1u);
    ASSERT_EQ(normunits[0]->children.size(), 7u);
    for (const exchange::XmlElement& row : normunits[0]->children) {
        const auto used = test::childrennamed(row, QStringLiteral("BQItemResourceUsage"));
        EXPECT_FALSE(used.empty()) << row.value(QStringLiteral("BQNormItemID")).toStdString();
        for (const exchange::XmlElement* u : used)
            EXPECT_MONEY_EQ(u->value(QStringLiteral("Addup")).toDouble(),
                            u->value(QStringLiteral("Rate")).toDouble() * u->value(QStringLiteral("Usage")).toDouble());
    }
}

// The priced estimate's unit copied (复制工程, 粘贴工程); on the copy,
// 企业管理费 typed at 20 % on 子目取费及费用设置 of its first quota (no
// program of the item's own: the unit's program 1 takes it), where the
// first unit keeps 15 %; both recalculated. 生成标书 writes each unit's
// bill analysis with its own program's rates, though both programs have
// the number 1.
TEST_F(DemoEstimateRoad, EachUnitsPriceAnalysisFollowsItsOwnFeeProgram) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    const qint64 first = unit;
    const qint64 second = copyunit(first);
    if (HasFailure()) return;
    pickunit(second);
    if (HasFatalFailure()) return;
    unit = second;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 item = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'A1-5'").arg(second)));
    ASSERT_GT(item, 0);
    selectat(1, rowat(1, item), 2);
    QTabWidget* lower = window()->sstab1(1);
    for (int i = 0; i < lower->count(); ++i)
        if (lower->tabText(i) == QStringLiteral("子目取费及费用设置")) lower->setCurrentIndex(i);
    settle();
    grid::GridData& program = data(6);
    const int overhead = program.findRow(QStringLiteral("企业管理费"), program.fixedRows(), 2);
    ASSERT_GE(overhead, program.fixedRows()) << "the item's fee program is not shown";
    ASSERT_EQ(program.text(program.fixedRows() - 1, 5), QStringLiteral("fl1"));
    EXPECT_EQ(program.text(overhead, 5), QStringLiteral("15"));
    // Not a program of its own for the item: the unit's program 1 takes the
    // rate.
    test::prompts().clear();
    test::prompts().answer(ui::Answer::No);
    typeat(6, overhead, 5, QStringLiteral("20"));
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("是否把当前子目设置为单独取费!")});
    const auto rate = [&](qint64 u) {
        return text(QStringLiteral("SELECT fl1 FROM zjb WHERE glid = %1 AND fy = '1' AND dh = 'glf'").arg(u));
    };
    ASSERT_EQ(rate(second), QStringLiteral("20"));
    ASSERT_EQ(rate(first), QStringLiteral("15"));
    recalculate();
    test::prompts().clear();

    exportbidfiles();
    ASSERT_EQ(test::prompts().texts(), QStringList{QStringLiteral("电子评标文件[演示综合楼.xml]已成功生成!")});
    const exchange::XmlElement items = test::readxml(test::readbytes(
        test::programFolder() + QStringLiteral("/导出格式/演示综合楼_BQItemPriceAnalysis.xml")));
    const auto analysed = test::childrennamed(items, QStringLiteral("ProjectList"));
    ASSERT_EQ(analysed.size(), 2u);
    // The rates each unit's analysis gives its 企业管理费 lines.
    QStringList rates;
    for (const exchange::XmlElement* u : analysed) {
        QStringList shown;
        for (const exchange::XmlElement& bill : u->children)
            for (const exchange::XmlElement& line : bill.children)
                if (line.value(QStringLiteral("CostName")) == QStringLiteral("企业管理费"))
                    shown << line.value(QStringLiteral("CostRate"));
        shown.removeDuplicates();
        rates << u->value(QStringLiteral("ProjectListID")) + QLatin1Char(':') + shown.join(QLatin1Char(','));
    }
    EXPECT_EQ(rates, (QStringList{QStringLiteral("%1:15").arg(first), QStringLiteral("%1:20").arg(second)}));
}

// On 其他项目, 暂列金额 and 计日工 each typed a quantity of 0.5 and a unit
// price of 1.25: each row's amount is 0.63, the price times the quantity
// to the table's cent, as the grid shows and the file keeps, and the
// table's total is the sum of the amounts shown, 1.26 (not 1.25).
TEST_F(DemoEstimateRoad, AFeeTableRowWithAQuantityHasItsAmountToTheCent) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(3);
    settle();
    QAction* others = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable3"));
    ASSERT_TRUE(others);
    others->trigger();
    settle();
    grid::GridData& table = data(11);
    const int gs = fieldcolumn(11, "gs"), gcl = fieldcolumn(11, "gcl"), dj = fieldcolumn(11, "dj"),
              je = fieldcolumn(11, "je");
    if (HasFailure()) return;
    for (const char* name : {"暂列金额", "计日工"}) {
        SCOPED_TRACE(name);
        const int row = table.findRow(QString::fromUtf8(name), table.fixedRows(), 2);
        ASSERT_GE(row, table.fixedRows());
        typeat(11, row, gcl, QStringLiteral("0.5"));
        typeat(11, row, dj, QStringLiteral("1.25"));
        EXPECT_EQ(table.text(row, gs), QStringLiteral("1.25"));
        EXPECT_EQ(table.text(row, je), QStringLiteral("0.63"));
    }
    const int total = table.findRow(QStringLiteral("其他项目合计"), table.fixedRows(), 2);
    ASSERT_GE(total, table.fixedRows());
    EXPECT_EQ(table.text(total, je), QStringLiteral("1.26"));
    // With GUJIA_GALLERY=DIR the window as the user sees it is saved there.
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
        main()->grab().save(gallery + QStringLiteral("/other_items_quantity_and_price.png"));

    click(QStringLiteral("miFSave"));
    db::Database file;
    file.open(session()->projectpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(test::rowsof(file, QStringLiteral("SELECT mc, gcl, dj, je FROM qtxmf WHERE syid = ? AND gcl <> 0 ORDER BY id"),
                           {unit}),
              (QStringList{"暂列金额|0.5|1.25|0.63", "计日工|0.5|1.25|0.63"}));
    EXPECT_EQ(test::rowsof(file, QStringLiteral("SELECT je FROM qtxmf WHERE syid = ? AND bl = 'qthj'"), {unit}),
              QStringList{"1.26"});
}

// On 费用汇总, 税金's rate typed 10 where the template has 9: the tax is
// 10 % of 第1至4项 (64,088.52) to the cent, 6,408.85, and 工程造价 follows
// at once, 70,497.37, as the grid shows and the file saved keeps.
TEST_F(DemoEstimateRoad, ARateTypedOnTheFeeSummaryReachesTheTotal) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    grid::GridData& summary = data(13);
    const int fl = fieldcolumn(13, "fl"), je = fieldcolumn(13, "je");
    if (HasFailure()) return;
    const int tax = summary.findRow(QStringLiteral("税金"), summary.fixedRows(), 2);
    const int total = summary.findRow(QStringLiteral("工程造价"), summary.fixedRows(), 2);
    ASSERT_GE(tax, summary.fixedRows());
    ASSERT_GE(total, summary.fixedRows());
    ASSERT_EQ(summary.text(tax, fl), QStringLiteral("9"));
    ASSERT_EQ(summary.text(total, je), QStringLiteral("69856.49"));
    typeat(13, tax, fl, QStringLiteral("10"));
    EXPECT_EQ(summary.text(tax, je), QStringLiteral("6408.85"));
    EXPECT_EQ(summary.text(total, je), QStringLiteral("70497.37"));

    click(QStringLiteral("miFSave"));
    db::Database file;
    file.open(session()->projectpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(test::rowsof(file, QStringLiteral("SELECT fl, je FROM hzb WHERE glid = ? AND syid = 0 AND LayerID = '005'"),
                           {unit}),
              QStringList{"10|6408.85"});
    EXPECT_EQ(test::rowsof(file, QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?"), {unit}), QStringList{"70497.37"});
}

// The bid file of the priced quota budget adds up too: 措施项目费 as its
// summary has it (scaffold 9084.20 and both measure tables), and as bill
// items what the total holds besides it, the statutory fees and the tax:
// 直接工程费 35275.02 + 企业管理费 4465.08 + 利润 2976.76 + 价差 2232.65.
// Its main materials are those the library lists as such.
TEST_F(DemoEstimateRoad, BidEvaluationFilesOfTheQuotaBudgetAddUp) {
    pricedestimate(false);
    if (HasFatalFailure()) return;
    ASSERT_NEAR(total(), 69426.03, 0.005);
    const exchange::XmlElement root = exportbidfiles();
    ASSERT_EQ(test::prompts().texts(), QStringList{QStringLiteral("电子评标文件[演示综合楼.xml]已成功生成!")});
    const auto projects = test::childrennamed(root, QStringLiteral("ProjectList"));
    ASSERT_EQ(projects.size(), 1u);
    const auto singles = test::childrennamed(*projects[0], QStringLiteral("ProjectList"));
    ASSERT_EQ(singles.size(), 1u);
    const auto units = test::childrennamed(*singles[0], QStringLiteral("ProjectList"));
    ASSERT_EQ(units.size(), 1u);
    for (const exchange::XmlElement* list : {projects[0], units[0]}) {
        EXPECT_EQ(list->value(QStringLiteral("Total")), QStringLiteral("69426.03"));
        EXPECT_EQ(list->value(QStringLiteral("BQItemCost")), QStringLiteral("44949.51"));
        EXPECT_EQ(list->value(QStringLiteral("MeasureItemCost")), QStringLiteral("10902.94"));
        EXPECT_EQ(list->value(QStringLiteral("LawfeeTotal")), QStringLiteral("7841.16"));
        EXPECT_EQ(list->value(QStringLiteral("TaxTotal")), QStringLiteral("5732.42"));
    }
    checkbidaddsup(root);
    // The bill items those lines of the summary, the measures the scaffold
    // (its direct cost at quota prices) and the 总价措施 lines.
    EXPECT_EQ(checklistcosts(root, {QStringLiteral("直接工程费"), QStringLiteral("企业管理费"), QStringLiteral("利润"),
                                    QStringLiteral("价差")}),
              (QStringList{"A10-1", "安全文明施工费", "夜间施工增加费", "二次搬运费", "冬雨季施工增加费",
                           "已完工程及设备保护费"}));
    // The unit holds no 主材 row: 主材定额价合计 holds the materials the
    // library lists as main materials alone, at quota prices: 水泥 2,837.856
    // kg × 0.45 = 1,277.04, 白水泥 12.36 kg × 0.75 = 9.27 and 中砂 6.31488 m3
    // × 120 = 757.79 of sheet 1, 木脚手板 0.15 m3 × 1,500 = 225.00 of the
    // measures: 2,269.09. The bid file marks them, and them only, as main
    // materials.
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT je FROM xtbl WHERE glid = %1 AND bl = 'dezc'").arg(unit)), 2269.09);
    QStringList main;
    const std::function<void(const exchange::XmlElement&)> walk = [&](const exchange::XmlElement& e) {
        if (e.name == QStringLiteral("ResourceItem") && e.value(QStringLiteral("MainMaterialFlag")) != QStringLiteral("False"))
            main << e.value(QStringLiteral("Code")) + QLatin1Char(' ') + e.value(QStringLiteral("MainMaterialFlag"));
        for (const exchange::XmlElement& c : e.children) walk(c);
    };
    walk(*units[0]);
    main.sort();
    EXPECT_EQ(main, (QStringList{"020102 True", "020103 True", "020201 True", "030105 True"}));
}

// 40 m2 of doors on the quota budget: A4-1 typed with its quantity, the door
// (成品木门, a main material) coming with it from the main-material library
// at 680.00 a m2, and 汇总计算. Per 100 m2 the item holds 6.50 普工 × 92 +
// 12.07 技工 × 138 = 2263.66 of labour, 1390 木螺钉 × 0.05 + 21.5 发泡剂 ×
// 18 = 456.50 of materials and 其他材料 at 1 % of them, 4.565: 材料费
// 461.07. At 0.4 of it: 普工 239.20, 技工 666.264, 木螺钉 27.80, 发泡剂
// 154.80, 其他材料 1.826 and the doors 27200.00 make 28289.89, which is the
// item's 1089.89 (0.4 × 2724.73) and the door row's 27200 on the sheet. The
// resource summary and its report total the same, 其他材料 among them; the
// labour is no main material anywhere (in the summary, the price list, the
// bid file), nor are the screws, the foam and 其他材料, which the library
// lists as no main material: 主材定额价合计 dezc is the door's at its quota
// price 0.00.
TEST_F(DemoEstimateRoad, ADoorsResourcesAddUpToTheSheetAndItsLabourIsNoMainMaterial) {
    quotabudget(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    const qint64 door = quota(1, top, "A4-1", 40);
    recalculate();
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    EXPECT_MONEY_EQ(field(door, "clf"), 461.07);
    EXPECT_MONEY_EQ(field(door, "hj"), 1089.89);
    EXPECT_MONEY_EQ(
        number(QStringLiteral("SELECT sum(hj) FROM tjb WHERE glid = %1 AND bg = 1 AND lb IN ('子目', '主材')")
                   .arg(unit)),
        28289.89);
    EXPECT_MONEY_EQ(
        number(
            QStringLiteral("SELECT je FROM hzb WHERE glid = %1 AND syid = 0 AND LayerID = '001'").arg(unit)),
        28289.89)
        << "直接工程费";

    // The summary the reports read: every resource counted (sc) at its
    // quantity and price.
    const QString counted = QStringLiteral("SELECT %1 FROM rcj WHERE sc <> 0 AND lb = 1");
    EXPECT_MONEY_EQ(number(counted.arg(QStringLiteral("sum(scdj * shl * xs)"))), 28289.89);
    EXPECT_NEAR(number(counted.arg(QStringLiteral("sum(shl)")) + QStringLiteral(" AND cjid = '070101'")), 0.4,
                1e-9);
    EXPECT_NEAR(number(QStringLiteral("SELECT je FROM xtbl WHERE glid = %1 AND bl = 'dezc'").arg(unit)), 0,
                1e-6);
    EXPECT_EQ(
        text(QStringLiteral("SELECT group_concat(cjid) FROM (SELECT cjid FROM rcj WHERE cjlb IN (1, 3) AND "
                            "coalesce(zc, 0) <> 0 ORDER BY cjid)")),
        QString());
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(cjid) FROM (SELECT cjid FROM rcj WHERE cjlb = 2 AND "
                                  "coalesce(zc, 0) <> 0 ORDER BY cjid)")),
              QString());

    // 工料机汇总表 on the report tab: 其他材料 listed, the total the sheet's.
    ASSERT_TRUE(showreport(QStringLiteral("工料机汇总表")));
    const QStringList pages = shownpages().split(QLatin1Char('\n'));
    EXPECT_TRUE(pages.filter(QStringLiteral("\"070101\"")).size() == 1) << shownpages().toStdString();
    const int label = int(pages.indexOf(QRegularExpression(QStringLiteral(".*\"合    计\""))));
    ASSERT_GE(label, 0) << shownpages().toStdString();
    QString sum;  // the footer's next text box, beside the label
    for (int i = label + 1; i < pages.size() && sum.isEmpty(); ++i)
        if (pages[i].startsWith(QStringLiteral("group1footer text")))
            sum = pages[i].section(QLatin1Char('"'), 1, 1);
    EXPECT_EQ(sum, QStringLiteral("28289.89"));

    // The saved file: the unit's summary at the price list's prices, the
    // labour no main material.
    const QString path = saveestimate();
    {
        db::Database file;
        file.open(path, db::OpenMode::ReadOnly);
        EXPECT_MONEY_EQ(
            file.scalar(QStringLiteral("SELECT sum(r.shl * c.scdj * c.xs) FROM rcj1 r JOIN cjb c ON "
                                       "c.cjid = r.cjid WHERE r.glid = ? AND c.sc <> 0"),
                        {unit})
                .toDouble(),
            28289.89);
        EXPECT_EQ(file.scalar(QStringLiteral(
                                  "SELECT count(*) FROM cjb WHERE cjlb IN (1, 3) AND coalesce(zc, 0) <> 0"))
                      .toInt(),
                  0);
    }

    // The bid file: the labour, the machines (none here) and these
    // materials are written as no main material.
    const exchange::XmlElement root = exportbidfiles();
    ASSERT_EQ(test::prompts().texts(),
              QStringList{QStringLiteral("电子评标文件[演示综合楼.xml]已成功生成!")});
    QStringList flags;
    const std::function<void(const exchange::XmlElement&)> walk = [&](const exchange::XmlElement& e) {
        if (e.name == QStringLiteral("ResourceItem"))
            flags << e.value(QStringLiteral("Code")) + QLatin1Char(' ') +
                         e.value(QStringLiteral("CostKind")) + QLatin1Char(' ') +
                         e.value(QStringLiteral("MainMaterialFlag"));
        for (const exchange::XmlElement& c : e.children) walk(c);
    };
    walk(root);
    flags.sort();
    EXPECT_EQ(flags.filter(QRegularExpression(QStringLiteral("^0001"))),
              (QStringList{"000101 1 False", "000102 1 False"}));
    EXPECT_EQ(flags.filter(QRegularExpression(QStringLiteral("^0[67]0"))),
              (QStringList{"060103 2 False", "060104 2 False", "070101 2 False"}));
}

// The priced estimate with a formwork bill beside the scaffold on the
// measures sheet and 地砖 bought dearer too (so market labour and material
// both differ from the quota prices), 汇总计算, then the bid file: every
// cost in it is a figure the window shows, and can be traced. Each list's
// costs are the fee summary's lines (分部分项 also the sheet's total); the
// measure table lists the scaffold, the formwork bill and the five 总价措施
// lines, adding up to 措施项目费; each bill's parts are the figures its row
// shows, material at the market price; the analysis names the cost kind
// of each line's formula (rgf for 企业管理费 on labour and machines at quota
// prices) and works 企业管理费 from them.
TEST_F(DemoEstimateRoad, BidEvaluationFileTracesEveryCostToWhatTheWindowShows) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(2);
    settle();
    const qint64 formwork = qint64(
        number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 10 AND mc = '混凝土模板及支架'").arg(unit)));
    ASSERT_GT(formwork, 0);
    const qint64 formworkbill = bill(10, formwork, "011702001", 80);
    quota(10, formworkbill, "A10-6", 80);
    changemarketprice(QStringLiteral("材料"), QStringLiteral("050101"), 72);
    recalculate();
    ASSERT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();

    const exchange::XmlElement root = exportbidfiles();
    ASSERT_EQ(test::prompts().texts(), QStringList{QStringLiteral("电子评标文件[演示综合楼.xml]已成功生成!")});
    EXPECT_EQ(checklistcosts(root, {QStringLiteral("分部分项工程费")}),
              (QStringList{"A10-1", "011702001001", "安全文明施工费", "夜间施工增加费", "二次搬运费", "冬雨季施工增加费",
                           "已完工程及设备保护费"}));
    const exchange::XmlElement& unitlist = *projectandunit(root).second;
    EXPECT_MONEY_EQ(unitlist.value(QStringLiteral("BQItemCost")).toDouble(), shown(1, top, QStringLiteral("hj")));
    checkbidaddsup(root);

    // Each bill's figures as its row shows them; the tiles' material at
    // the market price, not the quota price.
    const std::pair<const char*, const char*> parts[] = {
        {"Rate", "dj"},           {"Addup", "hj"},          {"LaborRate", "scrgf"},  {"MaterialRate", "scclf"},
        {"MachineRate", "scjxf"}, {"MainMaterialRate", "zcf"}, {"OverheadRate", "glf"}, {"ProfitRate", "lr"}};
    QStringList bills;
    const std::function<void(const exchange::XmlElement&)> walk = [&](const exchange::XmlElement& e) {
        if (e.name == QStringLiteral("BQItem")) {
            const qint64 id = e.value(QStringLiteral("BQItemID")).toLongLong();
            bills << e.value(QStringLiteral("Code"));
            for (const auto& [attribute, field] : parts)
                EXPECT_MONEY_EQ(e.value(QLatin1String(attribute)).toDouble(), shown(1, id, QLatin1String(field)))
                    << e.value(QStringLiteral("Code")).toStdString() << " " << attribute;
        }
        for (const exchange::XmlElement& c : e.children) walk(c);
    };
    walk(unitlist);
    EXPECT_EQ(bills, (QStringList{"010101003001", "011102003001", "011407001001"}));
    const qint64 tiles = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE deh = '011102003001'")));
    EXPECT_GT(shown(1, tiles, QStringLiteral("scclf")) - number(QStringLiteral("SELECT clf FROM tjb WHERE id = %1").arg(tiles)),
              1.0);

    // The analysis of each bill: 人工费 and 材料费 the market parts its row
    // shows; 企业管理费 15 % of labour and machines at quota prices a unit
    // (bill 1: (5993.34 + 27.60 + 9.135 + 1162.437) / 150 × 15 % = 7.19),
    // within the cent each item's fee is rounded to.
    const exchange::XmlElement items = test::readxml(
        test::readbytes(test::programFolder() + QStringLiteral("/导出格式/演示综合楼_BQItemPriceAnalysis.xml")));
    const auto analysed = test::childrennamed(items, QStringLiteral("ProjectList"));
    ASSERT_EQ(analysed.size(), 1u);
    QStringList overheads;
    for (const exchange::XmlElement& bill : analysed[0]->children) {
        const qint64 id = bill.value(QStringLiteral("BQItemID")).toLongLong();
        if (number(QStringLiteral("SELECT bg FROM tjb WHERE id = %1").arg(id)) != 1) continue;
        for (const exchange::XmlElement& line : bill.children) {
            const QString name = line.value(QStringLiteral("CostName"));
            const double total = line.value(QStringLiteral("Total")).toDouble();
            if (name == QStringLiteral("人工费")) {
                EXPECT_EQ(line.value(QStringLiteral("CostFormula")), QStringLiteral("rgf"));
                EXPECT_MONEY_EQ(total, shown(1, id, QStringLiteral("scrgf")));
            } else if (name == QStringLiteral("材料费")) {
                EXPECT_EQ(line.value(QStringLiteral("CostFormula")), QStringLiteral("clf"));
                EXPECT_MONEY_EQ(total, shown(1, id, QStringLiteral("scclf")));
            } else if (name == QStringLiteral("企业管理费")) {
                overheads << line.value(QStringLiteral("Total"));
                EXPECT_EQ(line.value(QStringLiteral("CostFormula")), QStringLiteral("rgf"));
                EXPECT_EQ(line.value(QStringLiteral("CostRate")), QStringLiteral("15"));
                EXPECT_NEAR(total, number(QStringLiteral("SELECT (rgf + jxf) * 0.15 FROM tjb WHERE id = %1").arg(id)), 0.01);
            }
        }
    }
    ASSERT_EQ(overheads.size(), 3);
    EXPECT_EQ(overheads.front(), QStringLiteral("7.19"));
}

// 导出广东省电子评标文件(XML) on an estimate typed and saved without
// 汇总计算: the unit's totals were not worked out from the estimate as it
// stands (they are missing, or at the prices before 普工 was bought
// dearer), and the file carries the estimate brought up to date, as
// 汇总计算 then shows it.
TEST_F(DemoEstimateRoad, BidEvaluationFilesOfAnEstimateSavedWithoutRecalculation) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    changemarketprice(QStringLiteral("000101"), 110);
    click(QStringLiteral("miFSave"));
    test::prompts().clear();

    const exchange::XmlElement root = exportbidfiles();
    ASSERT_EQ(test::prompts().texts(), QStringList{QStringLiteral("电子评标文件[演示综合楼.xml]已成功生成!")});
    const auto [project, unitlist] = projectandunit(root);
    ASSERT_TRUE(project && unitlist) << test::childnames(root).toStdString();
    EXPECT_EQ(project->value(QStringLiteral("Total")), QStringLiteral("69856.49"));
    EXPECT_EQ(unitlist->value(QStringLiteral("Total")), QStringLiteral("69856.49"));
    EXPECT_EQ(unitlist->value(QStringLiteral("MeasureItemCost")), QStringLiteral("13551.96"));
    recalculate();
    EXPECT_MONEY_EQ(total(), 69856.49);
    checklistcosts(root, {QStringLiteral("分部分项工程费")});
}

// A project with nothing priced has no bid to carry: refused, no file.
TEST_F(DemoEstimateRoad, BidEvaluationFilesOfAProjectWithNothingPricedAreRefused) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    exportbidfiles();
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("电子评标文件未能生成：") + exchange::kNoPricedUnit});
    EXPECT_FALSE(QFile::exists(test::programFolder() + QStringLiteral("/导出格式/演示综合楼.xml")));
}

// Two bills typed (平整场地 with A1-23, 砖基础 with A1-21), 排序 pressed:
// the chapters' headings 0101 土石方工程 and 0104 砌筑工程 come in, the
// second right after 平整场地's quota; once the reports are shown it
// carries 平整场地's number, as every row after that bill does. 生成标书: the quota-row analysis lists the two quota
// rows only, each under its own bill, and each line names the cost kind of
// its formula (the first of rgf, clf, jxf, glf it holds, else the
// formula). The bill analysis the same for the bills.
TEST_F(DemoEstimateRoad, ThePriceAnalysisListsOnlyTheQuotaRowsOfABillAndTheCostKindOfEachLine) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typebills({{"010101001", 100, {{"A1-23", 100}}}, {"010401001", 20, {{"A1-21", 20}}}}, true);
    if (HasFatalFailure() || HasFailure()) return;
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEsort"));
    EXPECT_EQ(test::prompts().texts(), QStringList{sheet::kSortQuestion});
    recalculate();
    // The reports looked at: the rows are numbered by their bills.
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    test::prompts().clear();
    const auto idof = [&](const char* where) {
        return qint64(
            number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND %2").arg(unit).arg(QString::fromUtf8(where))));
    };
    const qint64 site = idof("deh LIKE '010101001%'"), brick = idof("deh LIKE '010401001%'");
    const qint64 sitequota = idof("deh = 'A1-23'"), brickquota = idof("deh = 'A1-21'");
    const qint64 masonry = idof("lb = '分部' AND mc = '砌筑工程'");
    ASSERT_TRUE(site && brick && sitequota && brickquota && masonry);
    // The heading stands after 平整场地's quota and carries its number.
    EXPECT_EQ(rowat(1, masonry), rowat(1, sitequota) + 1);
    EXPECT_EQ(text(QStringLiteral("SELECT id1 FROM tjb WHERE id = %1").arg(masonry)),
              text(QStringLiteral("SELECT id1 FROM tjb WHERE id = %1").arg(site)));

    exportbidfiles();
    ASSERT_EQ(test::prompts().texts(), QStringList{QStringLiteral("电子评标文件[演示综合楼.xml]已成功生成!")});
    const QString folder = test::programFolder() + QStringLiteral("/导出格式/");
    // Each line of fee program 1 (人工费 scrgf*gcl, 材料费 scclf*gcl, 机械费
    // scjxf*gcl, 主材费 zcf*gcl, 直接工程费 F1:F4, 企业管理费 and 利润
    // (rgf+jxf)*gcl, 综合单价 scrgf+scclf+…, 综合合价 F8*gcl, 材机系数调整
    // (clf+jxf)*gcl) by the cost kind of its formula; 综合合价 the item's
    // amount as its row shows it.
    const QStringList kinds{"rgf", "clf", "jxf", "zcf*gcl", "f1:f4", "rgf", "rgf", "rgf", "f8*gcl", "clf"};
    const QStringList codes{"rgf", "clf", "jxf", "zcf*gcl", "f1:f4", "rgf", "rgf", "ZMDJ", "ZMHJ", "clf"};
    const auto checklines = [&](const exchange::XmlElement& item, qint64 id) {
        SCOPED_TRACE(id);
        QStringList formulas, costcodes;
        for (const exchange::XmlElement& line : item.children) {
            if (!line.name.endsWith(QStringLiteral("PriceAnalysis"))) continue;
            formulas << line.value(QStringLiteral("CostFormula"));
            costcodes << line.value(QStringLiteral("CostCode"));
            if (line.value(QStringLiteral("CostCode")) == QStringLiteral("ZMHJ")) {
                EXPECT_MONEY_EQ(line.value(QStringLiteral("Total")).toDouble(), shown(1, id, QStringLiteral("hj")));
            }
        }
        EXPECT_EQ(formulas, kinds);
        EXPECT_EQ(costcodes, codes);
    };
    const exchange::XmlElement normrows = test::readxml(test::readbytes(folder + QStringLiteral("演示综合楼_BQNormItemPriceAnalysis.xml")));
    const auto normunits = test::childrennamed(normrows, QStringLiteral("ProjectList"));
    ASSERT_EQ(normunits.size(), 1u);
    QStringList listed;
    for (const exchange::XmlElement& row : normunits[0]->children) {
        listed << row.value(QStringLiteral("BQItemID")) + QLatin1Char('|') + row.value(QStringLiteral("BQNormItemID"));
        checklines(row, row.value(QStringLiteral("BQNormItemID")).toLongLong());
    }
    EXPECT_EQ(listed, (QStringList{QStringLiteral("%1|%2").arg(site).arg(sitequota),
                                   QStringLiteral("%1|%2").arg(brick).arg(brickquota)}));
    const exchange::XmlElement items = test::readxml(test::readbytes(folder + QStringLiteral("演示综合楼_BQItemPriceAnalysis.xml")));
    const auto itemunits = test::childrennamed(items, QStringLiteral("ProjectList"));
    ASSERT_EQ(itemunits.size(), 1u);
    QStringList bills;
    for (const exchange::XmlElement& bill : itemunits[0]->children) {
        bills << bill.value(QStringLiteral("BQItemID"));
        checklines(bill, bill.value(QStringLiteral("BQItemID")).toLongLong());
    }
    EXPECT_EQ(bills, (QStringList{QString::number(site), QString::number(brick)}));
}

