// Edits in the detail grids of a sheet row: the composition (grid 4), the
// mix content (grid 5) and the quantity lines (grid 9) of a quota item.
#include "detail_edits_fixture.h"
#include "platform/numbers/numbers.h"
#include "prices/price_services.h"
#include "sheet/bill_features.h"
#include "sheet/detail_edits.h"

namespace gj::test {
namespace {

// The tests share two quota items whose resources overlap by name but not by code or price. A test
// fills the composition with composition(), finds a line by its code, edits it, and then checks
// the grid, the resource rows in hlb and, where it matters, the sheet row in tjb. The mix, the
// quantity lines and the features have their own grids and are filled in their tests.
class ItemDetailEdit : public DetailEditFixture {
protected:
    // Composition columns: code, name, model, unit, quota and market price,
    // coefficient, consumption, note, class, and the hlb key.
    static constexpr int kPrice = 5, kCoefficient = 6, kClass = 9, kKey = 10;

    // 水泥 exists twice, as C1 at 300 in one item and as C1-1 at 320 in the other, which gives the
    // price tests a variant to find. 中砂 exists only in the second item, so a line of the first
    // that takes it must have looked across items.
    void SetUp() override {
        DetailEditFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before rows are added to a project that may not be open.
        if (HasFatalFailure()) return;
        resource(kQuota, QStringLiteral("C1"), QStringLiteral("水泥"), 2, 300, 0.3, QStringLiteral("t"));
        resource(kQuota, QStringLiteral("R1"), QStringLiteral("普工"), 1, 92, 0.5, QStringLiteral("工日"));
        resource(kQuota100, QStringLiteral("C1-1"), QStringLiteral("水泥"), 2, 320, 0.3, QStringLiteral("t"));
        resource(kQuota100, QStringLiteral("M2"), QStringLiteral("中砂"), 2, 50, 1.1, QStringLiteral("m3"));
    }

    // The composition of a sheet row as its lower tab shows it; the row is
    // the sheet's current row.
    grid::GridData& composition(qint64 id) {
        // The row has to be current before the summary is filled, because the edits that follow
        // work on the sheet's current row.
        at(id, 4);
        prices::resourcesummary(*s, id, 2);
        return g(4);
    }
    // Searches column 0 from row 2, below the headings. An edit can change the code of a line, so
    // look it up again by the new code or keep the row number.
    int line(const QString& code) { return g(4).findRow(code, 2, 0); }
    // The column name is put into the statement because only values can be bound. A resource that
    // is not there reads as an empty string, which a test can use to show that a code is gone.
    QString hlbtext(qint64 id, const QString& code, const QString& field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(field), {id, code}).toString();
    }
};

TEST_F(ItemDetailEdit, AnEditedCostColumnMarksTheQuotaCodeOnce) {
    // The mark at the end of the code is replaced and not added to: a coefficient turns 换 into 调,
    // a quota price turns 调换 into 改, and a consumption leaves an existing 改 single. The market
    // price and the name leave a plain code without a mark.
    struct Case {
        int col;
        const char* before;
        const char* after;
    } cases[] = {
        {kCoefficient, "2-15换", "2-15调"},
        {4, "2-15调换", "2-15改"},
        {7, "A1-1改", "A1-1改"},
        {kPrice, "A1-1", "A1-1"},  // the market price leaves the code
        {1, "A1-1", "A1-1"},       // so does a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        d().execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {QString::fromUtf8(c.before), kQuota});
        // The code was changed behind the sheet's back, so the sheet is loaded again before the
        // edit reads it.
        load();
        grid::GridData& comp = composition(kQuota);
        const int r = comp.findRow(QStringLiteral("工日"), 2, 3);  // the labour line, whatever its code
        ASSERT_GE(r, 2);
        const QString typed = c.col == 1 ? QStringLiteral("普工甲") : QStringLiteral("0.6");
        ASSERT_TRUE(edit(4, r, c.col, typed));
        EXPECT_EQ(text(kQuota, QStringLiteral("deh")), QString::fromUtf8(c.after));
        // The stored code and the one shown in column 2 of the sheet must agree, so both are
        // checked.
        EXPECT_EQ(g(1).text(gridrow(1, kQuota), 2), QString::fromUtf8(c.after));
        (void)comp;
    }
    // The amount typed last is the resource's, and the item is priced again.
    const int labour = g(4).findRow(QStringLiteral("工日"), 2, 3);
    // The line is found through its key, which is the stid in hlb. Its code is no sure way to it,
    // since the price case above can move the line to another variant.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT xs FROM hlb WHERE stid = ?"), {g(4).text(labour, kKey)}).toDouble(), 0.6);
    EXPECT_EQ(number(kQuota, QStringLiteral("zjid")), 1);
}

TEST_F(ItemDetailEdit, APriceAlreadyUsedForThatNameTakesThatCodeVariant) {
    grid::GridData& comp = composition(kQuota);
    const int r = line(QStringLiteral("C1"));
    // 320 is what C1-1 costs in the other item, and the name is the same, so the line takes that
    // code and no new one is made.
    ASSERT_TRUE(edit(4, r, kPrice, QStringLiteral("320")));
    EXPECT_EQ(comp.text(r, 0), QStringLiteral("C1-1"));
    EXPECT_EQ(hlbnumber(kQuota, QStringLiteral("C1-1"), QStringLiteral("scdj")), 320);
    // The row was recoded and not copied: no C1 with a name is left in this item.
    EXPECT_TRUE(hlbtext(kQuota, QStringLiteral("C1"), QStringLiteral("mc")).isEmpty());
    EXPECT_TRUE(comp.isBold(r, kPrice));
    // A price nobody uses gets the next free variant of the base code.
    ASSERT_TRUE(edit(4, r, kPrice, QStringLiteral("333")));
    // The variant is counted from the base C1 and not from the present C1-1, so the result is
    // C1-2, the first number not in use.
    EXPECT_EQ(comp.text(r, 0), QStringLiteral("C1-2"));
    EXPECT_EQ(hlbnumber(kQuota, QStringLiteral("C1-2"), QStringLiteral("scdj")), 333);
}

TEST_F(ItemDetailEdit, ANameOfAnotherItemsResourceTakesItsCodeAndPrice) {
    grid::GridData& comp = composition(kQuota);
    const int r = line(QStringLiteral("C1"));
    // Only the name is typed; the code M2 and the price 50 come from the resource of the other
    // item.
    ASSERT_TRUE(edit(4, r, 1, QStringLiteral("中砂")));
    EXPECT_EQ(comp.text(r, 0), QStringLiteral("M2"));
    EXPECT_EQ(hlbnumber(kQuota, QStringLiteral("M2"), QStringLiteral("scdj")), 50);
}

TEST_F(ItemDetailEdit, ATypedCodeTakesTheProjectsRecordElseTheLibrarys) {
    openquotas();
    // The code is looked up so that the test does not depend on a certain library record. It needs
    // class 2, which is checked for both cases below, and a price above 0.
    const QString librarycode = q().scalar(QStringLiteral("SELECT cjid FROM cjb WHERE cjlb = 2 AND scdj > 0 "
                                                          "ORDER BY cjid")).toString();
    ASSERT_FALSE(librarycode.isEmpty());
    // M2 is known to the project from the second item; the other code is looked up in the price
    // library, which is why openquotas must come first.
    struct Case {
        QString code;
        QString name;
        QString price;
    } cases[] = {
        {QStringLiteral("M2"), QStringLiteral("中砂"), QStringLiteral("50")},
        {librarycode, q().scalar(QStringLiteral("SELECT mc FROM cjb WHERE cjid = ?"), {librarycode}).toString(),
         q().scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ?"), {librarycode}).toString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Filled again for each case, because the end of the loop puts C1 back in hlb directly and
        // the grid would still show the code of the case before.
        grid::GridData& comp = composition(kQuota);
        const int r = line(QStringLiteral("C1"));
        ASSERT_GE(r, 2);
        ASSERT_TRUE(edit(4, r, 0, c.code));
        EXPECT_EQ(comp.text(r, 1), c.name);
        // Compared as numbers, since the grid and the library may write the same price
        // differently.
        EXPECT_DOUBLE_EQ(num::val(comp.text(r, kPrice)), num::val(c.price));
        EXPECT_EQ(comp.text(r, kClass), QStringLiteral("2"));
        // Bold only while the market price differs from the quota price.
        EXPECT_EQ(comp.isBold(r, kPrice), comp.text(r, 4) != comp.text(r, kPrice));
        EXPECT_EQ(hlbtext(kQuota, c.code, QStringLiteral("mc")), c.name);
        // Back to the cement for the next case.
        d().execute(QStringLiteral("UPDATE hlb SET cjid = 'C1', mc = '水泥', scdj = 300 WHERE id = ? AND cjid = ?"),
                    {kQuota, c.code});
    }
}

TEST_F(ItemDetailEdit, AResourceRowOfTheSheetFollowsItsResource) {
    row(60, 1, 3, kBill, 9, QStringLiteral("材料"), QStringLiteral("水泥"), 2, 300);
    // The sheet row carries the code of its own single resource, C9. When that line becomes
    // another resource, code and name of the sheet row have to move with it, in tjb and in the
    // sheet's columns 2 and 4.
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'C9', delb = 3 WHERE id = 60"));
    resource(60, QStringLiteral("C9"), QStringLiteral("水泥"), 2, 300, 1, QStringLiteral("t"));
    load();
    composition(60);
    ASSERT_TRUE(edit(4, line(QStringLiteral("C9")), 1, QStringLiteral("中砂")));
    EXPECT_EQ(text(60, QStringLiteral("deh")), QStringLiteral("M2"));
    EXPECT_EQ(text(60, QStringLiteral("mc")), QStringLiteral("中砂"));
    EXPECT_EQ(g(1).text(gridrow(1, 60), 2), QStringLiteral("M2"));
    EXPECT_EQ(g(1).text(gridrow(1, 60), 4), QStringLiteral("中砂"));
    EXPECT_EQ(hlbnumber(60, QStringLiteral("M2"), QStringLiteral("scdj")), 50);
}

TEST_F(ItemDetailEdit, ASavedMixTakesThePriceOfItsComposition) {
    resource(kQuota, QStringLiteral("P1"), QStringLiteral("砂浆"), 4, 100, 0.2, QStringLiteral("m3"));
    // The content of P1 is stored twice, in cjphb and as the item's own copy in cjhlb. Both start
    // with OLD, so a list that was added to and not replaced would show.
    d().execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'OLD', 1)"));
    d().execute(QStringLiteral("INSERT INTO cjhlb (id, cjid1, cjid, shl) VALUES (?, 'P1', 'OLD', 1)"), {kQuota});
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES ('P1', '砂浆', 100, 100, 4)"));
    grid::GridData& comp = composition(kQuota);
    s->currowid = kQuota;
    // The current composition line says which mix the content in grid 5 belongs to, so it has to
    // be P1 before the edit.
    comp.setCurrentCell(line(QStringLiteral("P1")), 0);
    grid::GridData& mix = layout(5, 3, 8, 0);
    // Column 5 is the price and column 6 the amount: 300 × 0.3 + 50 × 1.2 = 90 + 60 = 150. The
    // third line has no code and a price that is no number; it must neither spoil the total nor be
    // stored.
    const char* lines[][7] = {{"C1", "水泥", "", "t", "300", "300", "0.3"}, {"M2", "中砂", "", "m3", "50", "50", "1.2"},
                              {"", "", "", "", "", "x", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) mix.setText(r, c, QString::fromUtf8(lines[r][c]));
    mix.setText(0, 6, QStringLiteral("0.3"));
    // The old text differs from the 0.3 in the cell, so afteredit sees a changed value.
    s->editoldtext = QStringLiteral("0.2");
    mix.setCurrentCell(0, 6);
    ASSERT_TRUE(sheet::afteredit(*s, 5, 0, 6));
    EXPECT_EQ(comp.text(line(QStringLiteral("P1")), kPrice), QStringLiteral("150.00"));
    EXPECT_DOUBLE_EQ(hlbnumber(kQuota, QStringLiteral("P1"), QStringLiteral("scdj")), 150);
    // Neither OLD nor the line without a code may appear here.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(cjid || ':' || sl, ' ') FROM cjphb WHERE phid = 'P1'")).toString(),
              QStringLiteral("C1:0.3 M2:1.2"));
    // The item's own copy, which the mix panel shows first, and the price
    // list follow as well.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(cjid || ':' || shl, ' ') FROM cjhlb WHERE id = ? AND cjid1 = 'P1'"),
                    {kQuota})
                  .toString(),
              QStringLiteral("C1:0.3 M2:1.2"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = 'P1'")).toDouble(), 150);
}

TEST_F(ItemDetailEdit, QuantityLinesTotalIntoTheItemAndAnEmptyFormulaIsRefused) {
    // The lines start at 6 and 4. The first edit makes 5*2 = 10 and a total of 10 + 4 = 14; the
    // second sets 6 and makes 10 + 6 = 16.
    d().execute(QStringLiteral("INSERT INTO gcl (id, row, gs, gcl) VALUES (?, 1, '2*3', 6), (?, 2, '4', 4)"),
                {kQuota, kQuota});
    at(kQuota, 8);
    s->currowid = kQuota;
    prices::showquantitylines(*s);
    grid::GridData& lines = g(9);
    const int first = lines.fixedRows();
    ASSERT_TRUE(edit(9, first, 1, QStringLiteral("5*2")));
    // Column 1 holds the formula and column 2 its result, which the edit fills in.
    EXPECT_EQ(lines.text(first, 2), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT gcl FROM gcl WHERE id = ? AND row = 1"), {kQuota}).toDouble(), 10);
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 14);
    // A value typed over the result counts as well.
    ASSERT_TRUE(edit(9, first + 1, 2, QStringLiteral("6")));
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 16);
    // An empty formula: told, the quantity stays.
    ASSERT_TRUE(edit(9, first, 1, QString()));
    // The edit returns true although the formula is refused, so the message and the unchanged
    // total are what show the refusal. Had the empty line counted as 0, the total would be 6.
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kBadLineFormula});
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 16);
}

TEST_F(ItemDetailEdit, AnEditedOrTickedFeatureLineReachesTheBillsFeatureText) {
    // The two lines differ in sc: the soil line starts with 1 and is in the feature text, the
    // depth line starts with 0 and stays out until it is ticked.
    d().execute(QStringLiteral("INSERT INTO tznr (id, mc, dw, tz, sc) VALUES (?, '土壤类别', '', '三类土', 1), "
                               "(?, '挖土深度', 'm', '2', 0)"),
                {kBill, kBill});
    at(kBill, 4);
    sheet::loadfeatures(*s, kBill);
    grid::GridData& features = g(3);
    const int soil = features.findRow(QStringLiteral("土壤类别"), 2, 0);
    const int depth = features.findRow(QStringLiteral("挖土深度"), 2, 0);
    ASSERT_GE(soil, 2);
    ASSERT_GE(depth, 2);
    ASSERT_TRUE(edit(3, soil, 2, QStringLiteral("四类土")));
    EXPECT_TRUE(text(kBill, QStringLiteral("xmtz")).contains(QStringLiteral("四类土")));
    // Editing one line writes the whole text again, and an unticked line must not slip in with it.
    EXPECT_FALSE(text(kBill, QStringLiteral("xmtz")).contains(QStringLiteral("挖土深度")));
    // A tick counts though the cell's text stays.
    features.setCheck({depth, 4, depth, 4}, grid::CheckState::Ticked);
    // Old and present text are made equal, so afteredit can tell the change only by the tick.
    s->editoldtext = features.text(depth, 4);
    features.setCurrentCell(depth, 4);
    ASSERT_TRUE(sheet::afteredit(*s, 3, depth, 4));
    EXPECT_TRUE(text(kBill, QStringLiteral("xmtz")).contains(QStringLiteral("挖土深度")));
}

}  // namespace
}  // namespace gj::test
