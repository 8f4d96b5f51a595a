// A small unit built from each shipped template as a cost engineer would:
// 挖沟槽土方 100 m3 (quota A1-5) and 实心砖墙 10 m3 (quota A2-4, its standard
// bricks bought at 520.00 where the quota prices them at 450.00), entered
// from the demo library and recalculated as "汇总计算" does it, through the
// fee tables to the project total. Every figure below was worked by hand from
// the library's compositions and the templates' rates:
//
//   A1-5 per 100 m3: 人工 40.40 普工 × 92 + 2.02 技工 × 138 = 3995.56;
//        机械 0.26 电动夯实机 × 23.44 = 6.09 (23.44 = 3.50 + 1.00 + 4.00
//        + 16.6 kW·h × 0.90).
//   A2-4 per 10 m3:  人工 5.82 × 92 + 10.34 × 138 = 1962.36; 材料 5.314 千块
//        标准砖 × 450 + 2.25 m3 砂浆 × 222.60 + 1.06 m3 水 × 4.50 = 2896.92
//        (at market 520: 3268.90); 机械 0.38 灰浆搅拌机 × 164.74 = 62.60.
//   企业管理费 15 % and 利润 10 % of 定额人工 + 定额机械 (一类); 税金 9 %
//   once, in the fee summary, on everything above it. The bill template's
//   综合单价 carries the market price; the quota budget adds the price
//   difference (from the unit's resource summary) in its summary.
#include <cmath>

#include "demo_unit.h"

namespace gj::test {
namespace {

struct Line {
    const char* what;  // table and row, for the failure message
    const char* sql;   // the stored value
    double expected;
};

class DemoCosting : public DemoUnit {
protected:
    void check(const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            const QVariant v = d().scalar(QString::fromUtf8(l.sql));
            ASSERT_TRUE(v.isValid()) << l.what;
            EXPECT_MONEY_EQ(v.toDouble(), l.expected) << l.what;
        }
    }
};

// Item program lines F1 … F9 of the bill template: 人工, 材料, 机械 and 主材
// at market prices, 直接工程费, 企业管理费, 利润 (on 定额人工 + 机械),
// 综合单价 (the parts a unit, each to the cent) and 综合合价 (× 工程量).
std::vector<Line> itemprogram(qint64 id, double f1, double f2, double f3, double f6, double f7, double dj) {
    static std::vector<QByteArray> keep;  // the generated SQL outlives the call
    std::vector<Line> out;
    const double values[] = {f1, f2, f3, 0, f1 + f2 + f3, f6, f7, dj, dj};
    for (int k = 0; k < 9; ++k) {
        keep.push_back(QStringLiteral("SELECT f%1 FROM tjb WHERE id = %2").arg(k + 1).arg(id).toUtf8());
        out.push_back({"item program line", keep.back().constData(), values[k]});
    }
    return out;
}

// The template's project summary of a unit whose default fee summary
// totals `total`, of which `difference` is the market price's, with the
// building area of 1000 m2: all of it building work (no installation, no
// equipment); the ratio row 100 % building, the total per m2 to cents.
std::vector<Line> projectsummary(double total, double difference, double perm2) {
    static std::vector<QByteArray> keep;
    std::vector<Line> out;
    auto line = [&](const char* what, const char* field, int id, double v) {
        keep.push_back(QStringLiteral("SELECT %1 FROM xmb WHERE glid = 3 AND id = %2").arg(QLatin1String(field)).arg(id).toUtf8());
        out.push_back({what, keep.back().constData(), v});
    };
    for (int id : {1, 4, 6}) {
        line("建筑工程费, 小计, 总投资", "je", id, total);
        line("建筑工程费, 小计, 总投资 jzf", "jzf", id, total);
        line("建筑工程费, 小计, 总投资 qsf", "qsf", id, 0);
    }
    for (int id : {2, 3}) {
        line("安装工程费, 设备购置费", "je", id, 0);
        line("安装工程费, 设备购置费 qsf", "qsf", id, 0);
    }
    line("其中：价差", "je", 5, difference);
    line("其中：价差 jzf", "jzf", 5, difference);
    line("其中：价差 azf", "azf", 5, 0);
    line("比例 jzf", "jzf", 7, 100);
    line("比例 azf", "azf", 7, 0);
    line("单位投资", "je", 8, perm2);
    line("单位投资 jzf", "jzf", 8, perm2);
    line("单位投资 qsf", "qsf", 8, 0);
    return out;
}

TEST_F(DemoCosting, BillOfQuantitiesUnitToTheCent) {
    build(true);
    if (HasFatalFailure()) return;

    // A1-5: 企业管理费 4001.65 × 15 % = 600.2475 → 600.25, 利润 400.165 →
    // 400.17; 综合单价 3995.56 + 6.09 + 600.25 + 400.17 = 5002.07 (one unit).
    check(itemprogram(kItem, 3995.56, 0, 6.09, 600.2475, 400.165, 5002.07));
    // A2-4 with the bricks at market (3268.90): (1962.36 + 62.60) × 15 % =
    // 303.744 → 303.74, × 10 % = 202.496 → 202.50; 综合单价 1962.36 +
    // 3268.90 + 62.60 + 303.74 + 202.50 = 5800.10.
    check(itemprogram(kItem2, 1962.36, 3268.90, 62.60, 303.744, 202.496, 5800.10));
    check({
        {"A1-5 hj", "SELECT hj FROM tjb WHERE id = 101", 5002.07},
        {"A1-5 glf", "SELECT glf FROM tjb WHERE id = 101", 600.25},
        {"A1-5 lr", "SELECT lr FROM tjb WHERE id = 101", 400.17},
        {"A2-4 market material", "SELECT scclf FROM tjb WHERE id = 103", 3268.90},
        {"A2-4 quota material", "SELECT clf FROM tjb WHERE id = 103", 2896.92},
        // 综合单价 of a bill: its items' total ÷ its quantity, rounded; its
        // 合价 that price × the quantity: 5002.07 / 100 = 50.02 → 5002.00;
        // 5800.10 / 10 = 580.01 → 5800.10.
        {"挖沟槽土方 综合单价", "SELECT dj FROM tjb WHERE id = 100", 50.02},
        {"挖沟槽土方 合价", "SELECT hj FROM tjb WHERE id = 100", 5002.00},
        {"实心砖墙 综合单价", "SELECT dj FROM tjb WHERE id = 102", 580.01},
        {"实心砖墙 合价", "SELECT hj FROM tjb WHERE id = 102", 5800.10},
        {"分部分项合计", "SELECT hj FROM tjb WHERE id = 99", 10802.10},
        // 总价措施 on 分部分项 10802.10 (no 单价措施): 3 %, 0.5 %, 0.3 %.
        {"安全文明施工费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '001'", 324.06},
        {"夜间施工增加费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '002'", 54.01},
        {"二次搬运费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '003'", 32.41},
        {"措施项目合计", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '004'", 410.48},
        {"冬雨季施工增加费", "SELECT je FROM qtcsf WHERE syid = 3 AND LayerID = '001'", 21.60},
        {"已完工程及设备保护费", "SELECT je FROM qtcsf WHERE syid = 3 AND LayerID = '002'", 10.80},
        {"其他措施合计", "SELECT je FROM qtcsf WHERE syid = 3 AND LayerID = '003'", 32.40},
        // 规费 on 定额人工费 5957.92 (3995.56 + 1962.36): 20 % and 8 %.
        {"社会保险费", "SELECT je FROM qtgzf WHERE syid = 3 AND LayerID = '001'", 1191.58},
        {"住房公积金", "SELECT je FROM qtgzf WHERE syid = 3 AND LayerID = '002'", 476.63},
        {"规费合计", "SELECT je FROM qtgzf WHERE syid = 3 AND LayerID = '003'", 1668.21},
        // 价差, inside the items' prices: the bricks, 5.314 千块 × 70 = 371.98.
        {"人工价差", "SELECT je FROM jzjc WHERE syid = 3 AND LayerID = '001'", 0},
        {"材料价差", "SELECT je FROM jzjc WHERE syid = 3 AND LayerID = '002'", 371.98},
        {"价差合计", "SELECT je FROM jzjc WHERE syid = 3 AND LayerID = '004'", 371.98},
        // 默认取费: 10802.10 + (0 + 410.48 + 32.40) + 0 + 1668.21 =
        // 12913.19; 税金 9 % = 1162.1871 → 1162.19; 工程造价 14075.38.
        {"分部分项工程费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '001'", 10802.10},
        {"措施项目费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '002'", 442.88},
        {"其他项目费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '003'", 0},
        {"规费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '004'", 1668.21},
        {"税金", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '005'", 1162.19},
        {"工程造价", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '006'", 14075.38},
        {"unit total", "SELECT zj FROM gcgl WHERE stid = 3", 14075.38},
    });
    // Per m2: 14.07538 → 14.08.
    check(projectsummary(14075.38, 371.98, 14.08));
}

TEST_F(DemoCosting, QuotaBudgetUnitToTheCent) {
    templatename = QStringLiteral("演示定额预算");
    restart();
    build(false);
    if (HasFatalFailure()) return;

    check({
        // Items at direct cost; their 企业管理费 and 利润 worked out beside.
        {"A1-5 合计", "SELECT hj FROM tjb WHERE id = 101", 4001.65},
        {"A1-5 glf", "SELECT glf FROM tjb WHERE id = 101", 600.25},
        {"A1-5 lr", "SELECT lr FROM tjb WHERE id = 101", 400.17},
        {"A2-4 合计", "SELECT hj FROM tjb WHERE id = 103", 4921.88},
        {"A2-4 glf", "SELECT glf FROM tjb WHERE id = 103", 303.74},
        {"A2-4 lr", "SELECT lr FROM tjb WHERE id = 103", 202.50},
        {"A1-5 单价", "SELECT dj FROM tjb WHERE id = 101", 4001.65},
        {"A2-4 单价 at quota prices", "SELECT dj FROM tjb WHERE id = 103", 4921.88},
        {"直接费合计", "SELECT hj FROM tjb WHERE id = 99", 8923.53},
        // 总价措施 on the direct cost 8923.53.
        {"安全文明施工费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '001'", 267.71},
        {"夜间施工增加费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '002'", 44.62},
        {"二次搬运费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '003'", 26.77},
        {"措施项目合计", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '004'", 339.10},
        {"其他措施合计", "SELECT je FROM qtcsf WHERE syid = 3 AND LayerID = '003'", 26.77},
        {"规费合计", "SELECT je FROM qtgzf WHERE syid = 3 AND LayerID = '003'", 1668.21},
        {"价差合计", "SELECT je FROM jzjc WHERE syid = 3 AND LayerID = '004'", 371.98},
        // 默认取费: 8923.53 + 365.87 + 903.99 + 602.67 + 0 + 371.98 + 1668.21
        // = 12836.25; 税金 9 % = 1155.2625 → 1155.26; 工程造价 13991.51.
        {"直接工程费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '001'", 8923.53},
        {"措施项目费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '002'", 365.87},
        {"企业管理费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '003'", 903.99},
        {"利润", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '004'", 602.67},
        {"其他项目费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '005'", 0},
        {"价差", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '006'", 371.98},
        {"规费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '007'", 1668.21},
        {"税金", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '008'", 1155.26},
        {"工程造价", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '009'", 13991.51},
        {"unit total", "SELECT zj FROM gcgl WHERE stid = 3", 13991.51},
    });
    // Per m2: 13.99151 → 13.99.
    check(projectsummary(13991.51, 371.98, 13.99));
}

}  // namespace
}  // namespace gj::test
