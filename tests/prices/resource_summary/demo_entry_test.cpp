// A quota entered from the shipped demo library under the bill of 12 m3
// reaches the summary with its composition, its mixes' components and the
// labour adjustment its stored cost leaves.
#include <QHash>

#include "../../sheet/code_entry/code_entry_fixture.h"
#include "prices/resource_summary.h"

namespace gj::test {
namespace {

class DemoSummary : public CodeEntryFixture {
protected:
    double summed(const char* code) {
        return d().scalar(QStringLiteral("SELECT sum(shl) FROM rcj WHERE cjid = ?"), {QString::fromLatin1(code)}).toDouble();
    }
};

TEST_F(DemoSummary, AnEnteredQuotaIsSummedWithItsAdjustment) {
    ASSERT_EQ(enter(3, QStringLiteral("A6-10")).outcome, sheet::CodeEntryOutcome::Filled);
    ASSERT_DOUBLE_EQ(field(kItem, "gcl").toDouble(), 0.12);  // 12 m3 of a 100m2 quota
    ASSERT_TRUE(prices::rcj(*s, 1));
    // The stored labour cost is 150.00 above the composition per 100m2.
    EXPECT_NEAR(summed("rgtz"), 0.12 * 150, 1e-9);
    EXPECT_NEAR(summed("000101"), 0.12 * 8.10, 1e-9);
    // Every resource of the item is in the summary, once per sheet.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid NOT IN (SELECT cjid FROM rcj)"),
                         {kItem})
                  .toInt(),
              0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) - count(DISTINCT cjid || '/' || lb) FROM rcj")).toInt(), 0);
    // Each mix of the item stays with its own quantity and adds its
    // components at that quantity times their share, beside what the item
    // uses of them directly.
    QHash<QString, double> expected;
    for (db::Recordset h = d().query(QStringLiteral("SELECT cjid, shl * xs * 0.12 AS q FROM hlb WHERE id = ?"), {kItem});
         !h.eof(); h.moveNext())
        expected[h.text(QStringLiteral("cjid"))] += h.number(QStringLiteral("q"));
    int mixes = 0;
    for (db::Recordset h = d().query(QStringLiteral("SELECT cjid, shl * xs * 0.12 AS q FROM hlb WHERE id = ?"), {kItem});
         !h.eof(); h.moveNext()) {
        db::Recordset c = d().query(QStringLiteral("SELECT cjid, sl FROM cjphb WHERE phid = ?"), {h.text(QStringLiteral("cjid"))});
        if (!c.eof()) ++mixes;
        for (; !c.eof(); c.moveNext())
            expected[c.text(QStringLiteral("cjid"))] += h.number(QStringLiteral("q")) * c.number(QStringLiteral("sl"));
    }
    EXPECT_GT(mixes, 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(DISTINCT cjid) FROM rcj")).toInt(), expected.size());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_NEAR(summed(it.key().toLatin1().constData()), it.value(), 1e-9) << it.key().toStdString();
}

}  // namespace
}  // namespace gj::test
