// Adding and replacing resources of the current item (putresource) on the
// demo template with the demo quota library: records, notes, marks, the
// estimate conversion, the refusals, the price list and the pricing.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "support/failing_writes.h"
#include "prices/item_resources.h"
#include "prices/price_services.h"

namespace gj::test {
namespace {

using prices::kPutAdd;
using prices::kPutReplace;

// Drives putresource() the way a user would: an item is entered, its composition shown in grid 4,
// a line made current with pick(), then put() adds or replaces. Replacing acts on the current
// composition line, so the pick() before it decides which record is rewritten.
class PutResource : public CodeEntryFixture {
protected:
    // A2-1 (砖基础 M5.0 mortar) entered as the item, its composition shown.
    void enterbrickwork() {
        ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
        showresources(kItem);
    }
    // Keeps three things in step: the sheet's cursor, the session's current row id and the
    // composition loaded for that id. Tests that change rows by SQL call this before put().
    void showresources(qint64 id) {
        cursor(id);
        s->currowid = id;
        prices::resourcesummary(*s, id, 2);
    }
    // Makes the composition line of `code` current.
    void pick(const char* code) {
        // Codes stand in column 0; the search starts below the fixed rows so a heading cannot
        // match.
        grid::GridData& c = g(4);
        const int r = c.findRow(QString::fromLatin1(code), c.fixedRows(), 0);
        ASSERT_GE(r, 0) << code;
        c.setCurrentCell(r, 0);
    }
    // Wraps putresource() with a fixed unit, "kg". The market price goes in by value and may be
    // changed by the call; `back` receives the resulting price, also when the call is refused.
    bool put(int mode, const char* code, const char* name, double quota, double market, int cls,
             double* back = nullptr) {
        double m = market;
        const bool r = prices::putresource(*s, mode, QString::fromLatin1(code), QString::fromUtf8(name), QString(),
                                           QStringLiteral("kg"), quota, m, cls);
        if (back) *back = m;
        return r;
    }
    // The item's record for a code; tests take eof() as "the item does not have it".
    db::Recordset record(qint64 id, const char* code) {
        return d().query(QStringLiteral("SELECT * FROM hlb WHERE id = ? AND cjid = ?"), {id, QString::fromLatin1(code)});
    }
    // Reads the cell in the sheet, where field() reads the stored row. Tests compare both, since a
    // change could reach one and miss the other.
    QString shown(qint64 id, int col) { return g(1).text(gridrow(1, id), col); }
};

TEST_F(PutResource, AddingAppendsAMarkedNotedPricedRecord) {
    enterbrickwork();
    // Taken before the addition because A2-1 already brings resources and a material cost of its
    // own.
    const double before = field(kItem, "clf").toDouble();
    const int count = resources(kItem);
    double market = 0;
    ASSERT_TRUE(put(kPutAdd, "020102", "水泥 P.O 42.5", 0.45, 0.52, 2, &market));
    EXPECT_DOUBLE_EQ(market, 0.52);  // not listed yet: the given price stays
    EXPECT_EQ(resources(kItem), count + 1);
    db::Recordset r = record(kItem, "020102");
    ASSERT_FALSE(r.eof());
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("shl")), 1);
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("xs")), 1);
    EXPECT_EQ(r.text(QStringLiteral("note")), QStringLiteral("增加"));
    EXPECT_EQ(r.number(QStringLiteral("sc")), -1);
    EXPECT_EQ(r.number(QStringLiteral("lb")), 1);
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("scdj")), 0.52);
    // The code is marked in the sheet and the record, the row priced again
    // with the new material, the price list knows the code.
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1扩"));
    EXPECT_EQ(shown(kItem, 2), QStringLiteral("A2-1扩"));
    // The cost rises by the quota price, not the market price: 0.45 x consumption 1 x factor 1 =
    // 0.45, although the record's market price is 0.52.
    EXPECT_NEAR(field(kItem, "clf").toDouble(), before + 0.45, 1e-9);
    EXPECT_EQ(field(kItem, "zjid").toInt(), 1);
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = '020102'")).isValid());
    // The composition shows it, current; the summary is stale.
    grid::GridData& c = g(4);
    EXPECT_EQ(c.text(c.currentRow(), 0), QStringLiteral("020102"));
    EXPECT_TRUE(s->recalcflags[0]);
    EXPECT_TRUE(s->recalcflags[2]);
    // A second addition keeps one mark.
    ASSERT_TRUE(put(kPutAdd, "020103", "白水泥", 0.75, 0.75, 2));
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1扩"));
}

TEST_F(PutResource, TheListedMarketPriceComesBack) {
    enterbrickwork();
    // Lists the code at 0.61 before it is added at 0.50. The listed price wins, both in the record
    // and in the value handed back, so one code has one market price in the project.
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('020102', '水泥', 0.45, 0.61, 2)"));
    double market = 0;
    ASSERT_TRUE(put(kPutAdd, "020102", "水泥", 0.45, 0.50, 2, &market));
    EXPECT_DOUBLE_EQ(market, 0.61);
    EXPECT_DOUBLE_EQ(record(kItem, "020102").number(QStringLiteral("scdj")), 0.61);
}

TEST_F(PutResource, ReplacingRewritesTheCurrentRecordAndKeepsItsFirstNote) {
    enterbrickwork();
    // The record's key and consumption are noted first, because the replacement rewrites this very
    // record under another code instead of deleting it and inserting a new one.
    const qint64 stid = record(kItem, "020401").field(QStringLiteral("stid")).toLongLong();
    const double shl = record(kItem, "020401").number(QStringLiteral("shl"));
    pick("020401");
    ASSERT_TRUE(put(kPutReplace, "020402", "烧结多孔砖", 620, 650, 2));
    db::Recordset r = record(kItem, "020402");
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.field(QStringLiteral("stid")).toLongLong(), stid);
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("shl")), shl);  // the consumption stays
    EXPECT_EQ(r.text(QStringLiteral("note")), QStringLiteral("替换:020401"));
    EXPECT_TRUE(record(kItem, "020401").eof());
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1换"));

    // Replaced again: the note of the first replacement stays; a resource
    // replaced by its own code goes on.
    pick("020402");
    // The chain is 020401, then 020402, then 020406. The note still names 020401, so it tells what
    // the quota held originally, not the step before.
    ASSERT_TRUE(put(kPutReplace, "020406", "蒸压加气混凝土砌块", 275, 275, 2));
    EXPECT_EQ(record(kItem, "020406").text(QStringLiteral("note")), QStringLiteral("替换:020401"));
    pick("020406");
    // Plants a value that the next call must overwrite. Without it, a replacement by the same code
    // that did nothing would look the same as one that rewrote the record.
    d().execute(QStringLiteral("UPDATE hlb SET xhgg = 'old' WHERE cjid = '020406'"));
    double market = 0;
    ASSERT_TRUE(put(kPutReplace, "020406", "蒸压加气混凝土砌块", 275, 280, 2, &market));
    EXPECT_EQ(record(kItem, "020406").text(QStringLiteral("xhgg")), QString());
    // The price list has the code by now: its price is the one used.
    EXPECT_DOUBLE_EQ(market, 275);
    EXPECT_DOUBLE_EQ(record(kItem, "020406").number(QStringLiteral("scdj")), 275);
    // None of the three replacements asked or complained, including the one by the record's own
    // code, which does not count as a duplicate.
    EXPECT_TRUE(prompts().texts().isEmpty());
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1换"));
}

// In both table cases the current line is 000101 and the wanted code 020401 is already in the
// item. Each case must leave the count, the item's code and the current record alone, so the next
// one starts from the same state.
TEST_F(PutResource, RefusalsChangeNothing) {
    enterbrickwork();
    const int count = resources(kItem);
    const struct {
        const char* name;
        int mode;
        const char* current;
        const char* code;
        QString message;
    } cases[] = {
        {"adding a code the item has", kPutAdd, "000101", "020401",
         QStringLiteral("当前子目工料机中已含有[020401]材料")},
        {"replacing another resource by a code the item has", kPutReplace, "000101", "020401",
         QStringLiteral("当前子目工料机中已含有[020401]材料")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts().clear();
        pick(c.current);
        EXPECT_FALSE(put(c.mode, c.code, "标准砖", 450, 450, 2));
        EXPECT_EQ(prompts().texts(), QStringList{c.message});
        EXPECT_EQ(resources(kItem), count);
        EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1"));
        EXPECT_FALSE(record(kItem, "000101").eof());
    }

    // Adding on a resource row of the sheet.
    row(300, 1, 3, kBill, 9, QStringLiteral("机械"), QStringLiteral("灰浆搅拌机"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, shl, xs, cjlb) VALUES (300, 1, 'C300', '灰浆搅拌机', 1, 1, 3)"));
    showrow(300);
    showresources(300);
    prompts().clear();
    EXPECT_FALSE(put(kPutAdd, "302001", "混凝土搅拌机", 300, 300, 3));
    EXPECT_EQ(prompts().texts(), QStringList{prices::kOnlyReplaceOnResourceRow});
    EXPECT_EQ(resources(300), 1);
}

TEST_F(PutResource, AnItemWithoutLibraryQuotaBecomesAnEstimateWithoutMarks) {
    // A typed item with one resource and no library quota.
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'B-1换', deid = 0, gcl = 1 WHERE id = ?"), {kItem});
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dedj, scdj, shl, xs, cjlb, sc) "
                               "VALUES (?, 1, '000101', '普工', 92, 92, 2, 1, 1, -1)"),
                {kItem});
    int r = gridrow(1, kItem);
    // The row was changed by SQL behind the sheet's back, so the cells are refreshed by hand
    // before the test reads them.
    sheet::refreshrow(*s, g(1), r, kItem);
    showresources(kItem);
    // Even a refused addition converts it.
    EXPECT_FALSE(put(kPutAdd, "000101", "普工", 92, 92, 1));
    EXPECT_EQ(field(kItem, "lb").toString(), QStringLiteral("估价"));
    EXPECT_EQ(field(kItem, "check3").toInt(), -1);
    EXPECT_EQ(shown(kItem, 3), QStringLiteral("估价"));

    // An accepted addition drops the old mark and sets no new one: B-1换 becomes B-1, not B-1扩.
    ASSERT_TRUE(put(kPutAdd, "020201", "中砂", 120, 120, 2));
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("B-1"));
    EXPECT_FALSE(record(kItem, "020201").eof());
}

TEST_F(PutResource, AReplacementWithoutRecordOnlyClearsTheMarks) {
    // With deid not 0 the item stays a 子目 instead of turning into an estimate. It has no resource
    // records, so there is nothing to replace and its 扩 mark no longer has a reason.
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'A2-1扩', deid = 29 WHERE id = ?"), {kItem});
    int r = gridrow(1, kItem);
    sheet::refreshrow(*s, g(1), r, kItem);
    showresources(kItem);
    // False means that no resource was replaced, not that nothing changed: the code has still gone
    // from A2-1扩 to A2-1.
    EXPECT_FALSE(put(kPutReplace, "020201", "中砂", 120, 120, 2));
    EXPECT_EQ(resources(kItem), 0);
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1"));
    EXPECT_EQ(field(kItem, "lb").toString(), QStringLiteral("子目"));
}

TEST_F(PutResource, AMixNamesTheItemAndComesWithItsComposition) {
    enterbrickwork();
    pick("402001");
    // Class 4 is a mix here. Besides the code's mark, it changes the item's name, to which 换 and
    // the new mix's name are appended.
    ASSERT_TRUE(put(kPutReplace, "402002", "水泥砂浆 M7.5", 224.09, 224.09, 4));
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1换"));
    EXPECT_EQ(field(kItem, "mc").toString(), QStringLiteral("砖基础 水泥砂浆M5.0 换水泥砂浆 M7.5"));
    EXPECT_EQ(shown(kItem, 4), QStringLiteral("砖基础 水泥砂浆M5.0 换水泥砂浆 M7.5"));
    // A mix's record gets sc = 0, where the plain material added in the first test got -1.
    EXPECT_EQ(record(kItem, "402002").number(QStringLiteral("sc")), 0);
    // The three components of the mix are copied into the project, under the mix's code as phid.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = '402002'")).toInt(), 3);
    // Another mix later replaces the name's mix part, not adds to it.
    pick("402002");
    // Going back to the first mix does not restore the plain name: the item still reads as
    // changed, with a single 换 part.
    ASSERT_TRUE(put(kPutReplace, "402001", "水泥砂浆 M5.0", 206.99, 206.99, 4));
    EXPECT_EQ(field(kItem, "mc").toString(), QStringLiteral("砖基础 水泥砂浆M5.0 换水泥砂浆 M5.0"));
}

TEST_F(PutResource, TheDemoWaterproofMortarBringsTheBalanceOfItsLibraryPrice) {
    enterbrickwork();
    pick("402001");
    double market = 0;
    ASSERT_TRUE(put(kPutReplace, "402010", "防水砂浆", 422.15, 422.15, 4, &market));
    // Its cement, sand and water come to 361.65; the library prices it at
    // 422.15, so the project's composition balances it with 60.50.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT group_concat(cjid || '*' || sl, ' ') FROM cjphb WHERE phid = '402010'"))
                  .toString(),
              QStringLiteral("020102*550.0 020201*0.94 020501*0.3 phbtz*60.5"));
    EXPECT_DOUBLE_EQ(record(kItem, "402010").number(QStringLiteral("scdj")), 422.15);
}

// On a resource row the row itself is the resource, so replacing a material by labour changes its
// code, kind, name and unit together, in the table and in the sheet.
TEST_F(PutResource, AResourceRowTakesCodeKindNameAndUnit) {
    row(300, 1, 3, kBill, 9, QStringLiteral("材料"), QStringLiteral("标准砖"));
    d().execute(QStringLiteral("UPDATE tjb SET deh = '020401', dw = '千块', gcl = 2, delb = 4 WHERE id = 300"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, sc) "
                               "VALUES (300, 1, '020401', '标准砖', '千块', 450, 450, 1, 1, 2, -1)"));
    showrow(300);
    showresources(300);
    ASSERT_TRUE(put(kPutReplace, "000102", "一般技工", 138, 138, 1));
    EXPECT_EQ(field(300, "deh").toString(), QStringLiteral("000102"));  // no mark on a resource row
    EXPECT_EQ(field(300, "lb").toString(), QStringLiteral("人工"));
    EXPECT_EQ(field(300, "mc").toString(), QStringLiteral("一般技工"));
    // The unit comes from put(), which passes "kg" for every resource.
    EXPECT_EQ(field(300, "dw").toString(), QStringLiteral("kg"));
    EXPECT_EQ(shown(300, 3), QStringLiteral("人工"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = 300")).toString(), QStringLiteral("000102"));
    // The price lands in the labour column because the new class is 1. It is the price for one
    // unit, 138 x 1 x 1; the row's quantity of 2 does not enter, or it would be 276.
    EXPECT_DOUBLE_EQ(field(300, "rgf").toDouble(), 138);
}

// Differs from a refusal: there the conversion to an estimate stays, here a failed write must take
// it back too, in the table as well as in the cells.
TEST_F(PutResource, AFailureLeavesTheItemAsItWas) {
    // A typed item that would become an estimate item.
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'B-1扩', deid = 0 WHERE id = ?"), {kItem});
    int r = gridrow(1, kItem);
    sheet::refreshrow(*s, g(1), r, kItem);
    showresources(kItem);
    gj::test::runtriggers(d());
    // Fires on an UPDATE that sets cjid, so a plain INSERT gets through. RAISE(ABORT) undoes just
    // the failing statement; whatever was written before it has to be rolled back by putresource()
    // itself.
    d().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF cjid ON hlb "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_FALSE(put(kPutAdd, "020201", "中砂", 120, 120, 2));
    ASSERT_EQ(prompts().texts().size(), 1);
    // The message begins with the fixed text and may go on with details, so just its start is
    // compared.
    EXPECT_TRUE(prompts().firsttext().startsWith(prices::kPutResourceFailed));
    EXPECT_EQ(resources(kItem), 0);
    EXPECT_EQ(field(kItem, "lb").toString(), QStringLiteral("子目"));
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("B-1扩"));
    EXPECT_EQ(shown(kItem, 3), QStringLiteral("子目"));
    EXPECT_EQ(shown(kItem, 2), QStringLiteral("B-1扩"));
    // The price list is part of the same undo: no entry may remain for a material that was not
    // added.
    EXPECT_FALSE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = '020201'")).isValid());
}

TEST_F(PutResource, RowsThatHoldNoResourcesAreRefused) {
    // A bill row carries no resources of its own, so the addition stops with a message and no
    // record is left under its id.
    cursor(kBill);
    EXPECT_FALSE(put(kPutAdd, "020201", "中砂", 120, 120, 2));
    EXPECT_EQ(prompts().texts(), QStringList{prices::kNoResourcesHere});
    EXPECT_EQ(resources(kBill), 0);
}

}  // namespace
}  // namespace gj::test
