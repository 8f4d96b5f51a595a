// The audit of quota items against the demo quota library: the filter, the
// base prices, the notes and the restore ticks; it writes nothing.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "platform/db/recordset.h"
#include "prices/quota_audit.h"

namespace gj::test {
namespace {

using prices::AuditOptions;
using prices::AuditRow;

class QuotaAudit : public CodeEntryFixture {
protected:
    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    }
    prices::AuditResult run(AuditOptions o = {}) { return prices::auditquotas(*s, o); }
    const AuditRow* rowof(const prices::AuditResult& r, qint64 id) {
        for (const AuditRow& a : r.rows)
            if (a.id == id) return &a;
        return nullptr;
    }
    // Moves the item's base price by `delta` through its first resource.
    void shiftbase(double delta) {
        db::Recordset h = d().query(QStringLiteral("SELECT stid, dedj, shl FROM hlb WHERE id = ? AND shl > 0 ORDER BY stid LIMIT 1"),
                                    {kItem});
        ASSERT_FALSE(h.eof());
        d().execute(QStringLiteral("UPDATE hlb SET dedj = dedj + ? WHERE stid = ?"),
                    {delta / h.number(QStringLiteral("shl")), h.field(QStringLiteral("stid"))});
    }
};

TEST_F(QuotaAudit, AnItemAsTheLibraryHasItGetsNoNoteAndTheBasePricesAgree) {
    const prices::AuditResult r = run();
    EXPECT_TRUE(r.examined);
    const AuditRow* a = rowof(r, kItem);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->debh, QStringLiteral("A2-1"));
    EXPECT_FALSE(a->librarybase.isEmpty());
    EXPECT_EQ(a->itembase, a->librarybase);
    EXPECT_TRUE(a->note.isEmpty());
    EXPECT_FALSE(a->restore);
    // The bill is not listed under the scope 子目.
    EXPECT_EQ(rowof(r, kBill), nullptr);
}

TEST_F(QuotaAudit, BasePricesDifferingByMoreThanATenthAreNotedBoldAndTickedForRestoring) {
    struct Case {
        double delta;
        bool noted;
    } cases[] = {{0.09, false}, {-0.1, false}, {0.16, true}, {-5, true}};
    for (const Case& c : cases) {
        restart();
        ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
        shiftbase(c.delta);
        const AuditRow* a = nullptr;
        const prices::AuditResult r = run();
        a = rowof(r, kItem);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->restore, c.noted) << c.delta;
        EXPECT_EQ(a->bold, c.noted) << c.delta;
        // Only the consumptions are as in the library: the note says the price.
        EXPECT_EQ(a->note, c.noted ? QStringLiteral("1.基价不相等:") : QString()) << c.delta;
    }
}

TEST_F(QuotaAudit, AReplacedResourceCountsAsOneAddedAndOneDeletedAndChangedAmountsAreListed) {
    db::Recordset h = d().query(QStringLiteral("SELECT stid, cjid, mc, shl FROM hlb WHERE id = ? ORDER BY stid"), {kItem});
    ASSERT_FALSE(h.eof());
    const QVariant first = h.field(QStringLiteral("stid"));
    h.moveNext();
    ASSERT_FALSE(h.eof());
    const QVariant second = h.field(QStringLiteral("stid"));
    const QString code = h.text(QStringLiteral("cjid")), name = h.text(QStringLiteral("mc"));
    const double amount = h.number(QStringLiteral("shl"));
    d().execute(QStringLiteral("UPDATE hlb SET cjid = 'ZZ001', mc = '自备材料', dedj = dedj + 50 WHERE stid = ?"), {first});
    d().execute(QStringLiteral("UPDATE hlb SET shl = ? WHERE stid = ?"), {amount * 2, second});
    // An adjustment row the library does not have counts as neither.
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, cjlb, dedj, scdj, shl, xs) "
                               "VALUES (?, 1, 'rgtz', 'A 人工调整', 1, 1, 1, 0, 1)"),
                {kItem});
    const AuditRow* a = nullptr;
    const prices::AuditResult r = run();
    a = rowof(r, kItem);
    ASSERT_TRUE(a);
    const QString changed = code + QStringLiteral("\\") + name + QStringLiteral("\\原数量") + QString::number(amount) +
                            QStringLiteral("改为") + QString::number(amount * 2) + QStringLiteral("\n");
    EXPECT_EQ(a->note, QStringLiteral("1.基价不相等:\n2.工料机增加:1条\n3.工料机删除:1条\n4.消耗量被修改:\n") + changed);
    // Without 分析含量修改 only the price is noted.
    AuditOptions o;
    o.contents = false;
    const prices::AuditResult plain = run(o);
    EXPECT_EQ(rowof(plain, kItem)->note, QStringLiteral("1.基价不相等:"));
}

TEST_F(QuotaAudit, ScopesLimitsAndTheShowOnlyProblemsBox) {
    // A second item of a quota the library lacks, one without resources.
    row(300, 1, 2, kBill, 3, QStringLiteral("子目"), QStringLiteral("自编子目"), 2, 10);
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'X9-9', debh = 'X9-9' WHERE id = 300"));
    row(301, 1, 2, kBill, 4, QStringLiteral("子目"), QStringLiteral("无工料机"), 1, 3);
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'A2-1', debh = 'A2-1' WHERE id = 301"));
    const prices::AuditResult all = run();
    EXPECT_TRUE(rowof(all, 300)->note.isEmpty());
    EXPECT_TRUE(rowof(all, 300)->librarybase.isEmpty());
    EXPECT_EQ(rowof(all, 301)->note, prices::kNoItemResources);
    // 只显示有问题子目: the unchanged item goes, the unknown quota and the
    // item without resources stay.
    AuditOptions only;
    only.onlyproblems = true;
    const prices::AuditResult problems = run(only);
    EXPECT_EQ(rowof(problems, kItem), nullptr);
    EXPECT_TRUE(rowof(problems, 300));
    EXPECT_TRUE(rowof(problems, 301));
    // Scope 清单 lists the bill and examines nothing.
    AuditOptions bills;
    bills.scope = QStringLiteral("清单");
    const prices::AuditResult b = run(bills);
    EXPECT_FALSE(b.examined);
    ASSERT_TRUE(rowof(b, kBill));
    EXPECT_TRUE(rowof(b, kBill)->librarybase.isEmpty());
    // Both analysis boxes clear: listed, not examined.
    AuditOptions none;
    none.baseprices = none.contents = false;
    EXPECT_FALSE(run(none).examined);
    EXPECT_EQ(run(none).rows.size(), all.rows.size());
    // A limit that is a number filters; one that is not is ignored; no
    // scope and no limit lists nothing.
    AuditOptions limited;
    limited.pricelimit = QStringLiteral("5");
    const prices::AuditResult l = run(limited);
    EXPECT_TRUE(rowof(l, 300));
    EXPECT_EQ(rowof(l, 301), nullptr);
    limited.pricelimit = QStringLiteral("5' or 1=1 --");
    EXPECT_EQ(run(limited).rows.size(), all.rows.size());
    AuditOptions empty;
    empty.scope.clear();
    EXPECT_TRUE(run(empty).rows.empty());
    empty.quantitylimit = QStringLiteral("1.5");
    EXPECT_TRUE(rowof(run(empty), 300));
}

TEST_F(QuotaAudit, TheAuditWritesNothingAndReportsItsProgress) {
    shiftbase(3);
    const QVariant before = d().scalar(QStringLiteral("SELECT total_changes()"));
    std::vector<std::pair<int, int>> steps;
    AuditOptions o;
    o.scope = QStringLiteral("所有");
    const prices::AuditResult r = prices::auditquotas(*s, o, [&](int done, int total) { steps.emplace_back(done, total); });
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT total_changes()")), before);
    const int n = static_cast<int>(r.rows.size());
    ASSERT_EQ(static_cast<int>(steps.size()), n + 1);
    EXPECT_EQ(steps[n - 1], std::make_pair(n, n));
    EXPECT_EQ(steps.back().first, 0);  // reset at the end
}

}  // namespace
}  // namespace gj::test
