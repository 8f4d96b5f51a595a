// What a click on a library tree node lists in grid 2, and what a resource
// category lists in the resource summary grid 12.
#include "libraries/library_browse.h"
#include "prices/resource_list.h"

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

QStringList column(const grid::GridData& g, int col, int fromrow) {
    QStringList t;
    for (int r = fromrow; r < g.rowCount(); ++r) t << g.text(r, col);
    return t;
}

struct Libraries : ::testing::Test {
    ProjectSession s{0};
    grid::GridData list{3, 2, 1, 0};
    void SetUp() override {
        auto quota = std::make_unique<db::Database>();
        quota->openMemory();
        quota->execute("CREATE TABLE deSYB (id INTEGER, syID TEXT, NodeId TEXT, BTM TEXT, NOTE TEXT)");
        quota->execute("CREATE TABLE deb (id INTEGER, deh TEXT, mc TEXT, dw TEXT, dergf REAL, declf REAL, dejxf REAL,"
                       " ylglf REAL, elglf REAL, slglf REAL, sybh TEXT)");
        quota->execute("CREATE TABLE cjsyb (id INTEGER, sybid TEXT, NodeId TEXT, btm TEXT)");
        quota->execute("CREATE TABLE cjb (cjid TEXT, mc TEXT, xhgg TEXT, dw TEXT, dedj REAL, cjlb INTEGER, sybh TEXT)");
        quota->execute("INSERT INTO deSYB VALUES (1, 'A', '01', '土方', ''), (2, 'B', '02', '砌筑', ''),"
                       " (3, 'Z', '03', '空章', '')");
        quota->execute("INSERT INTO deb VALUES (2, 'A1-2', '挖土方 深2m', 'm3', 10, 1, 2, 3, 4, 5, 'A'),"
                       " (1, 'A1-1', '平整场地', 'm2', 1, 0, 0, 0.5, 0.6, 0.7, 'A'),"
                       " (3, 'B1-1', '砖基础', 'm3', 50, 100, 2, 8, 9, 10, 'B')");
        quota->execute("INSERT INTO cjsyb VALUES (1, '102', '0002', '材料'), (2, '103', '0003', '机械')");
        quota->execute("INSERT INTO cjb VALUES ('C2', '水泥', '32.5', 't', 300, 2, '102'), ('C1', '砂', '', 'm3', 60, 2, '102'),"
                       " ('J1', '挖掘机', '', '台班', 900, 3, '103')");
        s.libraries.quotalibdb = std::move(quota);
        auto bills = std::make_unique<db::Database>();
        bills->openMemory();
        bills->execute("CREATE TABLE qdxm (xmid INTEGER, bh TEXT, mc TEXT, dw TEXT, RULE TEXT)");
        bills->execute("INSERT INTO qdxm VALUES (7, '010101001', '平整场地', 'm2', '按设计图示尺寸')");
        s.libraries.billlibdb = std::move(bills);
        list.setText(2, 1, "before");
    }
};

TEST_F(Libraries, NodesListTheirItems) {
    using libraries::browselibrary;
    // Quota chapter i1: its items in id order, the base price with the
    // class's management fee.
    s.regionclass.clear();
    ASSERT_TRUE(browselibrary(s, 2, {"土方", "i1"}, list).listed);
    EXPECT_EQ(s.regionclass, "一类");
    EXPECT_EQ(column(list, 2, 1), (QStringList{"A1-1", "A1-2"}));
    EXPECT_EQ(column(list, 5, 1), (QStringList{"1.5", "16"}));
    EXPECT_TRUE(list.isColHidden(1));
    s.regionclass = "三类";
    ASSERT_TRUE(browselibrary(s, 2, {"土方", "i1"}, list).listed);
    EXPECT_EQ(column(list, 5, 1), (QStringList{"1.7", "18"}));
    EXPECT_EQ(column(list, 9, 1), (QStringList{"0.7", "5"}));

    // A chapter without items empties the list; a node without a key takes chapter 1.
    ASSERT_TRUE(browselibrary(s, 2, {"空章", "i3"}, list).listed);
    EXPECT_EQ(list.rowCount(), 1);
    ASSERT_TRUE(browselibrary(s, 2, {"土方", ""}, list).listed);
    EXPECT_EQ(list.rowCount(), 3);

    // Material chapters by caption.
    ASSERT_TRUE(browselibrary(s, 3, {"材料", ""}, list).listed);
    EXPECT_EQ(column(list, 1, 1), (QStringList{"C1", "C2"}));
    EXPECT_EQ(column(list, 5, 1), (QStringList{"60", "300"}));

    // A bill node "[code]name": the bill, its rule as the list's tip.
    const libraries::BrowseView bill = browselibrary(s, 1, {"[010101001]平整场地", "i7"}, list);
    ASSERT_TRUE(bill.listed);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.text(1, 1), "清单");
    EXPECT_EQ(list.text(1, 2), "010101001");
    EXPECT_EQ(list.text(1, 4), "m2");
    EXPECT_EQ(bill.treetip, QStringLiteral("计算规则:按设计图示尺寸"));
    EXPECT_EQ(list.toolTip(), "");

    // A unit of a project list: quota items named like it.
    ASSERT_TRUE(browselibrary(s, 7, {"01 砖基础墙", ""}, list).listed);
    EXPECT_EQ(column(list, 2, 1), (QStringList{"B1-1"}));
    ASSERT_TRUE(browselibrary(s, 7, {"01 平整", ""}, list).listed);
    EXPECT_EQ(column(list, 2, 1), (QStringList{}));  // short names match the end of the name
    ASSERT_TRUE(browselibrary(s, 7, {"01 场地", ""}, list).listed);
    EXPECT_EQ(column(list, 2, 1), (QStringList{"A1-1"}));
}

TEST_F(Libraries, NodesNamingNothingLeaveTheList) {
    using libraries::browselibrary;
    const libraries::BrowseNode nodes[] = {
        {"分部", ""},                  // bill chapter node: no "]"
        {"[999]没有", ""},             // no such bill: still listed (empty row) below
    };
    EXPECT_FALSE(browselibrary(s, 1, nodes[0], list).listed);
    EXPECT_EQ(list.text(2, 1), "before");
    struct Case {
        int tree;
        libraries::BrowseNode node;
    };
    const Case cases[] = {
        {2, {"x", "i99"}},                     // no such chapter
        {2, {"x", "i1 OR 1=1"}},               // not a number: chapter 1 … but bound, see below
        {3, {"没有", ""}},                      // no such material chapter
        {3, {"材料' OR '1'='1", ""}},           // bound, matches nothing
        {7, {"无空格", ""}},                     // a unit text without a blank
        {4, {"主材", "i1"}},                    // no main-material library open
        {8, {"目录", "i1"}},                    // no equipment catalogue open
        {5, {"工料机", ""}},                    // a tree the list does not browse
    };
    for (const Case& c : cases) {
        list.setRowCount(3);
        list.setColCount(2);
        list.setText(2, 1, "before");
        const bool listed = browselibrary(s, c.tree, c.node, list).listed;
        if (c.node.key == "i1 OR 1=1") {
            // The key's number is not a number: the first chapter, never a condition.
            EXPECT_TRUE(listed);
            EXPECT_EQ(column(list, 2, 1), (QStringList{"A1-1", "A1-2"}));
            continue;
        }
        EXPECT_FALSE(listed) << c.tree << " " << c.node.text.toStdString();
        EXPECT_EQ(list.text(2, 1), "before") << c.tree;
    }
    // Without an open library nothing is listed.
    s.libraries.quotalibdb.reset();
    EXPECT_FALSE(browselibrary(s, 2, {"土方", "i1"}, list).listed);
}

// Main-material libraries of each kind and the equipment catalogue, each
// with two chapters so that a chapter's list shows only its own rows.
struct MainMaterials : ::testing::Test {
    ProjectSession s{0};
    grid::GridData list{3, 2, 1, 0};

    static std::unique_ptr<db::Database> memory(std::initializer_list<const char*> statements) {
        auto d = std::make_unique<db::Database>();
        d->openMemory();
        for (const char* sql : statements) d->execute(QString::fromUtf8(sql));
        return d;
    }
    void SetUp() override { list.setText(2, 1, "before"); }
    void openkind(int kind) {
        s.libraries.mainmatlibkind = kind;
        s.libraries.mainmatlibdb.reset();
        s.libraries.mainmatcatalog.reset();
        switch (kind) {
        case 0:
            s.libraries.mainmatlibdb = memory({
                "CREATE TABLE zcsyb (sybid TEXT, ch INTEGER, zh INTEGER, jh INTEGER, xh INTEGER, btm TEXT)",
                "CREATE TABLE zcb (bm TEXT, mc TEXT, xhgg TEXT, dw TEXT, dj REAL, DWZ REAL, sybid TEXT)",
                "INSERT INTO zcsyb VALUES ('01', 1, 0, 0, 0, '钢材'), ('02', 2, 0, 0, 0, '管材')",
                "INSERT INTO zcb VALUES ('G2', '角钢', 'L50', 't', 4200, 1000, '01'),"
                " ('G1', '圆钢', 'Φ10', 't', 4000, 1000, '01'), ('P1', '钢管', 'DN20', 'm', 12, 1.6, '02')",
            });
            break;
        case 1:
            s.libraries.mainmatlibdb = memory({
                "CREATE TABLE ZCLB (ID INTEGER, PID INTEGER, MC TEXT, ORD INTEGER)",
                "CREATE TABLE ZCDM (CLH TEXT, CLM TEXT, DW TEXT, FYLB TEXT, LBID INTEGER)",
                "CREATE TABLE ZCDJ (CLH TEXT, YSJ REAL, GYJ REAL)",
                "INSERT INTO ZCLB VALUES (5, -1, '钢材', 1), (6, -1, '管材', 2)",
                "INSERT INTO ZCDM VALUES ('G1', '圆钢', 't', '', 5), ('G2', '角钢', 't', '', 5),"
                " ('P1', '钢管', 'm', '', 6)",
                "INSERT INTO ZCDJ VALUES ('G1', 4000, 4100), ('G2', 4200, 4300), ('P1', 12, 13)",
            });
            break;
        case 2:
            // Stored names keep their blanks: the .BWCLK tree shows them as stored.
            s.libraries.mainmatcatalog = memory({
                "CREATE TABLE tblMaterialCatalog (Id INTEGER, Layer TEXT, Name TEXT)",
                "CREATE TABLE tblMaterialList (Code TEXT, Name TEXT, Unit TEXT, OrgPrice REAL, BgtPrice REAL,"
                " Weight REAL, Category INTEGER)",
                "INSERT INTO tblMaterialCatalog VALUES (7, '001', '钢材'), (8, '002', '管材 ')",
                "INSERT INTO tblMaterialList VALUES ('G2', '角钢', 't', 4200, 4300, 1000, 7),"
                " ('G1', '圆钢 ', 't', 4000, 4100, 1000, 7), ('P1', '钢管', 'm', 12, 13, 1.6, 8)",
            });
            break;
        case 3:
            // .pwk catalogues are fixed-width: names and texts padded.
            s.libraries.mainmatcatalog = memory({
                "CREATE TABLE TBLMATERIALCATALOG (Id INTEGER, Layer TEXT, Name TEXT)",
                "CREATE TABLE TBLMATERIALLIST (Code TEXT, Name TEXT, SPEC1 TEXT, SUBTYPE TEXT, Unit TEXT,"
                " OrgPrice REAL, BgtPrice REAL, Weight REAL, Category INTEGER)",
                "INSERT INTO TBLMATERIALCATALOG VALUES (7, '001', '钢材  '), (8, '002', '管材')",
                "INSERT INTO TBLMATERIALLIST VALUES ('G2  ', '角钢  ', 'L50 ', '型钢 ', 't ', 4200, 4300, 1000, 7),"
                " ('G1', '圆钢', 'Φ10', '圆钢', 't', 4000, 4100, 1000, 7),"
                " ('P1', '钢管', 'DN20', '管材', 'm', 12, 13, 1.6, 8)",
            });
            break;
        }
    }
    void openequipment() {
        s.libraries.equipmentlib = memory({
            "CREATE TABLE TBLEQUIPMENTCATALOG (ID INTEGER, Layer TEXT, Name TEXT)",
            "CREATE TABLE TBLEQUIPMENTLIST (Code TEXT, Name TEXT, Unit TEXT, OrgPrice REAL, BgtPrice REAL,"
            " WEIGHT REAL, Type TEXT, Category INTEGER)",
            "INSERT INTO TBLEQUIPMENTCATALOG VALUES (1, '001', '水泵  '), (2, '002', '风机')",
            "INSERT INTO TBLEQUIPMENTLIST VALUES ('S2 ', '离心泵 ', '台 ', 5000, 5200, 120, '', 1),"
            " ('S1', '潜水泵', '台', 3000, 3100, 80, '', 1), ('F1', '轴流风机', '台', 2000, 2100, 60, '', 2)",
        });
    }
};

TEST_F(MainMaterials, ChapterNodesListTheirMaterialsByLibraryKind) {
    struct Case {
        int kind;
        libraries::BrowseNode node;
        QStringList header;
        QStringList codes, names;
        int pricecol;
        QStringList prices;
    };
    const Case cases[] = {
        {0, {"钢材", "钢材"},
         {"", "材机编号", "名称", "型号规格", "单位", "单价", "单重(kg)"},
         {"G1", "G2"}, {"圆钢", "角钢"}, 5, {"4000", "4200"}},
        // .zzk: chapters by the node key; no model column; base then guide price.
        {1, {"钢材", "i5"},
         {"", "材机编号", "名称", "型号规格", "单位", "定额单价", "指导价"},
         {"G1", "G2"}, {"圆钢", "角钢"}, 6, {"4100", "4300"}},
        // .BWCLK: texts as stored.
        {2, {"钢材", "钢材"},
         {"", "材机编号", "名称", "单位", "定额单价", "指导价", "单重(kg)"},
         {"G1", "G2"}, {"圆钢 ", "角钢"}, 4, {"4000", "4200"}},
        {2, {"管材 ", "管材 "},
         {"", "材机编号", "名称", "单位", "定额单价", "指导价", "单重(kg)"},
         {"P1"}, {"钢管"}, 4, {"12"}},
        // .pwk: the tree shows trimmed names and the list trimmed texts.
        {3, {"钢材", "钢材"},
         {"", "材机编号", "名称", "型号规格", "材料类型", "单位", "定额单价", "指导价", "单重(kg)"},
         {"G1", "G2"}, {"圆钢", "角钢"}, 6, {"4000", "4200"}},
    };
    for (const Case& c : cases) {
        openkind(c.kind);
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(libraries::browselibrary(s, 4, c.node, list).listed);
        EXPECT_EQ(column(list, 1, 1), c.codes);
        EXPECT_EQ(column(list, 2, 1), c.names);
        EXPECT_EQ(column(list, c.pricecol, 1), c.prices);
        QStringList header;
        for (int col = 0; col < list.colCount(); ++col) header << list.text(0, col);
        EXPECT_EQ(header, c.header);
        EXPECT_FALSE(list.isColHidden(1));
    }
    openkind(1);
    ASSERT_TRUE(libraries::browselibrary(s, 4, {"钢材", "i5"}, list).listed);
    EXPECT_EQ(list.text(1, 3), "");  // .zzk materials have no model text
    EXPECT_EQ(list.text(1, 4), "t");
    openkind(3);
    ASSERT_TRUE(libraries::browselibrary(s, 4, {"钢材", "钢材"}, list).listed);
    EXPECT_EQ(list.text(2, 3), "L50");
    EXPECT_EQ(list.text(2, 4), "型钢");
    EXPECT_EQ(list.text(2, 5), "t");
}

TEST_F(MainMaterials, EquipmentChaptersListTheirEquipmentTrimmed) {
    openequipment();
    ASSERT_TRUE(libraries::browselibrary(s, 8, {"水泵", "水泵"}, list).listed);
    EXPECT_EQ(column(list, 1, 1), (QStringList{"S1", "S2"}));
    EXPECT_EQ(column(list, 2, 1), (QStringList{"潜水泵", "离心泵"}));
    EXPECT_EQ(column(list, 3, 1), (QStringList{"台", "台"}));
    EXPECT_EQ(column(list, 5, 1), (QStringList{"3100", "5200"}));
    EXPECT_EQ(list.text(0, 1), "设备编号");
    EXPECT_EQ(list.text(0, 6), "设备单重(kg)");
    EXPECT_EQ(list.colCount(), 7);
}

TEST_F(MainMaterials, NodesNamingNothingLeaveTheList) {
    struct Case {
        int kind;  // -1: the equipment tree
        libraries::BrowseNode node;
    };
    const Case cases[] = {
        {0, {"没有", "没有"}},
        {0, {"钢材' OR '1'='1", ""}},  // bound: names no chapter
        {0, {"", ""}},
        {1, {"钢材", ""}},        // no key
        {1, {"钢材", "i5 OR 1=1"}},  // a key that is no number
        {2, {"没有", ""}},
        {3, {"管材' OR '1'='1", ""}},
        {-1, {"没有", ""}},
        {-1, {"风机' OR '1'='1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.text.toStdString() + " / " + c.node.key.toStdString());
        if (c.kind < 0)
            openequipment();
        else
            openkind(c.kind);
        list.setRowCount(3);
        list.setColCount(2);
        list.setText(2, 1, "before");
        EXPECT_FALSE(libraries::browselibrary(s, c.kind < 0 ? 8 : 4, c.node, list).listed);
        EXPECT_EQ(list.rowCount(), 3);
        EXPECT_EQ(list.text(2, 1), "before");
    }
    // The kind decides which connection is read: a catalogue kind without
    // its catalogue lists nothing even with a .zck library open; no
    // equipment catalogue, nothing for tree 8.
    openkind(0);
    s.libraries.mainmatlibkind = 2;
    EXPECT_FALSE(libraries::browselibrary(s, 4, {"钢材", "钢材"}, list).listed);
    s.libraries.equipmentlib.reset();
    EXPECT_FALSE(libraries::browselibrary(s, 8, {"水泵", "水泵"}, list).listed);
    EXPECT_EQ(list.text(2, 1), "before");
    // A library whose list table is missing fails without touching the list.
    openkind(0);
    s.libraries.mainmatlibdb->execute("DROP TABLE zcb");
    EXPECT_FALSE(libraries::browselibrary(s, 4, {"钢材", "钢材"}, list).listed);
    EXPECT_EQ(list.text(2, 1), "before");
}

struct Resources : ::testing::Test {
    ProjectSession s{0};
    grid::GridData g;
    void SetUp() override {
        test::newprojectdb(s);
        // lb 1 sheet 1, lb 2 sheet 10; glf and the adjustments are not shown.
        const QVariantList rows[] = {
            {"R1", "综合工日", 1, 1, 10.0, 50.0, 60.0, 0, ""},
            {"C1", "水泥", 1, 2, 2.0, 300.0, 300.0, 1, "甲供材"},
            {"C1", "水泥", 2, 2, 3.0, 300.0, 300.0, 1, "甲供材"},
            {"P1", "砂浆", 2, 4, 1.0, 100.0, 120.0, 0, ""},
            {"J1", "挖掘机", 2, 3, 0.5, 900.0, 900.0, 0, ""},
            {"glf", "管理费", 1, 8, 1.0, 1.0, 1.0, 0, ""},
            {"rgtz", "人工调整", 1, 1, 1.0, 1.0, 1.0, 0, ""},
        };
        for (const auto& r : rows)
            s.projectdb->execute("INSERT INTO rcj (cjid, mc, lb, cjlb, shl, dedj, scdj, zc, zcf, xs, sc)"
                                 " VALUES (?,?,?,?,?,?,?,?,?,1,0)",
                                 r);
        // The price list, which 全部 and the special lists read prices from.
        s.projectdb->execute("INSERT INTO cjb (cjid, mc, cjlb, dedj, scdj, zc, zcf, xs, sc) SELECT cjid, mc, cjlb, "
                             "dedj, scdj, zc, zcf, xs, sc FROM rcj WHERE rowid IN (SELECT min(rowid) FROM rcj "
                             "GROUP BY cjid)");
    }
};

TEST_F(Resources, CategoriesSelectSheetAndClass) {
    struct Case {
        QString text, path;
        QStringList codes;
        QStringList quantities;
    };
    const Case cases[] = {
        {"人工", "\\分部分项\\人工", {"R1"}, {"10"}},
        {"材料", "\\措施项目\\材料", {"C1", "P1"}, {"3", "1"}},     // mixes count as materials
        {"机械", "\\安装工程\\机械", {"J1"}, {"0.5"}},
        {"全部", "\\全部", {"C1", "J1", "P1", "R1"}, {"5", "0.5", "1", "10"}},  // both sheets added up
        {"甲供材", "\\甲供材", {"C1"}, {"5"}},
        {"主要材料", "\\主要材料", {"C1"}, {"5"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(prices::rejg(s, c.text, c.path, g)) << c.text.toStdString();
        EXPECT_EQ(column(g, 1, 3), c.codes) << c.text.toStdString();
        EXPECT_EQ(column(g, 5, 3), c.quantities) << c.text.toStdString();
    }
    // Layout: three heading rows, the field row hidden and ticking the
    // editable columns; the market price coloured and bold where it differs.
    ASSERT_TRUE(prices::rejg(s, "人工", "\\分部分项\\人工", g));
    EXPECT_EQ(g.colCount(), 20);
    EXPECT_EQ(g.fixedRows(), 3);
    EXPECT_TRUE(g.isRowHidden(2));
    EXPECT_EQ(g.text(2, 1), "cjid");
    EXPECT_EQ(g.check(2, 7), grid::CheckState::Ticked);
    EXPECT_EQ(g.check(2, 6), grid::CheckState::Cleared);
    EXPECT_EQ(g.text(0, 7), "市场价");
    EXPECT_TRUE(g.isBold(3, 7));
    EXPECT_EQ(g.backColor(3, 7), QColor(0xFF, 0xFF, 0xC8));
    EXPECT_EQ(g.text(3, 10), "600");  // market total

    // Without a summary table the grid stays.
    s.projectdb->execute("DROP TABLE rcj");
    EXPECT_FALSE(prices::rejg(s, "人工", "\\分部分项\\人工", g));
    EXPECT_EQ(g.text(3, 1), "R1");
}

}  // namespace
