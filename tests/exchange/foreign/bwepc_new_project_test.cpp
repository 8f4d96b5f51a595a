// A cost file of format A imported as a new project: the project made from
// the power template the interface database names, in 我的工程文件, holding
// the file's fee tables, divisions, items, resources, commissioning rows,
// mixes, other costs, survey and design settings and price-difference
// tables; then opened, rolled up and recalculated to a priced project.
#include <cmath>

#include "bwepc_fixture.h"
#include "calc/load_services.h"
#include "exchange/foreign/import_target.h"
#include "project/settings_tables.h"

namespace gj::test {
namespace {

class BwepcNewProject : public BwepcFixture {
protected:
    exchange::BwepcResult result;
    std::unique_ptr<db::Database> project;

    void SetUp() override {
        BwepcFixture::SetUp();
        result = run(bwepcfile(QStringLiteral("station"), QStringLiteral("示例变电站")));
        ASSERT_TRUE(result.imported) << prompts().texts().join('\n').toStdString();
        project = std::make_unique<db::Database>();
        project->open(result.newpath, db::OpenMode::ReadOnly);
    }
    db::Database& d() { return *project; }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return rowsof(d(), sql, params); }
    QString scalar(const QString& sql, const QVariantList& params = {}) { return d().scalar(sql, params).toString(); }
    qint64 item(const QString& deh) {
        return d().scalar(QStringLiteral("SELECT id FROM tjb WHERE deh = ? AND glid = 3"), {deh}).toLongLong();
    }
};

TEST_F(BwepcNewProject, TheProjectIsMadeFromTheTemplateTheInterfaceNamesAndTakesTheFilesSettings) {
    EXPECT_TRUE(result.newproject);
    EXPECT_EQ(result.newpath, myprojects() + QStringLiteral("/示例变电站.vxqd"));
    EXPECT_EQ(result.sheet, 1);
    EXPECT_TRUE(result.commissioning);
    EXPECT_TRUE(prompts().texts().isEmpty()) << "no question for a new name, nothing told by the engine";
    EXPECT_FALSE(QFile::exists(exchange::importingnameof(result.newpath))) << "no temporary file left";
    // The template's rows, the interface statements and the settings.
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("定额库")), QStringLiteral("电力预算 建筑工程(2001)"));
    EXPECT_EQ(project::readgcxx(d(), QStringLiteral("ysmc")), QStringLiteral("示例110kV变电站"));
    EXPECT_EQ(project::readgcxx(d(), QStringLiteral("zbr")), QStringLiteral("示例电力公司"));
    EXPECT_EQ(project::readgcxx(d(), QStringLiteral("jzmj")), QStringLiteral("110"));
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("规格容量")), QStringLiteral("电压等级=110KV"));
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("复杂程度")),
              QStringLiteral("地形地貌@I@0.8@平原|地质条件@III@1.2@复杂|"));
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("电力类别")), QStringLiteral("2-变电"));
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("是否计算勘察")), QStringLiteral("1|0"));
    EXPECT_EQ(project::readgcxx(d(), QStringLiteral("szn")), QStringLiteral("2"));
    EXPECT_EQ(project::readgcxx(d(), QStringLiteral("nsz")), QStringLiteral("3"));
    EXPECT_EQ(rows(QStringLiteral("SELECT mc, gs, je FROM sjf WHERE mc IN ('编制施工图预算费', '竣工图编制费', '专业调整系数') "
                                  "ORDER BY id")),
              (QStringList{"专业调整系数||1.1", "编制施工图预算费|F7*0.85/100|", "竣工图编制费|F7*8/100|"}));
}

TEST_F(BwepcNewProject, FeeTablesBecomeFeeFilesWithLocalFormulasCodesAndOrder) {
    // Fee file 1 (the sheet's) replaced; the table no division uses is left
    // out without taking an id; the next one takes the lowest free id.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, lb, mc, note FROM fylist WHERE glid = 3 AND id IN (1, 2, 3) ORDER BY id")),
              (QStringList{"1|1|建筑工程取费|一般土建", "2|1|土石方取费|土石方工程"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"row\", LayerID, mc, gs, fl1, dh, dh1 FROM zjb WHERE glid = 3 AND fy = '1' "
                                  "ORDER BY \"row\"")),
              (QStringList{
                  "1|001|直接费|F2+F3||zzjf|5",
                  "2|001001|直接工程费|(rgf+clf+jxf+glf)*gcl||zjgcf|1",
                  "3|001002|措施费|F2|3.5|csf|4",
                  "4|002|间接费|F5+F6||jjf|7",
                  "5|002001|规费|RGF*gcl|25|gf|2",
                  "6|002002|企业管理费|F1|8|qyglf|6",
                  "7|003|利润|F1+F4|5|lrf|8",
                  "8|004|税金|F1+F4+F7|9|sj|9",
                  "9|005|合计|F1+F4+F7+F8||hj|10",
                  "10|006|单价|hj/gcl||dj|11",
                  "11|007|材机系数调整|(clf+jxf)*gcl|0|jctz|3",
              }));
    // AZHJ hands "hj" to FFF and FFF to ZJ; brackets and zero terms go.
    EXPECT_EQ(rows(QStringLiteral("SELECT \"row\", gs, dh FROM zjb WHERE glid = 3 AND fy = '2' ORDER BY \"row\"")),
              (QStringList{"1|(rgf+clf+jxf+glf)*gcl|zzjf", "2|RGF*gcl|qyglf", "3|F1+F2|lrf", "4|F1+F2+F3|sj",
                           "5|F1+F2+F3+F4|", "6|F1+F2+F3+F4|", "7|F1+F2+F3+F4|hj", "8|hj/gcl|dj",
                           "9|(clf+jxf)*gcl|jctz"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zjb WHERE glid = 3 AND st <> ''")), QStringLiteral("0"));
    EXPECT_EQ(result.report.counted(QStringLiteral("取费文件")), 2);
    EXPECT_TRUE(result.report.skipped().join('\n').contains(QStringLiteral("未使用取费表")));
}

TEST_F(BwepcNewProject, DivisionsItemsAndResourcesReproduceTheForeignQuotaCosts) {
    // Divisions by depth under the sheet's top row, named by order and name.
    const QString top = scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 AND lbid = 0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT lbid, lb, mc, fy, zj, (dwxs = ?) FROM tjb WHERE glid = 3 AND bg = 1 AND "
                                  "lbid > 0 AND delb = 0 ORDER BY syid"),
                   {top}),
              (QStringList{"1|单项|一 主控通信楼|2|0|1", "2|分部|1 土石方工程|2|1|0", "2|分部|2 基础工程|1|2|0",
                           "1|单项|二 构支架及设备基础|1|0|1"}));
    // Every row of the sheet has its own order number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) - count(DISTINCT syid) FROM tjb WHERE glid = 3 AND bg = 1")),
              QStringLiteral("0"));
    // Codes with their tag and whole-item factor, fee files, kinds.
    EXPECT_EQ(rows(QStringLiteral("SELECT deh, lb, delb, fy, gcl, jsgs FROM tjb WHERE glid = 3 AND bg = 1 AND delb > 0 "
                                  "ORDER BY syid")),
              (QStringList{"YT1-1|子目|3|2|2.5|", "换YT1-2*1.2|子目|3|2|1.8|1.2+0.6", "YT1-9|子目|3|2|0.35|",
                           "YT2-1|子目|3|1|4.2|", "YT2-2|子目|3|0|12.5|", "zc-1|主材|4|1|6|", "sb1|设备|4|30|1|",
                           "sb2|设备|4|29|4|", "FY-1|估价|3|0|1|", "YT2-9|子目|3|1|80|", "|估价|3|1|1|",
                           "YT3-1|子目|3|1|18|"}));
    // Resources with their factors; a mix is no market-priced resource.
    EXPECT_EQ(rows(QStringLiteral("SELECT cjid, cjlb, shl, xs, sc FROM hlb WHERE id = ? ORDER BY stid"), {item("换YT1-2*1.2")}),
              (QStringList{"R0001|1|26.5|1.2|-1", "J0301|3|8|1.2|-1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT cjid, cjlb, sc FROM hlb WHERE id = ? AND cjid = 'P0201'"), {item("YT2-1")}),
              (QStringList{"P0201|4|0"}));
    // Adjustments only where the classes differ from the quota costs by a
    // cent or more: 53.60 - 53.55 on machines, not the 0.001 on materials.
    EXPECT_EQ(rows(QStringLiteral("SELECT cjid, mc, dedj, scdj, shl, cjlb FROM hlb WHERE id = ? AND cjid IN "
                                  "('rgtz', 'cltz', 'jxtz')"),
                   {item("YT2-1")}),
              (QStringList{"jxtz|C 机械调整|0.05|0.05|1|3"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id IN (?, ?) AND cjid IN ('rgtz', 'cltz', 'jxtz')"),
                     {item("YT1-1"), item("换YT1-2*1.2")}),
              QStringLiteral("0"));
    // A quota item without resources: its quota costs and an adjustment per
    // class that has one.
    const qint64 bare = item("YT1-9");
    EXPECT_EQ(rows(QStringLiteral("SELECT rgf, jxf, dj, hj FROM tjb WHERE id = ?"), {bare}),
              (QStringList{"500|3200.5|3700.5|1295.175"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT cjid, dedj FROM hlb WHERE id = ? ORDER BY stid"), {bare}),
              (QStringList{"rgtz|500", "jxtz|3200.5"}));
    // Main material and equipment without resources stand for themselves.
    EXPECT_EQ(rows(QStringLiteral("SELECT gcf, zl, sh FROM tjb WHERE id = ?"), {item("zc-1")}),
              (QStringList{"甲供材|850|1.005"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT cjid, cjlb, dedj, scdj, note FROM hlb WHERE id = ?"), {item("zc-1")}),
              (QStringList{"zc-1|5|1500|1800|甲供材"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT cjid, cjlb, dedj FROM hlb WHERE id = ?"), {item("sb1")}),
              (QStringList{"sb1|6|2800000"}));
    // The freight rates of the equipment reach fee files 30 and 29.
    EXPECT_EQ(rows(QStringLiteral("SELECT fy, fl1 FROM zjb WHERE glid = 3 AND dh = 'sbyf' ORDER BY fy")),
              (QStringList{"29|0.8", "30|1.5"}));
    // A resource of an unknown type is a material, and said so.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cjlb FROM hlb WHERE cjid = 'C0201'")), QStringLiteral("2"));
    EXPECT_TRUE(result.report.notes().join('\n').contains(QStringLiteral("辅材")));
    // The lump sum of a division.
    EXPECT_EQ(rows(QStringLiteral("SELECT mc, rgf, clf, jxf, dj FROM tjb WHERE glid = 3 AND bg = 1 AND lb = '估价' "
                                  "AND deh IS NULL")),
              (QStringList{"零星工程|350|1200.5|0|1550.5"}));
}

TEST_F(BwepcNewProject, CommissioningRowsHangUnderTheirGroupsOfSheet19) {
    EXPECT_EQ(rows(QStringLiteral("SELECT p.deh, t.deh, t.mc, t.gcl, t.jcxs, h.cjid, h.shl, h.dedj, h.dw FROM tjb t "
                                  "JOIN tjb p ON p.id = t.dwxs JOIN hlb h ON h.id = t.id "
                                  "WHERE t.glid = 3 AND t.bg = 19 AND t.delb = 3 ORDER BY t.syid")),
              (QStringList{"DTTS|TS1-1|变压器本体调试|2|1|ts1|8|120|工日",
                           "STTS|TS2-1|110kV配电装置系统调试|1|0.9|ts2|1|150|工日",
                           "ZTTS|TS3-1|整套启动试运|1|1|ts3|60|150|工日"}));
    const QString skipped = result.report.skipped().join('\n');
    EXPECT_TRUE(skipped.contains(QStringLiteral("没有编号")));
    EXPECT_TRUE(skipped.contains(QStringLiteral("其他调试")));
}

TEST_F(BwepcNewProject, MixesOnceAndPricesOnce) {
    EXPECT_EQ(rows(QStringLiteral("SELECT phid, cjid, sl FROM cjphb ORDER BY phid, cjid")),
              (QStringList{"P0201|C0101|0.3", "P0201|C0102|0.47", "P0201|C0103|0.86", "P0201|C0104|0.18",
                           "P0202|C0101|0.35", "P0202|C0104|0.18", "P0202|X0001|0.01"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT cjid, dedj, scdj, cjlb, sc FROM cjb WHERE cjid IN ('C0101', 'C0104', 'X0001') "
                                  "ORDER BY cjid")),
              (QStringList{"C0101|300|420|2|-1", "C0104|2|4.5|2|-1", "X0001|8|9|2|-1"}));
}

TEST_F(BwepcNewProject, OtherCostsAndPriceDifferencesTakeLocalFormulas) {
    EXPECT_EQ(rows(QStringLiteral("SELECT id, LayerID, bl, mc, lb, gs, gs1, fl, st, hj FROM csxmb WHERE syid = 3 "
                                  "ORDER BY id")),
              (QStringList{
                  "1|001|1|建设场地征用及清理费||F2+F3|||_1|0",
                  "2|001001|1.1|土地征用费|费用|120000||||0",
                  "3|001002|1.2|余物清理费|费用|zjf||0.5||0",
                  "4|002|2|项目建设管理费|费用|zjf+jzjf+sbf+jsbf||2|_2|0",
                  "5|003|3|项目建设技术服务费||F6+F7|||_3|0",
                  "6|003001|3.1|勘察设计费|计算|KCF+SJF||||0",
                  "7|003002|3.2|设备监造费|费用|sbf+jsbf|设备购置费×0.8%|0.8||0",
                  "8|004|4|调试费||F9+F10+F11|||_4|0",
                  "9|004001|4.1|分系统调试费|定额|STTS|STTS|||0",
                  "10|004002|4.2|整套启动调试费|定额|25000|ZTTS|||0",
                  "11|004003|4.3|单体调试费|定额|DTTS||||0",
                  "12|005|5|基本预备费|费用|F1+F4||3|_5|0",
                  "13|006||合计||F1+F4+F5+F8+F12||||-1",
              }));
    const QString skipped = result.report.skipped().join('\n');
    EXPECT_TRUE(skipped.contains(QStringLiteral("未知项")));
    EXPECT_TRUE(skipped.contains(QStringLiteral("见附表"))) << "a commissioning total that is no number";
    EXPECT_TRUE(skipped.contains(QStringLiteral("等级“7”")));
    EXPECT_TRUE(skipped.contains(QStringLiteral("不存在的系数")));

    EXPECT_EQ(rows(QStringLiteral("SELECT id, mc, gs, hj FROM jzjc WHERE syid = 3 ORDER BY id")),
              (QStringList{"1|人工价差|srgjc|0", "2|材料机械价差|scljc+sjxjc|0", "3|小计|F1+F2|0", "4|税金|F3*0.09|0",
                           "5|合计|F3+F4|-1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, mc, gs, hj FROM azjc WHERE syid = 3 ORDER BY id")),
              (QStringList{"1|人工工日补差|agrs*1.5|0", "2|合计|F1|-1"}));
}

TEST_F(BwepcNewProject, OpenedAndRecalculatedItIsAPricedProject) {
    project.reset();
    auto s = session(result.newpath, result.newpath);
    exchange::finishbwepc(*s, result);
    EXPECT_EQ(s->optionflags[13], -1);
    db::Database& p = *s->projectdb;
    auto hj = [&p](const char* deh) {
        return p.scalar(QStringLiteral("SELECT hj FROM tjb WHERE deh = ? AND glid = 3"), {QString::fromUtf8(deh)}).toDouble();
    };
    // Worked by hand from the fee tables of the file:
    //  YT1-1 2.5 × 100 m3, 人工 1972.00 (土石方取费): 直接费 4930.00, 企业管理费 10 % of
    //  人工 493.00, 利润 5 % 271.15, 税金 9 % 512.4735 → 6206.62.
    EXPECT_MONEY_EQ(hj("YT1-1"), 6206.62);
    //  YT1-9 0.35 × (人工 500 + 机械 3200.50), priced from its adjustment rows:
    //  1295.175 + 17.50 + 65.63375 + 124.04779 → 1502.36.
    EXPECT_MONEY_EQ(hj("YT1-9"), 1502.36);
    //  TS1-1 2 × 8 工日 × 120.00 = 1920 (调试工程取费): 企业管理费 55 % 1056, 利润 5 % 148.80,
    //  税金 9 % 281.232 → 3406.03.
    EXPECT_MONEY_EQ(hj("TS1-1"), 3406.03);
    //  Items the file charges no fees count at their direct cost:
    //  FY-1 1 项 × 材料 1200; YT2-2 12.5 t at its classes' sums.
    EXPECT_MONEY_EQ(hj("FY-1"), 1200.0);
    const double direct = p.scalar(QStringLiteral("SELECT (rgf + clf + jxf + glf) * gcl FROM tjb WHERE deh = 'YT2-2' AND "
                                                  "glid = 3")).toDouble();
    EXPECT_GT(direct, 40000.0);
    EXPECT_MONEY_EQ(hj("YT2-2"), direct);
    //  零星工程, the lump sum of 基础工程 (建筑工程取费): 人工 350 + 材料 1200.50 = 直接工程费
    //  1550.50, 措施费 3.5 % 54.2675, 规费 25 % of 人工 87.50, 企业管理费 8 % of 直接费
    //  128.3814, 利润 5 % 91.032445, 税金 9 % 172.0513210 → 2083.73.
    EXPECT_MONEY_EQ(p.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND lb = '估价' AND mc = '零星工程'")).toDouble(),
                    2083.73);
    // The divisions and the sheet's top row carry their items' totals.
    const double sheet1 = p.scalar(QStringLiteral("SELECT sum(hj) FROM tjb WHERE glid = 3 AND bg = 1 AND lbid = 1")).toDouble();
    const double top = p.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND bg = 1 AND lbid = 0")).toDouble();
    EXPECT_GT(top, 6206.62 + 1502.36);
    EXPECT_MONEY_EQ(top, sheet1);

    // The full recalculation reaches the summary: the static investment
    // holds the sheets, the equipment with freight, the other costs and the
    // price difference once each.
    calc::loadjs(*s, 1, 0);
    const double total = p.scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND bl = 'zzj'")).toDouble();
    const double parts = p.scalar(QStringLiteral("SELECT sum(je) FROM hzb WHERE glid = 3 AND syid = 0 AND bl <> 'zzj'")).toDouble();
    EXPECT_GT(total, 2800000.0 + 4 * 85000.0);
    EXPECT_MONEY_EQ(total, parts);
    // Market prices above the quota prices reach the price difference.
    EXPECT_GT(p.scalar(QStringLiteral("SELECT je FROM jzjc WHERE syid = 3 AND hj <> 0")).toDouble(), 0.0);
}

}  // namespace
}  // namespace gj::test
