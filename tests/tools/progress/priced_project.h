#pragma once
// A small priced project made with the program's own code entry: two quota
// items, A1-5 (chapter A) and A2-4 (chapter B), each under a bill of the
// demo bill-of-quantities template (unit 3), recalculated as 汇总计算 does.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "calc/load_services.h"
#include "platform/numbers/numbers.h"
#include "support/project_db.h"
#include "project/project_copy.h"

namespace gj::test {

class PricedProject : public CodeEntryFixture {
protected:
    static constexpr qint64 kTop = 99, kBill2 = 102, kItem2 = 103;

    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, delb) "
                                   "VALUES (?, 3, 1, 0, 0, 0, '工程', '演示单位工程', 1, 0)"),
                    {kTop});
        d().execute(QStringLiteral("UPDATE tjb SET dwxs = ?, gcl = 100, zj = 'A' WHERE id = ?"), {kTop, kBill});
        row(kBill2, 1, 1, kTop, 3, QStringLiteral("清单"), QStringLiteral("实心砖墙"), 10);
        row(kItem2, 1, 2, kBill2, 4, QStringLiteral("子目"), QString());
        d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, debh = NULL WHERE id = ?"), {kItem2});
        d().execute(QStringLiteral("UPDATE tjb SET dw = 'm3', zj = 'B' WHERE id = ?"), {kBill2});
        showrow(kBill2);
        showrow(kItem2);
        for (auto [id, code] : {std::pair{kItem, "A1-5"}, std::pair{kItem2, "A2-4"}}) {
            cursor(id);
            ASSERT_EQ(enter(3, QString::fromLatin1(code)).outcome, sheet::CodeEntryOutcome::Filled) << code;
        }
        d().execute(QStringLiteral("UPDATE tjb SET gcl = 1, zjid = 0, zj = 'A' WHERE id = ?"), {kItem});
        d().execute(QStringLiteral("UPDATE tjb SET gcl = 1, zjid = 0, zj = 'B' WHERE id = ?"), {kItem2});
        recalc();
    }
    void recalc() {
        s->cursheet = 1;
        const calc::RecalcReport r = calc::loadjs(*s, 1, 0);
        ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
    }
    // The project written to a file of its own in `folder`, as a saved project is.
    QString saved(const QString& folder) {
        const QString path = folder + QStringLiteral("/演示工程.vxqd");
        project::copyprojectfile(d(), path);
        return path;
    }
    QStringList codes(qint64 id) {
        return rowsof(d(), QStringLiteral("SELECT cjid || '|' || mc FROM hlb WHERE id = ? ORDER BY stid"), {id});
    }
};

}  // namespace gj::test
