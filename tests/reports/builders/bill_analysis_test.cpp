// The unit-price analysis builders over small buffers and a small project:
// bill fields, quota lines, resource lines with their filters, fee lines,
// origin headings, first lines and the two exact layouts.
#include "reports/builders/bill_analysis.h"

#include "builder_fixture.h"

using namespace gj;

namespace {

class BillAnalysis : public test::BuilderFixture {
protected:
    void exec(const char* sql) { d().execute(QString::fromUtf8(sql)); }
};

TEST_F(BillAnalysis, BillFieldsFillOnlyTheColumnsAfterTheGroupOfTheirOwnRows) {
    exec("INSERT INTO tjb (id, glid, id1, lb, delb, deh, mc, dw, gcl, note) "
         "VALUES (1, 3, 1, '清单', 2, '010101003001', '挖沟槽土方', 'm3', 100, '按图示')");
    // Bill 2 is another unit's.
    exec("INSERT INTO tjb (id, glid, id1, lb, delb, deh, mc, note) VALUES (2, 4, 2, '清单', 2, 'X', '别的单位', 'N')");
    run("清单综合单价分析表", "select * from tjb", 0, {"清单单位", "分类", "名称", "清单编码", "清单名称", "清单工程量", "清单备注"},
        {{"旧", "1", "人工", "", "", "", ""},
         {"旧", "", "无组", "", "", "", "自带"},
         {"旧", "99", "未知", "", "", "", ""},
         {"旧", "2", "别的单位", "", "", "", ""},
         {"旧", "1", "材料", "", "", "", ""}});
    reports::billheaderfill(*ctx);
    EXPECT_EQ(rows(), (QStringList{"旧|1|人工|010101003001|挖沟槽土方|100|按图示", "旧||无组||||自带", "旧|99|未知||||",
                                   "旧|2|别的单位||||", "旧|1|材料|010101003001|挖沟槽土方|100|按图示"}));
}

TEST_F(BillAnalysis, QuotaLinesAndASubtotalStandAboveEachGroup) {
    exec("INSERT INTO tjb (id, glid, id1, lb, delb, syid, deh, mc, dw, gcl, dj, hj) VALUES "
         "(2, 3, 1, '子目', 3, 2, 'A1-5', '挖沟槽', '100m3', 1, 3995.56, 3995.56), "
         "(3, 3, 1, '子目', 3, 1, 'A1-1', '平整场地', '100m2', 0.5, 200, 100), "
         "(4, 3, 1, '注解', 3, 3, NULL, '说明', NULL, 0, 0, 0), "
         "(5, 4, 1, '子目', 3, 1, 'Z9', '别的单位', NULL, 1, 1, 1)");
    const QStringList columns{"序号", "编码", "名称", "单位", "人工消耗量", "市场单价", "市场合价", "分类", "类别名称",
                              "清单编码", "清单名称"};
    run("清单分析表", "select * from cjb", 1, columns,
        {{"1", "00010", "综合工日", "工日", "4.04", "92", "371.68", "1", "", "010101003001", "挖沟槽土方"},
         {"2", "990101", "夯实机", "台班", "0.026", "23.44", "0.61", "1", "", "010101003001", "挖沟槽土方"},
         {"1", "020401", "标准砖", "千块", "5.314", "450", "2391.3", "2", "", "010401003001", "实心砖墙"},
         {"", "x", "空组", "", "", "", "1", "", "", "", ""}});
    reports::billquotalines(*ctx);
    const QString quota = "           定额子目";
    EXPECT_EQ(rows(), (QStringList{
                          "A1-1|A1-1|平整场地|100m2|0.5|200|100|1|" + quota + "|010101003001|挖沟槽土方",
                          "A1-5|A1-5|挖沟槽|100m3|1|3995.56|3995.56|1|" + quota + "|010101003001|挖沟槽土方",
                          "||小计||||4095.56|1|定额子目|010101003001|挖沟槽土方",
                          "1|00010|综合工日|工日|4.04|92|371.68|1||010101003001|挖沟槽土方",
                          "2|990101|夯实机|台班|0.026|23.44|0.61|1||010101003001|挖沟槽土方",
                          // A group without quota items still gets its subtotal.
                          "||小计||||0|2|定额子目|010401003001|实心砖墙",
                          "1|020401|标准砖|千块|5.314|450|2391.3|2||010401003001|实心砖墙",
                          "|x|空组||||1||||",
                      }));

    // Without a group column there is nothing to head.
    run("清单分析表", "select * from cjb", 1, {"编码", "名称", "人工消耗量"}, {{"00010", "综合工日", "1"}});
    reports::billquotalines(*ctx);
    EXPECT_EQ(rows(), QStringList{"00010|综合工日|1"});
}

// Two bills: bill 1 (quantity 2) with two quota items, bill 2 with none;
// a provisional brick, a main-material steel; the share and line-limit
// settings.
class ResourceLines : public BillAnalysis {
protected:
    void SetUp() override {
        BillAnalysis::SetUp();
        exec("INSERT INTO tjb (id, glid, id1, lb, delb, syid, deh, nr, gcl, clf, jxf, glf) VALUES "
             "(1, 3, 1, '清单', 2, 1, '010101003001', '挖土、装土', 2, 0, 0, 0), "
             "(2, 3, 1, '子目', 3, 2, 'A1-5', NULL, 2, 0, 100, 30), "
             "(3, 3, 1, '子目', 3, 3, 'A1-6', NULL, 4, 50, 50, 5), "
             "(4, 3, 2, '清单', 2, 4, '010401003001', '砌墙', 10, 0, 0, 0)");
        exec("INSERT INTO cjb (cjid, mc, zcf, zc) VALUES ('020401', '标准砖', '暂定材料', 0), ('040101', '钢筋', NULL, -1)");
        exec("INSERT INTO xtxx (mc, nr) VALUES ('单价分析', '10|20'), ('单价上限', '3')");
    }

    QStringList columns(bool withquotas = true) const {
        QStringList c{"序号", "编码", "名称", "类别", "类别名称", "类别编号", "费用名称", "市场单价", "市场合价", "分类",
                      "清单工程量"};
        if (withquotas) c << "清单定额号" << "清单工作内容";
        return c;
    }

    reports::BuildContext& lines(const QString& title, bool withquotas = true) {
        const QStringList tail = withquotas ? QStringList{"", ""} : QStringList{};
        return run(title, "select * from rcjsl1,cjb $(10)", 1, columns(withquotas),
                   {QStringList{"1", "00010", "综合工日", "1", "", "", "", "92", "184", "1", "2"} + tail,
                    QStringList{"2", "020401", "标准砖", "2", "", "", "", "450", "45", "1", "2"} + tail,
                    QStringList{"3", "040101", "钢筋", "2", "", "", "", "4000", "8", "1", "2"} + tail,
                    QStringList{"4", "990101", "夯实机", "3", "", "", "", "23.44", "15", "1", "2"} + tail,
                    QStringList{"5", "glf", "管理费", "8", "", "", "", "", "", "1", "2"} + tail,
                    QStringList{"1", "020401", "标准砖", "2", "", "", "", "450", "900", "2", "10"} + tail});
    }
};

TEST_F(ResourceLines, LinesAreLabelledAndTheBillsQuotaCodesAndContentShown) {
    struct Case {
        QList<int> options;
        QStringList numbers;
    } cases[] = {
        {{}, {"一", "二", "二", "三", "八", "二"}},
        {{5}, {"1", "2", "2", "3", "8", "2"}},
        {{6}, {"A", "B", "B", "C", "H", "B"}},
    };
    for (const Case& c : cases) {
        s->optionflags.fill(0);
        for (int o : c.options) s->optionflags[size_t(o)] = -1;
        lines("清单综合单价分析表");
        reports::billresourcelines(*ctx);
        EXPECT_EQ(column("类别编号"), c.numbers);
    }
    EXPECT_EQ(column("类别名称"), (QStringList{"人工费", "材料费", "材料费", "机械费", "管理费", "材料费"}));
    EXPECT_EQ(column("序号"), QStringList(6, QString()));
    EXPECT_EQ(column("费用名称"), QStringList(6, "直接费"));
    EXPECT_EQ(column("清单定额号"), (QStringList{"A1-5,A1-6", "A1-5,A1-6", "A1-5,A1-6", "A1-5,A1-6", "A1-5,A1-6", ""}));
    EXPECT_EQ(column("清单工作内容"),
              (QStringList{"挖土、装土", "挖土、装土", "挖土、装土", "挖土、装土", "挖土、装土", "砌墙"}));
    // The management fee of bill 1 is 30 × 2 + 5 × 4 = 80, per unit of its
    // quantity 2 in an analysis per unit.
    EXPECT_EQ(rows()[4], "|glf|管理费|8|管理费|H|直接费|40|40|1|2|A1-5,A1-6|挖土、装土");
    lines("清单合价分析表");
    reports::billresourcelines(*ctx);
    EXPECT_EQ(column("市场合价")[4], "80");
}

// A resource's amount is its quantity times its price as the line prints
// them: a quantity per bill unit of more places than printed is worked
// with as printed (0.000124999996 prints 0.000125, and 0.000125 × 40.00 is
// the 0.01 printed, where the unrounded product would print 0.00).
TEST_F(ResourceLines, AResourcesAmountIsItsQuantityTimesItsPriceAsPrinted) {
    const QStringList fields{"编码", "名称", "类别", "消耗量", "市场单价", "市场合价", "分类"};
    run("清单综合单价分析表", "select * from rcjsl1,cjb", 1, fields,
        {{"020401", "标准砖", "2", "0.000124999996", "40", "0.00499999984", "1"},
         {"00010", "综合工日", "1", "2.5", "92", "230", "1"}});
    for (const QString& f : fields)
        report->definition().detail.columns.append(reports::ColumnDef{
            f, f, f, 2, f == "消耗量" ? "0.000#####" : f.startsWith("市场") ? "0.00" : QString()});
    reports::billresourcelines(*ctx);
    EXPECT_EQ(column("市场合价"), (QStringList{"0.005", "230"}));
}

TEST_F(ResourceLines, TheColumnTitleStandsOneCharacterALine) {
    run("清单综合单价分析表", "select * from cjb", 1, {"编码", "名称", "类别", "列标题"}, {{"00010", "综合工日", "1", ""}});
    reports::billresourcelines(*ctx);
    EXPECT_EQ(column("列标题"), QStringList{"材\n料\n费\n明\n细\n表"});
}

TEST_F(ResourceLines, TheBillFormMovesProvisionalMaterialsAndDropsLabourAndMachines) {
    // Bill 3 has only a labour line: it stays, blank, so the bill keeps its place.
    run("工程量清单综合单价分析表", "select * from cjb", 1,
        {"编码", "名称", "类别", "市场单价", "市场合价", "暂估价", "暂估价合计", "分类", "清单编码"},
        {{"00010", "综合工日", "1", "92", "184", "", "", "1", "010101003001"},
         {"020401", "标准砖", "2", "450", "45", "", "", "1", "010101003001"},
         {"990101", "夯实机", "3", "23.44", "15", "", "", "1", "010101003001"},
         {"040101", "钢筋", "2", "4000", "8", "", "", "1", "010101003001"},
         {"00010", "综合工日", "1", "92", "92", "", "", "3", "010101001001"}});
    reports::billresourcelines(*ctx);
    EXPECT_EQ(rows(), (QStringList{"020401|标准砖|2|0|0|450|45|1|010101003001", "040101|钢筋|2|4000|8|||1|010101003001",
                                   "||2|||||3|010101001001"}));
}

// What a filter leaves out of a class stays as one line of the class,
// "其他" and its name, holding the amounts of the lines left out (the
// management fee's line is no class a lettered line closes).
TEST_F(ResourceLines, FiltersByShareMainMaterialAndLineLimitKeepTheQueryText) {
    struct Case {
        const char* what;
        int option;
        bool withquotas;
        bool settings;
        QStringList names;
        QStringList amounts;
    } cases[] = {
        // Base: 材料费 + 机械费 of bill 1's first quota item = 100; bill 2 has
        // no quota item, so no share of it can be computed.
        {"shares 10 % and 20 %", 41, true, true,
         {"综合工日", "标准砖", "其他材料费", "其他机械费", "管理费", "其他材料费"},
         {"184", "45", "8", "15", "40", "900"}},
        {"shares without the quota column", 41, false, true,
         {"综合工日", "标准砖", "其他材料费", "其他机械费", "管理费", "其他材料费"},
         {"184", "45", "8", "15", "40", "900"}},
        {"main materials only", 42, true, true,
         {"综合工日", "其他材料费", "钢筋", "夯实机", "管理费", "其他材料费"},
         {"184", "45", "8", "15", "40", "900"}},
        {"the last three lines of each bill", 43, true, true,
         {"其他人工费", "其他材料费", "钢筋", "夯实机", "管理费", "标准砖"},
         {"184", "45", "8", "15", "40", "900"}},
        {"counted per bill without the quota column", 43, false, true,
         {"其他人工费", "其他材料费", "钢筋", "夯实机", "管理费", "标准砖"},
         {"184", "45", "8", "15", "40", "900"}},
        {"no limit set: every line", 43, true, false,
         {"综合工日", "标准砖", "钢筋", "夯实机", "管理费", "标准砖"},
         {"184", "45", "8", "15", "40", "900"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->optionflags.fill(0);
        s->optionflags[size_t(c.option)] = -1;
        if (!c.settings) exec("DELETE FROM xtxx");
        lines("清单综合单价分析表", c.withquotas);
        reports::billresourcelines(*ctx);
        EXPECT_EQ(column("名称"), c.names);
        EXPECT_EQ(column("市场合价"), c.amounts);
        EXPECT_EQ(ctx->query, "select * from rcjsl1,cjb $(10)");
    }
    // Two lines left out of one class make one line: bill 1 keeping its
    // last line only.
    exec("INSERT INTO xtxx (mc, nr) VALUES ('单价上限', '1')");
    s->optionflags.fill(0);
    s->optionflags[43] = -1;
    lines("清单综合单价分析表");
    reports::billresourcelines(*ctx);
    EXPECT_EQ(column("名称"), (QStringList{"其他人工费", "其他材料费", "其他机械费", "管理费", "标准砖"}));
    EXPECT_EQ(column("市场合价"), (QStringList{"184", "53", "15", "40", "900"}));
    EXPECT_EQ(column("类别名称"), (QStringList{"人工费", "材料费", "机械费", "管理费", "材料费"}));
}

// Bill 1 (quantity 4, total 1000, fee program "1" by its sheet, no xs: its
// quantity divides; its 综合合价 row sums its items unrounded to 999.96) and
// bill 2 of the measure sheet (program "10", divisors 0); group 9 has no
// bill.
class FeeLines : public BillAnalysis {
protected:
    void SetUp() override {
        BillAnalysis::SetUp();
        exec("INSERT INTO zjb (glid, fy, row, mc1, mc, note, fl1, dh) VALUES "
             "(3, '1', 1, 'A', '管理费', '直接费*%', '12', NULL), (3, '1', 2, NULL, '小计', NULL, NULL, NULL), "
             "(3, '1', 3, 'B', '安全费', NULL, '100', NULL), (3, '1', 4, 'C', '其他', NULL, 'F1*0.5', NULL), "
             "(3, '1', 5, 'D', '综合单价', NULL, '', 'dj'), (3, '1', 6, 'E', '利润', '人工费*%', '0', NULL), "
             "(3, '1', 8, 'H', '综合合价', NULL, '', 'hj'), "
             "(3, '10', 1, 'M', '措施费', NULL, '5', NULL), (4, '1', 7, 'Z', '别的单位', NULL, '1', NULL)");
        exec("INSERT INTO tjb (id, glid, id1, lb, delb, bg, fy, gcl, hj, xs, F1, F3, F6, F8) VALUES "
             "(1, 3, 1, '清单', 2, 1, NULL, 4, 1000, NULL, 48.5, 20, 2, 999.96), "
             "(2, 3, 2, '清单', 2, 10, NULL, 0, 50, 0, 10, 0, 0, 0)");
        s->curfeefile = 10;
    }
    void lines(const QString& title) {
        run(title, "select * from rcjsl1,cjb", 1, {"序号", "编码", "名称", "单位", "费率", "费用名称", "市场合价", "分类", "清单编码"},
            {{"", "00010", "综合工日", "工日", "", "直接费", "92", "1", "010101003001"},
             {"", "020401", "砖", "千块", "", "直接费", "45", "1", "010101003001"},
             {"", "020401", "砖", "千块", "", "直接费", "9", "2", "010401003001"},
             {"", "x", "无清单", "", "", "直接费", "1", "9", "X"}});
        reports::billfeelines(*ctx);
    }
};

TEST_F(FeeLines, EachCodedFeeRowFollowsItsBillWithRateAndAmount) {
    lines("清单综合单价分析表");
    const QString bill = "|1|010101003001";
    EXPECT_EQ(rows(), (QStringList{
                          "|00010|综合工日|工日||直接费|92" + bill,
                          "|020401|砖|千块||直接费|45" + bill,
                          // 48.5 / 4 = 12.125: halves go to the even digit.
                          "A||管理费 直接费×12%|%|12|间接费|12.12" + bill,
                          "B||安全费|元||间接费|5" + bill,
                          "C||其他|%||间接费|" + bill,  // no amount stored for row 4
                          // What the lines above leave of the 综合单价: 250 − (12.12 + 5).
                          "||综合单价尾差|元||间接费|232.88" + bill,
                          "D||综合单价|%||间接费|250" + bill,
                          "E||利润 人工费×0%|%||间接费|0.5" + bill,
                          // The bill's 合价 as the sheet holds it, in any analysis.
                          "H||综合合价|%||间接费|1000" + bill,
                          "|020401|砖|千块||直接费|9|2|010401003001",
                          "M||措施费|%|5|间接费||2|010401003001",  // divisor 0: no amount
                          "|x|无清单|||直接费|1|9|X",
                          // No bill: the fee program the run holds, no amounts.
                          "M||措施费|%|5|间接费||9|X",
                      }));
    EXPECT_EQ(ctx->feeprogram, 1);
    EXPECT_EQ(s->curfeefile, 10);

    // For the whole bill, what its 合价 leaves of the lines above its 综合单价
    // (A, B and C, none summing another) stands above it.
    lines("清单合价分析表");
    EXPECT_EQ(column("名称")[5], "综合单价尾差");
    EXPECT_EQ(column("市场合价").mid(2, 7), (QStringList{"48.5", "20", "", "931.5", "250", "2", "1000"}));
}

// Bills priced at their rounded 综合单价: bill 1 (300 m2 at 53.92, 16,176.00)
// under the shipped shape of program "1" (A … D summed by E = F1:F4, E, F
// and G make the price, J after it), whose items cost 16,177.42; bill 2
// under program "2", whose 直接费 has no formula and sums the two rows
// below it, and whose 管理费 is priced on 直接费.
class WholeBillLines : public BillAnalysis {
protected:
    void SetUp() override {
        BillAnalysis::SetUp();
        exec(
            "INSERT INTO zjb (glid, fy, row, LayerID, mc1, mc, gs, fl1, dh) VALUES "
            "(3, '1', 1, '001', 'A', '人工费', 'scrgf*gcl', NULL, ''), "
            "(3, '1', 2, '002', 'B', '材料费', 'scclf*gcl', NULL, ''), "
            "(3, '1', 3, '003', 'C', '机械费', 'scjxf*gcl', NULL, ''), "
            "(3, '1', 4, '004', 'D', '主材费', 'zcf*gcl', NULL, ''), "
            "(3, '1', 5, '005', 'E', '直接工程费', 'F1:F4', NULL, 'zjgcf'), "
            "(3, '1', 6, '006', 'F', '企业管理费', '(rgf+jxf)*gcl', '15', 'glf'), "
            "(3, '1', 7, '007', 'G', '利润', '(rgf+jxf)*gcl', '10', 'lr'), "
            "(3, '1', 8, '008', 'H', '综合单价', 'scrgf+scclf+scjxf+zcf+glf+lr', NULL, 'dj'), "
            "(3, '1', 9, '009', 'I', '综合合价', 'F8*gcl', NULL, 'hj'), "
            "(3, '1', 10, '010', 'J', '材机系数调整', '(clf+jxf)*gcl', NULL, 'jctz'), "
            "(3, '2', 1, '001', '一', '直接费', NULL, NULL, ''), "
            "(3, '2', 2, '001001', '1', '人工费', 'scrgf*gcl', NULL, ''), "
            "(3, '2', 3, '001002', '2', '材料费', 'scclf*gcl', NULL, ''), "
            "(3, '2', 4, '002', '二', '管理费', 'F1', '10', 'glf'), "
            "(3, '2', 5, '003', '三', '综合单价', 'F1+F4', NULL, 'dj'), "
            "(3, '2', 6, '004', '四', '综合合价', 'F5*gcl', NULL, 'hj')");
        exec(
            "INSERT INTO tjb (id, glid, id1, lb, delb, bg, fy, gcl, hj, F1, F2, F3, F4, F5, F6, F7, F8, F9, "
            "F10) "
            "VALUES (1, 3, 1, '清单', 2, 1, '1', 300, 16176, 3000, 10000.004, 500, 0, 13500.004, 1600.2, "
            "1077.216, 161.4, 16177.42, 12), "
            "(2, 3, 2, '清单', 2, 1, '2', 3, 99.99, 90, 60, 30, 9.006, 33.0, 99.018, NULL, NULL, NULL, "
            "NULL)");
    }
    // Each line of the two bills as 序号|名称|amount.
    QStringList lines(const QString& title) {
        run(title, "select * from rcjsl1,cjb", 1,
            {"序号", "名称", "单位", "费用名称", "市场合价", "分类", "清单编码"},
            {{"", "综合工日", "工日", "直接费", "3000", "1", "011102003001"},
             {"", "综合工日", "工日", "直接费", "90", "2", "011407001001"}});
        reports::billfeelines(*ctx);
        QStringList out;
        const QStringList numbers = column("序号"), names = column("名称"), amounts = column("市场合价");
        for (qsizetype r = 0; r < names.size(); ++r) out << numbers[r] + "|" + names[r] + "|" + amounts[r];
        return out;
    }
};

TEST_F(WholeBillLines, TheLinesOfAWholeBillAddUpToItsAmount) {
    EXPECT_EQ(lines("清单合价分析表"),
              (QStringList{"|综合工日|3000", "A|人工费|3000", "B|材料费|10000", "C|机械费|500", "D|主材费|0",
                           "E|直接工程费|13500", "F|企业管理费|1600.2", "G|利润|1077.22",
                           // 16,176.00 − (13,500.00 + 1,600.20 + 1,077.22)
                           "|综合单价尾差|-1.42", "H|综合单价|53.92", "I|综合合价|16176", "J|材机系数调整|12",
                           "|综合工日|90", "一|直接费|90", "1|人工费|60", "2|材料费|30", "二|管理费|9.01",
                           // 99.99 − (90 + 9.01)
                           "|综合单价尾差|0.98", "三|综合单价|33.33", "四|综合合价|99.99"}));
    // Per unit of the bill the same: the lines above its 综合单价 and the
    // line of their rounding make the 综合单价 printed.
    // 直接工程费 is 人工费 … 主材费 as printed (45.00, not 13,500.004 / 300).
    EXPECT_EQ(lines("清单综合单价分析表(工料机)"),
              (QStringList{"|综合工日|3000", "A|人工费|10", "B|材料费|33.33", "C|机械费|1.67", "D|主材费|0",
                           // 53.92 = 45.00 + 5.33 + 3.59: no line of a difference.
                           "E|直接工程费|45", "F|企业管理费|5.33", "G|利润|3.59", "H|综合单价|53.92", "I|综合合价|16176", "J|材机系数调整|0.04",
                           "|综合工日|90", "一|直接费|30", "1|人工费|20", "2|材料费|10", "二|管理费|3",
                           // 33.33 − (30.00 + 3.00)
                           "|综合单价尾差|0.33", "三|综合单价|33.33", "四|综合合价|99.99"}));
}

// Bill 3 (10 m2, program "1") holds two pumps priced by program "30" at
// 150.00: its 综合单价 61.50 is 31.50 of its own parts and 30.00 a unit of
// the pumps. Its brick may be a provisional material, printed in 暂估合价.
class EquipmentLines : public WholeBillLines {
protected:
    void SetUp() override {
        WholeBillLines::SetUp();
        exec(
            "INSERT INTO tjb (id, glid, id1, lb, delb, bg, fy, gcl, dj, hj, scrgf, scclf, scjxf, zcf, glf, "
            "lr, F1, "
            "F2, F3, F4, F5, F6, F7, F8, F9) VALUES "
            "(3, 3, 3, '清单', 2, 1, '1', 10, 61.5, 615, 10, 20, 0, 0, 1, 0.5, 100, 200, 0, 0, 300, 10, 5, "
            "61.5, 615), "
            "(4, 3, 3, '设备', 3, 1, '30', 2, 150, 300, 0, 0, 0, 0, 0, 0, 150, 6, 156, NULL, NULL, NULL, "
            "NULL, NULL, "
            "NULL)");
    }
    // Bill 3's lines as 序号|名称|合价|暂估合价, its resources per unit or
    // (an analysis of whole bills) for the bill, the brick's price in 合价
    // or (`provisional`) in 暂估合价.
    QStringList billlines(const QString& title, bool provisional = false) {
        const bool whole = title.contains("合价分析表");
        const QString labour = whole ? "100" : "10", bricks = whole ? "200" : "20";
        const QString brick = provisional ? "0" : bricks, held = provisional ? bricks : "";
        run(title, "select * from rcjsl1,cjb", 1,
            {"序号", "名称", "类别", "单位", "费用名称", "市场合价", "暂估价合计", "分类", "清单编码"},
            {{"", "综合工日", "1", "工日", "直接费", labour, "", "3", "011102003001"},
             {"", "标准砖", "2", "千块", "直接费", brick, held, "3", "011102003001"}});
        reports::billfeelines(*ctx);
        QStringList out;
        const QStringList numbers = column("序号"), names = column("名称"), amounts = column("市场合价"),
                          provisionals = column("暂估价合计");
        for (qsizetype r = 0; r < names.size(); ++r)
            out << numbers[r] + "|" + names[r] + "|" + amounts[r] + "|" + provisionals[r];
        return out;
    }
};

// The pumps are a part of the bill's price on a line of their own, among
// the lines that make its 综合单价 (per unit) or its 综合合价 (whole bill),
// not a rounding line; a provisional material's 暂估合价 is part of the
// materials' cost, so 材料费 closes over its lines without a tail.
TEST_F(EquipmentLines, EquipmentIsALineOfItsOwnAndProvisionalMaterialsCountInTheirClass) {
    const struct {
        const char* title;
        bool provisional;
        QStringList lines;
    } cases[] = {
        {"清单综合单价分析表(工料机)",
         false,
         {"|综合工日|10|", "|标准砖|20|", "A|人工费|10|", "B|材料费|20|", "C|机械费|0|", "D|主材费|0|",
          "E|直接工程费|30|", "F|企业管理费|1|", "G|利润|0.5|", "|设备费|30|", "H|综合单价|61.5|",
          "I|综合合价|615|", "J|材机系数调整||"}},
        {"清单合价分析表",
         false,
         {"|综合工日|100|", "|标准砖|200|", "A|人工费|100|", "B|材料费|200|", "C|机械费|0|", "D|主材费|0|",
          "E|直接工程费|300|", "F|企业管理费|10|", "G|利润|5|", "|设备费|300|", "H|综合单价|61.5|",
          "I|综合合价|615|", "J|材机系数调整||"}},
        {"工程量清单综合单价分析表(材料明细)",
         true,
         {"|综合工日|10|", "|标准砖|0|20", "A|人工费|10|", "B|材料费|20|", "C|机械费|0|", "D|主材费|0|",
          "E|直接工程费|30|", "F|企业管理费|1|", "G|利润|0.5|", "|设备费|30|", "H|综合单价|61.5|",
          "I|综合合价|615|", "J|材机系数调整||"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(billlines(c.title, c.provisional), c.lines);
    }
}

TEST_F(BillAnalysis, OriginGroupsGetHeadingsClassSubtotalsAndTheClosingTotal) {
    const QStringList columns{"编码", "名称", "定额合价", "市场合价", "类别", "来源"};
    const QList<QStringList> both{{"00010", "综合工日", "10", "12", "1", "1"},
                                  {"00011", "技工", "5", "6", "1", "1"},
                                  {"020401", "砖", "100", "110", "2", "1"},
                                  {"990101", "夯实机", "7", "8.5", "3", "2"}};
    run("工料机汇总表", "select lb as 来源 from rcj", 0, columns, both);
    reports::sourcegroupheadings(*ctx);
    EXPECT_EQ(rows(), (QStringList{"[分部分项]:||115|128||1", "|[人工]:|15|18||", "00010|综合工日|10|12|1|1",
                                   "00011|技工|5|6|1|1", "|[材料]:|100|110||", "020401|砖|100|110|2|1",
                                   "[措施项目]:||7|8.5||2", "|[机械]:|7|8.5||", "990101|夯实机|7|8.5|3|2",
                                   // The closing line totals both groups.
                                   "|合计:|122|136.5||"}));

    // Power regions name the groups by works; only measure rows: no total.
    run("工料机汇总表", "select lb as 来源 from rcj", 0, columns, {both[3]});
    ctx->regioncode = "D";
    reports::sourcegroupheadings(*ctx);
    EXPECT_EQ(rows(), (QStringList{"[安装工程]:||7|8.5||2", "|[机械]:|7|8.5||", "990101|夯实机|7|8.5|3|2"}));
}

TEST_F(BillAnalysis, NamesKeepTheirFirstLineExceptOnBills) {
    run("材料表", "select mc+$(10) from tjb", 0, {"名称", "类别"},
        {{"砖\n240×115×53", "材料"}, {"挖沟槽土方\n三类土", "清单"}, {"一行", "子目"}});
    reports::firstlinenames(*ctx);
    EXPECT_EQ(column("名称"), (QStringList{"砖", "挖沟槽土方\n三类土", "一行"}));
}

TEST_F(BillAnalysis, TheItemLayoutPutsEachBillAfterItsItemsAsTheirSubtotal) {
    const QStringList columns{"序号", "编码", "名称", "单价", "工作内容", "类别", "定额编号"};
    const QList<QStringList> sheet{{"1", "010101003001", "挖沟槽土方", "45.50", "", "清单", "X"},
                                   {"", "A1-5", "人工挖沟槽\n三类土", "3995.56", "", "子目", "A1-5"},
                                   {"", "A1-9", "运土", "100", "", "子目", ""},
                                   {"2", "010401003001", "实心砖墙", "500", "", "清单", "Y"},
                                   {"", "A2-4", "砖墙", "2896.92", "", "子目", ""}};
    struct Case {
        bool codes;
        QStringList work;
    } cases[] = {{false, {"人工挖沟槽", "运土", "小计", "砖墙", "小计"}},
                 {true, {"[A1-5] 人工挖沟槽", "[A1-9] 运土", "小计", "[A2-4] 砖墙", "小计"}}};
    for (const Case& c : cases) {
        s->optionflags.fill(0);
        s->optionflags[45] = c.codes ? -1 : 0;
        run("分部分项工程量清单综合单价分析表", "select * from tjb", 0, columns, sheet);
        reports::analysislayouts(*ctx);
        EXPECT_EQ(column("工作内容"), c.work);
    }
    EXPECT_EQ(rows(), (QStringList{"1|010101003001|挖沟槽土方|45.50|[A1-5] 人工挖沟槽|2|A1-5",
                                   "1|010101003001|挖沟槽土方|45.50|[A1-9] 运土|3|",
                                   "1|010101003001|挖沟槽土方|45.50|小计|4|",
                                   "2|010401003001|实心砖墙|500|[A2-4] 砖墙|5|",
                                   "2|010401003001|实心砖墙|500|小计|6|"}));

    // A first row that is no bill stops the pass; the order stays.
    run("分部分项工程量清单综合单价分析表", "select * from tjb", 0, columns,
        {{"", "A1-5", "挖", "", "", "子目", ""}, {"1", "0101", "b", "", "", "清单", ""}});
    reports::analysislayouts(*ctx);
    EXPECT_EQ(rows(), (QStringList{"|A1-5|挖|||子目|", "1|0101|b|||清单|"}));
}

TEST_F(BillAnalysis, FormOneHidesBillsAndCarriesTheirFieldsDown) {
    run("综合单价分析表(格式一)", "select * from tjb", 0, {"编码", "名称", "单价", "小计", "工作内容", "类别"},
        {{"010101003001", "挖沟槽土方", "45.5", "4550", "", "清单"},
         {"A1-5", "人工挖沟槽\n三类土", "3995.56", "", "", "子目"},
         {"010101003001+1", "附加", "1", "2", "", "清单"}});
    reports::analysislayouts(*ctx);
    EXPECT_EQ(rows(), (QStringList{"~010101003001|挖沟槽土方|45.5|4550||清单",
                                   "010101003001|挖沟槽土方|45.5|4550|人工挖沟槽|子目",
                                   "010101003001|挖沟槽土方|45.5|4550|附加|清单"}));
}

}  // namespace
