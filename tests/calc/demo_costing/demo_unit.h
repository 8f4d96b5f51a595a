#pragma once
// The demo unit of the shipped templates as a cost engineer enters it:
// 挖沟槽土方 100 m3 (quota A1-5) and 实心砖墙 10 m3 (quota A2-4, its
// standard bricks bought at 520.00), entered from the demo library through
// the sheet's code entry and recalculated as "汇总计算" does it.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "calc/load_services.h"

namespace gj::test {

class DemoUnit : public CodeEntryFixture {
protected:
    static constexpr qint64 kTop = 99, kBill2 = 102, kItem2 = 103;

    void build(bool bills) {
        // The unit's top row; the first heading (the fixture's bill) and a
        // second one, each with an empty quota row under it.
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, delb) "
                                   "VALUES (?, 3, 1, 0, 0, 0, '工程', '演示单位工程', 1, 0)"),
                    {kTop});
        d().execute(QStringLiteral("UPDATE tjb SET dwxs = ? WHERE id = ?"), {kTop, kBill});
        row(kBill2, 1, 1, kTop, 3, QStringLiteral("清单"), QStringLiteral("实心砖墙"), 10);
        row(kItem2, 1, 2, kBill2, 4, QStringLiteral("子目"), QString());
        d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, debh = NULL WHERE id = ?"), {kItem2});
        if (bills) {
            d().execute(QStringLiteral("UPDATE tjb SET gcl = 100, deh = '010101003001', debh = '010101003' "
                                       "WHERE id = ?"),
                        {kBill});
            d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3', deh = '010401003001', debh = '010401003' "
                                       "WHERE id = ?"),
                        {kBill2});
        } else {
            // A quota budget groups its items under divisions (a heading counts
            // one of itself, as the sheet enters it).
            d().execute(QStringLiteral("UPDATE tjb SET lb = '分部', delb = 1, gcl = 1, dw = NULL, mc = '土石方工程', "
                                       "deh = 'A' WHERE id = ?"),
                        {kBill});
            d().execute(QStringLiteral("UPDATE tjb SET lb = '分部', delb = 1, gcl = 1, dw = NULL, mc = '砌筑工程', "
                                       "deh = 'B' WHERE id = ?"),
                        {kBill2});
        }
        showrow(kBill2);
        showrow(kItem2);
        for (auto [id, code] : {std::pair{kItem, "A1-5"}, std::pair{kItem2, "A2-4"}}) {
            cursor(id);
            ASSERT_EQ(enter(3, QString::fromLatin1(code)).outcome, sheet::CodeEntryOutcome::Filled) << code;
        }
        // One unit of each quota: 100 m3 of a 100m3 quota, 10 m3 of a 10m3 one.
        d().execute(QStringLiteral("UPDATE tjb SET gcl = 1, zjid = 0 WHERE id IN (?, ?)"), {kItem, kItem2});
        // The bricks are bought at the market price (the item's line and the
        // unit's price list, as a price typed into the resource summary
        // leaves them).
        d().execute(QStringLiteral("UPDATE hlb SET scdj = 520 WHERE id = ? AND cjid = '020401'"), {kItem2});
        d().execute(QStringLiteral("UPDATE cjb SET scdj = 520 WHERE cjid = '020401'"));
        ASSERT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '020401'"), {kItem2})
                      .toInt(),
                  1);

        // "汇总计算": sheet order, fee programs, resource summary, the three
        // sheets rolled up, unit totals, fee tables and summaries.
        s->cursheet = 1;
        const qsizetype told = prompts().texts().size();
        const calc::RecalcReport r = calc::loadjs(*s, 1, 0);
        EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
        // A formula the fee tables could not evaluate is told to the user.
        EXPECT_TRUE(prompts().texts().mid(told).isEmpty()) << prompts().texts().join(" | ").toStdString();
    }
};

}  // namespace gj::test
