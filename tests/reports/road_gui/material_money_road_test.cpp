// Main materials and equipment a user enters through 编辑 → 插入主材 and
// 编辑 → 插入设备 reach the money of every shipped template: their row's
// price, the heading and sheet above them, the fee summary's total, and
// the budget sheets with fees, whose columns make each line's 合价.
#include <QHash>
#include <QMap>
#include <QTimer>
#include <functional>

#include "../report_tab.h"
#include "platform/numbers/numbers.h"

namespace gj::test {
namespace {

// What the add dialog (增加主材 / 增加设备) is given before 确定.

// One printed line of a report: its cells by column name, and its record's
// row kind as "@类别".
using Line = QHash<QString, QString>;

class MaterialMoney : public ReportTabEstimate {
protected:
    // A field of a row as sheet 1 shows it.
    double shown(qint64 id, const char* field) {
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        const int col = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = '%1'").arg(QLatin1String(field))));
        EXPECT_GT(col, 0) << field;
        const int row = rowat(1, id);
        EXPECT_GE(row, 0) << id;
        return row < 0 || col <= 0 ? 0 : num::val(data(1).text(row, col));
    }
    // A line of the fee summary tab, by name.
    double feeline(const QString& name) {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        grid::GridData& g = data(13);
        int mc = -1, je = -1;
        for (int c = 0; c < g.colCount(); ++c) {
            if (g.text(g.fixedRows() - 1, c) == QStringLiteral("mc")) mc = c;
            if (g.text(g.fixedRows() - 1, c) == QStringLiteral("je")) je = c;
        }
        const int row = mc < 0 ? -1 : g.findRow(name, g.fixedRows(), mc);
        EXPECT_GE(row, 0) << "no fee line " << name.toStdString();
        return row < 0 || je < 0 ? 0 : num::val(g.text(row, je));
    }

    // The priced estimate of demo_estimate.h (pricedestimate) in a project
    // whose quick wizard was given 设备运杂费率 `freight` (Combo1(5)), as the
    // user types it.
    void pricedestimatewithfreight(bool bills, const QString& freight) {
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            w->combo1(5)->setCurrentText(freight);
            makeinwizard(w, QStringLiteral("演示综合楼"), bills ? QStringLiteral("演示清单计价") : QStringLiteral("演示定额预算"),
                         false);
        });
        startprogram({QStringLiteral("gujia")});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        showatroadsize();
        typeestimate(bills);
        if (HasFatalFailure()) return;
        buylabourdearer();
    }

    // The lines the report shown prints, in record order.
    QList<Line> printedlines() {
        QMap<int, Line> lines;
        for (const reports::Page& p : shownpages())
            for (const reports::PageItem& item : p.items)
                if (item.band == QLatin1String("detail") && item.record >= 0 &&
                    item.kind == reports::PageItem::Kind::Text)
                    lines[item.record].insert(item.name, QString(item.text).remove(QLatin1Char('\n')).trimmed());
        const int kind = report().fieldindex(QStringLiteral("类别"));
        for (auto it = lines.begin(); it != lines.end(); ++it)
            it->insert(QStringLiteral("@类别"), report().value(it.key(), kind).toString());
        return lines.values();
    }
    // A printed amount, 0 for an empty cell.
    static double cell(const Line& l, const char* column) { return num::val(l.value(QString::fromUtf8(column))); }
    static QString describe(const Line& l) {
        QStringList out;
        for (auto it = l.cbegin(); it != l.cend(); ++it) out << it.key() + QLatin1Char('=') + it.value();
        out.sort();
        return out.join(QStringLiteral(" "));
    }
    // The first printed line whose 名称 is `name`.
    static Line named(const QList<Line>& lines, const QString& name) {
        for (const Line& l : lines)
            if (l.value(QStringLiteral("名称")) == name) return l;
        QStringList names;
        for (const Line& l : lines) names << l.value(QStringLiteral("名称")) + QLatin1Char('/') + l.value(QStringLiteral("@类别"));
        ADD_FAILURE() << "no line " << name.toStdString() << " among " << names.join(QStringLiteral(", ")).toStdString();
        return {};
    }
};

// The substation template opens on a substation's headings (its building
// works: 主要生产工程, 辅助生产工程, 与站址有关的单项工程; its installation
// works by system), each priced by a fee file the unit has.
TEST_F(MaterialMoney, TheSubstationTemplateOpensOnSubstationHeadingsWhoseFeeFilesExist) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    opentemplatecopy(QStringLiteral("变电预算模板"), test::tempDir() + QStringLiteral("/演示变电站.vxqd"));
    if (HasFatalFailure()) return;
    const struct {
        int sheet;
        int tab;
        QStringList headings;
    } sheets[] = {{1, 1, {"建筑工程", "一、主要生产工程", "二、辅助生产工程", "三、与站址有关的单项工程"}},
                  {10, 2,
                   {"安装工程", "一、主变压器系统", "二、配电装置", "三、无功补偿", "四、控制及直流系统", "五、站用电系统",
                    "六、电缆及接地"}}};
    for (const auto& s : sheets) {
        window()->sstab1(0)->setCurrentIndex(s.tab);
        settle();
        grid::GridData& g = data(s.sheet);
        QStringList names;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            if (!g.text(r, 4).isEmpty()) names << g.text(r, 4);
        EXPECT_EQ(names, s.headings) << "sheet " << s.sheet;
    }
    // Every heading's fee file is one of the unit's.
    for (db::Recordset rs = session()->projectdb->query(
             QStringLiteral("SELECT mc, fy FROM tjb WHERE glid = ? AND lb = '分部' AND bg IN (1, 10)"), {unit});
         !rs.eof(); rs.moveNext()) {
        const QString fy = rs.text(QStringLiteral("fy"));
        EXPECT_TRUE(number(QStringLiteral("SELECT count(*) FROM fylist WHERE glid = %1 AND id = '%2'").arg(unit).arg(fy)) > 0)
            << rs.text(QStringLiteral("mc")).toStdString() << " names fee file " << fy.toStdString();
    }
}

// A substation: YT1-1 (人工挖沟槽, 100 m3: 58 工日 of 建筑工 at 34.00) under
// 一、主要生产工程 and 1.2 t of 镀锌扁钢 inserted by 插入主材 (quota price
// 3,000, market price 3,900), 汇总计算. The main material is in its row's
// 直接工程费 at its price and bears the fees of the building fee program:
//   直接工程费 3900 × 1.2 = 4680.00; 措施费 3.5 % 163.80; 直接费 4843.80;
//   企业管理费 8 % 387.504 (规费 on no labour); 利润 5 % of 5231.304
//   261.5652; 税金 9 % of 5492.8692 494.358228; 合计 5987.227428 → 5987.23.
// YT1-1: 1972.00 + 69.02 = 2041.02; 规费 493.00, 企业管理费 163.2816;
//   利润 134.86508; 税金 254.8950012; 合计 3087.0616812 → 3087.06.
// The heading, the sheet and the fee summary's 建筑工程费: 9074.29. Both
// budget sheets with fees print every line's parts making its 合价, no fee
// below nothing: the main material's 取费及税金 1307.23, the heading's
// 9074.29 − 1972.00 − 4680.00 = 2422.29.
TEST_F(MaterialMoney, ASubstationsMainMaterialIsInItsWorksAndBearsTheirFees) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    opentemplatecopy(QStringLiteral("变电预算模板"), test::tempDir() + QStringLiteral("/演示变电站.vxqd"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 heading =
        qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND mc = '一、主要生产工程'").arg(unit)));
    ASSERT_GT(heading, 0);
    const qint64 item = quota(1, heading, "YT1-1", 100);
    if (HasFatalFailure()) return;
    const qint64 steel = insertmaterial("miEzc", item, {"镀锌扁钢", "t", 1.2, 3000, 3900});
    if (HasFatalFailure() || steel == 0) return;
    recalculate();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    EXPECT_MONEY_EQ(shown(item, "hj"), 3087.06);
    EXPECT_MONEY_EQ(shown(steel, "hj"), 5987.23);
    // The steel is the unit's one main material: 主材定额价合计 holds it
    // alone at its quota price, 1.2 × 3,000; YT1-1's labour is none.
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT je FROM xtbl WHERE glid = %1 AND bl = 'dezc'").arg(unit)), 3600.00);
    EXPECT_MONEY_EQ(shown(heading, "hj"), 9074.29);
    EXPECT_MONEY_EQ(feeline(QStringLiteral("建筑工程费")), 9074.29);
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {steel}).toDouble(), 5987.23);
    EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {heading}).toDouble(), 9074.29);

    openreporttab();
    ASSERT_TRUE(showreport(QStringLiteral("建筑工程预算书(带取费)")));
    const QList<Line> lines = printedlines();
    ASSERT_FALSE(lines.isEmpty());
    for (const Line& l : lines) {
        if (l.value(QStringLiteral("合价")).isEmpty()) continue;
        EXPECT_GE(cell(l, "取费合计"), 0) << describe(l).toStdString();
        EXPECT_MONEY_EQ(cell(l, "人工合计") + cell(l, "材料合计") + cell(l, "机械合计") + cell(l, "主材合计") +
                            cell(l, "取费合计"),
                        cell(l, "合价"))
            << describe(l).toStdString();
    }
    const Line material = named(lines, QStringLiteral("镀锌扁钢"));
    EXPECT_MONEY_EQ(cell(material, "主材合计"), 4680.00);
    EXPECT_MONEY_EQ(cell(material, "取费合计"), 1307.23);
    EXPECT_MONEY_EQ(cell(material, "合价"), 5987.23);
    // The division's number stands in its own column.
    const Line division = named(lines, QStringLiteral("主要生产工程"));
    EXPECT_MONEY_EQ(cell(division, "人工合计"), 1972.00);
    EXPECT_MONEY_EQ(cell(division, "主材合计"), 4680.00);
    EXPECT_MONEY_EQ(cell(division, "取费合计"), 2422.29);
    EXPECT_MONEY_EQ(cell(division, "合价"), 9074.29);
}

// Equipment a bill holds (工程设备, GB 50500-2013), two pumps at 1,500.00
// inserted by 插入设备 below A1-21 (under the first bill of the bill
// template, straight under the sheet's top row in the quota budget): the
// equipment file 30 adds its 运杂费 (4 %, typed into the quick wizard), so
// the row is priced 1560.00 a 台 and 3120.00 in all, and the works and the
// total hold it.
// Bill template (the figures of demo_estimate_road_test.cpp with 3120.00
// more): bill 010101003 8593.91 + 1501.05 + 3120.00 = 13214.96 / 150 →
// 88.10, 13215.00; 分部分项 42695.40 − 10095.00 + 13215.00 = 45815.40; the
// 总价措施 on 45815.40 + 11336.65 = 57152.05: 1714.56 + 285.76 + 171.46 and
// 114.30 + 57.15, 措施项目费 13679.88; 规费 7841.16; 税金 9 % of 67336.44
// 6060.28; 工程造价 73396.72.
// Quota budget: 直接工程费 35275.02 + 3120.00 = 38395.02; the 总价措施 on
// 38395.02 + 9084.20 = 47479.22: 1424.38 + 237.40 + 142.44 and 94.96 +
// 47.48, 措施项目费 11030.86; 企业管理费 4465.08, 利润 2976.76, 价差
// 2232.65, 规费 7841.16; 税金 9 % of 66941.53 6024.74; 工程造价 72966.27.
struct EquipmentCase {
    bool bills;
    const char* works;  // the fee summary's line of the works
    double workstotal;
    double total;
};

class EquipmentMoney : public MaterialMoney, public ::testing::WithParamInterface<EquipmentCase> {};

TEST_P(EquipmentMoney, EquipmentUnderABillIsPricedInItAndReachesTheTotal) {
    const EquipmentCase& c = GetParam();
    pricedestimatewithfreight(c.bills, QStringLiteral("4"));
    if (HasFatalFailure()) return;
    const qint64 excavation = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'A1-21'").arg(unit)));
    ASSERT_GT(excavation, 0);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 pumps = insertmaterial("miESB", excavation, {"潜水泵", "台", 2, 1500, 1500});
    if (HasFatalFailure() || pumps == 0) return;
    recalculate();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_MONEY_EQ(shown(pumps, "dj"), 1560.00);
    EXPECT_MONEY_EQ(shown(pumps, "hj"), 3120.00);
    if (c.bills) {
        const qint64 bill =
            qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = '010101003001'").arg(unit)));
        EXPECT_MONEY_EQ(shown(bill, "dj"), 88.10);
        EXPECT_MONEY_EQ(shown(bill, "hj"), 13215.00);
    }
    EXPECT_MONEY_EQ(feeline(QString::fromUtf8(c.works)), c.workstotal);
    EXPECT_MONEY_EQ(feeline(QStringLiteral("工程造价")), c.total);
    EXPECT_MONEY_EQ(total(), c.total);
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {pumps}).toDouble(), 3120.00);
    EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?"), {unit}).toDouble(), c.total);
}

INSTANTIATE_TEST_SUITE_P(Templates, EquipmentMoney,
                         ::testing::Values(EquipmentCase{true, "分部分项工程费", 45815.40, 73396.72},
                                           EquipmentCase{false, "直接工程费", 38395.02, 72966.27}),
                         [](const ::testing::TestParamInfo<EquipmentCase>& info) {
                             return std::string(info.param.bills ? "BillTemplate" : "QuotaTemplate");
                         });

}  // namespace
}  // namespace gj::test
