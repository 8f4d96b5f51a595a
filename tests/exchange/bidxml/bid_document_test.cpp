// The main bid-evaluation file made from a small project: root and bid
// sections, the project tree, the fee summary and the six unit tables.
#include "bid_fixture.h"

namespace gj::test {
namespace {

using exchange::XmlElement;

class BidDocument : public BidFixture {};

TEST_F(BidDocument, WithoutPricedUnitsOnlyTheBidSectionsAreWritten) {
    d().execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('计价方式', '2')"));
    const char* keys[][2] = {{"YSBH", "GD-01"}, {"ysmc", "教学楼"}, {"zbr", "某学校"}, {"bzdw", "某咨询"},
                             {"ConstructVersion", "1.0"}, {"BuildUnit", "某学校基建处"}, {"dqlb", "三类"},
                             {"TBR", "某建设公司"}, {"Total", "735.86"}, {"QualityPromise", "合格"},
                             {"SuretyKind", "电汇"}, {"ProjectManager", "张工"}};
    for (const auto& k : keys)
        d().execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0107', 1, ?, ?)"),
                    {QString::fromUtf8(k[0]), QString::fromUtf8(k[1])});
    // Units of total 0 are left out.
    node(1, QStringLiteral("001"), QStringLiteral("工程"), 0);
    s->regionclass = QStringLiteral("二类");

    const XmlElement root = main();
    ASSERT_EQ(root.name, QStringLiteral("ConstructProject"));
    EXPECT_EQ(attributenames(root),
              QStringLiteral("FileType Code Name Tenderee ConstructVersion TendereeProxy BuildUnit AreaKind"));
    EXPECT_EQ(root.value(QStringLiteral("FileType")), QStringLiteral("2"));
    EXPECT_EQ(root.value(QStringLiteral("Code")), QStringLiteral("GD-01"));
    EXPECT_EQ(root.value(QStringLiteral("TendereeProxy")), QStringLiteral("某咨询"));
    EXPECT_EQ(root.value(QStringLiteral("BuildUnit")), QStringLiteral("某学校基建处"));
    EXPECT_EQ(root.value(QStringLiteral("AreaKind")), QStringLiteral("3"));
    EXPECT_EQ(childnames(root), QStringLiteral("ProjectAddiInfo TenderInfo"));
    EXPECT_TRUE(root.children.front().attributes.isEmpty());
    const XmlElement& tender = root.children.back();
    EXPECT_EQ(attributenames(tender),
              QStringLiteral("Tenderer Total Duration Deposit QualityPromise SuretyKind ProjectManager"));
    EXPECT_EQ(tender.value(QStringLiteral("Tenderer")), QStringLiteral("某建设公司"));
    EXPECT_EQ(tender.value(QStringLiteral("Total")), QStringLiteral("735.86"));
    EXPECT_EQ(tender.value(QStringLiteral("Duration")), QStringLiteral("0"));
    EXPECT_EQ(tender.value(QStringLiteral("Deposit")), QStringLiteral("0"));
    EXPECT_EQ(tender.value(QStringLiteral("SuretyKind")), QStringLiteral("2"));

    // The analyses: the root and its empty namesake only; AreaKind from the
    // project's own class, BuildUnit the tenderee.
    for (bool items : {true, false}) {
        const XmlElement a = analysis(items);
        EXPECT_EQ(attributenames(a), QStringLiteral("FileType Code Name Tenderee ConstructVersion TendereeProxy "
                                                    "BuildUnit AreaKind DataType"));
        EXPECT_EQ(a.value(QStringLiteral("FileType")), QStringLiteral("1"));
        EXPECT_EQ(a.value(QStringLiteral("BuildUnit")), QStringLiteral("某学校"));
        EXPECT_EQ(a.value(QStringLiteral("AreaKind")), QStringLiteral("2"));
        EXPECT_EQ(a.value(QStringLiteral("DataType")), QStringLiteral("0"));
        EXPECT_EQ(childnames(a), QStringLiteral("ConstructProject"));
        EXPECT_TRUE(a.children.front().attributes.isEmpty());
    }

    // Not a bid; an unknown surety and an empty class.
    d().execute(QStringLiteral("UPDATE xtxx SET nr = '1'"));
    d().execute(QStringLiteral("UPDATE gcxx SET nr = '现金' WHERE bl = 'SuretyKind'"));
    d().execute(QStringLiteral("UPDATE gcxx SET nr = '一类' WHERE bl = 'dqlb'"));
    s->regionclass.clear();
    const XmlElement other = main();
    EXPECT_EQ(other.value(QStringLiteral("FileType")), QStringLiteral("0"));
    EXPECT_EQ(other.value(QStringLiteral("AreaKind")), QStringLiteral("1"));
    EXPECT_EQ(other.children.back().value(QStringLiteral("SuretyKind")), QStringLiteral("0"));
    EXPECT_EQ(analysis(true).value(QStringLiteral("FileType")), QStringLiteral("0"));
    EXPECT_EQ(analysis(true).value(QStringLiteral("AreaKind")), QStringLiteral("3"));
}

TEST_F(BidDocument, TreeLevelsTotalsAndVariableSums) {
    node(1, QStringLiteral("001"), QStringLiteral("教学楼工程"), 300);
    node(2, QStringLiteral("001001"), QStringLiteral("教学楼"), 300);
    node(3, QStringLiteral("001001001"), QStringLiteral("土建"), 200, QStringLiteral("装饰工程"));
    node(4, QStringLiteral("001001001001"), QStringLiteral("深层单位"), 100, QStringLiteral("安装工程"));
    // A single project of total 0 goes with what lies below it.
    node(5, QStringLiteral("001002"), QStringLiteral("空项"), 0);
    node(6, QStringLiteral("001002001"), QStringLiteral("未汇总单位"), 50);
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 150.5, qsf = 20, gf = 7.25, sl = 18.3 WHERE stid = 3"));
    const char* vars[][3] = {{"3", "SCRGF", "10"}, {"3", "srgf", "1.5"}, {"3", "scclf", "20"}, {"3", "dezcf", "2"},
                             {"3", "desbf", "3"},  {"3", "sjxf", "4"},   {"3", "JGLF", "5"},   {"3", "lr", "6"},
                             {"3", "jlr", "0.1"},  {"3", "qtf", "30"},   {"3", "rgf", "999"},  {"4", "scrgf", "0.2"},
                             {"4", "qtf", "0.1"}};
    for (const auto& v : vars)
        d().execute(QStringLiteral("INSERT INTO xtbl (glid, bl, je) VALUES (?, ?, ?)"),
                    {QString::fromLatin1(v[0]).toInt(), QString::fromLatin1(v[1]), QString::fromLatin1(v[2]).toDouble()});

    const XmlElement root = main();
    ASSERT_EQ(childnames(root), QStringLiteral("ProjectAddiInfo TenderInfo ProjectList"));
    const XmlElement& project = root.children.back();
    EXPECT_EQ(attributenames(project),
              QStringLiteral("ProjectListID Name ProjectType Speciality Total BQItemCost MeasureItemCost OtherItemCost "
                             "LawfeeTotal TaxTotal LaborTotal MaterialTotal MachineTotal OverheadTotal ProfitTotal"));
    EXPECT_EQ(project.value(QStringLiteral("ProjectType")), QStringLiteral("0"));
    EXPECT_EQ(project.value(QStringLiteral("Total")), QStringLiteral("300"));
    // Over all units: 10 + 1.5 + 0.2, and 30 + 0.1 without binary noise.
    EXPECT_EQ(project.value(QStringLiteral("LaborTotal")), QStringLiteral("11.7"));
    EXPECT_EQ(project.value(QStringLiteral("OtherItemCost")), QStringLiteral("30.1"));
    ASSERT_EQ(childnames(project), QStringLiteral("ProjectList"));
    const XmlElement& single = project.children.front();
    EXPECT_EQ(attributenames(single), QStringLiteral("Name ProjectType ProjectListID Total Speciality"));
    EXPECT_EQ(single.value(QStringLiteral("ProjectType")), QStringLiteral("1"));
    EXPECT_EQ(single.value(QStringLiteral("ProjectListID")), QStringLiteral("2"));
    // The deep unit is written like one of the third level, beside it.
    ASSERT_EQ(childnames(single), QStringLiteral("ProjectList ProjectList"));
    const XmlElement& unit = single.children.front();
    EXPECT_EQ(attributenames(unit),
              QStringLiteral("ProjectListID Name ProjectType Speciality BQItemCost MeasureItemCost OtherItemCost "
                             "LawfeeTotal TaxTotal LaborTotal MaterialTotal MachineTotal OverheadTotal ProfitTotal Total"));
    EXPECT_EQ(unit.value(QStringLiteral("ProjectType")), QStringLiteral("2"));
    EXPECT_EQ(unit.value(QStringLiteral("Speciality")), QStringLiteral("1"));
    // Without a fee summary: gcgl.qsf and gcgl.jzf.
    EXPECT_EQ(unit.value(QStringLiteral("MeasureItemCost")), QStringLiteral("20"));
    EXPECT_EQ(unit.value(QStringLiteral("BQItemCost")), QStringLiteral("150.5"));
    EXPECT_EQ(unit.value(QStringLiteral("LawfeeTotal")), QStringLiteral("7.25"));
    EXPECT_EQ(unit.value(QStringLiteral("TaxTotal")), QStringLiteral("18.3"));
    EXPECT_EQ(unit.value(QStringLiteral("OtherItemCost")), QStringLiteral("30"));
    EXPECT_EQ(unit.value(QStringLiteral("LaborTotal")), QStringLiteral("11.5"));
    EXPECT_EQ(unit.value(QStringLiteral("MaterialTotal")), QStringLiteral("25"));
    EXPECT_EQ(unit.value(QStringLiteral("MachineTotal")), QStringLiteral("4"));
    EXPECT_EQ(unit.value(QStringLiteral("OverheadTotal")), QStringLiteral("5"));
    EXPECT_EQ(unit.value(QStringLiteral("ProfitTotal")), QStringLiteral("6.1"));
    EXPECT_EQ(childnames(unit),
              QStringLiteral("Summary BQTable MeasureTable OtherTable DayWorkTable EmployerExamMaterial Resource"));
    const XmlElement& deep = single.children.back();
    EXPECT_EQ(deep.value(QStringLiteral("Name")), QStringLiteral("深层单位"));
    EXPECT_EQ(deep.value(QStringLiteral("Speciality")), QStringLiteral("2"));
    EXPECT_EQ(deep.value(QStringLiteral("LaborTotal")), QStringLiteral("0.2"));

    // The analyses carry the units of the third level only.
    for (bool items : {true, false}) {
        const XmlElement a = analysis(items);
        ASSERT_EQ(childnames(a), QStringLiteral("ConstructProject ProjectList"));
        EXPECT_EQ(attributenames(a.children.back()), QStringLiteral("ProjectListID"));
        EXPECT_EQ(a.children.back().value(QStringLiteral("ProjectListID")), QStringLiteral("3"));
    }
}

// A list's costs are lines of its unit's fee summary (its total lines and
// nested lines not counted): the measures the lines named for measures,
// the bill items the lines that are neither measures, other items,
// statutory fees nor tax; a unit without a summary its gcgl.jzf and
// gcgl.qsf. The project adds its units.
TEST_F(BidDocument, EachListsCostsAreTheLinesOfItsFeeSummary) {
    node(1, QStringLiteral("001"), QStringLiteral("工程"), 2000);
    node(2, QStringLiteral("001001"), QStringLiteral("单项"), 2000);
    node(3, QStringLiteral("001001001"), QStringLiteral("土建"), 1000, QStringLiteral("工程量清单计价"));
    node(4, QStringLiteral("001001002"), QStringLiteral("装饰"), 500, QStringLiteral("定额预算"));
    node(5, QStringLiteral("001001003"), QStringLiteral("安装"), 500, QStringLiteral("工程量清单计价"));
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 700, qsf = 10, gf = 50, sl = 80 WHERE stid = 3"));
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 300, qsf = 5, gf = 25, sl = 35 WHERE stid = 4"));
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 400, qsf = 5, gf = 20, sl = 40 WHERE stid = 5"));
    d().execute(QStringLiteral("UPDATE gcgl SET gf = 95, sl = 155 WHERE stid IN (1, 2)"));
    d().execute(QStringLiteral("INSERT INTO xtbl (glid, bl, je) VALUES (3, 'qtf', 20)"));
    const struct {
        int unit;
        const char* layer;
        const char* mc;
        double je;
        int hj;
        const char* bl;
    } lines[] = {
        // A bill project: gcgl.qsf holds the 总价措施 alone.
        {3, "001", "分部分项工程费", 700, 0, "fbfx"},
        {3, "002", "措施项目费", 150, 0, "csf"},
        {3, "002001", "其中：安全文明施工措施费", 30, 0, ""},
        {3, "003", "其他项目费", 20, 0, "qtf"},
        {3, "004", "规费", 50, 0, "gf"},
        {3, "005", "税金", 80, 0, "sj"},
        {3, "006", "工程造价", 1000, -1, "zzj"},
        {3, "007", "措施费合计", 150, -1, ""},
        // A quota budget: overhead, profit and price difference in the
        // summary, the tax by its code under another name.
        {4, "001", "直接工程费", 300, 0, "zjgcf"},
        {4, "002", "措施项目费", 50, 0, "csf"},
        {4, "003", "企业管理费", 40, 0, "glfhz"},
        {4, "004", "利润", 30, 0, "lrhz"},
        {4, "005", "其他项目费", 0, 0, "qtf"},
        {4, "006", "价差", 20, 0, "jc"},
        {4, "007", "规费", 25, 0, "gf"},
        {4, "008", "增值税", 35, 0, "sj"},
        {4, "009", "工程造价", 500, -1, "zzj"},
    };
    for (const auto& l : lines)
        d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, LayerID, mc, je, hj, bl) VALUES (?, 0, ?, ?, ?, ?, ?)"),
                    {l.unit, QLatin1String(l.layer), QString::fromUtf8(l.mc), l.je, l.hj, QLatin1String(l.bl)});
    const XmlElement root = main();
    const XmlElement& project = root.children.back();
    const XmlElement& single = project.children.front();
    ASSERT_EQ(single.children.size(), 3u);
    struct Case {
        const XmlElement& list;
        const char* items;
        const char* measures;
        const char* other;
        const char* lawfee;
        const char* tax;
        bool whole;  // the five make the total
    };
    const Case cases[] = {{single.children.front(), "700", "150", "20", "50", "80", true},
                          {*std::next(single.children.begin()), "390", "50", "0", "25", "35", true},
                          // No fee summary: gcgl.jzf and gcgl.qsf as stored.
                          {single.children.back(), "400", "5", "0", "20", "40", false},
                          {project, "1490", "205", "20", "95", "155", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.value(QStringLiteral("Name")).toStdString());
        EXPECT_EQ(c.list.value(QStringLiteral("BQItemCost")), QLatin1String(c.items));
        EXPECT_EQ(c.list.value(QStringLiteral("MeasureItemCost")), QLatin1String(c.measures));
        EXPECT_EQ(c.list.value(QStringLiteral("OtherItemCost")), QLatin1String(c.other));
        EXPECT_EQ(c.list.value(QStringLiteral("LawfeeTotal")), QLatin1String(c.lawfee));
        EXPECT_EQ(c.list.value(QStringLiteral("TaxTotal")), QLatin1String(c.tax));
        double sum = 0;
        for (const char* part : {"BQItemCost", "MeasureItemCost", "OtherItemCost", "LawfeeTotal", "TaxTotal"})
            sum += c.list.value(QLatin1String(part)).toDouble();
        if (c.whole) {
            EXPECT_DOUBLE_EQ(sum, c.list.value(QStringLiteral("Total")).toDouble());
        }
    }
}

TEST_F(BidDocument, UnitsTheFormatCannotPlaceAreRefusedByName) {
    node(1, QStringLiteral("001"), QStringLiteral("工程"), 100);
    node(2, QStringLiteral("001001"), QStringLiteral("单项"), 100);
    // A plain single project with nothing of its own is fine.
    EXPECT_TRUE(exchange::readbidtree(d()).refusal.isEmpty());
    // A unit project directly under the project would lose its tables.
    d().execute(QStringLiteral("UPDATE gcgl SET lb = '工程量清单计价' WHERE stid = 2"));
    exchange::BidTree tree = exchange::readbidtree(d());
    EXPECT_TRUE(tree.rows.empty());
    EXPECT_TRUE(tree.refusal.contains(QStringLiteral("[单项]"))) << tree.refusal.toStdString();
    d().execute(QStringLiteral("UPDATE gcgl SET lb = NULL WHERE stid = 2"));
    row(10, 1, 1, QStringLiteral("清单"), QStringLiteral("010101001001"), 1, 2);
    EXPECT_TRUE(exchange::readbidtree(d()).refusal.contains(QStringLiteral("[单项]")));
    d().execute(QStringLiteral("DELETE FROM tjb"));
    // A unit whose single project is missing.
    node(7, QStringLiteral("001009001"), QStringLiteral("孤立单位"), 5);
    tree = exchange::readbidtree(d());
    EXPECT_TRUE(tree.rows.empty());
    EXPECT_TRUE(tree.refusal.contains(QStringLiteral("[孤立单位]"))) << tree.refusal.toStdString();
}

TEST_F(BidDocument, SummaryItemsCarryTheClassOfTheirOwnCode) {
    onetree();
    struct Line {
        int id;
        const char* mc;
        const char* gs;
        QVariant fl;
        const char* bl;
    };
    const Line lines[] = {
        {2, "其他项目费", "qtf", QVariant(), "qtf"},
        {1, "分部分项工程费", "zjf+jzjf", QVariant(), nullptr},
        {3, "规费", "", QVariant(3.41), "gf"},
        {4, "税金", "F1+F2+F3", QVariant(9.0), "sj"},
    };
    for (const Line& l : lines)
        d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, id, mc, gs, fl, je, bl, note) "
                                   "VALUES (3, 0, ?, ?, ?, ?, 12.5, ?, NULL)"),
                    {l.id, QString::fromUtf8(l.mc), QString::fromUtf8(l.gs), l.fl,
                     l.bl ? QVariant(QString::fromLatin1(l.bl)) : QVariant()});
    // A separate fee summary's rows are not the unit's summary.
    d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, id, mc, gs) VALUES (3, 1, 9, '另一汇总', 'qtf')"));

    const XmlElement summary = unit3(main()).children.front();
    const auto items = childrennamed(summary, QStringLiteral("SummaryItem"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(attributenames(*items[0]), QStringLiteral("CostID CostCode CostKind OrdCode Total Remark Name "
                                                        "CostBase CostRate NoncompetitiveCost"));
    struct Expect {
        const char* id;
        const char* kind;
        const char* base;
        const char* rate;
        const char* ordcode;
    };
    const Expect expected[] = {{"1", "0", "zjf+jzjf", "1", ""},
                               {"2", "4", "QTXM", "1", "qtf"},
                               {"3", "0", "", "0.0341", "gf"},
                               {"4", "0", "F1+F2+F3", "0.09", "sj"}};
    for (size_t i = 0; i < 4; ++i) {
        const XmlElement& e = *items[i];
        EXPECT_EQ(e.value(QStringLiteral("CostID")), QString::fromLatin1(expected[i].id));
        EXPECT_EQ(e.value(QStringLiteral("CostCode")), QStringLiteral("F") + QString::fromLatin1(expected[i].id));
        EXPECT_EQ(e.value(QStringLiteral("CostKind")), QString::fromLatin1(expected[i].kind)) << i;
        EXPECT_EQ(e.value(QStringLiteral("CostBase")), QString::fromLatin1(expected[i].base)) << i;
        EXPECT_EQ(e.value(QStringLiteral("CostRate")), QString::fromLatin1(expected[i].rate)) << i;
        EXPECT_EQ(e.value(QStringLiteral("OrdCode")), QString::fromLatin1(expected[i].ordcode)) << i;
        EXPECT_EQ(e.value(QStringLiteral("Total")), QStringLiteral("12.5"));
        EXPECT_EQ(e.value(QStringLiteral("NoncompetitiveCost")), QStringLiteral("True"));
    }
}

TEST_F(BidDocument, BillTableNestsTitlesAndKeepsRowsWithTheirBill) {
    onetree();
    node(4, QStringLiteral("001001002"), QStringLiteral("第二单位"), 10, QStringLiteral("工程量清单计价"));
    resource(QStringLiteral("A"), 5);
    const struct {
        qint64 id;
        const char* lb;
    } rows[] = {{100, "工程"}, {101, "清单"}, {102, "子目"}, {103, "分部"}, {104, "注解"}, {105, "清单"},
                {106, "子目"}, {107, "内容"}, {108, "主材"}, {109, "单项"}, {110, "子目"}, {111, "分部"},
                {112, "清单"}, {113, "子目"}, {114, "分部"}, {115, "清单"}, {116, "子目"}};
    int order = 1;
    for (const auto& r : rows) row(r.id, 1, order++, QString::fromUtf8(r.lb));
    // The last bill's quota row opened and left empty.
    d().execute(QStringLiteral("UPDATE tjb SET deh = '', mc = NULL WHERE id = 116"));
    // A bill of no quantity has no statutory fee per unit.
    d().execute(QStringLiteral("UPDATE tjb SET gcl = 0, gf = 5 WHERE id = 112"));
    d().execute(QStringLiteral("UPDATE tjb SET gcl = 4, gf = 10 WHERE id = 105"));
    uses(106, QStringLiteral("A"), 0.1, 3);
    uses(106, QStringLiteral("缺失"), 2);
    uses(106, QStringLiteral("a"), 1, 0.5);
    // The second unit starts without the nesting mark.
    row(200, 1, 1, QStringLiteral("分部"), {}, 1, 4);
    row(201, 1, 2, QStringLiteral("清单"), {}, 1, 4);

    const XmlElement root = main();
    const XmlElement& bq = *std::next(unit3(root).children.begin());
    ASSERT_EQ(bq.name, QStringLiteral("BQTable"));
    // The bill before any title, the division, the single-project title.
    ASSERT_EQ(childnames(bq), QStringLiteral("BQItem BQTitle BQTitle"));
    const XmlElement& first = bq.children.front();
    EXPECT_EQ(first.value(QStringLiteral("BQItemID")), QStringLiteral("101"));
    EXPECT_EQ(attributenames(first),
              QStringLiteral("BQItemID Code Name Unit Quantity MainBQItem Remark Attr ProjectContent Rate LimitedRate "
                             "LaborRate MaterialRate MainMaterialRate EquipmentRate MachineRate RestRate OverheadRate "
                             "ProfitRate RiskRate LawfeeRate TaxRate Addup"));
    ASSERT_EQ(childnames(first), QStringLiteral("BQNorm"));
    ASSERT_EQ(childnames(first.children.front()), QStringLiteral("BQNormItem"));

    // The division: the note before its first bill has no place; the bill
    // holds its quota row and main material, not the content row.
    const XmlElement& division = *std::next(bq.children.begin());
    EXPECT_EQ(attributenames(division), QStringLiteral("Code Name Remark BQTitleID"));
    EXPECT_EQ(division.value(QStringLiteral("BQTitleID")), QStringLiteral("103"));
    ASSERT_EQ(childnames(division), QStringLiteral("BQItem"));
    const XmlElement& bill = division.children.front();
    EXPECT_EQ(bill.value(QStringLiteral("LawfeeRate")), QStringLiteral("2.5"));
    const XmlElement& norm = bill.children.front();
    ASSERT_EQ(childnames(norm), QStringLiteral("BQNormItem BQNormItem"));
    const XmlElement& quota = norm.children.front();
    EXPECT_EQ(quota.value(QStringLiteral("BQNormItemID")), QStringLiteral("106"));
    EXPECT_EQ(attributenames(quota),
              QStringLiteral("BQNormItemID Code Name Unit Quantity LaborRate MaterialRate MainMaterialRate "
                             "EquipmentRate MachineRate RestRate OverheadRate ProfitRate RiskRate LawfeeRate TaxRate "
                             "Rate Total Remark"));
    ASSERT_EQ(childnames(quota), QStringLiteral("BQResUsage"));
    const XmlElement& usage = quota.children.front();
    ASSERT_EQ(childnames(usage), QStringLiteral("BQResUsageItem BQResUsageItem BQResUsageItem"));
    auto it = usage.children.begin();
    EXPECT_EQ(attributenames(*it), QStringLiteral("BQResUsageID ResourceID Usage"));
    EXPECT_EQ(it->value(QStringLiteral("Usage")), QStringLiteral("0.3"));
    EXPECT_EQ(it->value(QStringLiteral("ResourceID")), QStringLiteral("1"));
    // A code the price list lacks: the element without attributes.
    EXPECT_TRUE((++it)->attributes.isEmpty());
    // Codes compare without case, as the database does.
    EXPECT_EQ((++it)->value(QStringLiteral("ResourceID")), QStringLiteral("1"));

    // 单项 opens the second level: its divisions go inside it, and the
    // quota row under it before any bill is left out.
    const XmlElement& single = bq.children.back();
    EXPECT_EQ(single.value(QStringLiteral("BQTitleID")), QStringLiteral("109"));
    ASSERT_EQ(childnames(single), QStringLiteral("BQTitle BQTitle"));
    const XmlElement& inner = single.children.front();
    EXPECT_EQ(inner.value(QStringLiteral("BQTitleID")), QStringLiteral("111"));
    ASSERT_EQ(childnames(inner), QStringLiteral("BQItem"));
    EXPECT_EQ(inner.children.front().value(QStringLiteral("LawfeeRate")), QStringLiteral("0"));
    EXPECT_EQ(childnames(inner.children.front().children.front()), QStringLiteral("BQNormItem"));
    EXPECT_EQ(single.children.back().value(QStringLiteral("BQTitleID")), QStringLiteral("114"));
    // Its bill without the empty row.
    const XmlElement& lastbill = single.children.back().children.front();
    EXPECT_EQ(lastbill.value(QStringLiteral("BQItemID")), QStringLiteral("115"));
    ASSERT_EQ(childnames(lastbill), QStringLiteral("BQNorm"));
    EXPECT_EQ(childnames(lastbill.children.front()), QString());

    // The second unit's division is a title of the first level again.
    const XmlElement& unit4 = root.children.back().children.front().children.back();
    const XmlElement& bq4 = *std::next(unit4.children.begin());
    ASSERT_EQ(childnames(bq4), QStringLiteral("BQTitle"));
    EXPECT_EQ(childnames(bq4.children.front()), QStringLiteral("BQItem"));
}

// A project list's headings below the divisions (分项, and 子项 below
// them) are headings, never quota items: a title within the division where
// the format nests titles that deep (a division with no single project
// above it), else folded into the division, whose title then holds their
// bills. A 分项 under a bill is one of its rows, as ever.
TEST_F(BidDocument, HeadingsBelowTheDivisionsAreTitlesOrFoldedIntoTheirDivision) {
    onetree();
    node(4, QStringLiteral("001001002"), QStringLiteral("第二单位"), 10, QStringLiteral("工程量清单计价"));
    // id, kind, level.
    const struct {
        qint64 id;
        const char* lb;
        int lbid;
    } first[] = {{100, "工程", 0}, {101, "分部", 1}, {102, "分项", 2}, {103, "清单", 3}, {104, "子目", 4},
                 {105, "分项", 4}, {106, "分项", 2}, {107, "子项", 3}, {108, "清单", 4}, {109, "子目", 5},
                 {110, "分项", 2}, {111, "清单", 3}},
      second[] = {{200, "工程", 0}, {201, "单项", 1}, {202, "分部", 2}, {203, "分项", 3}, {204, "清单", 4},
                  {205, "子目", 5}, {206, "分项", 3}, {207, "清单", 4}, {208, "子目", 5}};
    int order = 1;
    for (const auto& r : first) {
        row(r.id, 1, order++, QString::fromUtf8(r.lb));
        d().execute(QStringLiteral("UPDATE tjb SET lbid = ? WHERE id = ?"), {r.lbid, r.id});
    }
    for (const auto& r : second) {
        row(r.id, 1, order++, QString::fromUtf8(r.lb), {}, 1, 4);
        d().execute(QStringLiteral("UPDATE tjb SET lbid = ? WHERE id = ?"), {r.lbid, r.id});
    }
    const XmlElement root = main();
    const auto ids = [](const XmlElement& e) {
        QStringList out;
        for (const XmlElement& c : e.children)
            out << c.name + QLatin1Char(' ') + c.value(c.name + QStringLiteral("ID"));
        return out.join(QStringLiteral(", "));
    };

    // Without a single project: the division a title, each 分项 a title
    // within it (a 子项 below one folded into it), the 分项 under the bill
    // a row of the bill.
    const XmlElement& bq = *std::next(unit3(root).children.begin());
    ASSERT_EQ(ids(bq), QStringLiteral("BQTitle 101"));
    const XmlElement& division = bq.children.front();
    ASSERT_EQ(ids(division), QStringLiteral("BQTitle 102, BQTitle 106, BQTitle 110"));
    const XmlElement& earth = division.children.front();
    ASSERT_EQ(ids(earth), QStringLiteral("BQItem 103"));
    EXPECT_EQ(ids(earth.children.front().children.front()), QStringLiteral("BQNormItem 104, BQNormItem 105"));
    const XmlElement& fill = *std::next(division.children.begin());
    ASSERT_EQ(ids(fill), QStringLiteral("BQItem 108"));
    EXPECT_EQ(ids(fill.children.front().children.front()), QStringLiteral("BQNormItem 109"));
    EXPECT_EQ(ids(division.children.back()), QStringLiteral("BQItem 111"));

    // Under a single project the division is the title within one: its
    // 分项 are folded into it, their bills side by side in it.
    const XmlElement& unit4 = root.children.back().children.front().children.back();
    const XmlElement& bq4 = *std::next(unit4.children.begin());
    ASSERT_EQ(ids(bq4), QStringLiteral("BQTitle 201"));
    ASSERT_EQ(ids(bq4.children.front()), QStringLiteral("BQTitle 202"));
    const XmlElement& inner = bq4.children.front().children.front();
    ASSERT_EQ(ids(inner), QStringLiteral("BQItem 204, BQItem 207"));
    EXPECT_EQ(ids(inner.children.front().children.front()), QStringLiteral("BQNormItem 205"));
    EXPECT_EQ(ids(inner.children.back().children.front()), QStringLiteral("BQNormItem 208"));
}

// The measure table lists what the unit's 措施项目费 is made of, each once:
// the measures sheet's items under their headings (a bill, a row under no
// bill with what lies below it), then the lines of the measure table and
// of the other-measures table that their totals count (not the heads that
// only sum them, a formula's details, total rows or empty rows) under
// their heads or a title for the table. A sheet row that a line names by
// its code prices that line and is not listed again.
TEST_F(BidDocument, MeasureTableListsEveryMeasureOnce) {
    onetree();
    // Sheet 10: id, syid order, kind, code, parent.
    const struct {
        qint64 id;
        const char* lb;
        const char* deh;
        qint64 dwxs;
    } sheet[] = {
        {600, "工程", "", 0},
        {601, "分部", "", 600},
        {602, "子目", "A10-1", 601},      // under no bill
        {603, "主材", "M1", 602},         // below it
        {604, "清单", "011701001001", 601},
        {605, "子目", "A10-2", 604},
        {606, "内容", "", 604},           // a content row: no item
        {607, "子目", "", 604},           // opened and left empty
        {608, "分部", "CS1", 600},        // priced into a line of the measure table
        {609, "子目", "A10-9", 608},
        {610, "清单", "011702001001", 600},  // straight under the top row
        {611, "注解", "", 601},
        {612, "清单", "CS2", 601},        // named by a detail row only: an item
    };
    int order = 1;
    for (const auto& r : sheet)
        row(r.id, 10, order++, QString::fromUtf8(r.lb), QString::fromLatin1(r.deh), 2, 3, r.dwxs);
    d().execute(QStringLiteral("UPDATE tjb SET mc = NULL WHERE id = 607"));
    d().execute(QStringLiteral("UPDATE tjb SET mc = '脚手架工程' WHERE id = 601"));
    d().execute(QStringLiteral("UPDATE tjb SET hj = 100, dj = 7.5, rgf = 1, scrgf = 1.5, clf = 2, scclf = 2.5, jxf = 3, "
                               "scjxf = 3.5, glf = 0.7, lr = 0.4, gf = 6 WHERE id = 602"));
    d().execute(QStringLiteral("UPDATE tjb SET hj = 200 WHERE id = 604"));
    d().execute(QStringLiteral("UPDATE tjb SET hj = 50 WHERE id = 610"));
    d().execute(QStringLiteral("UPDATE tjb SET hj = 30 WHERE id = 612"));
    // The measures sheet's unit price: labour, material and machines at
    // market prices, no overhead or profit.
    d().execute(QStringLiteral("INSERT INTO zjb (glid, fy, row, mc, dh, gs) VALUES (3, '10', 1, '单价', 'dj', "
                               "'scrgf+scclf+scjxf+zcf')"));
    resource(QStringLiteral("R"), 2);
    uses(602, QStringLiteral("R"), 1.25, 2);
    uses(602, QStringLiteral("不在价表"), 1);

    const struct {
        const char* table;
        int id;
        const char* layer;
        const char* mc;  // nullptr: no name
        const char* gs;
        QVariant fl;
        double je;
        int hj;
    } lines[] = {
        {"csxmb", 1, "001", "安全文明施工费", "zjf", QVariant(3.0), 30, 0},
        {"csxmb", 2, "002", "其他总价措施", "", QVariant(), 20, 0},
        {"csxmb", 3, "002001", "夜间施工增加费", "zjf", QVariant(0.5), 5, 0},
        {"csxmb", 4, "002002", "综合脚手架", "CS1", QVariant(), 15, 0},
        {"csxmb", 5, "003", "措施项目合计", "", QVariant(), 50, -1},
        {"csxmb", 6, "004", nullptr, "", QVariant(), 0, 0},
        // Worked out by its formula: one amount, the row below it a detail.
        {"csxmb", 7, "005", "环境保护费", "zjf", QVariant(1.0), 4, 0},
        {"csxmb", 8, "005001", "扬尘治理", "CS2", QVariant(), 99, 0},
        {"qtcsf", 1, "001", "冬雨季施工增加费", "zjf", QVariant(0.2), 2, 0},
        {"qtcsf", 2, "002", "其他措施合计", "", QVariant(), 2, -1},
    };
    for (const auto& l : lines)
        d().execute(QStringLiteral("INSERT INTO %1 (syid, id, LayerID, mc, gs, fl, je, hj, bl) VALUES (3, ?, ?, ?, ?, ?, "
                                   "?, ?, ?)")
                        .arg(QLatin1String(l.table)),
                    {l.id, QLatin1String(l.layer), l.mc ? QVariant(QString::fromUtf8(l.mc)) : QVariant(),
                     QLatin1String(l.gs), l.fl, l.je, l.hj, QStringLiteral("b%1").arg(l.id)});
    // 单价措施 380, 总价措施 54, 其他措施 2.
    d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, LayerID, mc, je, hj) VALUES (3, 0, '001', '措施项目费', 436, 0)"));

    const XmlElement unit = unit3(main());
    EXPECT_EQ(unit.value(QStringLiteral("MeasureItemCost")), QStringLiteral("436"));
    const XmlElement& measures = *std::next(unit.children.begin(), 2);
    ASSERT_EQ(measures.name, QStringLiteral("MeasureTable"));
    // Each title and its items: ids counted through the unit, names, totals.
    QStringList listed;
    double sum = 0;
    for (const XmlElement& title : measures.children) {
        EXPECT_EQ(title.name, QStringLiteral("MeasureTitle"));
        EXPECT_EQ(attributenames(title), QStringLiteral("MeasureTitleID OrdCode Name Remark"));
        QStringList items;
        for (const XmlElement& item : title.children) {
            items << item.value(QStringLiteral("MeasureItemID")) + QLatin1Char(':') + item.value(QStringLiteral("Name")) +
                         QLatin1Char('=') + item.value(QStringLiteral("Total"));
            sum += item.value(QStringLiteral("Total")).toDouble();
        }
        listed << title.value(QStringLiteral("MeasureTitleID")) + QLatin1Char(' ') + title.value(QStringLiteral("OrdCode")) +
                      QLatin1Char(' ') + title.value(QStringLiteral("Name")) + QStringLiteral(" [") + items.join(' ') +
                      QLatin1Char(']');
    }
    EXPECT_EQ(listed, (QStringList{"1  脚手架工程 [1:子目602=100 2:清单604=200 3:清单612=30]", "2  工程600 [4:清单610=50]",
                                   "3 qsf 总价措施项目 [5:安全文明施工费=30 6:环境保护费=4]",
                                   "4 b2 其他总价措施 [7:夜间施工增加费=5 8:综合脚手架=15]",
                                   "5 dlf 其他措施项目 [9:冬雨季施工增加费=2]"}));
    EXPECT_DOUBLE_EQ(sum, 436);

    // A sheet item: priced as a bill item is, its parts those of its price.
    const XmlElement& lone = measures.children.front().children.front();
    EXPECT_EQ(attributenames(lone),
              QStringLiteral("MeasureItemID OrdCode Name Unit Quantity NoncompetitiveCost Remark CostBase CostRate Rate "
                             "LaborRate MaterialRate MainMaterialRate EquipmentRate MachineRate RestRate OverheadRate "
                             "ProfitRate RiskRate LawfeeRate TaxRate Total"));
    const std::pair<const char*, const char*> values[] = {
        {"OrdCode", "A10-1"},       {"Quantity", "2"},      {"NoncompetitiveCost", "False"}, {"Rate", "7.5"},
        {"LaborRate", "1.5"},       {"MaterialRate", "2.5"}, {"MachineRate", "3.5"},         {"OverheadRate", "0"},
        {"ProfitRate", "0"},        {"LawfeeRate", "3"},     {"CostRate", "1"}};
    for (const auto& [name, value] : values) EXPECT_EQ(lone.value(QLatin1String(name)), QLatin1String(value)) << name;
    // Its norm: itself, then the row below it.
    ASSERT_EQ(childnames(lone), QStringLiteral("MeasureNorm"));
    const XmlElement& norm = lone.children.front();
    ASSERT_EQ(childnames(norm), QStringLiteral("MeasureNormItem MeasureNormItem"));
    const XmlElement& quota = norm.children.front();
    EXPECT_EQ(quota.value(QStringLiteral("MeasureNormItemID")), QStringLiteral("602"));
    EXPECT_EQ(norm.children.back().value(QStringLiteral("MeasureNormItemID")), QStringLiteral("603"));
    EXPECT_EQ(attributenames(quota),
              QStringLiteral("MeasureNormItemID Code Name Unit Quantity LaborRate MaterialRate MainMaterialRate "
                             "EquipmentRate MachineRate RestRate OverheadRate ProfitRate RiskRate LawfeeRate TaxRate "
                             "Rate Addup Remark"));
    EXPECT_EQ(quota.value(QStringLiteral("EquipmentRate")), QStringLiteral("0"));
    EXPECT_EQ(quota.value(QStringLiteral("LaborRate")), QStringLiteral("1.5"));
    ASSERT_EQ(childnames(quota), QStringLiteral("MeasureResUsage"));
    const XmlElement& usage = quota.children.front();
    ASSERT_EQ(childnames(usage), QStringLiteral("MeasureResUsageItem MeasureResUsageItem"));
    EXPECT_EQ(attributenames(usage.children.front()), QStringLiteral("BQResUsageID ResourceID Usage"));
    EXPECT_EQ(usage.children.front().value(QStringLiteral("Usage")), QStringLiteral("2.5"));
    EXPECT_TRUE(usage.children.back().attributes.isEmpty());
    // The bill: its quota row, not the content row or the empty one.
    const XmlElement& bill = *std::next(measures.children.front().children.begin());
    ASSERT_EQ(childnames(bill), QStringLiteral("MeasureNorm"));
    ASSERT_EQ(childnames(bill.children.front()), QStringLiteral("MeasureNormItem"));
    EXPECT_EQ(bill.children.front().children.front().value(QStringLiteral("MeasureNormItemID")), QStringLiteral("605"));
    // A bill with no rows below it has no norm.
    EXPECT_TRUE(std::next(measures.children.begin())->children.front().children.empty());

    // A line of a table: its base and rate as stored, its norm the direct
    // children of the sheet row its base names.
    const XmlElement& group = *std::next(measures.children.begin(), 3);
    const XmlElement& night = group.children.front();
    EXPECT_EQ(attributenames(night), attributenames(lone));
    EXPECT_EQ(night.value(QStringLiteral("OrdCode")), QStringLiteral("b3"));
    EXPECT_EQ(night.value(QStringLiteral("CostBase")), QStringLiteral("zjf"));
    EXPECT_EQ(night.value(QStringLiteral("CostRate")), QStringLiteral("0.005"));
    EXPECT_EQ(night.value(QStringLiteral("NoncompetitiveCost")), QStringLiteral("True"));
    EXPECT_EQ(night.value(QStringLiteral("Rate")), QStringLiteral("0"));
    EXPECT_TRUE(night.children.empty());
    const XmlElement& scaffold = group.children.back();
    ASSERT_EQ(childnames(scaffold), QStringLiteral("MeasureNorm"));
    ASSERT_EQ(childnames(scaffold.children.front()), QStringLiteral("MeasureNormItem"));
    EXPECT_EQ(scaffold.children.front().children.front().value(QStringLiteral("MeasureNormItemID")),
              QStringLiteral("609"));
}

TEST_F(BidDocument, OtherItemsAndDayWorkByGroup) {
    onetree();
    const struct {
        const char* table;
        int id;
        const char* layer;
        const char* mc;  // nullptr: no name
        const char* gs;
    } rows[] = {{"qtxmf", 1, "001", "暂列金额", ""},      {"qtxmf", 2, "002", "规费", "f1"},
                {"qtxmf", 3, "002001", "工程排污费", "zjf"}, {"qtxmf", 4, "002002", nullptr, ""},
                {"qtxmf", 5, "003", nullptr, ""},          {"qtxmf", 6, "004", "其他", "qtf"},
                {"jzjc", 1, "001", "人工", ""},             {"jzjc", 2, "002", "计日工", ""},
                {"jzjc", 3, "002001", "普工", ""},          {"jzjc", 4, "002002", nullptr, ""}};
    for (const auto& r : rows)
        d().execute(QStringLiteral("INSERT INTO %1 (syid, id, LayerID, mc, gs, fl, je, hj, bl) "
                                   "VALUES (3, ?, ?, ?, ?, NULL, 100, 0, 'b')")
                        .arg(QLatin1String(r.table)),
                    {r.id, QString::fromLatin1(r.layer), r.mc ? QVariant(QString::fromUtf8(r.mc)) : QVariant(),
                     QString::fromLatin1(r.gs)});
    d().execute(QStringLiteral("UPDATE qtxmf SET fl = 1.5 WHERE id = 3"));
    d().execute(QStringLiteral("UPDATE jzjc SET gcl = NULL, dj = 90, dw = '工日' WHERE id = 3"));

    const XmlElement unit = unit3(main());
    const XmlElement& other = *std::next(unit.children.begin(), 3);
    ASSERT_EQ(other.name, QStringLiteral("OtherTable"));
    // A lone top row, a group with its named rows, a lone row with a code base.
    ASSERT_EQ(childnames(other), QStringLiteral("OtherItem OtherTitle OtherItem"));
    const XmlElement& lone = other.children.front();
    EXPECT_EQ(attributenames(lone),
              QStringLiteral("OtherItemID OrdCode Name CostBase CostRate Total NoncompetitiveCost Remark CostKind"));
    EXPECT_EQ(lone.value(QStringLiteral("CostBase")), QString());
    EXPECT_EQ(lone.value(QStringLiteral("CostKind")), QStringLiteral("0"));
    const XmlElement& group = *std::next(other.children.begin());
    EXPECT_EQ(attributenames(group), QStringLiteral("OtherTitleID OrdCode Name Remark"));
    ASSERT_EQ(childnames(group), QStringLiteral("OtherItem"));
    EXPECT_EQ(group.children.front().value(QStringLiteral("CostBase")), QStringLiteral("FHJ"));
    EXPECT_EQ(group.children.front().value(QStringLiteral("CostRate")), QStringLiteral("0.015"));
    EXPECT_EQ(other.children.back().value(QStringLiteral("CostBase")), QStringLiteral("QTXM"));

    const XmlElement& daywork = *std::next(unit.children.begin(), 4);
    ASSERT_EQ(daywork.name, QStringLiteral("DayWorkTable"));
    // A top row alone writes nothing; rows without a name count here.
    ASSERT_EQ(childnames(daywork), QStringLiteral("DayWorkTitle"));
    const XmlElement& title = daywork.children.front();
    EXPECT_EQ(attributenames(title), QStringLiteral("DayWorkTitleID OrdCode Name Remark"));
    ASSERT_EQ(childnames(title), QStringLiteral("DayWorkItem DayWorkItem"));
    const XmlElement& item = title.children.front();
    EXPECT_EQ(attributenames(item), QStringLiteral("DayWorkItemID OrdCode Name Unit Quantity Rate Addup Remark"));
    EXPECT_EQ(item.value(QStringLiteral("Quantity")), QStringLiteral("0"));
    EXPECT_EQ(item.value(QStringLiteral("Rate")), QStringLiteral("90"));
    EXPECT_EQ(title.children.back().value(QStringLiteral("Name")), QString());
}

TEST_F(BidDocument, MaterialsAndResourcesNumberedInListOrder) {
    onetree();
    node(4, QStringLiteral("001001002"), QStringLiteral("第二单位"), 10, QStringLiteral("工程量清单计价"));
    resource(QStringLiteral("301001"), 100, 3);
    resource(QStringLiteral("020401"), 520, 2, QStringLiteral("评标材料"));
    resource(QStringLiteral("M20"), 222.6, 4);
    resource(QStringLiteral("040101"), 450, 5, QStringLiteral("甲供材"));
    resource(QStringLiteral("不用"), 1, 1);
    // The price coefficient of each resource stays what it is.
    d().execute(QStringLiteral("UPDATE cjb SET xs = 1.05, zc = -1 WHERE cjid = '040101'"));
    d().execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('M20', '040101', 0.3), ('M20', '缺', 1), "
                               "('M20', '301001', 0.25)"));
    d().execute(QStringLiteral("INSERT INTO rcj1 (glid, cjid, shl) VALUES (3, '301001', 1.5), (3, '301001', 0.25), "
                               "(3, 'M20', 2), (3, '040101', 3), (4, '020401', 5.314)"));

    const XmlElement root = main();
    const XmlElement unit = unit3(root);
    const XmlElement& materials = *std::next(unit.children.begin(), 5);
    ASSERT_EQ(materials.name, QStringLiteral("EmployerExamMaterial"));
    ASSERT_EQ(childnames(materials), QStringLiteral("ProjectList"));
    const XmlElement& m = materials.children.front();
    EXPECT_EQ(attributenames(m), QStringLiteral("EmployerExamMaterialID OrdCode Code name Specification Unit Quantity "
                                                "Rate LimitedRate Addup ProducingArea Supplier Remark ResourceCode"));
    EXPECT_EQ(m.value(QStringLiteral("EmployerExamMaterialID")), QStringLiteral("2"));
    EXPECT_EQ(m.value(QStringLiteral("Quantity")), QStringLiteral("0"));
    EXPECT_EQ(m.value(QStringLiteral("Addup")), QStringLiteral("0"));
    // The same material under the unit that uses it.
    const XmlElement& unit4 = root.children.back().children.front().children.back();
    const XmlElement& m4 = std::next(unit4.children.begin(), 5)->children.front();
    EXPECT_EQ(m4.value(QStringLiteral("Quantity")), QStringLiteral("5.314"));
    EXPECT_EQ(m4.value(QStringLiteral("Addup")), QStringLiteral("2763.28"));

    const XmlElement& resources = unit.children.back();
    ASSERT_EQ(resources.name, QStringLiteral("Resource"));
    ASSERT_EQ(childnames(resources), QStringLiteral("ResourceItem ResourceItem ResourceItem"));
    const XmlElement& machine = resources.children.front();
    EXPECT_EQ(attributenames(machine), QStringLiteral("JobResourceID ResourceID Code name Specification Unit Quantity "
                                                      "Rate Addup CostKind MainMaterialFlag ProducingArea Supplier "
                                                      "Provider"));
    EXPECT_EQ(machine.value(QStringLiteral("JobResourceID")), QStringLiteral("1"));
    EXPECT_EQ(machine.value(QStringLiteral("Quantity")), QStringLiteral("1.75"));
    EXPECT_EQ(machine.value(QStringLiteral("Addup")), QStringLiteral("175"));
    EXPECT_EQ(machine.value(QStringLiteral("CostKind")), QStringLiteral("9"));
    EXPECT_EQ(machine.value(QStringLiteral("MainMaterialFlag")), QStringLiteral("False"));
    EXPECT_EQ(machine.value(QStringLiteral("Provider")), QStringLiteral("0"));
    const XmlElement& mix = *std::next(resources.children.begin());
    EXPECT_EQ(mix.value(QStringLiteral("ResourceID")), QStringLiteral("3"));
    EXPECT_EQ(mix.value(QStringLiteral("CostKind")), QStringLiteral("8"));
    // Its components the price list holds, in stored order.
    ASSERT_EQ(childnames(mix), QStringLiteral("ResourceUsage ResourceUsage"));
    EXPECT_EQ(attributenames(mix.children.front()), QStringLiteral("JobResourceID ResourceID Usage"));
    EXPECT_EQ(mix.children.front().value(QStringLiteral("ResourceID")), QStringLiteral("4"));
    EXPECT_EQ(mix.children.front().value(QStringLiteral("Usage")), QStringLiteral("0.3"));
    EXPECT_EQ(mix.children.back().value(QStringLiteral("ResourceID")), QStringLiteral("1"));
    const XmlElement& supplied = resources.children.back();
    EXPECT_EQ(supplied.value(QStringLiteral("CostKind")), QStringLiteral("4"));
    EXPECT_EQ(supplied.value(QStringLiteral("MainMaterialFlag")), QStringLiteral("True"));
    EXPECT_EQ(supplied.value(QStringLiteral("Provider")), QStringLiteral("1"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT xs FROM cjb WHERE cjid = '040101'")).toDouble(), 1.05);
}

}  // namespace
}  // namespace gj::test
