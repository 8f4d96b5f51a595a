// The library list of the project window: bill guides by bill-library
// version, the quota-item layout and its rules, and the filters the list
// procedures take instead of SQL text.
#include "libraries/library_browse.h"

#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::libraries;

namespace {

std::unique_ptr<db::Database> memory(const QString& script) {
    auto d = std::make_unique<db::Database>();
    d->openMemory();
    d->executeScript(script);
    return d;
}

// One line per data row: outline level, kind, code, name, hidden mark.
QStringList rows(const grid::GridData& g) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << QStringLiteral("%1 %2 %3 %4%5")
                   .arg(g.outlineLevel(r))
                   .arg(g.text(r, 1), g.text(r, 2), g.text(r, 3),
                        g.isRowHidden(r) ? QStringLiteral(" (hidden)") : QString());
    return out;
}

QStringList header(const grid::GridData& g) {
    QStringList h;
    for (int c = 0; c < g.colCount(); ++c) h << g.text(0, c);
    return h;
}

// A quota library with four quotas, and a bill library whose tables are
// those of every version; the test picks the version.
struct BillGuide : ::testing::Test {
    project::ProjectSession s{0};
    grid::GridData list{3, 2, 1, 0};

    void SetUp() override {
        s.libraries.quotalibdb = memory(
            "CREATE TABLE deb (id INTEGER, deh TEXT, mc TEXT, dw TEXT, dergf REAL, declf REAL, dejxf REAL, ylglf REAL,"
            " elglf REAL, slglf REAL, sybh TEXT);"
            "INSERT INTO deb VALUES (11, 'A1-1', '人工挖土方', '100m3', 100, 0, 0, 10, 20, 30, 'A'),"
            " (12, 'A1-2', '机械挖土方', '1000m3', 50, 0, 400, 5, 6, 7, 'A'),"
            " (13, 'A1-9', '回填土', '100m3', 80, 1, 20, 8, 9, 10, 'A'),"
            " (14, 'A1-5', '运土方', '1000m3', 10, 0, 300, 1, 2, 3, 'A');");
        s.libraries.billlibdb = memory(
            "CREATE TABLE qdxm (xmid INTEGER, bh TEXT, mc TEXT, dw TEXT, RULE TEXT);"
            "CREATE TABLE gznr (nrid INTEGER, xmid INTEGER, mc TEXT);"
            "CREATE TABLE zyxm (zyid INTEGER, nrid INTEGER, mc TEXT);"
            "CREATE TABLE newzyxm (zyid INTEGER, xmid INTEGER, mc TEXT);"
            "CREATE TABLE DYB_1 (zmid INTEGER, deh TEXT, zyid INTEGER);"
            "INSERT INTO qdxm VALUES (1, '010101002', '挖一般土方', 'm3', '按设计图示尺寸以体积计算'),"
            " (2, '010103001', '回填方', 'm3', ''), (3, '010101001', '平整场地', 'm2', '');"
            // bill 1: two contents; bill 2: one content; bill 3: none
            "INSERT INTO gznr VALUES (5, 1, '土方开挖'), (6, 1, '场内运输'), (7, 2, '回填');");
        s.libraries.billlibdb->execute("UPDATE qdxm SET RULE = NULL WHERE xmid = 3");
        s.libraries.quotalibkey = 1;
        s.libraries.hasquotalibkey = true;
        s.regionclass = QStringLiteral("一类");
        list.setText(2, 1, "before");
    }
    void guide(const char* sql) { s.libraries.billlibdb->executeScript(QString::fromUtf8(sql)); }
};

TEST_F(BillGuide, VersionFiveShowsContentsThenTheBillsGuide) {
    s.libraries.billlibversion = "V5.0";
    // Guide rows of the bill (zyid = xmid) in zmid order; B9-9 is missing
    // from the quota library and adds nothing.
    guide("INSERT INTO DYB_1 VALUES (2, 'A1-2', 1), (1, 'A1-1', 1), (3, 'B9-9', 1), (4, 'A1-9', 2);");
    ASSERT_TRUE(showbillguide(s, "010101002", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单 010101002 挖一般土方", "1 内容  土方开挖", "1 内容  场内运输",
                                       "1 选择  子目指引", "2  A1-1 人工挖土方", "2  A1-2 机械挖土方"}));
    // Column 4 the unit, 5 the base price with 一类's fee, 6 deb.id hidden.
    EXPECT_EQ(list.text(5, 4), "100m3");
    EXPECT_EQ(list.text(5, 5), "110");
    EXPECT_EQ(list.text(5, 6), "11");
    EXPECT_EQ(header(list), (QStringList{"", "类别", "编号", "名称及说明", "单位", "基价", "ID"}));
    EXPECT_TRUE(list.isColHidden(6));
    EXPECT_FALSE(list.isColHidden(5));
    EXPECT_EQ(list.colWidthTwips(3), 6000);
    EXPECT_EQ(list.cellAlignment(0, 1), Qt::AlignCenter);
    // Every row has an unticked box; the bill row the level-0 colour.
    for (int r = 1; r < list.rowCount(); ++r) EXPECT_EQ(list.check(r, 0), grid::CheckState::Cleared) << r;
    EXPECT_EQ(list.backColor(1, 1), QColor(255, 255, 200));
    EXPECT_EQ(list.backColor(2, 3), QColor(225, 255, 255));
    EXPECT_EQ(list.backColor(4, 3), QColor(202, 255, 202));

    // 二类 takes elglf into the base price.
    s.regionclass = QStringLiteral("二类");
    ASSERT_TRUE(showbillguide(s, "010101002", list));
    EXPECT_EQ(list.text(5, 5), "120");
}

TEST_F(BillGuide, VersionFourListsEachContentsQuotas) {
    s.libraries.billlibversion = "V4.0";
    guide("INSERT INTO DYB_1 VALUES (1, 'A1-2', 5), (2, 'A1-1', 5), (3, 'A1-5', 6);");
    ASSERT_TRUE(showbillguide(s, "010101002", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单 010101002 挖一般土方", "1 内容  土方开挖", "2  A1-2 机械挖土方",
                                       "2  A1-1 人工挖土方", "1 内容  场内运输", "2  A1-5 运土方"}));
    // A bill whose only row below it is a content without quotas shows the
    // bill alone; a bill without contents too.
    ASSERT_TRUE(showbillguide(s, "010103001", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单 010103001 回填方"}));
    ASSERT_TRUE(showbillguide(s, "010101001", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单 010101001 平整场地"}));
    // A code the bill library lacks: the bill row stays, empty.
    ASSERT_TRUE(showbillguide(s, "999999999", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单  "}));
}

TEST_F(BillGuide, VersionThreeHidesContentsAndListsProcessesOfTheBill) {
    s.libraries.billlibversion = "V3.0";
    // One process: no process row, its quotas at level 3 under hidden contents.
    guide("INSERT INTO newzyxm VALUES (40, 1, '挖土'); INSERT INTO DYB_1 VALUES (1, 'A1-1', 40), (2, 'A1-2', 40);");
    ASSERT_TRUE(showbillguide(s, "010101002", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单 010101002 挖一般土方", "1 内容  土方开挖 (hidden)",
                                       "1 内容  场内运输 (hidden)", "3  A1-1 人工挖土方", "3  A1-2 机械挖土方"}));
    // Two processes: a 工序 row each (level-2 colour), quotas at level 2.
    guide("INSERT INTO newzyxm VALUES (41, 1, '运土'); INSERT INTO DYB_1 VALUES (3, 'A1-5', 41);");
    ASSERT_TRUE(showbillguide(s, "010101002", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单 010101002 挖一般土方", "1 内容  土方开挖 (hidden)",
                                       "1 内容  场内运输 (hidden)", "1 工序  挖土", "2  A1-1 人工挖土方",
                                       "2  A1-2 机械挖土方", "1 工序  运土", "2  A1-5 运土方"}));
    EXPECT_EQ(list.backColor(4, 3), QColor(240, 248, 255));
}

TEST_F(BillGuide, NoVersionListsProcessesOfEachContent) {
    s.libraries.billlibversion = "";
    // Content 5 has two processes (rows at level 2, quotas at 3); content 6
    // one (no row, quotas at 2).
    guide("INSERT INTO zyxm VALUES (50, 5, '人工挖'), (51, 5, '机械挖'), (52, 6, '运输');"
          "INSERT INTO DYB_1 VALUES (1, 'A1-1', 50), (2, 'A1-2', 51), (3, 'A1-5', 52);");
    ASSERT_TRUE(showbillguide(s, "010101002", list));
    EXPECT_EQ(rows(list), (QStringList{"0 清单 010101002 挖一般土方", "1 内容  土方开挖", "2 工序  人工挖",
                                       "3  A1-1 人工挖土方", "2 工序  机械挖", "3  A1-2 机械挖土方",
                                       "1 内容  场内运输", "2  A1-5 运土方"}));
}

TEST_F(BillGuide, BillTreeNodes) {
    s.libraries.billlibversion = "V5.0";
    // A chapter node (no "]") changes nothing but hides the note box.
    BrowseView v = browselibrary(s, 1, {"土石方工程", "i3"}, list);
    EXPECT_FALSE(v.listed);
    EXPECT_EQ(v.noteshown, false);
    EXPECT_FALSE(v.treetip);
    EXPECT_EQ(list.text(2, 1), "before");
    // A bill node: its rule as the tree's tip; a bill without rule or
    // unknown: an empty tip.
    list.setToolTip("old");
    v = browselibrary(s, 1, {"[010101002]挖一般土方", "i9"}, list);
    EXPECT_TRUE(v.listed);
    EXPECT_EQ(v.treetip, QStringLiteral("计算规则:按设计图示尺寸以体积计算"));
    EXPECT_EQ(list.toolTip(), "");
    EXPECT_EQ(list.text(1, 2), "010101002");
    EXPECT_EQ(browselibrary(s, 1, {"[010101001]平整场地", ""}, list).treetip, QStringLiteral("计算规则:"));
    EXPECT_EQ(browselibrary(s, 1, {"[777]无", ""}, list).treetip, QString());
    // The code is bound: a quote in it finds nothing.
    v = browselibrary(s, 1, {"[010101002' OR '1'='1]x", ""}, list);
    EXPECT_EQ(rows(list), (QStringList{"0 清单  "}));
}

// The quota-item list and its rules.
struct QuotaList : ::testing::Test {
    project::ProjectSession s{0};
    grid::GridData list{3, 2, 1, 0};
    void SetUp() override {
        s.libraries.quotalibdb = memory(
            "CREATE TABLE deSYB (id INTEGER, syID TEXT, NodeId TEXT, BTM TEXT, NOTE TEXT);"
            "CREATE TABLE deb (id INTEGER, deh TEXT, mc TEXT, dw TEXT, dergf REAL, declf REAL, dejxf REAL,"
            " ylglf REAL, elglf REAL, slglf REAL, sybh TEXT);"
            "CREATE TABLE cjb (cjid TEXT, mc TEXT, xhgg TEXT, dw TEXT, dedj REAL, cjlb INTEGER, sybh TEXT);"
            "INSERT INTO deSYB VALUES (1, 'A', '01', '土方', '土方说明'), (2, 'N', '02', '说明章', '本章说明'),"
            " (3, 'E', '03', '空章', NULL), (4, 'Z', '04', '零价', '');"
            "INSERT INTO deb VALUES (1, 'A1-1', '人工挖土方', '100m3', 100, 0, 0, 10, 20, 30, 'A'),"
            " (2, 'A1-2', '挖土_方%', 'm3', 1, 2, 3, 4, 5, 6, 'A'),"
            " (3, 'Z1-1', '材料单价计算项', 'm3', 0, 0, 0, 0, 0, 0, 'Z');"
            "INSERT INTO cjb VALUES ('C2', '水泥', '32.5', 't', 300, 2, '102'), ('C1', '砂', '', 'm3', 60, 2, '102');");
        common::programstate().region.regioncode = QStringLiteral("G");
    }
    void TearDown() override { common::programstate().region.regioncode.clear(); }
};

TEST_F(QuotaList, LayoutAndColumnRules) {
    ASSERT_TRUE(listquotaitems(s, ListFilter::where(ListField::Chapter, Match::Equals, "A"), list));
    EXPECT_EQ(header(list), (QStringList{"", "序号", "编号", "名称及说明", "单位", "基价", "人工费", "材料费",
                                         "机械费", "管理费"}));
    EXPECT_EQ(list.text(1, 1), "1");  // deb.id, hidden
    EXPECT_TRUE(list.isColHidden(1));
    EXPECT_FALSE(list.isColHidden(9));
    EXPECT_TRUE(list.isCheckBoxCol(0));
    EXPECT_EQ(list.colAlignment(2), Qt::AlignLeft);
    EXPECT_EQ(list.colAlignment(4), Qt::AlignHCenter);
    EXPECT_EQ(list.colAlignment(5), Qt::AlignRight);
    // Widths keep the proportions of the header texts (编号 10, 名称 55).
    EXPECT_GT(list.colWidthTwips(3), 4 * list.colWidthTwips(2));

    // Regions D and 6, or a window without the class box: no 管理费.
    for (const char* region : {"D", "6"}) {
        common::programstate().region.regioncode = QString::fromLatin1(region);
        ASSERT_TRUE(listquotaitems(s, ListFilter::where(ListField::Chapter, Match::Equals, "A"), list));
        EXPECT_TRUE(list.isColHidden(9)) << region;
    }
    common::programstate().region.regioncode = "G";
    s.regionclassshown = false;
    ASSERT_TRUE(listquotaitems(s, ListFilter::where(ListField::Chapter, Match::Equals, "A"), list));
    EXPECT_TRUE(list.isColHidden(9));

    // Priced by the material formula and all base prices 0: the name widens,
    // the cost columns go; with any price they stay.
    s.matpricecalc = -1;
    ASSERT_TRUE(listquotaitems(s, ListFilter::where(ListField::Chapter, Match::Equals, "Z"), list));
    EXPECT_EQ(list.colWidthTwips(3), 6000);
    for (int c = 6; c <= 9; ++c) EXPECT_TRUE(list.isColHidden(c)) << c;
    ASSERT_TRUE(listquotaitems(s, ListFilter::where(ListField::Chapter, Match::Equals, "A"), list));
    EXPECT_FALSE(list.isColHidden(6));
    EXPECT_NE(list.colWidthTwips(3), 6000);
}

TEST_F(QuotaList, FiltersBindTheirValuesAndEscapePatterns) {
    struct Case {
        ListFilter filter;
        QStringList codes;
    };
    const Case cases[] = {
        {ListFilter::where(ListField::Code, Match::BeginsWith, "A1"), {"A1-1", "A1-2"}},
        {ListFilter::where(ListField::Name, Match::Contains, "_"), {"A1-2"}},   // not a wildcard
        {ListFilter::where(ListField::Name, Match::Contains, "%"), {"A1-2"}},
        {ListFilter::where(ListField::Name, Match::EndsWith, "土方"), {"A1-1"}},
        {ListFilter::where(ListField::Id, Match::Equals, 3), {"Z1-1"}},
        {ListFilter::where(ListField::Code, Match::Equals, "A1-1' OR '1'='1"), {}},
        {ListFilter::where(ListField::Code, Match::Equals, "Z1-1").orwhere(ListField::Name, Match::Contains, "人工"),
         {"A1-1", "Z1-1"}},
        {ListFilter{}, {"A1-1", "A1-2", "Z1-1"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(listquotaitems(s, c.filter, list));
        QStringList codes;
        for (int r = 1; r < list.rowCount(); ++r) codes << list.text(r, 2);
        EXPECT_EQ(codes, c.codes) << c.filter.anyof.value(0).value.toString().toStdString();
    }
    // A field the list does not have lists nothing and leaves the list.
    list.setText(1, 2, "kept");
    EXPECT_FALSE(listquotaitems(s, ListFilter::where(ListField::Category, Match::Equals, 1), list));
    EXPECT_EQ(list.text(1, 2), "kept");
    // Resources by category.
    ASSERT_TRUE(listlibmaterials(s, ListFilter::where(ListField::Category, Match::Equals, 2), list));
    EXPECT_EQ(list.text(1, 1), "C1");
    EXPECT_EQ(header(list), (QStringList{"", "材机编号", "名称", "型号规格", "单位", "单价", "材机类别"}));
    EXPECT_TRUE(list.isColHidden(6));
    EXPECT_EQ(list.colWidthTwips(0), 300);
}

TEST_F(QuotaList, ChapterNoteShowsOnlyForAChapterWithoutItems) {
    struct Case {
        const char* key;
        bool shown;
        QString note;
        int rows;
    };
    const Case cases[] = {
        {"i1", false, "土方说明", 2},  // items: the list, not the note
        {"i2", true, "本章说明", 0},   // no item, a note
        {"i3", false, "", 0},          // no item, no note
        {"", false, "土方说明", 2},    // no node: chapter 1
    };
    for (const Case& c : cases) {
        const BrowseView v = browselibrary(s, 2, {"x", c.key}, list);
        ASSERT_TRUE(v.listed) << c.key;
        EXPECT_EQ(v.noteshown, c.shown) << c.key;
        EXPECT_EQ(v.note, c.note) << c.key;
        EXPECT_EQ(list.rowCount() - 1, c.rows) << c.key;
    }
}

TEST(LibraryBrowse, TreesAndTheirKinds) {
    const std::pair<int, int> kinds[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 5}, {8, 6}, {5, 0}, {0, 0}};
    for (auto [tree, kind] : kinds) EXPECT_EQ(browserkindoftree(tree), kind) << tree;
}

}  // namespace
