// The data-maintenance window without its widgets: trees by outline code,
// listings per kind, search, cell write-back, catalogue nodes and list rows.
#include "libraries/data_maintenance.h"
#include "platform/db/recordset.h"
#include "support/file_modes.h"
#include "support/test_support.h"
#include "library_fixtures.h"

#include <QDir>
#include <QFile>

using namespace gj;
using namespace gj::libraries;
namespace libs = gj::test::libs;

namespace {

// Material catalogue (kind 2): 钢材 > 型钢 > 工字钢 (leaf), 角钢 (leaf);
// 管材 > a 12-character level-4 branch. SortId 1 exists in two categories.
const QString kMaterials = QStringLiteral(
    "CREATE TABLE tblMaterialCatalog (ID Long Integer, Layer Text(20), Name Text(100));"
    "INSERT INTO tblMaterialCatalog VALUES (1,'001','钢材 ');"
    "INSERT INTO tblMaterialCatalog VALUES (2,'001001','型钢');"
    "INSERT INTO tblMaterialCatalog VALUES (3,'001001001','工字钢');"
    "INSERT INTO tblMaterialCatalog VALUES (4,'001001002','角钢');"
    "INSERT INTO tblMaterialCatalog VALUES (5,'002','管材');"
    "INSERT INTO tblMaterialCatalog VALUES (6,'002001','钢管');"
    "INSERT INTO tblMaterialCatalog VALUES (7,'002001001','焊接钢管');"
    "INSERT INTO tblMaterialCatalog VALUES (8,'002001001001','DN100');"
    "INSERT INTO tblMaterialCatalog VALUES (9,'0020010010010','十三位');"
    "CREATE TABLE tblMaterialList (SortId Long Integer, Spec2 Text(50), Code Text(20), Name Text(100),"
    " SPEC1 Text(50), Unit Text(10), MktPrice Double, BgtPrice Double, OrgPrice Double, Weight Double,"
    " Type Text(20), SubType Text(20), Ullage Double, Category Long Integer);"
    "INSERT INTO tblMaterialList VALUES (1,'','C0101','工字钢 I20','I20','t',4200,4200,4300,1,'钢材','钢材',1,3);"
    "INSERT INTO tblMaterialList VALUES (2,'','C0102','工字钢 I25','I25','t',4250,4250,4350,1,'钢材','钢材',1,3);"
    "INSERT INTO tblMaterialList VALUES (1,'','C0201','角钢 L50','L50','t',4100,4100,4200,1,'钢材','钢材',1,4);"
    "INSERT INTO tblMaterialList VALUES (3,'','C0301','焊接钢管 DN100','DN100','m',60,60,62,0.01,'管材','一般材料',2,8);"
    "INSERT INTO tblMaterialList VALUES (4,'','C0401','镀锌管件','','个',8,8,8,0,'管材','一般材料',2,7);"
    "CREATE TABLE tbl工程运距设置 (SortID Long Integer, 材料类型 Text(20));"
    "INSERT INTO tbl工程运距设置 VALUES (2,'一般材料');INSERT INTO tbl工程运距设置 VALUES (1,'钢材');");

// Power quota library (kind 1): four characters a level.
const QString kPower = QStringLiteral(
    "CREATE TABLE deSYB (ID Long Integer, NodeId Text(20), BTM Text(100), syID Long Integer);"
    "INSERT INTO deSYB VALUES (1,'0001','第一章',1);"
    "INSERT INTO deSYB VALUES (2,'00010001','第一节',2);"
    "INSERT INTO deSYB VALUES (3,'000100010001','一 土方',30);"
    "INSERT INTO deSYB VALUES (4,'000100010002','二 石方',40);"
    "CREATE TABLE deb (id Long Integer, sybh Text(20), deh Text(20), mc Text(100), dw Text(10), dergf Double,"
    " declf Double, dejxf Double, zj Text(10), gcflb Text(10), 跳跃 Text(10));"
    "INSERT INTO deb VALUES (1,'30','YT1-1','人工挖土方','m3',10,0,0,'1','','');"
    "INSERT INTO deb VALUES (2,'30','YT1-2','机械挖土方','m3',2,0,8,'1','','');"
    "INSERT INTO deb VALUES (3,'40','YT2-1','人工凿石','m3',50,1,0,'2','','');");

// Component library (kind 0): a node names the table of its rows.
const QString kComponents = QStringLiteral(
    "CREATE TABLE tblModelList (ID Long Integer, Layer Text(20), Name Text(100));"
    "INSERT INTO tblModelList VALUES (1,'001','杆塔');"
    "INSERT INTO tblModelList VALUES (2,'001001','铁塔组件');"
    "INSERT INTO tblModelList VALUES (3,'001002','不存在的表');"
    "CREATE TABLE 铁塔组件 (id Long Integer, 序号 Long Integer, 名称 Text(50), 数量 Double);"
    "INSERT INTO 铁塔组件 VALUES (1,2,'塔脚板',4);INSERT INTO 铁塔组件 VALUES (2,1,'主材',8);");

// The equipment row has Category 2, the ID of the leaf 离心泵. As in the material catalogue, three
// characters of Layer make one level.
const QString kEquipment = QStringLiteral(
    "CREATE TABLE tblEquipmentCatalog (ID Long Integer, Layer Text(20), Name Text(100));"
    "INSERT INTO tblEquipmentCatalog VALUES (1,'001','水泵类');"
    "INSERT INTO tblEquipmentCatalog VALUES (2,'001001','离心泵');"
    "CREATE TABLE tblEquipmentList (SortID Long Integer, Category Long Integer, Code Text(20), Name Text(100),"
    " Unit Text(10), MktPrice Double, BgtPrice Double, OrgPrice Double, Weight Double, TrafficPer Double);"
    "INSERT INTO tblEquipmentList VALUES (1,2,'SB01','离心水泵','台',4800,4800,4800,0.15,1);");

QString library(const QString& relative, const QString& script) { return libs::makeDb(libs::inHome(relative), script); }

// Row 0 holds the headers, so data starts at row 1 and a grid without data gives an empty list.
QStringList maintenancecolumn(const grid::GridData& g, int col) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) out << g.text(r, col);
    return out;
}

// Collects the first field of each record through the window's own connection. A file must have
// been loaded, because connection() is null before that.
QStringList values(CatalogueMaintenance& m, const QString& sql) {
    QStringList out;
    db::Recordset rs = m.connection()->query(sql);
    for (; !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
    return out;
}

// Looks a column up by its header, since positions differ between kinds. The result is -1 when no
// header matches exactly.
int col(const grid::GridData& g, const QString& header) {
    for (int c = 0; c < g.colCount(); ++c)
        if (g.text(0, c) == header) return c;
    return -1;
}

}  // namespace

TEST(DataMaintenance, TreeLevelsFollowTheOutlineCodeLength) {
    CatalogueMaintenance m(2);
    // Three characters make a level, so codes of 3, 6, 9 and 12 characters give levels 1 to 4. The
    // first name is stored with a trailing blank, which the tree drops. Keys are i followed by the
    // row's ID.
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    // A 12-character code is a level-4 node; a 13-character one no node.
    EXPECT_EQ(m.tree().outline(),
              QStringList({QStringLiteral("钢材 [i1]"), QStringLiteral("  型钢 [i2]"), QStringLiteral("    工字钢 [i3]"),
                           QStringLiteral("    角钢 [i4]"), QStringLiteral("管材 [i5]"), QStringLiteral("  钢管 [i6]"),
                           QStringLiteral("    焊接钢管 [i7]"), QStringLiteral("      DN100 [i8]")}));
    // In a power quota library 12 characters are the third level.
    CatalogueMaintenance p(1);
    // With four characters a level, 000100010001 is the third level, where the same length gave
    // the fourth above. The width therefore has to come from the kind, not from the code.
    p.loaddek(library(QStringLiteral("定额文件/电力.dlde"), kPower));
    EXPECT_EQ(p.tree().outline(),
              QStringList({QStringLiteral("第一章 [i1]"), QStringLiteral("  第一节 [i2]"), QStringLiteral("    一 土方 [i3]"),
                           QStringLiteral("    二 石方 [i4]")}));
}

TEST(DataMaintenance, TheFileIsJudgedByItsOwnExtension) {
    // A folder whose name holds another kind's word changes nothing.
    const QString path = library(QStringLiteral("主材文件/旧.DLDE/钢材.BWCLK"), kMaterials);
    // .DLDE is the ending of kind 1, but here it belongs to the folder. The file itself ends in
    // .BWCLK, in capitals, and is loaded as kind 2.
    CatalogueMaintenance m(2);
    m.loaddek(path);
    EXPECT_EQ(m.tree().rowCount(), 2);
    // A file of another kind is not loaded.
    CatalogueMaintenance e(5);
    e.loaddek(path);
    // The kind is checked before anything is opened, or at least nothing stays open: a refused
    // file leaves a null connection and an empty tree.
    EXPECT_EQ(e.connection(), nullptr);
    EXPECT_EQ(e.tree().rowCount(), 0);
    EXPECT_EQ(kindforfile(QStringLiteral("/a/b.pwk")), 2);
    EXPECT_EQ(kindforfile(QStringLiteral("/a/b.xck")), 4);
}

TEST(DataMaintenance, FileListAndChoosingAFile) {
    const QString first = library(QStringLiteral("主材文件/甲.bwclk"), kMaterials);
    library(QStringLiteral("主材文件/乙.bwclk"), kMaterials + QStringLiteral("UPDATE tblMaterialCatalog SET Name='乙钢材' WHERE ID=1;"));
    // This library lies in the same folder but has the ending of another kind, so it must not
    // appear in the file list.
    library(QStringLiteral("主材文件/丙.zck"), QStringLiteral("CREATE TABLE zcb (id Long Integer);"));
    CatalogueMaintenance m(2);
    m.loaddek(first);
    // Names are listed without their extension. 乙 comes before 甲, as in code point order, although
    // 甲 was created first.
    EXPECT_EQ(m.files(), QStringList({QStringLiteral("乙"), QStringLiteral("甲")}));
    EXPECT_EQ(m.loadedtitle(), QStringLiteral("甲"));
    // The loaded file chosen again: the tree is not rebuilt.
    m.tree().node(QStringLiteral("i1"))->setText(QStringLiteral("标记"));
    // Loading the file again would bring back 钢材, so the marker surviving shows that the choice
    // was ignored.
    m.choosefile(QStringLiteral("甲"));
    EXPECT_EQ(m.tree().node(QStringLiteral("i1"))->text(), QStringLiteral("标记"));
    m.choosefile(QStringLiteral("乙"));
    EXPECT_EQ(m.tree().node(QStringLiteral("i1"))->text(), QStringLiteral("乙钢材"));
    EXPECT_TRUE(m.loadedpath().endsWith(QStringLiteral("乙.bwclk")));
    // The choice has to match a listed name. One with a folder part does not, even though 甲
    // exists, and 乙 stays loaded.
    m.choosefile(QStringLiteral("../甲"));
    EXPECT_TRUE(m.loadedpath().endsWith(QStringLiteral("乙.bwclk")));
}

TEST(DataMaintenance, ALeafListsItsRowsAndAParentEmptiesTheGrid) {
    CatalogueMaintenance m(2);
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    // The leaf's ID is the Category of its rows, so i3 lists the rows with Category 3.
    m.nodeclick(QStringLiteral("i3"));
    // A reference to the window's own grid, so the checks after the next nodeclick see the new
    // content without fetching it again.
    const grid::GridData& g = m.grid();
    EXPECT_EQ(g.text(0, 1), QStringLiteral("SortId"));
    EXPECT_EQ(g.text(0, 3), QStringLiteral("材料编号"));
    EXPECT_EQ(g.text(0, 13), QStringLiteral("损耗率"));
    // Column 0 is the row heading and 13 of the table's 14 fields follow; Category is left out of
    // a node's listing. SortId is hidden but stays in the grid, because edits need it as the key.
    EXPECT_EQ(g.colCount(), 14);
    EXPECT_TRUE(g.isColHidden(1));
    EXPECT_TRUE(g.isColHidden(2));
    EXPECT_FALSE(g.isColHidden(3));
    EXPECT_EQ(maintenancecolumn(g, 3), QStringList({QStringLiteral("C0101"), QStringLiteral("C0102")}));
    // The transport classes, in their order, on 运输类别.
    EXPECT_EQ(g.colComboList(col(g, QStringLiteral("运输类别"))), QStringLiteral("钢材|一般材料|"));
    m.nodeclick(QStringLiteral("i2"));
    // One row is left, the header: a parent node has no rows of its own to show.
    EXPECT_EQ(g.rowCount(), 1);

    // Kind 1 by the node's syID; kind 0 from the table its node names.
    CatalogueMaintenance p(1);
    p.loaddek(library(QStringLiteral("定额文件/电力.dlde"), kPower));
    // Here the link is syID, not ID: node i3 has syID 30 and lists the deb rows whose sybh is
    // '30'.
    p.nodeclick(QStringLiteral("i3"));
    EXPECT_EQ(maintenancecolumn(p.grid(), 3), QStringList({QStringLiteral("YT1-1"), QStringLiteral("YT1-2")}));
    // 基价 is worked out from the three cost fields: for YT1-2 that is 2 + 0 + 8 = 10.
    EXPECT_EQ(p.grid().text(2, col(p.grid(), QStringLiteral("基价"))), QStringLiteral("10"));
    CatalogueMaintenance c(0);
    c.loaddek(library(QStringLiteral("组件库/铁塔.BWZJK"), kComponents));
    c.nodeclick(QStringLiteral("i2"));
    // The rows are sorted by 序号, so 主材 with 1 comes before 塔脚板 with 2, the reverse of the order of
    // insertion.
    EXPECT_EQ(maintenancecolumn(c.grid(), 3), QStringList({QStringLiteral("主材"), QStringLiteral("塔脚板")}));
    c.nodeclick(QStringLiteral("i3"));  // a table the library lacks: the grid stays
    EXPECT_EQ(maintenancecolumn(c.grid(), 3).size(), 2);
}

TEST(DataMaintenance, SearchRunsAcrossEveryNode) {
    CatalogueMaintenance m(2);
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    m.nodeclick(QStringLiteral("i3"));
    // The current column decides which field is searched, so it has to be set before search(). On
    // 名称 the text is looked for anywhere in the name.
    m.grid().setCurrentCell(1, col(m.grid(), QStringLiteral("名称")));
    m.setfindtext(QStringLiteral("钢"));
    m.search();
    EXPECT_EQ(maintenancecolumn(m.grid(), 3), QStringList({QStringLiteral("C0101"), QStringLiteral("C0102"), QStringLiteral("C0201"),
                                                QStringLiteral("C0301")}));
    // The hits come from the categories 3, 4 and 8, so the listing belongs to no single node and
    // listednode is 0.
    EXPECT_EQ(m.listednode(), 0);
    // Another maintenancecolumn searches the code.
    m.grid().setCurrentCell(1, col(m.grid(), QStringLiteral("单位")));
    // The lower-case text still finds C0201, so letter case does not matter in a search.
    m.setfindtext(QStringLiteral("c02"));
    m.search();
    EXPECT_EQ(maintenancecolumn(m.grid(), 3), QStringList{QStringLiteral("C0201")});
    // 全部 lists every material with all its fields.
    m.setfindtext(kSearchAll);
    m.search();
    EXPECT_EQ(maintenancecolumn(m.grid(), 3).size(), 5);
    EXPECT_EQ(m.grid().text(0, 1), QStringLiteral("SortId"));
    // Unlike a node's listing, this one also has Category, as the fourteenth field.
    EXPECT_EQ(m.grid().text(0, 14), QStringLiteral("Category"));
}

TEST(DataMaintenance, CellEditsAreWrittenByKeyAndCategory) {
    CatalogueMaintenance m(2);
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    m.nodeclick(QStringLiteral("i4"));  // SortId 1 in category 4
    // The grid is held by reference, so g also shows the rows that the search further down puts
    // into it.
    grid::GridData& g = m.grid();
    // The column headed 市场价 is stored in OrgPrice, not in MktPrice, which is why the queries below
    // read OrgPrice.
    const int price = col(g, QStringLiteral("市场价"));
    const int name = col(g, QStringLiteral("名称"));
    ASSERT_TRUE(g.editCell(1, price, QStringLiteral("4180.5")));
    EXPECT_EQ(values(m, QStringLiteral("select OrgPrice from tblMaterialList where Code='C0201'")),
              QStringList{QStringLiteral("4180.5")});
    // C0101 also has SortId 1, but in category 3. Writing by SortId alone would have changed its
    // price of 4300 as well.
    EXPECT_EQ(values(m, QStringLiteral("select OrgPrice from tblMaterialList where Code='C0101'")),
              QStringList{QStringLiteral("4300")});
    // A cleared price is 0, a cleared name empty (not "0").
    ASSERT_TRUE(g.editCell(1, price, QString()));
    EXPECT_EQ(values(m, QStringLiteral("select OrgPrice from tblMaterialList where Code='C0201'")),
              QStringList{QStringLiteral("0")});
    // The grid has to follow the stored value, so the cleared cell shows 0 and not an empty text.
    EXPECT_EQ(g.text(1, price), QStringLiteral("0"));
    ASSERT_TRUE(g.editCell(1, name, QString()));
    EXPECT_EQ(values(m, QStringLiteral("select Name from tblMaterialList where Code='C0201'")), QStringList{QString()});
    // A price that is no number is refused with a message.
    test::prompts().clear();
    // editCell still returns true here: the cell takes the input, and the refusal comes afterwards
    // with a message and the old value put back. The return value alone does not tell whether
    // anything was stored.
    ASSERT_TRUE(g.editCell(1, price, QStringLiteral("abc")));
    EXPECT_EQ(test::prompts().shown().size(), 1);
    EXPECT_EQ(g.text(1, price), QStringLiteral("0"));

    // Rows found by a search are written within their own category.
    m.grid().setCurrentCell(1, name);
    m.setfindtext(QStringLiteral("工字钢 I20"));
    m.search();
    ASSERT_EQ(maintenancecolumn(g, 3), QStringList{QStringLiteral("C0101")});
    // In a search result the category cannot come from a listed node, so it has to come from the
    // row itself. Of the two rows with SortId 1, only the one in category 3 may change, giving kg
    // and then t in category order.
    ASSERT_TRUE(g.editCell(1, col(g, QStringLiteral("单位")), QStringLiteral("kg")));
    EXPECT_EQ(values(m, QStringLiteral("select Unit from tblMaterialList where SortId=1 order by Category")),
              QStringList({QStringLiteral("kg"), QStringLiteral("t")}));

    // A computed maintenancecolumn is not edited.
    CatalogueMaintenance p(1);
    p.loaddek(library(QStringLiteral("定额文件/电力.dlde"), kPower));
    p.nodeclick(QStringLiteral("i3"));
    // The sum has no field of its own in deb, so the edit is turned down at the cell and editCell
    // returns false, unlike the refused price above.
    EXPECT_FALSE(p.grid().editCell(1, col(p.grid(), QStringLiteral("基价")), QStringLiteral("99")));
    ASSERT_TRUE(p.grid().editCell(1, col(p.grid(), QStringLiteral("名称")), QStringLiteral("人工挖一般土方")));
    EXPECT_EQ(values(p, QStringLiteral("select mc from deb where id=1")), QStringList{QStringLiteral("人工挖一般土方")});
}

TEST(DataMaintenance, NewNodesTakeTheNextFreePosition) {
    // firstChild is the code the new node must get: the parent's code plus the next number in the
    // width of the kind. Under 001001 the children 001 and 002 exist, so the next is 001001003;
    // the power library needs four digits and gives 000100010003.
    struct Case {
        int kind;
        const char* file;
        QString script;
        QString parent;
        QString firstChild;
    } cases[] = {
        {2, "主材文件/钢材.bwclk", kMaterials, QStringLiteral("i2"), QStringLiteral("001001003")},
        {1, "定额文件/电力.dlde", kPower, QStringLiteral("i2"), QStringLiteral("000100010003")},
        {5, "设备库/设备.bwsbk", kEquipment, QStringLiteral("i1"), QStringLiteral("001002")},
    };
    for (const Case& c : cases) {
        CatalogueMaintenance m(c.kind);
        m.loaddek(library(QString::fromUtf8(c.file), c.script));
        // The outline code is in NodeId for the power library and in Layer for the other two kinds
        // tested here.
        const QString field = c.kind == 1 ? QStringLiteral("NodeId") : QStringLiteral("Layer");
        const QString table = m.kindinfo().treetable;
        m.nodeclick(c.parent);
        QStandardItem* node = m.addnode(QStringLiteral("新目录"));
        ASSERT_TRUE(node) << c.kind;
        EXPECT_EQ(node->parent(), m.tree().node(c.parent));
        // The new node has the highest code, so it must stand last among its siblings.
        EXPECT_EQ(node->parent()->child(node->parent()->rowCount() - 1), node);
        // The key is i followed by the ID, so dropping one character gives the number for the
        // query.
        const QString id = node->data(KeyRole).toString().mid(1);
        // The query joins code and caption into one text. Name is a placeholder that is replaced
        // by the caption field of the kind, since deSYB calls it BTM.
        EXPECT_EQ(values(m, QStringLiteral("select %1||'|'||Name from %2 where id=%3")
                                .arg(field, table, id)
                                .replace(QStringLiteral("Name"), m.kindinfo().captionfield)),
                  QStringList{c.firstChild + QStringLiteral("|新目录")})
            << c.kind;
        if (c.kind == 1) {
            // Rows of deb find their node through syID, so a new node needs a value there and gets
            // its own ID.
            EXPECT_EQ(values(m, QStringLiteral("select syID from deSYB where id=") + id), QStringList{id});
        }
    }
    // After a deletion the next code is not a repeat; the hundredth child is 100.
    CatalogueMaintenance m(2);
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    // Removing 001001001 leaves one child, 001001002. Counting children would give 002 again,
    // while going on from the highest code gives 003.
    m.connection()->execute(QStringLiteral("delete from tblMaterialCatalog where id=3"));
    m.nodeclick(QStringLiteral("i2"));
    m.addnode(QStringLiteral("槽钢"));
    EXPECT_EQ(values(m, QStringLiteral("select Layer from tblMaterialCatalog where Name='槽钢'")),
              QStringList{QStringLiteral("001001003")});
    // Fills the positions 004 to 099 directly in the table, so the tree does not know these rows
    // and the next number has to be read from the database. arg() pads each number to three
    // digits, 4 becoming 004.
    for (int n = 4; n <= 99; ++n)
        m.connection()->execute(QStringLiteral("insert into tblMaterialCatalog values (?, ?, 'x')"),
                                {1000 + n, QStringLiteral("001001%1").arg(n, 3, 10, QLatin1Char('0'))});
    // The parent is still i2, as adding 槽钢 did not move the current node. The step from 099 to 100
    // fits the three digits of a level.
    m.addnode(QStringLiteral("第一百"));
    EXPECT_EQ(values(m, QStringLiteral("select Layer from tblMaterialCatalog where Name='第一百'")),
              QStringList{QStringLiteral("001001100")});
    // An empty name adds nothing.
    EXPECT_EQ(m.addnode(QString()), nullptr);
}

TEST(DataMaintenance, NodeDeletionIsRefusedForParentsAndNodesWithRows) {
    CatalogueMaintenance m(2);
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    test::prompts().clear();
    // i2 has two children; deleting it would leave them in the table without a parent, so it is
    // refused with the first message.
    m.nodeclick(QStringLiteral("i2"));
    m.deletenode();
    // The rows of 工字钢 are not on show (a search without hits), yet counted.
    m.nodeclick(QStringLiteral("i3"));
    m.setfindtext(QStringLiteral("没有这种材料"));
    m.search();
    // Makes sure the grid is really empty, otherwise the refusal below could come from counting
    // the rows on show.
    ASSERT_EQ(m.grid().rowCount(), 1);
    // The search has unset the listed node, yet deletion still works on the node last clicked and
    // counts its rows in tblMaterialList.
    m.deletenode();
    EXPECT_EQ(test::prompts().texts(), QStringList({kNoDeleteOnParent, kNodeHasRows}));
    EXPECT_EQ(values(m, QStringLiteral("select count(*) from tblMaterialCatalog")), QStringList{QStringLiteral("9")});
    // The rows are removed behind the window's back. The next deletenode must count again and not
    // rely on its earlier result.
    m.connection()->execute(QStringLiteral("delete from tblMaterialList where Category=3"));
    m.deletenode();
    EXPECT_EQ(values(m, QStringLiteral("select count(*) from tblMaterialCatalog where id=3")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(m.tree().node(QStringLiteral("i3")), nullptr);
    // Only the deleted node leaves the tree; its sibling 角钢 and the parent stay.
    EXPECT_EQ(m.tree().childTexts(m.tree().node(QStringLiteral("i2"))), QStringList{QStringLiteral("角钢")});
}

TEST(DataMaintenance, NewRowsCarryKeyCategoryAndSequence) {
    CatalogueMaintenance m(2);
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    m.nodeclick(QStringLiteral("i4"));
    // The new SortId is one more than the highest in the whole table, 4 + 1 = 5. Category 4 alone
    // would have given 2, which is taken in category 3. The category itself comes from the node.
    m.addrow();
    EXPECT_EQ(values(m, QStringLiteral("select SortId||'|'||Category from tblMaterialList where SortId=5")),
              QStringList{QStringLiteral("5|4")});
    EXPECT_EQ(maintenancecolumn(m.grid(), 1), QStringList({QStringLiteral("1"), QStringLiteral("5")}));
    // The new row becomes the current one, ready to be filled in.
    EXPECT_EQ(m.grid().currentRow(), 2);
    // The new row is edited like the others.
    ASSERT_TRUE(m.grid().editCell(2, col(m.grid(), QStringLiteral("名称")), QStringLiteral("角钢 L63")));
    EXPECT_EQ(values(m, QStringLiteral("select Name from tblMaterialList where SortId=5")),
              QStringList{QStringLiteral("角钢 L63")});

    CatalogueMaintenance c(0);
    c.loaddek(library(QStringLiteral("组件库/铁塔.BWZJK"), kComponents));
    c.nodeclick(QStringLiteral("i2"));
    c.addrow();
    // Both id and 序号 go on from their highest value, 2, so the new row is numbered 3 and stands
    // last in the listing.
    EXPECT_EQ(values(c, QStringLiteral("select id||'|'||序号 from 铁塔组件 where id=3")), QStringList{QStringLiteral("3|3")});

    CatalogueMaintenance p(1);
    p.loaddek(library(QStringLiteral("定额文件/电力.dlde"), kPower));
    p.nodeclick(QStringLiteral("i4"));
    p.addrow();
    // A power row gets the syID of its node, 40 for i4, and not the node's ID 4; otherwise the
    // node would not list it.
    EXPECT_EQ(values(p, QStringLiteral("select sybh from deb where id=4")), QStringList{QStringLiteral("40")});
}

TEST(DataMaintenance, RowDeletionAsksAndTakesTheRowOfItsCategory) {
    CatalogueMaintenance m(2);
    m.loaddek(library(QStringLiteral("主材文件/钢材.bwclk"), kMaterials));
    m.nodeclick(QStringLiteral("i4"));
    // The answer has to be set before deleterow() asks. With No, all five rows must still be
    // there.
    test::prompts().answer(ui::Answer::No);
    m.deleterow();
    EXPECT_EQ(values(m, QStringLiteral("select count(*) from tblMaterialList")), QStringList{QStringLiteral("5")});
    test::prompts().answer(ui::Answer::Yes);
    m.deleterow();
    EXPECT_EQ(test::prompts().texts(), QStringList({kDeleteRowQuestion, kDeleteRowQuestion}));
    // C0201 and C0101 share SortId 1. The one left is in category 3, so the delete used the
    // category as well as the key.
    EXPECT_EQ(values(m, QStringLiteral("select Code from tblMaterialList where SortId=1")),
              QStringList{QStringLiteral("C0101")});
    EXPECT_EQ(m.grid().rowCount(), 1);
    // Nothing to delete: no question.
    test::prompts().clear();
    // The grid now holds just its header, so there is no row to ask about.
    m.deleterow();
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

// A material library the user may not write is shown; an edit of a price is
// refused as a permission fault, the cell shows the price again and the
// file is as it was.
TEST(DataMaintenance, ALibraryTheUserMayNotWriteIsShownAndAnEditIsToldAsAPermissionFault) {
    const QString path = library(QStringLiteral("主材文件/只读钢材.bwclk"), kMaterials);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The bytes are read before the window opens the file, so that a change made by merely opening
    // it would show in the comparison too.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // Declared ahead of the window, it is destroyed after it, so loading, editing and closing
        // all run while it is in force.
        const test::HeldToFileModes held;
        CatalogueMaintenance m(2);
        m.loaddek(path);
        EXPECT_FALSE(m.tree().outline().isEmpty()) << "the library is not shown";
        m.nodeclick(QStringLiteral("i4"));
        grid::GridData& g = m.grid();
        const int price = col(g, QStringLiteral("市场价"));
        ASSERT_GE(price, 0);
        ASSERT_GT(g.rowCount(), 1);
        // A copy of the price on show, taken before the edit, since the cell changes with it.
        const QString was = g.text(1, price);
        test::prompts().clear();
        // The return value is left unused: the message, the cell and the file's bytes tell the
        // outcome.
        g.editCell(1, price, QStringLiteral("9999"));
        EXPECT_TRUE(test::prompts().texts().join('\n').contains(QStringLiteral("没有权限")))
            << test::prompts().texts().join('\n').toStdString();
        EXPECT_EQ(g.text(1, price), was);
    }
    // The comparison comes after the inner block, when the window is gone, so a write made on
    // closing would be noticed as well.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    // Gives the owner write access back, so that the file can be replaced when the library is
    // built again.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
