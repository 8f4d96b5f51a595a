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
//   企业管理费 15 % and 利润 10 % of 人工 + 机械 (一类); 税金 9 % once, in
//   the fee summary, on everything above it.
#include <cmath>

#include "../../sheet/code_entry/code_entry_fixture.h"
#include "calc/load_services.h"

namespace gj::test {
namespace {

constexpr qint64 kTop = 99, kBill2 = 102, kItem2 = 103;

struct Line {
    const char* what;  // table and row, for the failure message
    const char* sql;   // the stored value
    double expected;
};

class DemoCosting : public CodeEntryFixture {
protected:
    void build(bool bills) {
        // The unit's top row; the first heading (the fixture's bill) and a
        // second one, each with an empty quota row under it.
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, delb) "
                                   "VALUES (?, 3, 1, 0, 0, 0, '工程', '演示单位工程', 1, 0)"),
                    {kTop});
        d().execute(QStringLiteral("UPDATE tjb SET dwxs = ? WHERE id = ?"), {kTop, kBill});
        row(kBill2, 1, 1, kTop, 3, QStringLiteral("清单"), QStringLiteral("实心砖墙"), 10);
        row(kItem2, 1, 2, kBill2, 4, QStringLiteral("子目"), QString());
        d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, debh = NULL WHERE id = ?"), {kItem2});
        if (bills) {
            d().execute(QStringLiteral("UPDATE tjb SET gcl = 100, deh = '010101003001', debh = '010101003' "
                                       "WHERE id = ?"),
                        {kBill});
            d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3', deh = '010401003001', debh = '010401003' "
                                       "WHERE id = ?"),
                        {kBill2});
        } else {
            // A quota budget groups its items under divisions (a heading counts
            // one of itself, as the sheet enters it).
            d().execute(QStringLiteral("UPDATE tjb SET lb = '分部', delb = 1, gcl = 1, dw = NULL, mc = '土石方工程', "
                                       "deh = 'A' WHERE id = ?"),
                        {kBill});
            d().execute(QStringLiteral("UPDATE tjb SET lb = '分部', delb = 1, gcl = 1, dw = NULL, mc = '砌筑工程', "
                                       "deh = 'B' WHERE id = ?"),
                        {kBill2});
        }
        showrow(kBill2);
        showrow(kItem2);
        for (auto [id, code] : {std::pair{kItem, "A1-5"}, std::pair{kItem2, "A2-4"}}) {
            cursor(id);
            ASSERT_EQ(enter(3, QString::fromLatin1(code)).outcome, sheet::CodeEntryOutcome::Filled) << code;
        }
        // One unit of each quota: 100 m3 of a 100m3 quota, 10 m3 of a 10m3 one.
        d().execute(QStringLiteral("UPDATE tjb SET gcl = 1, zjid = 0 WHERE id IN (?, ?)"), {kItem, kItem2});
        // The bricks are bought at the market price.
        d().execute(QStringLiteral("UPDATE hlb SET scdj = 520 WHERE id = ? AND cjid = '020401'"), {kItem2});
        ASSERT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '020401'"), {kItem2})
                      .toInt(),
                  1);

        // "汇总计算": sheet order, fee programs, resource summary, the three
        // sheets rolled up, unit totals, fee tables and summaries.
        s->cursheet = 1;
        const qsizetype told = prompts().texts().size();
        const calc::RecalcReport r = calc::loadjs(*s, 1, 0);
        EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
        // A formula the fee tables could not evaluate is told to the user.
        EXPECT_TRUE(prompts().texts().mid(told).isEmpty()) << prompts().texts().join(" | ").toStdString();
    }

    void check(const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            const QVariant v = d().scalar(QString::fromUtf8(l.sql));
            ASSERT_TRUE(v.isValid()) << l.what;
            EXPECT_MONEY_EQ(v.toDouble(), l.expected) << l.what;
        }
    }
};

// Item program lines F1 … F9 of the bill template: 人工, 材料, 机械, 主材,
// 直接工程费, 企业管理费, 利润, 综合合价, 综合单价.
std::vector<Line> itemprogram(qint64 id, double f1, double f2, double f3, double f6, double f7, double hj) {
    static std::vector<QByteArray> keep;  // the generated SQL outlives the call
    std::vector<Line> out;
    const double values[] = {f1, f2, f3, 0, f1 + f2 + f3, f6, f7, hj, hj};
    for (int k = 0; k < 9; ++k) {
        keep.push_back(QStringLiteral("SELECT f%1 FROM tjb WHERE id = %2").arg(k + 1).arg(id).toUtf8());
        out.push_back({"item program line", keep.back().constData(), values[k]});
    }
    return out;
}

// The template's project summary of a unit whose sheet 1 totals `works`
// and whose default fee summary totals `total`, with its price difference
// and the building area of 1000 m2: 建筑工程费 the sheet, the rest of the
// total (measures, 价差, 规费, 税金) other cost; the ratios of the total to
// 4 decimals, and the total per m2 to cents.
struct SummaryFigures {
    double works, total, difference;
    double ratio, otherratio;     // 建筑 and 其他 per cent
    double workspm2, totalpm2;    // per m2
};
std::vector<Line> projectsummary(const SummaryFigures& f) {
    static std::vector<QByteArray> keep;
    std::vector<Line> out;
    auto line = [&](const char* what, const char* field, int id, double v) {
        keep.push_back(QStringLiteral("SELECT %1 FROM xmb WHERE glid = 3 AND id = %2").arg(QLatin1String(field)).arg(id).toUtf8());
        out.push_back({what, keep.back().constData(), v});
    };
    line("建筑工程费", "je", 1, f.works);
    line("建筑工程费 jzf", "jzf", 1, f.works);
    line("建筑工程费 qsf", "qsf", 1, 0);
    line("安装工程费", "je", 2, 0);
    line("设备购置费", "je", 3, 0);
    line("其他 qsf", "qsf", 4, f.total - f.works);
    line("工程费用小计", "je", 5, f.total);
    line("工程费用小计 jzf", "jzf", 5, f.works);
    line("工程费用小计 qsf", "qsf", 5, f.total - f.works);
    line("其中：价差 jzf", "jzf", 6, f.difference);
    line("其中：价差 qsf", "qsf", 6, 0);
    line("工程总投资", "je", 7, f.total);
    line("工程总投资 jzf", "jzf", 7, f.works);
    line("工程总投资 qsf", "qsf", 7, f.total - f.works);
    line("比例 jzf", "jzf", 8, f.ratio);
    line("比例 azf", "azf", 8, 0);
    line("比例 qsf", "qsf", 8, f.otherratio);
    line("单位投资", "je", 9, f.totalpm2);
    line("单位投资 jzf", "jzf", 9, f.workspm2);
    line("单位投资 qsf", "qsf", 9, f.totalpm2 - f.workspm2);
    return out;
}

TEST_F(DemoCosting, BillOfQuantitiesUnitToTheCent) {
    build(true);
    if (HasFatalFailure()) return;

    // A1-5: F5 4001.65; 企业管理费 4001.65 × 15 % = 600.2475; 利润 × 10 %
    // = 400.165; 综合合价 5002.0625 → 5002.06 = 综合单价 (one unit).
    check(itemprogram(kItem, 3995.56, 0, 6.09, 600.2475, 400.165, 5002.06));
    // A2-4: F5 4921.88; (1962.36 + 62.60) × 15 % = 303.744, × 10 % = 202.496;
    // 综合合价 5428.12.
    check(itemprogram(kItem2, 1962.36, 2896.92, 62.60, 303.744, 202.496, 5428.12));
    check({
        {"A1-5 hj", "SELECT hj FROM tjb WHERE id = 101", 5002.06},
        {"A1-5 glf", "SELECT glf FROM tjb WHERE id = 101", 600.25},
        {"A1-5 lr", "SELECT lr FROM tjb WHERE id = 101", 400.17},
        {"A2-4 market material", "SELECT scclf FROM tjb WHERE id = 103", 3268.90},
        // 综合单价 of a bill: its items' total ÷ its quantity, rounded; its
        // 合价 that price × the quantity: 5002.06 / 100 = 50.02 → 5002.00;
        // 5428.12 / 10 = 542.81 → 5428.10.
        {"挖沟槽土方 综合单价", "SELECT dj FROM tjb WHERE id = 100", 50.02},
        {"挖沟槽土方 合价", "SELECT hj FROM tjb WHERE id = 100", 5002.00},
        {"实心砖墙 综合单价", "SELECT dj FROM tjb WHERE id = 102", 542.81},
        {"实心砖墙 合价", "SELECT hj FROM tjb WHERE id = 102", 5428.10},
        {"分部分项合计", "SELECT hj FROM tjb WHERE id = 99", 10430.10},
        // 总价措施 on 分部分项 10430.10: 3 %, 0.5 %, 0.3 %.
        {"安全文明施工费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '001'", 312.90},
        {"夜间施工增加费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '002'", 52.15},
        {"二次搬运费", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '003'", 31.29},
        {"措施项目合计", "SELECT je FROM csxmb WHERE syid = 3 AND LayerID = '004'", 396.34},
        {"冬雨季施工增加费", "SELECT je FROM qtcsf WHERE syid = 3 AND LayerID = '001'", 20.86},
        {"已完工程及设备保护费", "SELECT je FROM qtcsf WHERE syid = 3 AND LayerID = '002'", 10.43},
        {"其他措施合计", "SELECT je FROM qtcsf WHERE syid = 3 AND LayerID = '003'", 31.29},
        // 规费 on 人工费 5957.92 (3995.56 + 1962.36): 20 % and 8 %.
        {"社会保险费", "SELECT je FROM qtgzf WHERE syid = 3 AND LayerID = '001'", 1191.58},
        {"住房公积金", "SELECT je FROM qtgzf WHERE syid = 3 AND LayerID = '002'", 476.63},
        {"规费合计", "SELECT je FROM qtgzf WHERE syid = 3 AND LayerID = '003'", 1668.21},
        // 价差: the bricks, 5.314 千块 × (520 − 450) = 371.98.
        {"人工价差", "SELECT je FROM jzjc WHERE syid = 3 AND LayerID = '001'", 0},
        {"材料价差", "SELECT je FROM jzjc WHERE syid = 3 AND LayerID = '002'", 371.98},
        {"价差合计", "SELECT je FROM jzjc WHERE syid = 3 AND LayerID = '004'", 371.98},
        // 默认取费: 10430.10 + (396.34 + 31.29) + 0 + 371.98 + 1668.21
        // = 12897.92; 税金 9 % = 1160.8128 → 1160.81; 工程造价 14058.73.
        {"分部分项工程费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '001'", 10430.10},
        {"措施项目费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '002'", 427.63},
        {"其他项目费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '003'", 0},
        {"价差", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '004'", 371.98},
        {"规费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '005'", 1668.21},
        {"税金", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '006'", 1160.81},
        {"工程造价", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '007'", 14058.73},
        {"unit total", "SELECT zj FROM gcgl WHERE stid = 3", 14058.73},
    });
    // The project summary: 10430.10 / 14058.73 = 0.7419 (to 4 decimals);
    // per m2 10.4301 → 10.43 and 14.05873 → 14.06.
    check(projectsummary({10430.10, 14058.73, 371.98, 74.19, 25.81, 10.43, 14.06}));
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
        {"直接费", "SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND LayerID = '001'", 8923.53},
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
    // 8923.53 / 13991.51 = 0.6378; per m2 8.92 and 13.99.
    check(projectsummary({8923.53, 13991.51, 371.98, 63.78, 36.22, 8.92, 13.99}));
}

}  // namespace
}  // namespace gj::test
