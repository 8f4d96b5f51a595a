// The project-wide conversions of the menu: 批量换算 (replace or remove a
// resource), 统一配合比换算 (mixes of one aggregate swapped for another) and
// 统一设置超高降效高度 (one super-height category).
#include "batch_fixture.h"
#include "conversions/batch_conversions.h"
#include "conversions/conversion_record.h"
#include "project/settings_tables.h"

namespace gj::test {
namespace {

using conversions::BatchResource;

// Runs the project-wide conversions on a small demo project and compares the database before and
// after. The fixtures seed resource rows in hlb through put(), a test calls one conversion on the
// shared state s, and the result is read back from hlb, the price list cjb, the conversion records
// and the recalculation flags. Conversions work on what the previous step left in the project, so
// the steps of a test depend on their order. zjid is set to 1 at the end of two of the set-ups: a
// 0 found later marks an item awaiting repricing, a 1 an item left alone.
class BatchConversions : public BatchFixture {
protected:
    // Two items off the beaten path of sheet 1 and its unit; they tell a project-wide change from
    // one limited to the current sheet and unit.
    static constexpr qint64 kSheet10 = 40, kOtherUnit = 50;
    void SetUp() override {
        BatchFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // inserts would run on a project that was not opened.
        if (HasFatalFailure()) return;
        // The same cement on both quota rows of sheet 1, on a sheet-10 item
        // and on an item of another unit.
        row(kSheet10, 10, 3, 0, 1, QStringLiteral("子目"), QStringLiteral("措施"), 1);
        row(kOtherUnit, 1, 3, 0, 1, QStringLiteral("子目"), QStringLiteral("别的单位"), 1, 0, {}, 4);
        // The labour row 000101 beside the cement has to survive a removal of 020101, which shows
        // that just the named code goes.
        for (qint64 id : {kQuota, kQuota100}) {
            put(id, QStringLiteral("020101"), QStringLiteral("水泥"), 2, QStringLiteral("kg"), 0.5, 0.5, 10);
            put(id, QStringLiteral("000101"), QStringLiteral("普工"), 1, QStringLiteral("工日"), 92, 92, 1);
        }
        // The first 10 is the consumption shl, the last the sheet lb; the other calls leave lb at
        // its default of 1.
        put(kSheet10, QStringLiteral("020101"), QStringLiteral("水泥"), 2, QStringLiteral("kg"), 0.5, 0.5, 10, 10);
        put(kOtherUnit, QStringLiteral("020101"), QStringLiteral("水泥"), 2, QStringLiteral("kg"), 0.5, 0.5, 10);
        // listed() returns one entry per price-list row, so a row left over from the template
        // would turn the expected single entries into two. 020102 and 020199 stay unlisted until a
        // test adds them.
        d().execute(QStringLiteral("DELETE FROM cjb WHERE cjid IN ('020101', '020102', '020199')"));
        list(QStringLiteral("020101"), QStringLiteral("水泥"), QStringLiteral("kg"), 0.5, 0.5);
        // Runs after the inserts so that the two extra items carry the mark as well.
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
    }
    // The five cells are code, name, unit, dedj and scdj as text, and agree with the rows put() in
    // SetUp. The replacement cells stay empty for the test to fill.
    static BatchResource cement() {
        BatchResource b;
        b.now = {QStringLiteral("020101"), QStringLiteral("水泥"), QStringLiteral("kg"), QStringLiteral("0.5"),
                 QStringLiteral("0.5")};
        return b;
    }
    // Keeps the part before the first bar: "020101|水泥|kg|0.5|0.5" gives "020101". The order by
    // code comes from resources().
    QStringList codes(qint64 id) {
        QStringList out;
        for (const QString& r : resources(id)) out << r.section(QLatin1Char('|'), 0, 0);
        return out;
    }
};

TEST_F(BatchConversions, TheGridListsTheSummaryOfTheSheetByClassWithoutPercentOrYuanUnits) {
    // 510002 stands before 510001 on purpose, so that the expected order cannot come from the
    // order of insertion. 510009 and 990001 differ from listed rows in their unit, 510003 in its
    // lb.
    const struct {
        int lb, cjlb, sc;
        const char *cjid, *dw;
    } summary[] = {
        {1, 5, 0, "510002", "樘"}, {1, 5, -1, "510001", "樘"}, {1, 5, 0, "510009", "元"}, {1, 2, 0, "020101", "kg"},
        {1, 2, 0, "990001", "%"},  {2, 5, 0, "510003", "樘"},
    };
    d().execute(QStringLiteral("DELETE FROM rcj"));
    for (const auto& r : summary)
        d().execute(QStringLiteral("INSERT INTO rcj (cjid, lb, cjlb, sc, mc, dw, dedj, scdj) VALUES (?, ?, ?, ?, 'x', ?, 1.5, 2)"),
                    {QString::fromUtf8(r.cjid), r.lb, r.cjlb, r.sc, QString::fromUtf8(r.dw)});
    // Queries afresh on each call, so a change of cursheet between two calls takes effect.
    const auto listedcodes = [this](int cls) {
        QStringList out;
        for (const BatchResource& b : conversions::batchresources(*s, cls)) out << b.now[0];
        return out;
    };
    // The parentheses around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(listedcodes(5), (QStringList{QStringLiteral("510001"), QStringLiteral("510002")}));
    // Class 0 takes the classes together. 510001 leads because of its sc of -1; the two rows with
    // sc 0 follow, 020101 before 510002.
    EXPECT_EQ(listedcodes(0), (QStringList{QStringLiteral("510001"), QStringLiteral("020101"), QStringLiteral("510002")}));
    EXPECT_TRUE(listedcodes(6).empty());
    const BatchResource first = conversions::batchresources(*s, 5).front();
    // Fixes the cell order the other tests rely on: dedj 1.5 comes before scdj 2, both as plain
    // text.
    EXPECT_EQ(first.now, (std::array<QString, 5>{QStringLiteral("510001"), QStringLiteral("x"), QStringLiteral("樘"),
                                                  QStringLiteral("1.5"), QStringLiteral("2")}));
    // On sheet 10 the summary rows with lb 2 are listed instead of those with lb 1.
    s->cursheet = 10;
    EXPECT_EQ(listedcodes(0), QStringList{QStringLiteral("510003")});
}

TEST_F(BatchConversions, ANewNameRenamesTheResourceWhereverItIsUsedAndInThePriceList) {
    BatchResource b = cement();
    // Only the name is typed; completereplacement() fills the empty cells from the current ones,
    // as the next check shows.
    b.replacement[1] = QStringLiteral("水泥 P.O42.5");
    conversions::completereplacement(b);
    EXPECT_EQ(b.replacement, (std::array<QString, 5>{QStringLiteral("020101"), QStringLiteral("水泥 P.O42.5"),
                                                     QStringLiteral("kg"), QStringLiteral("0.5"), QStringLiteral("0.5")}));
    // Changed after the completion, so the conversion gets a new name and a new scdj while dedj
    // keeps 0.5.
    b.replacement[4] = QStringLiteral("0.62");
    EXPECT_EQ(conversions::applybatchconversion(*s, {b}), std::nullopt);
    for (qint64 id : {kQuota, kQuota100, kSheet10, kOtherUnit})
        EXPECT_TRUE(resources(id).contains(QStringLiteral("020101|水泥 P.O42.5|kg|0.5|0.62"))) << id;
    // One entry means that the price-list row was changed in place and no second row was added for
    // the code.
    EXPECT_EQ(listed(QStringLiteral("020101")), QStringList{QStringLiteral("水泥 P.O42.5|kg|0.5|0.62")});
    // Items elsewhere are repriced later; sheet 1 was rolled up.
    EXPECT_EQ(number(kSheet10, QStringLiteral("zjid")), 0);
    // SetUp left 1 here, so the 0 was written by the conversion.
    EXPECT_EQ(number(kOtherUnit, QStringLiteral("zjid")), 0);
    // The aggregate swap raises flag 0 too when it changes a row and leaves it down when it
    // changes none.
    EXPECT_TRUE(s->recalcflags[0]);
    EXPECT_TRUE(s->recalcflags[2]);
}

TEST_F(BatchConversions, AReplacementCodeTakesThePriceListRowItAlreadyHasOrElseTheOldRow) {
    // 020102 is listed: its row stays and gives name and prices; the old
    // code's row goes.
    list(QStringLiteral("020102"), QStringLiteral("白水泥"), QStringLiteral("kg"), 0.8, 0.9);
    BatchResource b = cement();
    // Name, unit and prices differ from the listed row on purpose: none of them may turn up in the
    // result.
    b.replacement = {QStringLiteral("020102"), QStringLiteral("别的名字"), QStringLiteral("t"), QStringLiteral("1"),
                     QStringLiteral("1")};
    EXPECT_EQ(conversions::applybatchconversion(*s, {b}), std::nullopt);
    for (qint64 id : {kQuota, kSheet10})
        EXPECT_TRUE(resources(id).contains(QStringLiteral("020102|白水泥|kg|0.8|0.9"))) << id;
    EXPECT_EQ(listed(QStringLiteral("020102")), QStringList{QStringLiteral("白水泥|kg|0.8|0.9")});
    EXPECT_TRUE(listed(QStringLiteral("020101")).isEmpty());

    // 020199 is in neither list: refused, nothing changes.
    BatchResource c;
    // The current cells have to be those the first conversion left, 020102 at 0.8 and 0.9, because
    // no cement row bears 020101 any more.
    c.now = {QStringLiteral("020102"), QStringLiteral("白水泥"), QStringLiteral("kg"), QStringLiteral("0.8"),
             QStringLiteral("0.9")};
    c.replacement = {QStringLiteral("020199"), QStringLiteral("快硬水泥"), QStringLiteral("kg"), QStringLiteral("1.1"),
                     QStringLiteral("1.2")};
    EXPECT_EQ(conversions::applybatchconversion(*s, {c}), conversions::unknownreplacement(QStringLiteral("020199")));
    EXPECT_TRUE(listed(QStringLiteral("020199")).isEmpty());
    EXPECT_EQ(listed(QStringLiteral("020102")), QStringList{QStringLiteral("白水泥|kg|0.8|0.9")});

    // 020301 is in the library's list only: the old row takes the library's
    // resource (name, 规格, unit, class, prices), whatever the
    // row's other cells say.
    c.replacement[0] = QStringLiteral("020301");
    EXPECT_EQ(conversions::applybatchconversion(*s, {c}), std::nullopt);
    // Unit m3 and price 110 come from the library, although the replacement cells still say kg,
    // 1.1 and 1.2.
    EXPECT_EQ(listed(QStringLiteral("020301")), QStringList{QStringLiteral("碎石|m3|110|110")});
    EXPECT_TRUE(listed(QStringLiteral("020102")).isEmpty());
    EXPECT_TRUE(resources(kOtherUnit).contains(QStringLiteral("020301|碎石|m3|110|110")));
    // DISTINCT folds the converted rows into one value when they agree on size and class.
    EXPECT_EQ(value("SELECT DISTINCT xhgg || '|' || cjlb FROM hlb WHERE cjid = '020301'").toString(),
              QStringLiteral("5~20mm|2"));
}

// Unlike a replacement, which reaches other sheets and units, a removal stops at the current sheet
// of the current unit.
TEST_F(BatchConversions, ATickedRowRemovesTheResourceFromTheSheetOfThisUnitOnlyAndIgnoresItsReplacement) {
    BatchResource b = cement();
    b.remove = true;
    // The tick has to win over this code; completing the row as well makes it look like a full
    // replacement.
    b.replacement[0] = QStringLiteral("020102");
    conversions::completereplacement(b);
    EXPECT_EQ(conversions::applybatchconversion(*s, {b}), std::nullopt);
    EXPECT_EQ(codes(kQuota), QStringList{QStringLiteral("000101")});
    EXPECT_EQ(codes(kQuota100), QStringList{QStringLiteral("000101")});
    EXPECT_EQ(codes(kSheet10), QStringList{QStringLiteral("020101")});
    EXPECT_EQ(codes(kOtherUnit), QStringList{QStringLiteral("020101")});
    // SetUp cleared 020102 from the list, so an entry here would mean that the ignored replacement
    // was carried out.
    EXPECT_TRUE(listed(QStringLiteral("020102")).isEmpty());
}

TEST_F(BatchConversions, AReplacementPriceThatIsNotANumberChangesNothing) {
    // A valid removal placed before the bad row: it must not take effect either, so a faulty later
    // row stops the earlier ones too.
    BatchResource removed = cement();
    removed.now[0] = QStringLiteral("000101");
    removed.remove = true;
    BatchResource b = cement();
    b.replacement = {QStringLiteral("020101"), QStringLiteral("水泥"), QStringLiteral("kg"), QStringLiteral("0.5"),
                     QStringLiteral("五毛")};
    const auto message = conversions::applybatchconversion(*s, {removed, b});
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->contains(QStringLiteral("五毛")));
    // The labour row that the first entry would have removed is still there.
    EXPECT_EQ(codes(kQuota), (QStringList{QStringLiteral("000101"), QStringLiteral("020101")}));
    EXPECT_EQ(number(kQuota, QStringLiteral("zjid")), 1);
}

// ---- 统一配合比换算 ----

class Aggregates : public BatchFixture {
protected:
    void SetUp() override {
        BatchFixture::SetUp();
        if (HasFatalFailure()) return;
        // Two mixes with their 卵石 variants; the third row's 碎石 variant is
        // not in the library.
        q().execute(QStringLiteral("DROP TABLE IF EXISTS jlb"));
        // Each row is one mix and each column its variant for one aggregate; an empty text stands
        // for no variant.
        q().execute(QStringLiteral("CREATE TABLE jlb (cjid TEXT, cjid1 TEXT, cjid2 TEXT)"));
        q().execute(QStringLiteral("INSERT INTO jlb VALUES ('401001', 'T401001', ''), ('401002', 'T401002', ''), "
                                   "('T499999', 'T401003', '')"));
        // Adds just the two pebble mixes. The crushed-stone 401001 that the swap needs comes from
        // the demo library itself.
        q().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb) VALUES "
                                   "('T401001', '现浇混凝土', 'C15 卵石20', 'm3', 255, 255, 4), "
                                   "('T401002', '现浇混凝土', 'C20 卵石20', 'm3', 280, 280, 4)"));
        // This row has a listed target, 401001. The one on the second item points to T499999 and
        // has none.
        put(kQuota, QStringLiteral("T401001"), QStringLiteral("现浇混凝土"), 4, QStringLiteral("m3"), 255, 255, 1.01);
        put(kQuota100, QStringLiteral("T401003"), QStringLiteral("现浇混凝土"), 4, QStringLiteral("m3"), 290, 290, 1.01);
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 1"));
    }
};

// The first case leaves both choices empty and still expects the message about the source, which
// fixes that the source is checked before the target.
TEST_F(Aggregates, TheChoicesAreCheckedInTheirOrder) {
    const struct {
        const char *from, *to;
        std::optional<QString> message;
    } cases[] = {
        {"", "", conversions::kNoSourceAggregate},    {"卵石", "", conversions::kNoTargetAggregate},
        {"卵石", "卵石", conversions::kSameAggregates}, {"卵石", "碎石", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conversions::checkaggregates(QString::fromUtf8(c.from), QString::fromUtf8(c.to)), c.message) << c.from;
    // The columns of jlb: crushed stone in cjid, pebbles in cjid1, fine sand in cjid2. A swap
    // looks a code up in the source's column and takes the one in the target's.
    EXPECT_EQ(conversions::aggregatecolumn(QStringLiteral("碎石")), QStringLiteral("cjid"));
    EXPECT_EQ(conversions::aggregatecolumn(QStringLiteral("卵石")), QStringLiteral("cjid1"));
    EXPECT_EQ(conversions::aggregatecolumn(QStringLiteral("细砂")), QStringLiteral("cjid2"));
}

TEST_F(Aggregates, PebbleMixesBecomeTheirCrushedStoneVariantsWithARecordAndTheChoiceIsRemembered) {
    // An earlier record already names T401001. Each "\\" is a single backslash, which separates
    // code, name, unit and price.
    conversions::writeconversionrecord(d(), kQuota, 1, QStringLiteral("T401001\\旧\\m3\\1"));
    const conversions::AggregateReport report =
        conversions::replaceaggregates(*s, QStringLiteral("卵石"), QStringLiteral("碎石"));
    EXPECT_EQ(report.error, std::nullopt);
    // One, although two resource rows hold pebble mixes: the T401003 row is not counted.
    EXPECT_EQ(report.changed, 1);
    // The filter matches parts of the text, so it would find T401001 too; a single entry therefore
    // also proves that the old row is gone.
    EXPECT_EQ(resources(kQuota).filter(QStringLiteral("401001")),
              QStringList{QStringLiteral("401001|现浇混凝土|m3|263.03|263.03")});
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT xhgg FROM hlb WHERE id = ? AND cjid = '401001'"), {kQuota}).toString(),
              QStringLiteral("C15 碎石20"));
    // Still one record: the earlier one was brought up to date under its number 1 instead of
    // gaining a second beside it.
    EXPECT_EQ(conversions::conversionrecords(d(), kQuota).size(), 1u);
    EXPECT_EQ(conversions::conversionrecord(d(), kQuota, 1), QStringLiteral("401001\\现浇混凝土\\m3\\263.03"));
    // The mix is listed with its composition.
    EXPECT_EQ(listed(QStringLiteral("401001")).size(), 1);
    // cjphb holds the composition under the code of the mix as phid.
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = '401001'")).isValid());
    // The row whose target the library lacks is passed over.
    EXPECT_EQ(resources(kQuota100).filter(QStringLiteral("T401003")).size(), 1);
    EXPECT_FALSE(conversions::isconverted(d(), kQuota100));
    // The target of the swap is remembered, not its source.
    EXPECT_EQ(project::readxtxx(d(), conversions::kAggregateKey), QStringLiteral("碎石"));
    EXPECT_EQ(conversions::rememberedaggregate(*s), QStringLiteral("碎石"));
    EXPECT_TRUE(s->recalcflags[0]);
}

TEST_F(Aggregates, WithNothingToReplaceNothingChangesAndTheRememberedChoiceStays) {
    // AddWhenMissing creates the row if the project has no such key yet.
    project::writextxx(d(), conversions::kAggregateKey, QStringLiteral("细砂"), project::RowWrite::AddWhenMissing);
    // The direction is reversed: the items hold pebble codes from cjid1, so a search for
    // crushed-stone codes in cjid finds nothing.
    const conversions::AggregateReport report =
        conversions::replaceaggregates(*s, QStringLiteral("碎石"), QStringLiteral("卵石"));
    EXPECT_EQ(report.changed, 0);
    EXPECT_EQ(conversions::rememberedaggregate(*s), QStringLiteral("细砂"));
    EXPECT_EQ(number(kQuota, QStringLiteral("zjid")), 1);
    EXPECT_FALSE(s->recalcflags[0]);
}

// The shipped demo library: every variant it names is a mix it lists with
// its composition, and a crushed-stone concrete becomes the pebble one made
// with the pebbles of its size.
class DemoAggregates : public BatchFixture {};

TEST_F(DemoAggregates, TheLibrarysVariantsAreListedMixesAndSwapTheAggregate) {
    int rows = 0;
    for (db::Recordset j = q().query(QStringLiteral("SELECT cjid, cjid1, cjid2 FROM jlb")); !j.eof(); j.moveNext(), ++rows)
        for (int c = 0; c < 3; ++c) {
            const QString code = j.field(c).toString();
            if (code.isEmpty()) continue;
            // A code the library lacks fails here as well, since an invalid value converts to 0
            // and not to 4.
            EXPECT_EQ(q().scalar(QStringLiteral("SELECT cjlb FROM cjb WHERE cjid = ?"), {code}).toInt(), 4) << code.toStdString();
            EXPECT_TRUE(q().scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = ?"), {code}).isValid()) << code.toStdString();
        }
    // Without a minimum an empty jlb would pass, because the loop above would check nothing.
    EXPECT_GE(rows, 10);
    put(kQuota, QStringLiteral("401005"), QStringLiteral("现浇混凝土"), 4, QStringLiteral("m3"), 278.87, 278.87, 1.015);
    const conversions::AggregateReport report =
        conversions::replaceaggregates(*s, QStringLiteral("碎石"), QStringLiteral("卵石"));
    EXPECT_EQ(report.changed, 1);
    // 401005 became 401205, and the size text changed with the code.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT xhgg FROM hlb WHERE id = ? AND cjid = '401205'"), {kQuota}).toString(),
              QStringLiteral("C20 卵石40"));
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = '401205' AND cjid = '020306'")).isValid());
}

// ---- 统一设置超高降效高度 ----

class HeightCategory : public BatchFixture {
protected:
    void SetUp() override {
        BatchFixture::SetUp();
        if (HasFatalFailure()) return;
        q().execute(QStringLiteral("DROP TABLE IF EXISTS ZMLBMC"));
        q().execute(QStringLiteral("CREATE TABLE ZMLBMC (ZMLB INTEGER, MC TEXT)"));
        // Inserted with number 2 first, so that a list starting with 1 proves the sorting.
        q().execute(QStringLiteral("INSERT INTO ZMLBMC VALUES (2, '檐高30m以内'), (1, '檐高20m以内')"));
        d().execute(QStringLiteral("UPDATE tjb SET hzlb1 = 0"));
        // 999 marks a percentage item; the conversions must leave it as it is.
        d().execute(QStringLiteral("UPDATE tjb SET hzlb1 = 999 WHERE id = ?"), {kQuota100});
        // Comes after the updates, so that the sheet is loaded with the changed categories.
        load();
    }
    // In the order bill, quota row, percentage item, so {0, 2, 999} means that just the quota row
    // was changed.
    std::vector<qint64> categories() {
        std::vector<qint64> out;
        for (qint64 id : {kBill, kQuota, kQuota100}) out.push_back(field(id, QStringLiteral("hzlb1")).toLongLong());
        return out;
    }
};

TEST_F(HeightCategory, TheListIsByNumberAndAllQuotaRowsButPercentageItemsTakeTheChosenOne) {
    EXPECT_EQ(conversions::heightcategories(*s), (QStringList{QStringLiteral("檐高20m以内"), QStringLiteral("檐高30m以内")}));
    // The last argument true takes the whole sheet, false the selection. The result counts the
    // changed rows, here kQuota alone, which gets number 2 of the chosen name.
    EXPECT_EQ(conversions::setheightcategory(*s, QStringLiteral("檐高30m以内"), true), 1);
    EXPECT_EQ(categories(), (std::vector<qint64>{0, 2, 999}));
}

TEST_F(HeightCategory, TheSelectionIsTakenInEitherDirectionAndAnUnknownNameChangesNothing) {
    // The selection starts on the last row and ends on the bill above it, so its end is smaller
    // than its start. It covers three rows, of which one may change.
    at(kQuota100);
    g(1).setSelectionEnd(gridrow(1, kBill), 2);
    EXPECT_EQ(conversions::setheightcategory(*s, QStringLiteral("檐高20m以内"), false), 1);
    EXPECT_EQ(categories(), (std::vector<qint64>{0, 1, 999}));
    // Asked for the whole sheet, so the 0 is due to the unknown name and not to an empty
    // selection.
    EXPECT_EQ(conversions::setheightcategory(*s, QStringLiteral("没有这一类"), true), 0);
    EXPECT_EQ(categories(), (std::vector<qint64>{0, 1, 999}));
}

}  // namespace
}  // namespace gj::test
