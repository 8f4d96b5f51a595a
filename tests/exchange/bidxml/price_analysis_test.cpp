// The two price-analysis files: the lines of each item's fee program and
// the resources each item consumes.
#include "bid_fixture.h"

namespace gj::test {
namespace {

using exchange::XmlElement;

// Adds what the fixture lacks for these files: fee programs in zjb and stored fee values in tjb. A
// test fills the tables first and then calls analysis(), which reads the database afresh at each
// call, so later changes show in the next result.
class PriceAnalysis : public BidFixture {
protected:
    // Fee program `fy` of unit 3: one line per entry.
    void program(const QString& fy, const std::vector<std::array<const char*, 4>>& lines) {
        int row = 1;
        // Row numbers start at 1 in the order of the entries, and line n of a program pairs with
        // column Fn of a sheet row. An entry holds name, dh, formula and rate; a null rate is
        // stored as NULL, which is not the same as an empty text.
        for (const auto& l : lines)
            d().execute(QStringLiteral("INSERT INTO zjb (glid, fy, row, mc, dh, gs, fl1, note) VALUES (3, ?, ?, ?, ?, ?, ?, NULL)"),
                        {fy, row++, QString::fromUtf8(l[0]), QString::fromLatin1(l[1]), QString::fromLatin1(l[2]),
                         l[3] ? QVariant(QString::fromLatin1(l[3])) : QVariant()});
    }
    // Updates a row that row() must have inserted before; with an unknown id nothing would be
    // stored and no error raised here. It replaces the zeros row() puts in dj and hj.
    void fees(qint64 id, double dj, double hj, const QList<double>& f) {
        d().execute(QStringLiteral("UPDATE tjb SET dj = ?, hj = ? WHERE id = ?"), {dj, hj, id});
        // A column name cannot be a bound parameter, so the number is put into the statement text:
        // f[0] goes to F1, f[4] to F5. Columns beyond the list keep what they had.
        for (int i = 0; i < f.size(); ++i)
            d().execute(QStringLiteral("UPDATE tjb SET F%1 = ? WHERE id = ?").arg(i + 1), {f[i], id});
    }
    // Returns a reference into root, so a result kept past the statement has to be copied when
    // root is a temporary, as the callers do.
    static const XmlElement& unitof(const XmlElement& root) { return root.children.back(); }
};

TEST_F(PriceAnalysis, LinesOfTheBillProgramPerUnitOfTheItem) {
    onetree();
    program(QStringLiteral("1"), {{"人工费", "", "rgf*gcl", nullptr},
                                  {"企业管理费", "glf", "F1+F3", "3.41"},
                                  {"综合单价", "DJ", "hj/gcl", nullptr},
                                  {"综合合价", "hj", "F1+F2", "15"},
                                  {"材料费", "", "scclf*0.5", "abc"}});
    row(10, 1, 1, QStringLiteral("清单"), QStringLiteral("010101001001"), 10, 3, 0, 1);
    fees(10, 12.3456, 123.456, {123.456, 20, 0, 0, 7.77});
    row(11, 1, 3, QStringLiteral("清单"), {}, 0, 3, 0, 2);
    // F1 is 5 while the quantity is 0, so a plain division has no finite result to print.
    fees(11, 0, 0, {5});
    d().execute(QStringLiteral("UPDATE zjb SET note = '说明' WHERE row = 2"));

    const XmlElement unit = unitof(analysis(true));
    ASSERT_EQ(childnames(unit), QStringLiteral("BQItem BQItem"));
    const XmlElement& bill = unit.children.front();
    EXPECT_EQ(attributenames(bill), QStringLiteral("BQItemID"));
    // Stops the test unless there are exactly five lines, which keeps the index into expected
    // within its bounds in the loop below.
    ASSERT_EQ(childnames(bill), QStringLiteral("BQItemPriceAnalysis BQItemPriceAnalysis BQItemPriceAnalysis "
                                               "BQItemPriceAnalysis BQItemPriceAnalysis"));
    struct Expect {
        const char* formula;
        const char* code;
        const char* rate;
        const char* total;
    };
    const Expect expected[] = {{"rgf", "rgf", "100", "12.35"},
                               {"f1+f3", "f1+f3", "3.41", "2.00"},
                               {"hj/gcl", "ZMDJ", "100", "12.3456"},
                               {"f1+f2", "ZMHJ", "15", "123.456"},
                               {"clf", "clf", "abc", "0.78"}};
    int i = 0;
    for (const XmlElement& line : bill.children) {
        const Expect& e = expected[i];
        EXPECT_EQ(attributenames(line), QStringLiteral("OrdCode CostName Unit CostFormula CostCode CostRate Total Remark"));
        EXPECT_EQ(line.value(QStringLiteral("OrdCode")), QString::number(i + 1));
        EXPECT_EQ(line.value(QStringLiteral("Unit")), QString());
        EXPECT_EQ(line.value(QStringLiteral("CostFormula")), QString::fromLatin1(e.formula)) << i;
        EXPECT_EQ(line.value(QStringLiteral("CostCode")), QString::fromLatin1(e.code)) << i;
        EXPECT_EQ(line.value(QStringLiteral("CostRate")), QString::fromLatin1(e.rate)) << i;
        EXPECT_EQ(line.value(QStringLiteral("Total")), QString::fromLatin1(e.total)) << i;
        ++i;
    }
    EXPECT_EQ(std::next(bill.children.begin())->value(QStringLiteral("Remark")), QStringLiteral("说明"));
    // A bill of no quantity: 0 in the total's format; its unit price stays.
    const XmlElement& empty = unit.children.back();
    EXPECT_EQ(empty.children.front().value(QStringLiteral("Total")), QStringLiteral("0.00"));
    // The third line is the DJ one. Its 0 has no decimals because the format of totals is not
    // applied to it.
    EXPECT_EQ(std::next(empty.children.begin(), 2)->value(QStringLiteral("Total")), QStringLiteral("0"));
    // Another format of totals.
    s->totalfmt = QStringLiteral("0.000");
    EXPECT_EQ(unitof(analysis(true)).children.front().children.front().value(QStringLiteral("Total")),
              QStringLiteral("12.346"));
}

TEST_F(PriceAnalysis, ResourcesSummedPerBillAndListedPerRow) {
    onetree();
    // The programs differ in line count or cost name, so the elements found later tell which
    // program was used.
    program(QStringLiteral("1"), {{"人工费", "", "rgf*gcl", nullptr}});
    program(QStringLiteral("10"), {{"人工费", "", "rgf*gcl", nullptr}, {"机械费", "", "jxf*gcl", nullptr}});
    program(QStringLiteral("5"), {{"设备费", "", "sbf", nullptr}});
    resource(QStringLiteral("A"), 2.5);
    resource(QStringLiteral("B"), 10);
    // Sheet 1: bill 1 with two quota rows using A (and one with B and a
    // code the price list lacks), a main material and a content row.
    row(10, 1, 1, QStringLiteral("清单"), {}, 4, 3, 0, 1);
    row(11, 1, 2, QStringLiteral("子目"), QStringLiteral("A1-1"), 2, 3, 10, 1);
    row(12, 1, 4, QStringLiteral("子目"), QStringLiteral("A1-2"), 0.5, 3, 10, 1);
    row(13, 1, 3, QStringLiteral("内容"), {}, 1, 3, 10, 1);
    // Hangs under quota row 11 through dwxs, not directly under the bill, and is still expected as
    // an item of its own.
    row(14, 1, 5, QStringLiteral("主材"), QStringLiteral("M"), 1, 3, 11, 1);
    d().execute(QStringLiteral("UPDATE tjb SET fy = '5' WHERE id = 12"));
    // The row the sheet keeps open under the bill, left empty: no item.
    row(15, 1, 6, QStringLiteral("子目"), {}, 1, 3, 10, 1);
    // row() always fills mc, here with 子目15, so both texts must be cleared for the row to count as
    // empty.
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, mc = '' WHERE id = 15"));
    // The last argument is a factor on the consumption: 1.5 × 2 = 3 of A per unit of row 11.
    uses(11, QStringLiteral("A"), 1.5, 2);
    uses(11, QStringLiteral("缺"), 1);
    uses(11, QStringLiteral("B"), 0.1);
    uses(12, QStringLiteral("A"), 4);
    uses(12, QStringLiteral("A"), 1);
    // Sheet 10 numbers its bills from 1 too: its rows are its own.
    row(20, 10, 2, QStringLiteral("清单"), {}, 1, 3, 0, 1);
    // Shares id1 = 1 with the rows of sheet 1. If bills were matched by that number alone, B would
    // add up to 0.2 + 6 = 6.2 under one bill.
    row(21, 10, 3, QStringLiteral("子目"), QStringLiteral("A10-1"), 3, 3, 20, 1);
    uses(21, QStringLiteral("B"), 2);

    const XmlElement items = unitof(analysis(true));
    ASSERT_EQ(childnames(items), QStringLiteral("BQItem BQItem"));
    const XmlElement& bill = items.children.front();
    ASSERT_EQ(childnames(bill), QStringLiteral("BQItemPriceAnalysis BQItemResourceUsage BQItemResourceUsage"));
    const XmlElement& a = *std::next(bill.children.begin());
    EXPECT_EQ(attributenames(a), QStringLiteral("BQResUsageID ResourceID Usage Rate Addup"));
    // 2 × 1.5 × 2 + 0.5 × 4 + 0.5 × 1, in one element.
    EXPECT_EQ(a.value(QStringLiteral("ResourceID")), QStringLiteral("1"));
    EXPECT_EQ(a.value(QStringLiteral("Usage")), QStringLiteral("8.5"));
    EXPECT_EQ(a.value(QStringLiteral("Rate")), QStringLiteral("2.5"));
    // Usage times price: 8.5 × 2.5.
    EXPECT_EQ(a.value(QStringLiteral("Addup")), QStringLiteral("21.25"));
    // B from row 11 only: 2 × 0.1. The code missing from the price list yields no element, hence
    // just two usages above.
    EXPECT_EQ(bill.children.back().value(QStringLiteral("Usage")), QStringLiteral("0.2"));
    const XmlElement& measurebill = items.children.back();
    EXPECT_EQ(measurebill.value(QStringLiteral("BQItemID")), QStringLiteral("20"));
    // One analysis line, though program 10 has two: the bill on sheet 10 is not laid out by that
    // sheet's program, while its quota row 21 is.
    ASSERT_EQ(childnames(measurebill), QStringLiteral("BQItemPriceAnalysis BQItemResourceUsage"));
    EXPECT_EQ(measurebill.children.back().value(QStringLiteral("Usage")), QStringLiteral("6"));

    // The quota-row file: each row of each bill with its own program.
    const XmlElement rows = unitof(analysis(false));
    // Rows 11, 12, 14 and 21. The content row 13 and the empty row 15 give no item. The fixed
    // count also keeps the iterator steps below within the list.
    ASSERT_EQ(childnames(rows), QStringLiteral("BQNormItem BQNormItem BQNormItem BQNormItem"));
    auto e = rows.children.begin();
    EXPECT_EQ(attributenames(*e), QStringLiteral("BQItemID BQNormItemID"));
    EXPECT_EQ(e->value(QStringLiteral("BQItemID")), QStringLiteral("10"));
    EXPECT_EQ(e->value(QStringLiteral("BQNormItemID")), QStringLiteral("11"));
    // Without a fee file the program of its sheet (1); each resource row
    // the price list holds, in stored order.
    EXPECT_EQ(childnames(*e), QStringLiteral("BQNormItemPriceAnalysis BQItemResourceUsage BQItemResourceUsage"));
    // Per unit of the row, so its quantity of 2 does not enter: 1.5 × 2 = 3, where the bill
    // counted 6 from the same row.
    EXPECT_EQ(std::next(e->children.begin())->value(QStringLiteral("Usage")), QStringLiteral("3"));
    ++e;
    EXPECT_EQ(e->value(QStringLiteral("BQNormItemID")), QStringLiteral("12"));
    // Its own fee file 5; a code listed twice gives two elements.
    EXPECT_EQ(childnames(*e), QStringLiteral("BQNormItemPriceAnalysis BQItemResourceUsage BQItemResourceUsage"));
    EXPECT_EQ(e->children.front().value(QStringLiteral("CostName")), QStringLiteral("设备费"));
    // The second entry for A, unmerged and not multiplied by the row's quantity of 0.5.
    EXPECT_EQ(e->children.back().value(QStringLiteral("Usage")), QStringLiteral("1"));
    ++e;
    EXPECT_EQ(e->value(QStringLiteral("BQNormItemID")), QStringLiteral("14"));
    ++e;
    EXPECT_EQ(e->value(QStringLiteral("BQItemID")), QStringLiteral("20"));
    EXPECT_EQ(e->value(QStringLiteral("BQNormItemID")), QStringLiteral("21"));
    // Two lines because row 21 names no fee file and falls back to program 10, that of its sheet.
    EXPECT_EQ(childnames(*e), QStringLiteral("BQNormItemPriceAnalysis BQNormItemPriceAnalysis BQItemResourceUsage"));
}

}  // namespace
}  // namespace gj::test
