// Site transport of power-line works: weights per class and division from a
// small library table and project, kept per unit; quantities of the four
// carriers over the six terrains.
#include <gtest/gtest.h>

#include "reports/sheets/report_sheets.h"
#include "sheets_fixture.h"

using namespace gj;
using namespace gj::reports;
using gj::test::columncells;
using gj::test::fillbuffer;
using gj::test::rowtext;

namespace {

// Checks the site transport sheets against a small library table in memory and a project whose
// divisions, materials, distances and terrain shares are typed in. The weight sheet sorts each
// material into a class by type and unit weight, adds up the weights per division and keeps the
// class totals in tbl工地运输重量. The quantity sheet multiplies those totals by each carrier's distance
// and spreads them over the terrains, working the weights out first when none are kept. Both
// rewrite the buffer, so it is filled again before each run.
QStringList numbered(const QString& prefix, int n) {
    QStringList out;
    for (int k = 1; k <= n; ++k) out << prefix + QString::number(k);
    return out;
}

// The order here is the order of the cells in the expected row texts: 5 columns, 10 divisions and
// 2 totals.
const QStringList kWeightColumns =
    QStringList{"序号", "运输类型", "材料类型", "单位", "毛重"} + numbered("数量", 10) + QStringList{"合计", "总重"};
const QStringList kQtyColumns{"类型",     "运输类型", "材料类型", "数量",     "平地运距", "平地量",
                              "丘陵运距", "丘陵量",   "山地运距", "山地量",   "高山运距", "高山量",
                              "峻岭运距", "峻岭量",   "泥沼运距", "泥沼量"};

// Everything is rebuilt before each test, so a test may drop the library table or overwrite kept
// weights without touching the others.
class SiteTransport : public test::ProjectSheets {
protected:
    void SetUp() override {
        ProjectSheets::SetUp();
        auto& lib = s->libraries.quotalibdb;
        // lib is a reference to the session's own pointer, so the sheets find this database in
        // place of the one opened before.
        lib = std::make_unique<db::Database>();
        lib->openMemory();
        QString sql = "CREATE TABLE 工地运输计算表 (行 INTEGER, 序号 TEXT, 材料大类 TEXT, 材料类别 TEXT, 单位 TEXT";
        for (int i = 1; i <= 8; ++i) sql += QString(", 类型%1 TEXT").arg(i);
        for (int i = 1; i <= 10; ++i) sql += QString(", fb%1 REAL").arg(i);
        sql += ", 合计 REAL, 包装系数 REAL, 运输重量 REAL)";
        lib->execute(sql);
        // The three 塔材 classes split unit weights at 1000 and 3000, so the materials of 800, 2000
        // and 5000 below fall into one each.
        libclass(1, "塔材", "1000kg以内", {"塔材"});
        libclass(2, "塔材", "3000kg以内", {"塔材"});
        libclass(3, "塔材", "3000kg以上", {"塔材"});
        // Two types feed this class, and its packing factor multiplies the total weight.
        libclass(4, "线材", "导线", {"导线", "地线"}, 1.05);
        libclass(5, "其他", "砂石", {});
        libclass(6, "金具", "500kg以内", {"金具"});  // a new group: the bound starts at 0 again
        // What another project's run left in the library is never read.
        lib->execute("UPDATE 工地运输计算表 SET 运输重量 = 999, fb1 = 999");

        d().execute("DELETE FROM tjb");
        d().execute("DELETE FROM tbl工程运距设置");
        d().execute("DELETE FROM tbl工程综合地形增加系数");
        d().execute("DELETE FROM tbl工地运输重量");
        // The leading "1 " is dropped from the column title, while a name without a blank, as the
        // next one, is used whole.
        division(100, 1, "1 基础工程", 1);
        division(101, 2, "杆塔工程", 1);
        division(102, 3, "电缆沟", 2);  // another line kind
        // 800 is the weight of one piece and picks the class; 1600 is the total that gets added
        // up.
        material(100, "塔材", 800, 1600);
        material(100, "塔材", 2000, 4000);
        material(100, "塔材", 5000, 5000);
        material(100, "导线", 1, 300);
        material(100, "地线", 1, 100);
        material(100, "金具", 400, 40);
        material(100, "金具", 600, 60);   // above every 金具 class
        material(101, "塔材", 1000, 1000);  // on the bound: the lower class
        material(102, "塔材", 800, 7777);
        // A gross value of 10 adds ten percent to the weight. The distances are 0.5 by hand and 10
        // by truck; the empty ones give no rows.
        carrier("塔材", 10, {0.5, {}, 10, {}});
        carrier("导线", {}, {1, {}, 20, {}});
        carrier("金具", 0, {{}, {}, 5, {}});
        // The shares 50, 30 and 20 make 100 without the 99, which no expected quantity may
        // contain.
        d().execute("INSERT INTO tbl工程综合地形增加系数 (项目类型, 平地比例, 丘陵比例, 一般山地比例, 高山大岭比例, "
                    "峻岭比例, 河网比例, 泥沼比例) VALUES ('架空线路', 50, 30, 0, 0, 99, 20, 0)");
    }

    void libclass(int order, const QString& group, const QString& name, const QStringList& types, double packing = 0) {
        QVariantList v{order, QString::number(order), group, name, "t"};
        // Pads the types with empty texts to eight, because the statement has a fixed number of
        // placeholders.
        for (int i = 0; i < 8; ++i) v << (i < types.size() ? QVariant(types[i]) : QVariant(QString()));
        v << packing;
        s->libraries.quotalibdb->execute(
            "INSERT INTO 工地运输计算表 (行, 序号, 材料大类, 材料类别, 单位, 类型1, 类型2, 类型3, 类型4, 类型5, 类型6, "
            "类型7, 类型8, 包装系数) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            v);
    }
    void division(qint64 id, int syid, const QString& name, int kind, qint64 unit = 3) {
        d().execute("INSERT INTO tjb (id, glid, bg, lbid, syid, lb, mc, yslb, delb) VALUES (?, ?, 1, 1, ?, '分部', ?, ?, 0)",
                    {id, unit, syid, name, kind});
    }
    // Starts above the ids the divisions use. It also serves as syid, so materials sort in the
    // order they were added.
    qint64 nextid = 1000;
    void material(qint64 parent, const QString& type, double zl, double zlhj) {
        d().execute("INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, SubType, zl, zlhj, delb) "
                    "VALUES (?, 3, 1, 2, ?, ?, '主材', ?, ?, ?, ?, 4)",
                    {nextid, parent, nextid, type, type, zl, zlhj});
        ++nextid;
    }
    // distances must hold four values in the order 人力, 拖拉机, 汽车, 船舶; an empty one is stored as
    // null.
    void carrier(const QString& type, const QVariant& gross, const QVariantList& distances) {
        d().execute("INSERT INTO tbl工程运距设置 (材料类型, lb, 毛重, 人力, 拖拉机, 汽车, 船舶) VALUES (?, 1, ?, ?, ?, ?, ?)",
                    QVariantList{type, gross} + distances);
    }
    // The query's records matter only for the line kind in 运输类型; the run replaces them with one
    // row per class.
    void weightsheet(const QString& kind = "1") {
        fillbuffer(buffer, kWeightColumns, {{"x", kind}, {"y", kind}});
        test::loadreport(report, "送电工程工地运输重量计算表", numbered("fb", 10));
        // Hidden beforehand, so a column visible after the run was shown by the run.
        for (int k = 1; k <= 10; ++k) report.column(QString("fb%1").arg(k))->visible = false;
    }
    void qtysheet(const QString& kind = "1") { fillbuffer(buffer, kQtyColumns, {{"x", kind}}); }
};

TEST_F(SiteTransport, WeightsPerClassAndDivisionWithGrossAndPacking) {
    weightsheet();
    EXPECT_EQ(sheettransportweight(*s, buffer, &report), QString());
    // The header and six classes, including 砂石, which has no types and stays at zero.
    ASSERT_EQ(buffer.rowCount(), 7);
    // 序号|运输类型|材料类型|单位|毛重|数量1 … 数量10|合计|总重
    EXPECT_EQ(rowtext(buffer, 1), "1|塔材|1000kg以内|t|0|1760|1100|0|0|0|0|0|0|0|0|2860|2.86");
    // 4000 with ten percent gross is 4400 kg, or 4.4 t.
    EXPECT_EQ(rowtext(buffer, 2), "2|塔材|3000kg以内|t|0|4400|0|0|0|0|0|0|0|0|0|4400|4.4");
    EXPECT_EQ(rowtext(buffer, 3), "3|塔材|3000kg以上|t|0|5500|0|0|0|0|0|0|0|0|0|5500|5.5");
    // 导线 300 and 地线 100 make 400 kg; times 1.05 that is 0.42 t.
    EXPECT_EQ(rowtext(buffer, 4), "4|线材|导线|t|1.05|400|0|0|0|0|0|0|0|0|0|400|0.42");
    EXPECT_EQ(rowtext(buffer, 5), "5|其他|砂石|t|0|0|0|0|0|0|0|0|0|0|0|0|0");
    // Only the 40 of the 400 kg pieces counts; the 60 of the 600 kg pieces has no class to go to.
    EXPECT_EQ(rowtext(buffer, 6), "6|金具|500kg以内|t|0|40|0|0|0|0|0|0|0|0|0|40|0.04");
    // The divisions weighed title their columns: the text after the first blank.
    EXPECT_EQ(report.column("fb1")->title, "基础工程");
    EXPECT_TRUE(report.column("fb1")->visible);
    EXPECT_EQ(report.column("fb2")->title, "杆塔工程");
    EXPECT_FALSE(report.column("fb3")->visible);
    // Kept in the project for this unit and line kind; the library is left as it was.
    EXPECT_EQ(test::rowsof(d(), "SELECT 行, round(运输重量, 6) FROM tbl工地运输重量 WHERE glid = 3 AND 运输类型 = '1' ORDER BY 行"),
              (QStringList{"1|2.86", "2|4.4", "3|5.5", "4|0.42", "5|0", "6|0.04"}));
    EXPECT_EQ(s->libraries.quotalibdb->scalar("SELECT count(*) FROM 工地运输计算表 WHERE 运输重量 = 999").toInt(), 6);
}

TEST_F(SiteTransport, AnEleventhDivisionIsNamedAndARerunReplacesTheUnitsWeights) {
    // Nine more divisions join the two of this line kind. They hold no materials, yet still take
    // columns, so the eleventh finds none of the ten free.
    for (int k = 3; k <= 11; ++k) division(200 + k, 10 + k, QString("%1 分部%1").arg(k), 1);
    weightsheet();
    const QString status = sheettransportweight(*s, buffer, &report);
    EXPECT_TRUE(status.contains("分部11")) << status.toStdString();
    EXPECT_FALSE(status.contains("分部10"));
    EXPECT_EQ(report.column("fb10")->title, "分部10");
    weightsheet();
    sheettransportweight(*s, buffer, &report);
    // Six rows, not twelve: the second run replaces what the first one kept.
    EXPECT_EQ(d().scalar("SELECT count(*) FROM tbl工地运输重量 WHERE glid = 3").toInt(), 6);
}

TEST_F(SiteTransport, QuantitiesOfTheCarriersOverTheTerrains) {
    // No weights kept yet: the quantity sheet works them out itself.
    qtysheet();
    EXPECT_EQ(sheettransportqty(*s, buffer), QString());
    // 类型|运输类型|材料类型|数量|then distance and quantity of each terrain;
    // 峻岭 takes the share of the river network (20), not its own (99).
    EXPECT_EQ(rowtext(buffer, 1), "塔材|人力运输|1000kg以内|1.43|0.25|0.715|0.15|0.429|0|0|0|0|0.1|0.286|0|0");
    // By hand go the three 塔材 classes and 导线; by truck go these and 金具, whose only distance is by
    // truck.
    EXPECT_EQ(columncells(buffer, "运输类型"),
              (QStringList{"人力运输", "人力运输", "人力运输", "人力运输", "汽车运输", "汽车运输", "汽车运输", "汽车运输",
                           "汽车运输"}));
    // The first class weighs 2.86 t: by hand 2.86 × 0.5 = 1.43, by truck 2.86 × 10 = 28.6.
    EXPECT_EQ(columncells(buffer, "数量"), (QStringList{"1.43", "2.2", "2.75", "0.42", "28.6", "44", "55", "8.4", "0.2"}));
    EXPECT_EQ(d().scalar("SELECT count(*) FROM tbl工地运输重量 WHERE glid = 3").toInt(), 6);

    // Kept weights are what the sheet reads.
    d().execute("UPDATE tbl工地运输重量 SET 运输重量 = 10 WHERE 行 = 1");
    qtysheet();
    sheettransportqty(*s, buffer);
    // 10 t × 0.5 = 5, where weights worked out anew would give 1.43 again.
    EXPECT_EQ(columncells(buffer, "数量").first(), "5");
}

TEST_F(SiteTransport, OneUnitsWeightsNeverFeedAnothersQuantities) {
    // Unit 3's weights are kept first, so rows would appear below if they were read for unit 4.
    weightsheet();
    sheettransportweight(*s, buffer, &report);
    // Unit 4 has no divisions: its weights are 0 and its report empty.
    s->curunit = 4;
    qtysheet();
    sheettransportqty(*s, buffer);
    EXPECT_EQ(buffer.rowCount(), 1);
    // A cable line finds no terrain shares of its project type: empty too.
    s->curunit = 3;
    qtysheet("2");
    sheettransportqty(*s, buffer);
    EXPECT_EQ(buffer.rowCount(), 1);
}

TEST_F(SiteTransport, WithoutTheLibraryTableTheSheetsSaySo) {
    s->libraries.quotalibdb->execute("DROP TABLE 工地运输计算表");
    weightsheet();
    // The returned text is empty after a good run, so a non-empty one is the message; the query's
    // records are cleared as well.
    EXPECT_FALSE(sheettransportweight(*s, buffer, &report).isEmpty());
    EXPECT_EQ(buffer.rowCount(), 1);
    qtysheet();
    EXPECT_FALSE(sheettransportqty(*s, buffer).isEmpty());
    EXPECT_EQ(buffer.rowCount(), 1);
}

}  // namespace
