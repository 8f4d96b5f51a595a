// Quota codes typed into a row of sheet 1: the fields written, the lookup,
// the fee file, the quantity relative to the bill, replacement and the
// rollback of a failing entry.
#include "code_entry_fixture.h"
#include "support/failing_writes.h"

#include "sheet/refresh_row.h"

namespace gj::test {
namespace {

using sheet::CodeEntryOutcome;

class QuotaEntry : public CodeEntryFixture {
protected:
    // The fill alone: without a fee program, pricing rewrites none of the
    // fields the library gave.
    void fillonly() {
        d().execute(QStringLiteral("DELETE FROM zjb"));
        s->feetablesdirty = true;
    }
};

TEST_F(QuotaEntry, NewQuotaTakesTheLibraryFieldsAndItsBillQuantity) {
    struct Case {
        const char* typed;
        const char* deh;
        const char* dw;
        double gcl;
        const char* jsgs;
    } cases[] = {
        {"A1-1", "A1-1", "100m3", 0.12, "(12*1)/100"},  // 12 m3 of the bill in units of 100m3
        {"A3-19", "A3-19", "t", 12, "12*1"},           // a unit without a factor
        {"1-1", "A1-1", "100m3", 0.12, "(12*1)/100"},  // found by its end
        {"-1", "A1-1", "100m3", 0.12, "(12*1)/100"},   // several end alike: the first in library order
    };
    fillonly();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d().execute(QStringLiteral("UPDATE tjb SET debh = NULL, deh = NULL, jsgs = NULL, gcl = 0 WHERE id = ?"), {kItem});
        cursor(kItem);
        ASSERT_EQ(enter(3, QString::fromUtf8(c.typed)).outcome, CodeEntryOutcome::Filled);
        EXPECT_EQ(field(kItem, "deh").toString(), QString::fromUtf8(c.deh));
        EXPECT_EQ(field(kItem, "debh").toString(), QString::fromUtf8(c.deh));
        EXPECT_EQ(field(kItem, "dw").toString(), QString::fromUtf8(c.dw));
        EXPECT_DOUBLE_EQ(field(kItem, "gcl").toDouble(), c.gcl);
        EXPECT_EQ(field(kItem, "jsgs").toString(), QString::fromUtf8(c.jsgs));
        EXPECT_EQ(field(kItem, "fy").toString(), QStringLiteral("1"));  // zj "Ajzzj" -> fylist "jzzj"
    }
    // The library's own values of A1-1.
    EXPECT_EQ(field(kItem, "deid").toInt(), 1);
    EXPECT_EQ(field(kItem, "mc").toString(), QStringLiteral("人工挖一般土方 一、二类土"));
    EXPECT_DOUBLE_EQ(field(kItem, "rgf").toDouble(), 1938.44);
    EXPECT_DOUBLE_EQ(field(kItem, "jxf").toDouble(), 4.22);
}

TEST_F(QuotaEntry, OutsideABillTheQuantityIsOneBaseUnitAndTheFormulaStays) {
    fillonly();
    row(200, 1, 1, 0, 3, QStringLiteral("子目"), QString());
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, jsgs = 'keep' WHERE id = 200"));
    showrow(200);
    ASSERT_EQ(enter(3, QStringLiteral("A1-1")).outcome, CodeEntryOutcome::Filled);
    EXPECT_DOUBLE_EQ(field(200, "gcl").toDouble(), 0.01);
    EXPECT_EQ(field(200, "jsgs").toString(), QStringLiteral("keep"));
}

TEST_F(QuotaEntry, ManagementFeeFollowsTheProjectsClass) {
    const struct {
        const char* regionclass;
        double glf;
    } cases[] = {{"", 291.40}, {"一类", 291.40}, {"二类", 252.55}, {"三类", 213.69}};  // 15/13/11 % of 1942.66
    fillonly();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regionclass);
        s->regionclass = QString::fromUtf8(c.regionclass);
        d().execute(QStringLiteral("UPDATE tjb SET debh = NULL WHERE id = ?"), {kItem});
        d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {kItem});
        ASSERT_EQ(enter(3, QStringLiteral("A1-1")).outcome, CodeEntryOutcome::Filled);
        EXPECT_DOUBLE_EQ(field(kItem, "glf").toDouble(), c.glf);
        EXPECT_NEAR(field(kItem, "dj").toDouble(), c.glf + 1938.44 + 4.22, 1e-9);
        // The composition carries the same fee as its 管理费 record.
        EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = 'glf'"), {kItem}).toDouble(),
                         c.glf);
    }
}

TEST_F(QuotaEntry, FeeFileFallsBackToMinusOneAndForeignLibrariesLoseTheirs) {
    const struct {
        bool chapterfile;  // fylist has the quota's chapter jzzj
        bool foreign;      // the library is not the project's own
        const char* fy;
    } cases[] = {
        {true, false, "1"},
        {true, true, ""},     // a foreign quota takes no fee file of its own
        {false, false, "5"},  // the unit's fallback fee file
        {false, true, "5"},   // and the fallback is kept for a foreign quota
    };
    fillonly();
    // The unit's fallback file is this test's own, not the template's.
    d().execute(QStringLiteral("DELETE FROM fylist WHERE zj = '-1'"));
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, zj, glid) VALUES (5, 5, '其他', '-1', 3)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.chapterfile << c.foreign);
        d().execute(QStringLiteral("UPDATE fylist SET zj = ? WHERE id = 1"),
                    {c.chapterfile ? QStringLiteral("jzzj") : QStringLiteral("jzzj-old")});
        s->quotalibname = c.foreign ? QStringLiteral("广州定额") : QStringLiteral("演示建筑装饰定额");
        d().execute(QStringLiteral("UPDATE tjb SET debh = NULL, fy = 'x' WHERE id = ?"), {kItem});
        d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {kItem});
        ASSERT_EQ(enter(3, QStringLiteral("A1-1")).outcome, CodeEntryOutcome::Filled);
        EXPECT_EQ(field(kItem, "fy").toString(), QString::fromUtf8(c.fy));
    }
}

TEST_F(QuotaEntry, CodesNotFoundLeaveTheRowAlone) {
    fillonly();
    d().execute(QStringLiteral("UPDATE tjb SET mc = '原名' WHERE id = ?"), {kItem});
    // Typed wildcards are literal text: none of these is a library code.
    for (const char* typed : {"Z9-99", "A1-_", "A%", "A1-1'", ""}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(enter(3, QString::fromUtf8(typed)).outcome, CodeEntryOutcome::NotFound);
        EXPECT_EQ(field(kItem, "mc").toString(), QStringLiteral("原名"));
        EXPECT_TRUE(field(kItem, "deh").isNull());
        EXPECT_EQ(resources(kItem), 0);
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(QuotaEntry, RejectsOtherSheetsKindsAndRowsWithoutId) {
    QString code = QStringLiteral("A1-1");
    EXPECT_EQ(sheet::fillrowfromcode(*s, 3, 0, code, false).outcome, CodeEntryOutcome::Ignored);
    EXPECT_EQ(sheet::fillrowfromcode(*s, 3, 2, code, false).outcome, CodeEntryOutcome::Ignored);
    EXPECT_EQ(sheet::fillrowfromcode(*s, 6, 1, code, false).outcome, CodeEntryOutcome::Ignored);
    // A grid row naming a row that is not in tjb writes nothing.
    const int r = showrow(999);
    g(1).setText(r, g(1).colCount() - 1, QStringLiteral("999"));
    EXPECT_EQ(enter(3, code).outcome, CodeEntryOutcome::NoRow);
    EXPECT_FALSE(field(999, "id").isValid());
}

TEST_F(QuotaEntry, NewQuotaIsPricedAndRolledUpIntoItsBill) {
    ASSERT_EQ(enter(3, QStringLiteral("A1-1")).outcome, CodeEntryOutcome::Filled);
    EXPECT_EQ(field(kItem, "zjid").toInt(), 1);
    const double hj = field(kItem, "hj").toDouble();
    EXPECT_GT(hj, 0);
    EXPECT_MONEY_EQ(field(kBill, "hj").toDouble(), billtotal(hj));
    // The grid shows the priced row.
    const int r = gridrow(1, kItem);
    EXPECT_EQ(g(1).text(r, 2), QStringLiteral("A1-1"));
    EXPECT_EQ(g(1).text(r, 4), QStringLiteral("人工挖一般土方 一、二类土"));
}

TEST_F(QuotaEntry, OptionTwentySixKeepsTheNameOnReplacement) {
    fillonly();
    const struct {
        bool option26;
        const char* namecell;
        const char* expected;
    } cases[] = {
        {true, "我的名称", "我的名称"},
        {true, "", "人工挖一般土方 三类土"},  // an empty name cell takes the library's
        {false, "我的名称", "人工挖一般土方 三类土"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        s->optionflags[26] = c.option26 ? -1 : 0;
        d().execute(QStringLiteral("UPDATE tjb SET mc = ?, debh = 'A1-1' WHERE id = ?"),
                    {QString::fromUtf8(c.namecell), kItem});
        g(1).setText(gridrow(1, kItem), 4, QString::fromUtf8(c.namecell));
        ASSERT_EQ(enter(3, QStringLiteral("A1-2"), true).outcome, CodeEntryOutcome::Filled);
        EXPECT_EQ(field(kItem, "mc").toString(), QString::fromUtf8(c.expected));
    }
}

TEST_F(QuotaEntry, ReplacementRebuildsTheDetailsAndKeepsTheQuantity) {
    ASSERT_EQ(enter(3, QStringLiteral("A1-1")).outcome, CodeEntryOutcome::Filled);
    d().execute(QStringLiteral("UPDATE tjb SET gcl = 3.5 WHERE id = ?"), {kItem});
    for (const char* t : {"hsb", "gcf", "cjhlb"})
        d().execute(QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(QLatin1String(t)), {kItem});
    shown.clear();
    const double oldhj = field(kItem, "hj").toDouble();
    ASSERT_EQ(enter(3, QStringLiteral("A2-1"), true).outcome, CodeEntryOutcome::Filled);
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1"));
    EXPECT_DOUBLE_EQ(field(kItem, "gcl").toDouble(), 3.5);  // not a new item: the quantity stays
    for (const char* t : {"hsb", "gcf", "cjhlb"})
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(QLatin1String(t)), {kItem}).toInt(), 0)
            << t;
    // Only A2-1's composition: no labour record of A1-1's amount is left.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '020401'"), {kItem}).toInt(), 1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = '000101'"), {kItem}).toDouble(), 4.37);
    // Priced from the new composition.
    EXPECT_NE(field(kItem, "hj").toDouble(), oldhj);
    EXPECT_TRUE(shown.isEmpty());  // a replacement shows no new-item dialogs
    EXPECT_MONEY_EQ(field(kBill, "hj").toDouble(), billtotal(field(kItem, "hj").toDouble()));
}

// The replaced quota's main-material and equipment rows, shown below it, go
// with their records; the bill and the row after them stay.
TEST_F(QuotaEntry, ReplacementDeletesTheOldMainMaterialRows) {
    ASSERT_EQ(enter(3, QStringLiteral("A1-1")).outcome, CodeEntryOutcome::Filled);
    row(102, 1, 3, kBill, 3, QStringLiteral("主材"), QStringLiteral("旧主材"));
    row(103, 1, 3, kBill, 4, QStringLiteral("设备"), QStringLiteral("旧设备"));
    row(104, 1, 2, kBill, 5, QStringLiteral("子目"), QStringLiteral("下一个子目"));
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, cjlb) VALUES (102, 'zc1', 5)"));
    for (qint64 id : {102, 103, 104}) showrow(id);
    grid::GridData& grid = g(1);
    grid.setNode(gridrow(1, kBill), true, 1);
    grid.setNode(gridrow(1, kItem), true, 2);
    grid.setNode(gridrow(1, 102), true, 3);
    grid.setNode(gridrow(1, 103), true, 3);
    grid.setNode(gridrow(1, 104), true, 2);
    cursor(kItem);
    ASSERT_EQ(enter(3, QStringLiteral("A2-1"), true).outcome, CodeEntryOutcome::Filled);
    EXPECT_TRUE(prompts().texts().isEmpty());  // deleted without asking
    for (qint64 id : {102, 103}) {
        EXPECT_FALSE(field(id, "id").isValid()) << id;
        EXPECT_EQ(gridrow(1, id), -1) << id;
    }
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = 102")).toInt(), 0);
    EXPECT_EQ(gridrow(1, 104), gridrow(1, kItem) + 1);
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1"));
}

TEST_F(QuotaEntry, ReplacementDuringAMainMaterialImportOnlyRebuildsResources) {
    ASSERT_EQ(enter(3, QStringLiteral("A1-1")).outcome, CodeEntryOutcome::Filled);
    const double billhj = field(kBill, "hj").toDouble();
    const double hj = field(kItem, "hj").toDouble();
    s->rowengine.importmainmatflag = true;
    ASSERT_EQ(enter(3, QStringLiteral("A2-1"), true).outcome, CodeEntryOutcome::Filled);
    // Not priced: the item keeps A1-1's total over A2-1's composition.
    EXPECT_DOUBLE_EQ(field(kItem, "hj").toDouble(), hj);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '020401'"), {kItem}).toInt(), 1);
    EXPECT_DOUBLE_EQ(field(kBill, "hj").toDouble(), billhj);  // not rolled up
}

TEST_F(QuotaEntry, AFailingWriteTakesTheWholeEntryBackAndSaysSo) {
    d().execute(QStringLiteral("UPDATE tjb SET mc = '原名' WHERE id = ?"), {kItem});
    g(1).setText(gridrow(1, kItem), 4, QStringLiteral("原名"));
    // The composition cannot be written: the row's fields must not stay.
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TRIGGER hlb_full BEFORE INSERT ON hlb BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const sheet::CodeEntryResult r = enter(3, QStringLiteral("A1-1"));
    EXPECT_EQ(r.outcome, CodeEntryOutcome::Failed);
    EXPECT_TRUE(field(kItem, "debh").isNull());
    EXPECT_EQ(field(kItem, "mc").toString(), QStringLiteral("原名"));
    EXPECT_EQ(resources(kItem), 0);
    EXPECT_EQ(d().transactionDepth(), 0);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().startsWith(sheet::kCodeEntryFailed));
    EXPECT_TRUE(shown.isEmpty());
    // The grid shows the row as it is stored.
    EXPECT_EQ(g(1).text(gridrow(1, kItem), 4), QStringLiteral("原名"));
    EXPECT_EQ(g(1).text(gridrow(1, kItem), 2), QString());
}

}  // namespace
}  // namespace gj::test
