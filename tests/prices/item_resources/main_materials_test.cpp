// The main materials of a quota item entered from the demo library become
// rows of their own (setmainmaterial): quantity by the unit factor and
// option 4, size and type from the library's zck table, prices and codes
// from the project and the user's supplementary library.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "support/failing_writes.h"
#include "platform/common/program_state.h"
#include "prices/price_list.h"
#include "sheet/row_insert.h"

namespace gj::test {
namespace {

class MainMaterials : public CodeEntryFixture {
protected:
    // A4-1 (成品木门安装, 100m2) entered with option 3 on, so that its door
    // (510001, 100 m2 a unit) stays a record until the test asks.
    void enterdoors() {
        s->optionflags[3] = -1;
        s->optionflags[32] = -1;  // no dialog either
        ASSERT_EQ(enter(3, QStringLiteral("A4-1")).outcome, sheet::CodeEntryOutcome::Filled);
        s->optionflags[3] = 0;
        cursor(kItem);
    }
    // The 主材 row made for the item (the first one).
    qint64 materialrow() {
        return d().scalar(QStringLiteral("SELECT id FROM tjb WHERE lb = '主材' AND tz = ? ORDER BY id"),
                          {QString::number(kItem)})
            .toLongLong();
    }
    QVariant material(const char* f) { return field(materialrow(), f); }
    QVariant materialrecord(const char* f) {
        return d().scalar(QStringLiteral("SELECT %1 FROM hlb WHERE id = ?").arg(QLatin1String(f)), {materialrow()});
    }
    // Another item using the door (or a variant) at a price.
    void otheruse(const char* code, const char* name, double price) {
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                                   "VALUES (900, 1, ?, ?, 'm2', ?, ?, 1, 1, 5)"),
                    {QString::fromLatin1(code), QString::fromUtf8(name), price - 20, price});
    }
};

TEST_F(MainMaterials, QuantityFollowsTheUnitFactorAndOptionFour) {
    const struct {
        bool option4;
        const char* formula;
        double quantity, sh;
    } cases[] = {
        {true, "50*1.02", 51, 1},
        {false, "50*1", 50, 1.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option4);
        restart();
        enterdoors();
        // 0.5 x 100m2 of doors with 102 m2 of door leaf a unit.
        d().execute(QStringLiteral("UPDATE tjb SET gcl = 0.5 WHERE id = ?"), {kItem});
        d().execute(QStringLiteral("UPDATE hlb SET shl = 102 WHERE id = ? AND cjid = '510001'"), {kItem});
        s->optionflags[4] = c.option4 ? -1 : 0;
        ASSERT_EQ(prices::setmainmaterial(*s, kItem), 1);
        EXPECT_EQ(material("jsgs").toString(), QString::fromLatin1(c.formula));
        EXPECT_DOUBLE_EQ(material("gcl").toDouble(), c.quantity);
        EXPECT_DOUBLE_EQ(material("sh").toDouble(), c.sh);
        EXPECT_EQ(material("deh").toString(), QStringLiteral("510001"));
        EXPECT_EQ(material("lb").toString(), QStringLiteral("主材"));
        // The item keeps no record of the door, is current and priced.
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjlb IN (5, 6)"), {kItem}).toInt(),
                  0);
        EXPECT_EQ(s->currowid, kItem);
        EXPECT_EQ(g(1).currentRow(), gridrow(1, kItem));
        EXPECT_EQ(field(kItem, "zjid").toInt(), 1);
        // The new row stands right below the item in the sheet.
        EXPECT_EQ(gridrow(1, materialrow()), gridrow(1, kItem) + 1);
    }
}

TEST_F(MainMaterials, TheLibrarysSizeAndTypeNamesTheRow) {
    const QString copy = tempDir() + QStringLiteral("/演示建筑装饰定额.dde");
    ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    openquotalib(copy, db::OpenMode::ReadWrite);
    db::Database& lib = *s->libraries.quotalibdb;
    lib.execute(QStringLiteral("DROP TABLE IF EXISTS zck"));
    lib.execute(QStringLiteral("CREATE TABLE zck (zmid Long Integer, clh Text(20), XHGG Text(100))"));
    lib.execute(QStringLiteral("INSERT INTO zck SELECT id, '510001', '成品木门 实木复合 M0921' FROM deb WHERE deh = 'A4-1'"));
    s->libraries.featureflags[6] = true;
    enterdoors();
    ASSERT_EQ(prices::setmainmaterial(*s, kItem), 1);
    EXPECT_EQ(material("mc").toString(), QStringLiteral("成品木门 实木复合 M0921"));
    EXPECT_EQ(materialrecord("mc").toString(), QStringLiteral("成品木门 实木复合 M0921"));

    // Without the library's table the name stays the library's.
    restart();
    s->libraries.featureflags[6] = false;
    enterdoors();
    ASSERT_EQ(prices::setmainmaterial(*s, kItem), 1);
    EXPECT_EQ(material("mc").toString(), QStringLiteral("成品木门 实木复合"));
}

TEST_F(MainMaterials, PricesAndCodesComeFromTheProjectThenTheUsersLibrary) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* code;
        double price;
    };
    const Case cases[] = {
        {"nobody prices it", [] {}, "510001", 0},
        {"another item at that price and name", [this] { otheruse("510001", "成品木门", 680); }, "510001", 680},
        {"another item under another name", [this] { otheruse("510001", "木门", 680); }, "510001-1", 680},
        {"a priced variant", [this] { otheruse("510001-3", "成品木门", 700); }, "510001-3", 700},
        {"the user's library",
         [] {
             auto& sup = common::programstate().supplementdb;
             sup = std::make_unique<db::Database>();
             sup->openMemory();
             sup->execute(QStringLiteral("CREATE TABLE cjb (cjid Text(20), mc Text(100), dw Text(20), dedj Double, "
                                         "scdj Double, cjlb Integer, sybh Text(20))"));
             sup->execute(QStringLiteral("INSERT INTO cjb VALUES ('510001', '成品木门', 'm2', 700, 720, 5, '0005')"));
         },
         "510001", 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        enterdoors();
        c.setup();
        ASSERT_EQ(prices::setmainmaterial(*s, kItem), 1);
        EXPECT_EQ(material("deh").toString(), QString::fromLatin1(c.code));
        EXPECT_EQ(materialrecord("cjid").toString(), QString::fromLatin1(c.code));
        EXPECT_DOUBLE_EQ(materialrecord("scdj").toDouble(), c.price);
        // The row is priced from its record.
        EXPECT_DOUBLE_EQ(material("zc").toDouble(), c.price);
        common::programstate().supplementdb.reset();
    }
}

TEST_F(MainMaterials, ARefusedRowKeepsTheMaterialInTheItem) {
    enterdoors();
    // The item moved out from under its bill: sheet 1 takes no item there.
    d().execute(QStringLiteral("UPDATE tjb SET lb = '分部' WHERE id = ?"), {kBill});
    int r = gridrow(1, kBill);
    sheet::refreshrow(*s, g(1), r, kBill);
    cursor(kItem);
    const int rows = g(1).rowCount();
    EXPECT_EQ(prices::setmainmaterial(*s, kItem), 0);
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kNeedBill});
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '510001'"), {kItem}).toInt(), 1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '主材'")).toInt(), 0);
}

TEST_F(MainMaterials, AFailureTakesTheRowsBack) {
    enterdoors();
    const int rows = g(1).rowCount();
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF jsgs ON tjb "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_EQ(prices::setmainmaterial(*s, kItem), 0);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().startsWith(prices::kMainMaterialsFailed));
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kItem));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '主材'")).toInt(), 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '510001'"), {kItem}).toInt(), 1);
}

}  // namespace
}  // namespace gj::test
