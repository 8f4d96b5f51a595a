// The project's price list as code entry uses it: resources and mixes
// listed, the code of a resource typed by name and price, and main
// materials from the main-material library.
#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "prices/price_list.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

class PriceList : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    void SetUp() override {
        app::resetappstate();
        s = std::make_unique<project::ProjectSession>(0);
        test::newprojectdb(*s, tempDir() + QStringLiteral("/p.vxqd"));
        s->curunit = 3;
        auto lib = std::make_unique<db::Database>();
        lib->open(tempDir() + QStringLiteral("/l.dde"), db::OpenMode::Create);
        lib->executeScript(QStringLiteral(
            "CREATE TABLE cjb (cjid Text(20), mc Text(100), xhgg Text(100), dw Text(20), dedj Double, scdj Double, "
            "sc YesNo Integer, cjlb Short Integer);"
            "CREATE TABLE cjphb (id INTEGER PRIMARY KEY AUTOINCREMENT, phid Text(20), cjid Text(20), sl Double);"
            "INSERT INTO cjb VALUES ('M1', '水泥砂浆', 'M5', 'm3', 200, 210, 0, 4);"
            "INSERT INTO cjb VALUES ('C1', '水泥', '', 't', 300, 320, -1, 2);"
            "INSERT INTO cjb VALUES ('C2', '中砂', '', 'm3', 60, 65, 0, 2);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M1', 'C1', 0.3);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M1', 'C2', 1.1);"));
        s->libraries.quotalibdb = std::move(lib);
    }
    void TearDown() override { s.reset(); }
    db::Database& d() { return *s->projectdb; }
    int listed(const char* cjid) {
        return d().scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = ?"), {QString::fromLatin1(cjid)}).toInt();
    }
};

TEST_F(PriceList, AMixComesOnceWithItsPartsAndTheBalanceOfItsLibraryPrice) {
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl, cjlb) VALUES (7, 'M1', 200, 210, 1, 4)"));
    prices::addtopricelist(*s, QStringLiteral("M1"), 0);
    prices::addtopricelist(*s, QStringLiteral("M1"), 0);
    EXPECT_EQ(listed("M1"), 1);
    EXPECT_EQ(listed("C1"), 1);
    EXPECT_EQ(listed("C2"), 1);
    // 0.3 x 300 + 1.1 x 60 = 156.00 against the library's 200: phbtz 44.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT group_concat(cjid || '*' || sl, ',') FROM cjphb WHERE phid = 'M1'"))
                  .toString(),
              QStringLiteral("C1*0.3,C2*1.1,phbtz*44.0"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT sc FROM cjb WHERE cjid = 'C1'")).toInt(), -1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT sc FROM cjb WHERE cjid = 'C2'")).toInt(), 0);
    // The market sum 0.3 x 320 + 1.1 x 65 + 44 = 211.50 differs from the
    // library's 210: the records take it; the quota price stays.
    db::Recordset h = d().query(QStringLiteral("SELECT dedj, scdj FROM hlb WHERE id = 7"));
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("dedj")), 200);
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("scdj")), 211.5);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = 'M1'")).toDouble(), 211.5);
}

TEST_F(PriceList, ARowTakesTheLibrarysCoefficientElseOne) {
    // Without a coefficient in the library the row gets 1, so that the
    // market price counts in every market total.
    prices::addtopricelist(*s, QStringLiteral("C1"), 0);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT xs FROM cjb WHERE cjid = 'C1'")).toDouble(), 1);
    s->libraries.quotalibdb->executeScript(QStringLiteral(
        "ALTER TABLE cjb ADD COLUMN xs Double; UPDATE cjb SET xs = 0.9 WHERE cjid = 'C2'; "
        "UPDATE cjb SET xs = NULL WHERE cjid = 'M1';"));
    prices::addtopricelist(*s, QStringLiteral("C2"), 0);
    prices::addtopricelist(*s, QStringLiteral("M1"), 0);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT xs FROM cjb WHERE cjid = 'C2'")).toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT xs FROM cjb WHERE cjid = 'M1'")).toDouble(), 1);
}

TEST_F(PriceList, ThePriceListKeepsItsOwnPriceOverTheLibrarys) {
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('C1', '水泥', 300, 350, 2)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl, cjlb) VALUES (7, 'C1', 300, 320, 1, 2)"));
    prices::addtopricelist(*s, QStringLiteral("C1"), 0);
    EXPECT_EQ(listed("C1"), 1);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT scdj FROM hlb WHERE id = 7")).toDouble(), 350);
    // A code found nowhere adds nothing.
    prices::addtopricelist(*s, QStringLiteral("NOPE"), 0);
    EXPECT_EQ(listed("NOPE"), 0);
}

TEST_F(PriceList, ResourceCodeReusesAnEqualResourceElseTheNextFreeVariant) {
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (1, 'zcb001', '面砖', 95)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (2, 'zcb001-1', '地砖', 60)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (3, 'zcb0010', '其他', 1)"));
    const struct {
        const char* name;
        double price;
        qint64 row;
        const char* code;
    } cases[] = {
        {"面砖", 95, 9, "zcb001"},     // the same name and price
        {"地砖", 60, 9, "zcb001-1"},
        {"面砖", 96, 9, "zcb001-2"},   // another price: the first free variant
        {"新材料", 10, 1, "zcb001"},   // row 1 itself does not hold the code
    };
    for (const auto& c : cases)
        EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("zcb001"), QString::fromUtf8(c.name), c.price, c.row),
                  QString::fromLatin1(c.code))
            << c.name << c.price;
    // A base that nobody uses is free.
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("zcb9"), QStringLiteral("x"), 1, 0), QStringLiteral("zcb9"));
}

TEST_F(PriceList, MainMaterialsTakeTheLibrarysCodeModelAndPrice) {
    auto mm = std::make_unique<db::Database>();
    mm->open(tempDir() + QStringLiteral("/m.zck"), db::OpenMode::Create);
    mm->executeScript(QStringLiteral("CREATE TABLE zcb (bm Text(20), mc Text(100), xhgg Text(100), dw Text(20), dj Double);"
                                     "INSERT INTO zcb VALUES ('510001', '成品木门', '实木复合', 'm2', 680);"));
    s->libraries.mainmatlibdb = std::move(mm);
    s->libraries.mainmatlibkind = 0;
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, dedj, scdj, shl, cjlb) VALUES (5, 'X1', '成品木门', 0, 0, 1, 5)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, dedj, scdj, shl, cjlb) VALUES (5, 'X2', '无此材料', 0, 0, 1, 5)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, dedj, scdj, shl, cjlb) VALUES (6, 'X3', '成品木门', 0, 0, 1, 5)"));
    EXPECT_EQ(prices::setmainmaterial(*s, 5), 1);
    db::Recordset r = d().query(QStringLiteral("SELECT cjid, xhgg, scdj FROM hlb WHERE id = 5 AND mc = '成品木门'"));
    EXPECT_EQ(r.text(QStringLiteral("cjid")), QStringLiteral("510001"));
    EXPECT_EQ(r.text(QStringLiteral("xhgg")), QStringLiteral("实木复合"));
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("scdj")), 680);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE mc = '无此材料'")).toString(), QStringLiteral("X2"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = 6")).toString(), QStringLiteral("X3"));
}

}  // namespace
}  // namespace gj::test
