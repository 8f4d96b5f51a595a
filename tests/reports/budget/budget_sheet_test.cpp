// Budget sheets: fee-program lines under each division (option 27) and the
// printed form of the budget rows.
#include "budget_fixture.h"
#include "platform/numbers/numbers.h"
#include "reports/builders/budget_support.h"

using namespace gj;
using test::BudgetFixture;

namespace {

const QStringList kSheetFields{"序号", "编码",     "名称",     "单位",     "类别",     "工程量",     "单价",   "合价",
                               "人工合计", "材料合计", "机械合计", "主材合计", "设备购置费", "主材费", "设备费", "索引"};

class BudgetWithFees : public BudgetFixture {
public:
    void SetUp() override {
        BudgetFixture::SetUp();
        // Division 10 takes the default program "1", division 20 its own "2".
        row("tjb", {{"id", 10}, {"lb", "分部"}, {"mc", "一、土建"}, {"hj", 1500}, {"F1", 1000}, {"F2", 150},
                    {"F3", 40}, {"F5", 1190}});
        row("tjb", {{"id", 11}, {"dwxs", 10}, {"lb", "子目"}, {"gcl", 2}, {"dj", 100}, {"hj", 200}, {"dezcf", 50},
                    {"zcdj", 25}, {"gcf", "甲供材"}});
        row("tjb", {{"id", 12}, {"dwxs", 11}, {"lb", "主材"}, {"gcl", 4}, {"dj", 10.5}, {"hj", 42}, {"zcdj", 10},
                    {"sh", 1.05}});
        row("tjb", {{"id", 13}, {"dwxs", 10}, {"lb", "设备"}, {"fy", "30"}, {"gcl", 2}, {"sbdj", 500}, {"sbyf", 10},
                    {"dj", 500}, {"hj", 1000}});
        row("tjb", {{"id", 14}, {"dwxs", 10}, {"lb", "设备"}, {"fy", "29"}, {"gcl", 1}, {"sbdj", 300}, {"sbyf", 7},
                    {"dj", 300}, {"hj", 300}});
        row("tjb", {{"id", 20}, {"lb", "分部"}, {"mc", "二、安装"}, {"fy", "2"}, {"hj", 500}, {"F1", 500}, {"F2", 35},
                    {"F3", 535}});
        row("tjb", {{"id", 21}, {"dwxs", 20}, {"lb", "子目"}, {"gcl", 10}, {"dj", 50}, {"hj", 500}});
        // A row of another unit with the same id is never read.
        row("tjb", {{"glid", 4}, {"id", 21}, {"lb", "子目"}, {"dj", 9}, {"hj", 9}});

        row("zjb", {{"fy", "1"}, {"row", 1}, {"mc1", "A"}, {"mc", "直接费"}});
        row("zjb", {{"fy", "1"}, {"row", 2}, {"mc1", "B"}, {"mc", "管理费"}, {"fl1", "15"}});
        row("zjb", {{"fy", "1"}, {"row", 3}, {"mc1", "C"}, {"mc", "甲供材料费"}, {"gs", "-DEJGC*GCL"}});
        row("zjb", {{"fy", "1"}, {"row", 4}, {"mc", "不编码的行"}});
        row("zjb", {{"fy", "1"}, {"row", 5}, {"mc1", "D"}, {"mc", "工程造价"}});
        row("zjb", {{"fy", "2"}, {"row", 1}, {"mc1", "A2"}, {"mc", "直接费"}});
        row("zjb", {{"fy", "2"}, {"row", 2}, {"mc1", "E"}, {"mc", "利润"}, {"fl1", "7"}});
        row("zjb", {{"fy", "2"}, {"row", 3}, {"mc1", "G"}, {"mc", "工程造价"}});
        row("zjb", {{"fy", "19"}, {"row", 1}, {"mc1", "S"}, {"mc", "第十九表造价"}});

        setreport(kSheetFields);
        fill(kSheetFields, {
                               {"10", "", "一、土建", "", "分部", "1", "", "1500", "300", "500", "100", "", "", "", "", "10"},
                               {"11", "A1-1", "砖基础", "10m3", "子目", "2", "", "", "60", "70", "20", "", "", "", "", "10"},
                               {"12", "C001", "砖", "m3", "主材", "4", "", "", "", "", "", "", "", "", "", "10"},
                               {"13", "E1", "变压器", "台", "设备", "2", "", "", "", "", "", "", "", "", "", "10"},
                               {"14", "E2", "开关", "台", "设备", "1", "", "", "", "", "", "", "", "", "", "10"},
                               {"20", "", "二、安装", "", "分部", "1", "", "500", "100", "200", "50", "", "", "", "", "20"},
                               {"21", "A2-1", "配管", "m", "子目", "10", "", "", "100", "200", "50", "", "", "", "", "20"},
                           });
    }
    void run(const QString& query = QStringLiteral("select * from tjb where bg=1")) {
        reports::BuildContext ctx = context(QStringLiteral("预算书"), query);
        tweak(ctx);
        reports::budgetwithfees(ctx);
    }
    std::function<void(reports::BuildContext&)> tweak = [](reports::BuildContext&) {};
};

TEST_F(BudgetWithFees, DivisionsCarryTransportSubtotalFeeLinesAndTheGrandTotal) {
    run();
    EXPECT_EQ(column("名称"), (QStringList{"一、土建", "", "普通设备运杂费：", "主设备运杂费：", "小计：", "", "直接费",
                                          "管理费", "甲供材料费", "工程造价", "砖基础", "砖", "变压器", "开关", "二、安装",
                                          "", "小计：", "", "直接费", "利润", "工程造价", "配管", "", "总计："}));
    // Transport lines: % of the equipment price, 100 × (a / b rounded to 3).
    const int t30 = find("普通设备运杂费："), t29 = find("主设备运杂费：");
    EXPECT_EQ(cell(t30, "单位"), "%");
    EXPECT_EQ(cell(t30, "工程量"), "2");
    EXPECT_EQ(cell(t30, "设备费"), "1000");
    EXPECT_EQ(cell(t30, "设备购置费"), "20");
    EXPECT_EQ(cell(t30, "合价"), "20");  // the report has no 设备合计 column
    EXPECT_EQ(cell(t30, "单价"), "1000");
    EXPECT_EQ(cell(t29, "工程量"), "2.3");  // 7 / 300 = 0.0233…
    // 小计: the division's line as printed, its costs those of its items
    // (the transport lines show what of the equipment's price is
    // transport: they are within it).
    const int sub = 5;
    EXPECT_EQ(cell(sub, "合价"), "1500");
    EXPECT_EQ(cell(sub, "人工合计"), "60");
    EXPECT_EQ(cell(1, "人工合计"), "60");
    EXPECT_EQ(cell(sub, "主材合计"), "50");
    EXPECT_EQ(cell(sub, "设备购置费"), "0");
    // Fee lines: a rate shows %, the base and the amount; none shows 元.
    EXPECT_EQ(cell(7, "单位"), "元");
    EXPECT_EQ(cell(7, "单价"), "");
    EXPECT_EQ(cell(7, "合价"), "1000");
    EXPECT_EQ(cell(8, "工程量"), "15");
    EXPECT_EQ(cell(8, "单位"), "%");
    EXPECT_EQ(cell(8, "单价"), "1000");
    EXPECT_EQ(cell(8, "合价"), "150");
    EXPECT_EQ(cell(8, "编码"), "");  // option 30 off
    // The owner-supplied material line moves its amount to 主材合计.
    EXPECT_EQ(cell(9, "合价"), "");
    EXPECT_EQ(cell(9, "主材合计"), "40");
    // The last fee line carries the division's totals, the main material
    // moved out of the owner-supplied line with them.
    EXPECT_EQ(cell(10, "合价"), "1190");
    EXPECT_EQ(cell(10, "人工合计"), "60");
    EXPECT_EQ(cell(10, "主材合计"), "90");
    EXPECT_EQ(cell(10, "设备购置费"), "0");
    // Items: equipment and main material filled, then repriced from the
    // sheet without the main-material part (toggle off, 主材合计 shown).
    EXPECT_EQ(cell(11, "编码"), "甲供材");
    EXPECT_EQ(cell(11, "主材费"), "25");  // an empty factor counts whole
    EXPECT_EQ(cell(11, "主材合计"), "50");
    EXPECT_EQ(cell(11, "合价"), "150");
    EXPECT_EQ(cell(12, "主材费"), "10.5");
    EXPECT_EQ(cell(12, "主材合计"), "42");
    EXPECT_EQ(cell(13, "设备费"), "500");
    EXPECT_EQ(cell(13, "设备购置费"), "1000");
    EXPECT_EQ(cell(22, "合价"), "500");
    // Division 20 by its own program "2".
    EXPECT_EQ(cell(20, "单价"), "500");  // 100 × 35 / 7
    EXPECT_EQ(cell(21, "合价"), "535");
    EXPECT_EQ(cell(21, "人工合计"), "100");
    // The grand total is the sheet's top rows (the two divisions) as
    // printed.
    const int total = int(buffer.rowCount()) - 1;
    EXPECT_EQ(cell(total, "合价"), "2000");
    EXPECT_EQ(cell(total, "人工合计"), "160");
    EXPECT_EQ(cell(total, "材料合计"), "270");
    EXPECT_EQ(cell(total, "机械合计"), "70");
    EXPECT_EQ(cell(total, "主材合计"), "50");
    EXPECT_EQ(cell(total, "设备购置费"), "0");
}

struct FeeCase {
    const char* name;
    std::function<void(BudgetWithFees&, reports::BuildContext&)> setup;
    const char* query;
    std::function<void(BudgetWithFees&)> check;
};

TEST_F(BudgetWithFees, OptionsToggleAndProgramChoice) {
    const FeeCase cases[] = {
        {"option 28 leaves out fee lines without an amount",
         [](BudgetWithFees& f, reports::BuildContext& ctx) {
             ctx.options[28] = -1;
             f.s->projectdb->execute("UPDATE tjb SET F2 = 0 WHERE id = 20");
         },
         "select * from tjb where bg=1",
         [](BudgetWithFees& f) {
             EXPECT_EQ(f.find("利润"), -1);
             EXPECT_NE(f.find("管理费"), -1);
         }},
        {"option 30 shows the fee codes",
         [](BudgetWithFees&, reports::BuildContext& ctx) { ctx.options[30] = -1; }, "select * from tjb where bg=1",
         [](BudgetWithFees& f) { EXPECT_EQ(f.cell(f.find("管理费"), "编码"), "B"); }},
        {"composite prices show the whole total",
         [](BudgetWithFees&, reports::BuildContext& ctx) { ctx.compositeprices = true; },
         "select * from tjb where bg=1", [](BudgetWithFees& f) { EXPECT_EQ(f.cell(f.find("砖基础"), "合价"), "200"); }},
        {"a per-bill report has no grand total",
         [](BudgetWithFees&, reports::BuildContext& ctx) { ctx.reportitemid = 11; }, "select * from tjb where bg=1",
         [](BudgetWithFees& f) {
             EXPECT_EQ(f.find("总计："), -1);
             EXPECT_EQ(f.cell(f.buffer.rowCount() - 1, "名称"), "配管");
         }},
        {"the default program follows the sheet of the query",
         [](BudgetWithFees&, reports::BuildContext&) {}, "select * from tjb where bg=10 or bg=19",
         [](BudgetWithFees& f) {
             EXPECT_NE(f.find("第十九表造价"), -1);
             EXPECT_EQ(f.find("管理费"), -1);
         }},
        {"a program whose total is not its last line closes on the total",
         [](BudgetWithFees& f, reports::BuildContext&) {
             f.s->projectdb->execute("UPDATE zjb SET dh = 'HJ' WHERE fy = '2' AND row = 3");
             f.row("zjb", {{"fy", "2"}, {"row", 4}, {"mc1", "H"}, {"mc", "单价"}, {"dh", "dj"}});
             f.row("zjb", {{"fy", "2"}, {"row", 5}, {"mc1", "J"}, {"mc", "材机系数调整"}, {"dh", "jctz"}});
             f.s->projectdb->execute("UPDATE tjb SET F4 = 5091.9, F5 = 0 WHERE id = 20");
         },
         "select * from tjb where bg=1",
         [](BudgetWithFees& f) {
             // (The total line is the division's total as its line prints
             // it, whatever its fee value.)
             const int total = f.find("单价") - 1;
             EXPECT_EQ(f.cell(total, "名称"), "工程造价");
             EXPECT_EQ(f.cell(total, "合价"), "500");
             EXPECT_EQ(f.cell(total, "人工合计"), "100");
             // A summed unit price is no amount; the adjustment after the
             // total is no part of the division's sums.
             EXPECT_EQ(f.cell(f.find("单价"), "合价"), "");
             EXPECT_EQ(f.cell(f.find("材机系数调整"), "人工合计"), "");
             const int grand = f.buffer.rowCount() - 1;
             EXPECT_EQ(f.cell(grand, "合价"), "2000");
             EXPECT_EQ(f.cell(grand, "人工合计"), "160");
         }},
        {"a division whose program has no rows gets no lines",
         [](BudgetWithFees& f, reports::BuildContext&) {
             f.s->projectdb->execute("UPDATE tjb SET fy = '7' WHERE id = 20");
         },
         "select * from tjb where bg=1",
         [](BudgetWithFees& f) {
             EXPECT_EQ(f.cell(f.find("二、安装") + 1, "名称"), "配管");
             EXPECT_EQ(f.cell(f.buffer.rowCount() - 1, "合价"), "2000");
         }},
    };
    for (const FeeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        tweak = [&](reports::BuildContext& ctx) { c.setup(*this, ctx); };
        run(QString::fromUtf8(c.query));
        c.check(*this);
    }
}

TEST_F(BudgetWithFees, ReportColumnsDecideWhatTheItemLinesShow) {
    // With 设备合计 and 主材 columns the equipment and main-material
    // amounts stay in their own columns; without 主材合计 the item rows
    // show hj.
    setreport(kSheetFields, {"设备合计", "主材"});
    report.definition().detail.columns.removeIf([](const reports::ColumnDef& c) { return c.name == "主材合计"; });
    run();
    const int t30 = find("普通设备运杂费：");
    EXPECT_EQ(cell(t30, "合价"), "");
    EXPECT_EQ(cell(t30, "设备购置费"), "20");
    EXPECT_EQ(cell(find("砖基础"), "合价"), "200");
    // Without 主材合计 the owner-supplied line keeps its amount.
    EXPECT_EQ(cell(find("甲供材料费"), "合价"), "40");
}

// The unit's rows read in one statement give, for every id, what the
// builder's look-up of that id in the unit gives: odd stored values, an id
// twice in the unit (the first row counts), ids of another unit only,
// stored as real or as text, and an id no row has.
TEST_F(BudgetWithFees, UnitRowsGiveWhatALookUpOfEachIdGives) {
    row("tjb", {{"id", 30}, {"lb", "子目"}, {"zcdj", "12.5"}, {"sh", "abc"}, {"gcf", "甲供材"}, {"fy", "7"},
                {"dj", "8.25"}, {"hj", QVariant()}, {"dezcf", 3}});
    row("tjb", {{"id", 30}, {"lb", "子目"}, {"zcdj", 99}, {"dj", 99}, {"hj", 99}});
    row("tjb", {{"id", 31.0}, {"lb", "设备"}, {"sbdj", 1e16}, {"gcl", -0.0}, {"hj", 0.1}, {"dezcf", 0.2}});
    row("tjb", {{"id", "32"}, {"lb", "主材"}, {"zcdj", QVariant()}, {"sh", 1.05}, {"gcf", "甲供材料"}, {"hj", "x"}});
    row("tjb", {{"id", 33.5}, {"lb", "子目"}, {"dj", 1}});
    row("tjb", {{"glid", 4}, {"id", 34}, {"lb", "子目"}, {"dj", 4}});
    const QHash<qint64, reports::budget::UnitRow> rows = reports::budget::unitrows(*s->projectdb, 3);
    EXPECT_EQ(rows.size(), 10);  // ids 10 … 14, 20, 21 of the fixture, 30 … 32
    for (const qint64 id : {10, 11, 12, 13, 14, 20, 21, 30, 31, 32, 33, 34, 35}) {
        SCOPED_TRACE(id);
        const auto found = reports::budget::firstrow(
            *s->projectdb,
            QStringLiteral("SELECT zcdj, gcf, sh, sbdj, gcl, fy, dj, hj, hj - ifnull(dezcf, 0) FROM tjb WHERE id = ? "
                           "AND glid = ?"),
            {id, 3});
        const auto it = rows.constFind(id);
        ASSERT_EQ(it != rows.constEnd(), found.has_value());
        if (!found) continue;
        const QVariantList& v = *found;
        EXPECT_EQ(it->zcdj, reports::budget::storednumber(v[0]));
        EXPECT_EQ(it->ownmaterial, v[1].toString() == QStringLiteral("甲供材"));
        EXPECT_EQ(it->sh, reports::budget::storednumber(v[2]));
        EXPECT_EQ(it->sbdj, reports::budget::storednumber(v[3]));
        EXPECT_EQ(it->gcl, reports::budget::storednumber(v[4]));
        EXPECT_EQ(it->fy, v[5].toString());
        for (const auto& [mine, theirs] : {std::pair{it->dj, v[6]}, {it->hj, v[7]}, {it->hjlessmaterial, v[8]}}) {
            EXPECT_EQ(mine.typeId(), theirs.typeId());
            EXPECT_EQ(mine, theirs);
        }
    }
}

TEST_F(BudgetWithFees, NoProjectDatabaseLeavesTheBuffer) {
    s->projectdb.reset();
    run();
    EXPECT_EQ(column("名称"), (QStringList{"一、土建", "砖基础", "砖", "变压器", "开关", "二、安装", "配管"}));
}

}  // namespace

namespace {

const QStringList kDressFields{"序号", "编码", "名称", "类别", "工程量", "单价", "人工费", "主材费", "不取费", "清单定额",
                               "清单定额号"};

class RowDressing : public BudgetFixture {
public:
    void dress(const QString& title = QStringLiteral("预算书"), const QString& query = QStringLiteral("select * from tjb"),
               std::function<void(reports::BuildContext&)> tweak = {}) {
        reports::BuildContext ctx = context(title, query);
        if (tweak) tweak(ctx);
        reports::budgetrowdressing(ctx);
    }
};

TEST_F(RowDressing, DivisionNamesGiveTheirNumberPrefix) {
    struct Case {
        const char* name;
        const char* number;
        const char* rest;
    } cases[] = {
        {"一、土建工程", "一", "土建工程"},
        {"第一章 总则", "", "第一章 总则"},  // three characters without a point
        {"1.2.3 基础", "1.2.3", "基础"},
        {"(1)排水", "(1", "排水"},
        {"土方", "", "土方"},
        // The first separator of the list wins: " " before "、".
        {"二、屋面 防水", "", "二、屋面 防水"},
    };
    setreport(kDressFields);
    QList<QStringList> rows;
    for (const Case& c : cases) rows << QStringList{"5", "X", QString::fromUtf8(c.name), "分部", "3", "9", "1", "2"};
    fill(kDressFields, rows);
    dress();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cell(i + 1, "序号"), QString::fromUtf8(cases[i].number));
        EXPECT_EQ(cell(i + 1, "名称"), QString::fromUtf8(cases[i].rest));
        // A heading shows no code and no costs; a quantity above 1 stays.
        EXPECT_EQ(cell(i + 1, "编码"), "");
        EXPECT_EQ(cell(i + 1, "人工费"), "");
        EXPECT_EQ(cell(i + 1, "主材费"), "");
        EXPECT_EQ(cell(i + 1, "工程量"), "3");
        EXPECT_EQ(cell(i + 1, "单价"), "9");
    }
}

TEST_F(RowDressing, DivisionQuantityOfOneOrLessIsBlankedExceptSheet10InRegionHash) {
    struct Case {
        const char* qty;
        const char* region;
        const char* query;
        bool kept;
    } cases[] = {
        {"1", "", "select * from tjb where bg=1", false},   {"", "", "select * from tjb where bg=1", false},
        {"x", "", "select * from tjb where bg=1", false},   {"2", "", "select * from tjb where bg=1", true},
        {"1", "#", "select * from tjb where bg=10", true},  {"1", "#", "select * from tjb where bg=1", false},
        {"1", "3", "select * from tjb where bg=10", false},
    };
    setreport(kDressFields);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + "/" + c.region + "/" + c.query);
        fill(kDressFields, {{"5", "", "一、A", "分部", QString::fromUtf8(c.qty), "9"}});
        dress("预算书", QString::fromUtf8(c.query),
              [&](reports::BuildContext& ctx) { ctx.regioncode = QString::fromUtf8(c.region); });
        EXPECT_EQ(cell(1, "单价"), c.kept ? "9" : "");
        EXPECT_EQ(cell(1, "工程量"), c.kept ? QString::fromUtf8(c.qty) : "");
    }
}

TEST_F(RowDressing, ItemsAreNumberedPerBillAndBySingleProject) {
    setreport(kDressFields);
    const QList<QStringList> rows{
        {"1", "", "一、A", "单项"}, {"2", "A1", "a", "子目"}, {"3", "A2", "b", "估价"}, {"4", "", "c", "注解"},
        {"5", "010", "b1", "清单"}, {"6", "A3", "d", "子目"}, {"7", "A4", "e", "子目"}, {"8", "020", "b2", "清单"},
        {"9", "030", "b3", "清单"}, {"10", "A5", "f", "子目"}, {"11", "", "二、B", "单项"}, {"12", "A6", "g", "子目"},
    };
    struct Case {
        const char* name;
        int option;
        QStringList numbers;
    } cases[] = {
        {"per bill", 0, {"一", "1", "2", "", "1", "1.1", "1.2", "2", "3", "3.1", "二", "3.2"}},
        {"option 17 restarts at each single project", 17, {"一", "1", "2", "", "1", "1.1", "1.2", "2", "3", "3.1", "二", "3.1"}},
        {"option 19 shows no item numbers", 19, {"一", "", "", "", "1", "", "", "2", "3", "", "二", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(kDressFields, rows);
        dress("预算书", "select * from tjb", [&](reports::BuildContext& ctx) {
            if (c.option) ctx.options[size_t(c.option)] = -1;
        });
        EXPECT_EQ(column("序号"), c.numbers);
    }
}

TEST_F(RowDressing, ItemCodesFeeMarksAndContentRows) {
    setreport(kDressFields);
    const QList<QStringList> rows{
        {"1", "C1", "砖", "主材", "2", "3"},          {"2", "甲供材", "钢材", "主材", "2", "3"},
        {"3", "E1", "泵", "设备", "1", "5"},          {"4", "A1", "挖土", "子目", "2", "3"},
        {"5", "G1", "暂估", "估价", "1", "1", "", "", "0"}, {"6", "G2", "暂估二", "估价", "1", "1", "", "", "1"},
        {"7", "", "工作内容", "内容", "4", "5"},
    };
    for (const int option44 : {0, -1}) {
        SCOPED_TRACE(option44);
        fill(kDressFields, rows);
        dress("预算书", "select * from tjb", [&](reports::BuildContext& ctx) { ctx.options[44] = option44; });
        const QStringList codes = option44 ? QStringList{"C1", "甲供材", "E1", "A1", "G1", "G2", ""}
                                           : QStringList{"", "甲供材", "", "A1", "G1", "G2", ""};
        EXPECT_EQ(column("编码"), codes);
        EXPECT_EQ(column("名称"), (QStringList{"砖", "钢材", "泵", "挖土", "暂估【取费】", "暂估二", "工作内容"}));
        EXPECT_EQ(cell(7, "工程量"), "");
        EXPECT_EQ(cell(7, "单价"), "");
        EXPECT_EQ(cell(4, "工程量"), "2");  // items keep their amounts
    }
}

TEST_F(RowDressing, AnalysisTitlesBlankTheUnitPriceColumnsOfHeadings) {
    QStringList fields = kDressFields;
    fields << "综合单价" << "合价";
    setreport(fields);
    fill(fields, {{"1", "", "一、A", "分部", "5", "9", "", "", "", "", "", "77", "88"},
                  {"2", "A1", "a", "子目", "5", "9", "", "", "", "", "", "77", "88"}});
    dress("清单计价分析表");
    EXPECT_EQ(cell(1, "综合单价"), "");
    EXPECT_EQ(cell(1, "合价"), "88");
    EXPECT_EQ(cell(1, "单价"), "9");  // column 6 lies before the eighth
    EXPECT_EQ(cell(2, "综合单价"), "77");
}

TEST_F(RowDressing, BillsListTheirQuotaItems) {
    row("tjb", {{"id", 50}, {"lb", "清单"}, {"id1", 1}, {"syid", 1}});
    row("tjb", {{"id", 51}, {"lb", "子目"}, {"id1", 1}, {"syid", 3}, {"deh", "A1-2"}, {"mc", "垫层"}});
    row("tjb", {{"id", 52}, {"lb", "子目"}, {"id1", 1}, {"syid", 2}, {"deh", "A1-1"}, {"mc", "砖基础"}});
    row("tjb", {{"id", 53}, {"lb", "子目"}, {"id1", 1}, {"syid", 4}, {"deh", "A1-9"}, {"mc", ""}});
    row("tjb", {{"id", 54}, {"lb", "主材"}, {"id1", 1}, {"syid", 5}, {"deh", "C1"}, {"mc", "砖"}});
    row("tjb", {{"id", 60}, {"lb", "清单"}, {"id1", 2}, {"syid", 6}});
    row("tjb", {{"id", 70}, {"lb", "清单"}, {"id1", 3}, {"syid", 7}});
    row("tjb", {{"id", 71}, {"lb", "子目"}, {"id1", 3}, {"syid", 8}, {"deh", "B2-1"}, {"mc", "抹灰"}});
    // Another unit's items of the same bill number are not listed.
    row("tjb", {{"glid", 4}, {"id", 80}, {"lb", "子目"}, {"id1", 1}, {"deh", "Z9"}, {"mc", "别的单位"}});
    setreport(kDressFields);

    fill(kDressFields, {{"50", "010101001", "挖土方", "清单", "", "", "", "", "", "010101001", "挖土方"},
                        {"60", "010101002", "回填", "清单", "", "", "", "", "", "010101002", "回填"}});
    dress();
    EXPECT_EQ(cell(1, "序号"), "1");
    EXPECT_EQ(cell(1, "清单定额"), "010101001\r\n1.砖基础\r\n2.垫层");
    EXPECT_EQ(cell(1, "清单定额号"), "挖土方\r\n[A1-1] 砖基础\r\n[A1-2] 垫层");
    EXPECT_EQ(cell(2, "序号"), "2");
    EXPECT_EQ(cell(2, "清单定额"), "010101002\r\n");
    EXPECT_EQ(cell(2, "清单定额号"), "回填\r\n");

    // A report of one bill lists that bill's items, not the first bill's.
    fill(kDressFields, {{"70", "010101003", "抹灰面", "清单", "", "", "", "", "", "010101003", "抹灰面"}});
    dress();
    EXPECT_EQ(cell(1, "序号"), "1");
    EXPECT_EQ(cell(1, "清单定额"), "010101003\r\n1.抹灰");
}

// A power budget's lines as printed: an item's costs and the fees and tax
// beside them (取费合计) are rounded to make its 合价 (each on its own they
// make a cent less), a heading's are its items', and an equipment line's
// 单价 is its price, its quantity times that price its 设备购置费 beside a
// 合价 of nought (the works' 合价 holds none of it).
class BudgetLineFigures : public BudgetFixture {};

TEST_F(BudgetLineFigures, APowerBudgetsLinesMakeTheirTotalAndItsEquipmentShowsItsPrice) {
    row("tjb", {{"id", 1}, {"lb", "分部"}, {"mc", "土石方工程"}});
    row("tjb", {{"id", 2}, {"dwxs", 1}, {"lb", "子目"}});
    row("tjb", {{"id", 3}, {"dwxs", 1}, {"lb", "设备"}});
    const QStringList fields{"序号",     "名称",     "类别",     "工程量",   "单价",       "合价", "人工合计",
                             "材料合计", "机械合计", "主材合计", "取费合计", "设备购置费", "索引"};
    QHash<QString, QString> formats{{"工程量", "0.000#####"}, {"单价", "0.00####"}};
    for (const char* amount :
         {"合价", "人工合计", "材料合计", "机械合计", "主材合计", "取费合计", "设备购置费"})
        formats.insert(QString::fromUtf8(amount), "0.00");
    setreport(fields, {}, formats);
    // The query's 取费合计: the item's total less its costs, unrounded.
    fill(fields,
         {{"1", "土石方工程", "分部", "", "", "1502.36", "175", "0", "1120", "0", "207.36", "342720", "1"},
          {"2", "挖掘机挖土方", "子目", "0.35", "4292.46", "1502.36", "175.004", "0", "1120.164", "0",
           "207.192", "0", "1"},
          {"3", "开关柜", "设备", "4", "85680", "0", "0", "0", "0", "0", "0", "342720", "1"}});
    reports::BuildContext ctx =
        context(QStringLiteral("建筑工程预算书(带取费)"), QStringLiteral("select * from tjb where bg=1"));
    reports::budgetlinefigures(ctx);
    const QStringList parts{"人工合计", "材料合计", "机械合计", "主材合计", "取费合计"};
    for (const int line : {1, 2}) {
        SCOPED_TRACE(cell(line, "名称").toStdString());
        double sum = 0;
        for (const QString& part : parts) sum += num::roundHalfAway(num::val(cell(line, part)), 2);
        EXPECT_NEAR(sum, 1502.36, 1e-6);
        EXPECT_EQ(cell(line, "人工合计"), "175");
        EXPECT_EQ(cell(line, "机械合计"), "1120.17");
        EXPECT_EQ(cell(line, "取费合计"), "207.19");
    }
    const int equipment = find("开关柜");
    EXPECT_EQ(cell(equipment, "单价"), "85680");
    EXPECT_EQ(cell(equipment, "合价"), "0");
    EXPECT_EQ(cell(equipment, "设备购置费"), "342720");
}

// A quota budget's sheet whose items stand under its top row without
// divisions (A1-1 at 1000.00: 人工 600.00, 材料 400.00; a pump the works
// hold, 2 × 50.00, in 设备合价; 主材合价 for the main materials, so the items
// print their whole totals): the top row takes the fee lines of its
// program. Its total line (合计) is its items' 1000.00 as the page prints
// them, not the program's 1000.008 summed from their unrounded values, and
// holds none of the equipment, which its own program prices; the 总计 is the
// top row: 1100.00.
TEST_F(BudgetLineFigures, ASheetWithoutDivisionsGetsTheFeeLinesOfItsTopRowAndEachLineMakesItsTotal) {
    row("tjb", {{"id", 1},
                {"lb", "工程"},
                {"mc", "建筑工程"},
                {"hj", 1100},
                {"F1", 600.004},
                {"F2", 400.004},
                {"F5", 1000.008},
                {"F6", 90.0006},
                {"F9", 1000.008}});
    row("tjb", {{"id", 2}, {"dwxs", 1}, {"lb", "子目"}, {"gcl", 1}, {"dj", 1000}, {"hj", 1000}});
    row("tjb", {{"id", 3},
                {"dwxs", 1},
                {"lb", "设备"},
                {"fy", "30"},
                {"gcl", 2},
                {"sbdj", 50},
                {"dj", 50},
                {"hj", 100}});
    row("zjb", {{"fy", "1"}, {"row", 1}, {"mc1", "A"}, {"mc", "人工费"}});
    row("zjb", {{"fy", "1"}, {"row", 2}, {"mc1", "B"}, {"mc", "材料费"}});
    row("zjb", {{"fy", "1"}, {"row", 5}, {"mc1", "E"}, {"mc", "直接工程费"}});
    row("zjb", {{"fy", "1"}, {"row", 6}, {"mc1", "F"}, {"mc", "企业管理费"}, {"fl1", "15"}});
    row("zjb", {{"fy", "1"}, {"row", 9}, {"mc1", "I"}, {"mc", "合计"}, {"dh", "hj"}});
    const QStringList fields{"序号",     "编码",     "名称",     "单位",       "类别",
                             "工程量",   "单价",     "合价",     "人工合计",   "材料合计",
                             "机械合计", "主材合价", "设备合价", "设备购置费", "索引"};
    QHash<QString, QString> formats;
    for (const char* amount : {"合价", "人工合计", "材料合计", "机械合计", "主材合价", "设备合价"})
        formats.insert(QString::fromUtf8(amount), "0.00");
    setreport(fields, {}, formats);
    fill(fields, {{"1", "", "建筑工程", "", "工程", "", "", "1100", "600", "400", "0", "0", "100", "", ""},
                  {"2", "A1-1", "挖土方", "m3", "子目", "1", "", "", "600", "400", "0", "0", "0", "", "1"},
                  {"3", "", "水泵", "台", "设备", "2", "", "", "0", "0", "0", "0", "100", "", "1"}});
    reports::BuildContext ctx =
        context(QStringLiteral("建筑工程预算书(带取费)"), QStringLiteral("select * from tjb where bg=1"));
    reports::budgetwithfees(ctx);
    EXPECT_EQ(column("名称"), (QStringList{"建筑工程", "", "小计：", "", "人工费", "材料费", "直接工程费",
                                           "企业管理费", "合计", "挖土方", "水泵", "", "总计："}));
    const auto money = [this](int line, const char* column) {
        return num::roundHalfAway(num::val(cell(line, column)), 2);
    };
    const auto parts = [&](int line) {
        double sum = 0;
        for (const char* part : {"人工合计", "材料合计", "机械合计", "主材合价", "设备合价"})
            sum += money(line, part);
        return sum;
    };
    EXPECT_EQ(money(find("企业管理费"), "合价"), 90.00);
    const int total = find("合计");
    EXPECT_EQ(money(total, "合价"), 1000.00);
    EXPECT_NEAR(parts(total), 1000.00, 1e-9);
    EXPECT_EQ(money(total, "设备合价"), 0);
    for (const char* line : {"小计：", "挖土方", "水泵", "总计："}) {
        SCOPED_TRACE(line);
        EXPECT_NEAR(parts(find(line)), money(find(line), "合价"), 1e-9);
    }
    EXPECT_EQ(money(find("总计："), "合价"), 1100.00);
    EXPECT_EQ(money(find("总计："), "设备合价"), 100);
}

// A bill's 合价 is its 综合单价 rounded times its quantity (10 × 100.33 =
// 1003.30) where its item's total is 1003.26: on a sheet that prints what a
// total holds beyond its costs (取费合计), the line of the rounding holds the
// 0.04 there, and so do the bill's and its heading's fees, so each line's
// parts make its 合价.
TEST_F(BudgetLineFigures, ABillsRoundingIsInWhatItsPriceHoldsBeyondItsCosts) {
    row("tjb", {{"id", 1}, {"lb", "分部"}, {"mc", "土石方工程"}});
    row("tjb", {{"id", 2}, {"dwxs", 1}, {"lb", "清单"}});
    row("tjb", {{"id", 3}, {"dwxs", 2}, {"lb", "子目"}});
    const QStringList fields{"序号",     "名称",     "类别",     "工程量",   "单价",     "合价",
                             "人工合计", "材料合计", "机械合计", "主材合计", "取费合计", "索引"};
    QHash<QString, QString> formats;
    for (const char* amount : {"合价", "人工合计", "材料合计", "机械合计", "主材合计", "取费合计"})
        formats.insert(QString::fromUtf8(amount), "0.00");
    setreport(fields, {}, formats);
    fill(fields,
         {{"1", "土石方工程", "分部", "", "", "1003.3", "0", "0", "0", "0", "0", "1"},
          {"2", "挖沟槽土方", "清单", "10", "100.33", "1003.3", "0", "0", "0", "0", "0", ""},
          {"3", "挖土方", "子目", "1", "1003.26", "1003.26", "700", "100", "50", "0", "153.26", "2"}});
    reports::BuildContext ctx =
        context(QStringLiteral("建筑工程预算书(带取费)"), QStringLiteral("select * from tjb where bg=1"));
    reports::budgetlinefigures(ctx);
    const int rounding = find(QStringLiteral("综合单价尾差"));
    ASSERT_GT(rounding, 0);
    EXPECT_EQ(num::val(cell(rounding, "合价")), 0.04);
    EXPECT_EQ(num::val(cell(rounding, "取费合计")), 0.04);
    for (const char* line : {"土石方工程", "挖沟槽土方"}) {
        SCOPED_TRACE(line);
        EXPECT_NEAR(num::val(cell(find(line), "取费合计")), 153.30, 1e-9);
        double sum = 0;
        for (const char* part : {"人工合计", "材料合计", "机械合计", "主材合计", "取费合计"})
            sum += num::val(cell(find(line), part));
        EXPECT_NEAR(sum, 1003.30, 1e-9);
    }
}

}  // namespace
