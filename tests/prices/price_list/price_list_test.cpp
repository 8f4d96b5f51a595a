// The project's price list as code entry uses it: resources and mixes
// listed, the code of a resource typed by name and price, and main
// materials from the main-material library.
#include <optional>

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

// A listed resource's records all end at the list's prices, a missing price
// written as the list's 0 too; only the records whose prices differ are
// written, and only their items are marked for repricing. Main materials
// keep their own prices.
TEST_F(PriceList, AListedResourceRewritesOnlyTheRecordsAtOtherPrices) {
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('C1', '水泥', 300, 0, 2)"));
    const char* records[] = {"(1, 'C1', 300, 0, 2)", "(2, 'C1', 300, NULL, 2)", "(3, 'C1', NULL, 0, 2)",
                             "(4, 'C1', 280, 0, 2)", "(5, 'C1', 300, 12.5, 2)", "(6, 'C1', 100, 9, 5)"};
    for (const char* r : records) {
        d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, cjlb) VALUES %1").arg(QLatin1String(r)));
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lb, zjid) VALUES (%1, 3, 1, '子目', 1)")
                        .arg(QLatin1String(r + 1, 1)));
    }
    d().execute(QStringLiteral("CREATE TEMP TABLE written (id)"));
    d().execute(QStringLiteral("CREATE TEMP TRIGGER hlbwrites AFTER UPDATE ON hlb BEGIN "
                               "INSERT INTO written VALUES (new.id); END"));
    prices::addtopricelist(*s, QStringLiteral("C1"), 0);
    const auto column = [this](const char* sql) { return d().scalar(QString::fromLatin1(sql)).toString(); };
    EXPECT_EQ(column("SELECT group_concat(id || ':' || quote(dedj) || '/' || quote(scdj), ' ') FROM "
                     "(SELECT * FROM hlb ORDER BY id)"),
              QStringLiteral("1:300.0/0.0 2:300.0/0.0 3:300.0/0.0 4:300.0/0.0 5:300.0/0.0 6:100.0/9.0"));
    EXPECT_EQ(column("SELECT group_concat(id, ' ') FROM (SELECT id FROM written ORDER BY id)"),
              QStringLiteral("2 3 4 5"));
    EXPECT_EQ(column("SELECT group_concat(id || ':' || zjid, ' ') FROM (SELECT * FROM tjb ORDER BY id)"),
              QStringLiteral("1:1 2:1 3:0 4:0 5:0 6:1"));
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

TEST_F(PriceList, ComponentsComeFromTheSourceProjectFirstAndListedCodesStay) {
    // The library's mix M2 of C1 and C3 at 0: its quota price is the sum.
    s->libraries.quotalibdb->executeScript(QStringLiteral(
        "INSERT INTO cjb VALUES ('M2', '混合砂浆', 'M7.5', 'm3', 0, 0, 0, 4);"
        "INSERT INTO cjb VALUES ('C3', '石灰膏', '', 'm3', 280, 280, -1, 2);"
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M2', 'C1', 0.25);"
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M2', 'C3', 0.125);"));
    // The other project prices cement its own way; this one lists lime.
    db::Database other;
    other.openMemory();
    other.executeScript(QStringLiteral("CREATE TABLE cjb (cjid Text(20), mc Text(100), xhgg Text(100), dw Text(20), "
                                       "dedj Double, scdj Double, sc YesNo Integer, cjlb Short Integer);"
                                       "INSERT INTO cjb VALUES ('C1', '水泥(甲)', '', 't', 310, 330, NULL, 2);"));
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('C3', '石灰膏', 281, 290, 2)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl, cjlb) VALUES (7, 'M2', 0, 0, 1, 4)"));
    prices::addtopricelist(*s, QStringLiteral("M2"), &other);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM cjb WHERE cjid = 'C1'")).toString(), QStringLiteral("水泥(甲)"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT sc FROM cjb WHERE cjid = 'C1'")).toInt(), -1);  // unreadable: on
    EXPECT_EQ(listed("C3"), 1);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = 'C3'")).toDouble(), 290);
    // Quota sum 0.25 x 310 + 0.125 x 280 = 112.50 (the library's price is
    // 0, so no balance); market sum 0.25 x 330 + 0.125 x 290 = 118.75.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = 'M2' AND cjid = 'phbtz'")).toInt(), 0);
    db::Recordset h = d().query(QStringLiteral("SELECT dedj, scdj FROM hlb WHERE id = 7"));
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("dedj")), 112.5);
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("scdj")), 118.75);
}

TEST_F(PriceList, TheBalanceIsTheLibraryPriceLessTheSumToTheCent) {
    // 0.3 x 20.11 + 1.1 x 5.7327 = 12.339 -> 12.34 against 12.50: 0.16.
    s->libraries.quotalibdb->executeScript(QStringLiteral(
        "INSERT INTO cjb VALUES ('M3', '砂浆', '', 'm3', 12.5, 12.5, 0, 4);"
        "INSERT INTO cjb VALUES ('C4', '材料甲', '', 't', 20.11, 20.11, -1, 2);"
        "INSERT INTO cjb VALUES ('C5', '材料乙', '', 'm3', 5.7327, 5.7327, -1, 2);"
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M3', 'C4', 0.3);"
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M3', 'C5', 1.1);"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl, cjlb) VALUES (7, 'M3', 12.5, 12.5, 1, 4)"));
    d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
    prices::addtopricelist(*s, QStringLiteral("M3"), 0);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT sl FROM cjphb WHERE phid = 'M3' AND cjid = 'phbtz'")).toDouble(),
                     0.16);
    // The market sum 12.34 + 0.16 equals the library's price: nothing moves.
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT scdj FROM hlb WHERE id = 7")).toDouble(), 12.5);
}

// A three-materials library's class is listed as the number it gives (钢筋
// 2); a class that is no number (木), below 1 or empty is none.
TEST_F(PriceList, AThreeMaterialsLibraryGivesItsClassAndFactor) {
    s->libraries.libthreemat = true;
    s->libraries.quotalibdb->executeScript(QStringLiteral(
        "ALTER TABLE cjb ADD COLUMN scbh Text(20); ALTER TABLE cjb ADD COLUMN SCXS Double;"
        "INSERT INTO cjb VALUES ('S1', '钢筋', '', 't', 3900, 3900, -1, 2, '2', 1.02);"
        "INSERT INTO cjb VALUES ('S2', '木材', '', 'm3', 1800, 1800, -1, 2, '木', NULL);"
        "INSERT INTO cjb VALUES ('S3', '砂', '', 'm3', 120, 120, -1, 2, '0.5', 0);"
        "INSERT INTO cjb VALUES ('S4', '水', '', 'm3', 4.5, 4.5, -1, 2, '', NULL);"
        "INSERT INTO cjb VALUES ('M4', '构件', '', 'm3', 0, 0, 0, 4, '', NULL);"
        "INSERT INTO cjphb (phid, cjid, sl) VALUES ('M4', 'S1', 1), ('M4', 'S2', 1), ('M4', 'S3', 1), ('M4', 'S4', 1);"));
    prices::addtopricelist(*s, QStringLiteral("M4"), 0);
    const struct {
        const char* code;
        int sdc;
        double sdcxs;
    } cases[] = {{"S1", 2, 1.02}, {"S2", 0, 0}, {"S3", 0, 0}, {"S4", 0, 0}};
    for (const auto& c : cases) {
        db::Recordset r =
            d().query(QStringLiteral("SELECT sdc, sdcxs FROM cjb WHERE cjid = ?"), {QString::fromLatin1(c.code)});
        ASSERT_FALSE(r.eof()) << c.code;
        EXPECT_EQ(r.field(0).toInt(), c.sdc) << c.code;
        EXPECT_DOUBLE_EQ(r.number(QStringLiteral("sdcxs")), c.sdcxs) << c.code;
    }
}

// A batch numbers new variants from what it has read before: the codes
// given are those asked for one by one, whatever is added, deleted or
// recoded between the asks.
TEST_F(PriceList, VariantsNumberedInABatchAreThoseAskedForOneByOne) {
    // Each step changes the records, then asks for a new resource's code.
    const struct {
        const char* change;
        const char* base;
        const char* code;
    } steps[] = {
        {"", "zcb001", "zcb001-4"},
        {"INSERT INTO hlb (id, cjid, mc, scdj) VALUES (11, 'ZCB001-9', '旧', 1)", "zcb001", "zcb001-10"},
        {"INSERT INTO hlb (id, cjid, mc, scdj) VALUES (12, 'zcb0010-99', '他', 1)", "zcb001", "zcb001-11"},
        // The largest numbers go (the codes given at the last two steps).
        {"DELETE FROM hlb WHERE id IN (11, 102, 103)", "zcb001", "zcb001-5"},
        {"UPDATE hlb SET cjid = 'zcb001-20' WHERE cjid = 'zcb001-1'", "zcb001", "zcb001-21"},
        {"INSERT INTO hlb (id, cjid, mc, scdj) VALUES (13, 'sbf001', '泵', 1)", "sbf001", "sbf001-1"},
        {"", "zcb001", "zcb001-22"},
    };
    const auto run = [&](bool batch) {
        d().execute(QStringLiteral("DELETE FROM hlb"));
        d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (1, 'zcb001', '面砖', 95), "
                                   "(2, 'zcb001-1', '地砖', 60), (3, 'zcb001-3', '地砖', 61)"));
        std::optional<prices::VariantNumbering> numbering;
        if (batch) numbering.emplace(d());
        QStringList codes;
        int n = 0;
        for (const auto& st : steps) {
            if (*st.change) d().execute(QString::fromUtf8(st.change));
            const QString name = QStringLiteral("新%1").arg(++n);
            const QString code = prices::resourcecode(*s, QString::fromLatin1(st.base), name, n, 0);
            // The new resource goes into an item, as the batch writes it.
            d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (?, ?, ?, ?)"), {100 + n, code, name, n});
            codes << code;
        }
        return codes;
    };
    QStringList expected;
    for (const auto& st : steps) expected << QString::fromLatin1(st.code);
    EXPECT_EQ(run(false), expected);
    EXPECT_EQ(run(true), expected);
    // The batch leaves nothing of its own in the file's connection.
    EXPECT_FALSE(d().scalar(QStringLiteral("SELECT 1 FROM sqlite_temp_master")).isValid());
}

TEST_F(PriceList, ResourceCodeTakesTheNextNumberOfItsBaseOnly) {
    // "A" is used by two items; variants up to A-9, then A-12.
    for (int id : {1, 2}) d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (?, 'A', '砂', 10)"), {id});
    for (int n = 1; n <= 9; ++n)
        d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (3, ?, '砂', ?)"),
                    {QStringLiteral("A-%1").arg(n), 10 + n});
    // A code that merely begins with the base is another resource's.
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (4, 'AB-40', '石', 1)"));
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("A"), QStringLiteral("砂"), 50, 1), QStringLiteral("A-10"));
    EXPECT_TRUE(s->recalcflags[0]);
    EXPECT_TRUE(s->recalcflags[2]);
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (3, 'A-12', '砂', 22)"));
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("A-3"), QStringLiteral("砂"), 50, 1), QStringLiteral("A-13"));
    // A variant asked for takes the last code (in code order) of that name
    // and price, once the first record of that price is not of that very
    // name.
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (5, 'A-11', 'sand', 30)"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (6, 'A-7', 'Sand', 30)"));
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("A-2"), QStringLiteral("Sand"), 30, 1), QStringLiteral("A-7"));
    // A variant no other item uses is still made anew for a new price.
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("AB-40"), QStringLiteral("石"), 2, 4), QStringLiteral("AB-41"));
    // Steps 1 and 2 leave the summary as it is.
    s->recalcflags = {};
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("A"), QStringLiteral("砂"), 14, 1), QStringLiteral("A-4"));
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("A"), QStringLiteral("砂"), 10, 1), QStringLiteral("A"));
    EXPECT_EQ(prices::resourcecode(*s, QStringLiteral("B"), QStringLiteral("新"), 1, 0), QStringLiteral("B"));
    EXPECT_FALSE(s->recalcflags[0]);
    EXPECT_FALSE(s->recalcflags[2]);
}

// The next variant counts every code of the base whatever the case of its
// letters, and no code that only begins with the base's text.
TEST_F(PriceList, ResourceCodeCountsTheVariantsOfItsBaseInAnyCase) {
    const struct {
        const char* base;
        QStringList stored;
        const char* next;
    } cases[] = {
        {"zcb001",
         {"zcb001", "zcb001-3", "ZCB001-7", "Zcb001-5", "zcb001-x", "zcb001-", "zcb0010-20", "zcb001.9", "zcb00-30"},
         "zcb001-8"},
        {"ZCB002", {"zcb002", "zcb002-12"}, "ZCB002-13"},
        // Letters outside ASCII fold too.
        {"ａ", {"ａ", "Ａ-5", "ａ-2"}, "ａ-6"},
        {"材料", {"材料", "材料-2", "材料甲-9"}, "材料-3"},
        // A number ends the code, or a line break after it does; digits
        // only in ASCII.
        {"zcb003", {"zcb003", "zcb003-4\n", "zcb003-6\n\n", "zcb003-7 ", "zcb003-\n", "zcb003-１２"}, "zcb003-5"},
        // Leading zeros count for nothing; a number past the largest whole
        // number counts as 0.
        {"zcb004", {"zcb004", "zcb004-3", "zcb004-99999999999999999999", "zcb004-0000000000000000000012", "zcb004-007"},
         "zcb004-13"},
        {"zcb005", {"zcb005", "zcb005-9223372036854775806", "zcb005-41"}, "zcb005-9223372036854775807"},
        // A NUL or a letter after the digits: no number.
        {"zcb006",
         {"zcb006", "zcb006-2", QStringLiteral("zcb006-9") + QChar(0) + QStringLiteral("1"), "zcb006-8é", "zcb006-1\n"},
         "zcb006-3"},
    };
    int id = 100;
    for (const auto& c : cases) {
        for (const QString& code : c.stored)
            d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, mc, scdj) VALUES (?, ?, '其他', 1)"), {++id, code});
        EXPECT_EQ(prices::resourcecode(*s, QString::fromUtf8(c.base), QStringLiteral("新料"), 99, 0),
                  QString::fromUtf8(c.next))
            << c.base;
    }
}

}  // namespace
}  // namespace gj::test
