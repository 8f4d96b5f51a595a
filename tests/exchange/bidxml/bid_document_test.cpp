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
    // No fee summary names the measures: gcgl.qsf; the bill items are what
    // the total holds besides the other four (200 - 20 - 30 - 7.25 - 18.3).
    EXPECT_EQ(unit.value(QStringLiteral("MeasureItemCost")), QStringLiteral("20"));
    EXPECT_EQ(unit.value(QStringLiteral("BQItemCost")), QStringLiteral("124.45"));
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

// A list's five costs add up to its total: the measures are the fee
// summary's top measure lines (a nested line and the total line not
// counted), the bill items the rest; the project adds its units.
TEST_F(BidDocument, EachListsCostsAddUpToItsTotal) {
    node(1, QStringLiteral("001"), QStringLiteral("工程"), 1500);
    node(2, QStringLiteral("001001"), QStringLiteral("单项"), 1500);
    node(3, QStringLiteral("001001001"), QStringLiteral("土建"), 1000, QStringLiteral("工程量清单计价"));
    node(4, QStringLiteral("001001002"), QStringLiteral("装饰"), 500, QStringLiteral("工程量清单计价"));
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 700, qsf = 10, gf = 50, sl = 80 WHERE stid = 3"));
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 400, qsf = 5, gf = 20, sl = 40 WHERE stid = 4"));
    d().execute(QStringLiteral("UPDATE gcgl SET gf = 70, sl = 120 WHERE stid IN (1, 2)"));
    d().execute(QStringLiteral("INSERT INTO xtbl (glid, bl, je) VALUES (3, 'qtf', 20)"));
    const struct {
        const char* layer;
        const char* mc;
        double je;
        int hj;
    } lines[] = {{"001", "分部分项工程费", 700, 0}, {"002", "措施项目费", 150, 0}, {"002001", "其中：安全文明施工措施费", 30, 0},
                 {"003", "其他项目费", 20, 0},     {"004", "规费", 50, 0},       {"005", "税金", 80, 0},
                 {"006", "工程造价", 1000, -1},    {"007", "措施费合计", 150, -1}};
    for (const auto& l : lines)
        d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, LayerID, mc, je, hj) VALUES (3, 0, ?, ?, ?, ?)"),
                    {QLatin1String(l.layer), QString::fromUtf8(l.mc), l.je, l.hj});
    const XmlElement root = main();
    const XmlElement& project = root.children.back();
    const XmlElement& single = project.children.front();
    ASSERT_EQ(single.children.size(), 2u);
    struct Case {
        const XmlElement& list;
        const char* items;
        const char* measures;
        const char* other;
        const char* lawfee;
        const char* tax;
    };
    // Unit 4 has no fee summary: its measures are gcgl.qsf.
    const Case cases[] = {{single.children.front(), "700", "150", "20", "50", "80"},
                          {single.children.back(), "435", "5", "0", "20", "40"},
                          {project, "1135", "155", "20", "70", "120"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.value(QStringLiteral("Name")).toStdString());
        EXPECT_EQ(c.list.value(QStringLiteral("BQItemCost")), QLatin1String(c.items));
        EXPECT_EQ(c.list.value(QStringLiteral("MeasureItemCost")), QLatin1String(c.measures));
        EXPECT_EQ(c.list.value(QStringLiteral("OtherItemCost")), QLatin1String(c.other));
        EXPECT_EQ(c.list.value(QStringLiteral("LawfeeTotal")), QLatin1String(c.lawfee));
        EXPECT_EQ(c.list.value(QStringLiteral("TaxTotal")), QLatin1String(c.tax));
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

TEST_F(BidDocument, MeasureItemsWithTheQuotaRowsThatPriceThem) {
    onetree();
    const struct {
        int id;
        const char* layer;
        const char* st;
        const char* gs;
        QVariant fl;
    } rows[] = {{1, "001", "_1", "zjf", QVariant(3.0)},
                {2, "001001", "", "CS1", QVariant()},
                {3, "001002", "", "0", QVariant()},
                {4, "001003", "", "CS2", QVariant()},
                {5, "001001001", "", "", QVariant()},
                {6, "002", "", "", QVariant()},
                {7, "002001", "", "CS1", QVariant()}};
    for (const auto& r : rows)
        d().execute(QStringLiteral("INSERT INTO csxmb (syid, id, LayerID, st, gs, fl, mc, je) VALUES (3, ?, ?, ?, ?, ?, ?, 8)"),
                    {r.id, QString::fromLatin1(r.layer), QString::fromLatin1(r.st), QString::fromLatin1(r.gs), r.fl,
                     QStringLiteral("措施%1").arg(r.id)});
    d().execute(QStringLiteral("UPDATE csxmb SET rgf = 1.5, gcl = 2 WHERE id = 2"));
    // Sheet 10: the row coded CS1 with two quota rows, one of them holding a
    // row of its own; CS2 without rows below it.
    row(500, 10, 1, QStringLiteral("清单"), QStringLiteral("CS1"));
    row(501, 10, 2, QStringLiteral("子目"), QStringLiteral("A10-1"), 2, 3, 500);
    row(502, 10, 4, QStringLiteral("子目"), QStringLiteral("A10-2"), 3, 3, 500);
    row(503, 10, 3, QStringLiteral("主材"), QStringLiteral("M"), 1, 3, 501);
    row(504, 10, 5, QStringLiteral("清单"), QStringLiteral("CS2"));
    row(505, 10, 6, QStringLiteral("清单"), QStringLiteral("CS1"));
    row(506, 10, 7, QStringLiteral("子目"), QStringLiteral("A10-9"), 1, 3, 505);
    resource(QStringLiteral("R"), 2);
    uses(501, QStringLiteral("R"), 1.25, 2);
    uses(501, QStringLiteral("不在价表"), 1);
    d().execute(QStringLiteral("UPDATE tjb SET gf = 6 WHERE id = 501"));

    const XmlElement unit = unit3(main());
    const XmlElement& measures = *std::next(unit.children.begin(), 2);
    ASSERT_EQ(measures.name, QStringLiteral("MeasureTable"));
    ASSERT_EQ(childnames(measures), QStringLiteral("MeasureTitle"));
    const XmlElement& title = measures.children.front();
    EXPECT_EQ(attributenames(title), QStringLiteral("MeasureTitleID OrdCode Name Remark"));
    // Every row below the title, in id order.
    ASSERT_EQ(childnames(title), QStringLiteral("MeasureItem MeasureItem MeasureItem MeasureItem"));
    const XmlElement& item = title.children.front();
    EXPECT_EQ(attributenames(item),
              QStringLiteral("MeasureItemID OrdCode Name Unit Quantity NoncompetitiveCost Remark CostBase CostRate Rate "
                             "LaborRate MaterialRate MainMaterialRate EquipmentRate MachineRate RestRate OverheadRate "
                             "ProfitRate RiskRate LawfeeRate TaxRate Total"));
    EXPECT_EQ(item.value(QStringLiteral("CostBase")), QStringLiteral("CS1"));
    EXPECT_EQ(item.value(QStringLiteral("CostRate")), QStringLiteral("1"));
    EXPECT_EQ(item.value(QStringLiteral("LaborRate")), QStringLiteral("1.5"));
    EXPECT_EQ(item.value(QStringLiteral("MaterialRate")), QStringLiteral("0"));
    EXPECT_EQ(item.value(QStringLiteral("Quantity")), QStringLiteral("2"));
    // Only the direct children of the first row coded CS1, in sheet order.
    ASSERT_EQ(childnames(item), QStringLiteral("MeasureNorm"));
    const XmlElement& norm = item.children.front();
    ASSERT_EQ(childnames(norm), QStringLiteral("MeasureNormItem MeasureNormItem"));
    const XmlElement& quota = norm.children.front();
    EXPECT_EQ(quota.value(QStringLiteral("MeasureNormItemID")), QStringLiteral("501"));
    EXPECT_EQ(norm.children.back().value(QStringLiteral("MeasureNormItemID")), QStringLiteral("502"));
    EXPECT_EQ(attributenames(quota),
              QStringLiteral("MeasureNormItemID Code Name Unit Quantity LaborRate MaterialRate MainMaterialRate "
                             "EquipmentRate MachineRate RestRate OverheadRate ProfitRate RiskRate LawfeeRate TaxRate "
                             "Rate Addup Remark"));
    EXPECT_EQ(quota.value(QStringLiteral("EquipmentRate")), QStringLiteral("0"));
    EXPECT_EQ(quota.value(QStringLiteral("LawfeeRate")), QStringLiteral("3"));
    ASSERT_EQ(childnames(quota), QStringLiteral("MeasureResUsage"));
    const XmlElement& usage = quota.children.front();
    ASSERT_EQ(childnames(usage), QStringLiteral("MeasureResUsageItem MeasureResUsageItem"));
    EXPECT_EQ(attributenames(usage.children.front()), QStringLiteral("BQResUsageID ResourceID Usage"));
    EXPECT_EQ(usage.children.front().value(QStringLiteral("Usage")), QStringLiteral("2.5"));
    EXPECT_TRUE(usage.children.back().attributes.isEmpty());
    // Base 0, a coded row without rows below it, and no base: no norms.
    for (auto e = std::next(title.children.begin()); e != title.children.end(); ++e)
        EXPECT_TRUE(e->children.empty()) << e->value(QStringLiteral("MeasureItemID")).toStdString();
    EXPECT_EQ(std::next(title.children.begin())->value(QStringLiteral("Quantity")), QStringLiteral("0"));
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
