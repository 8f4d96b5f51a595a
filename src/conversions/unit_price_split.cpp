/*
 * Splits a unit price into labour, material, machine and management, held as yuan and percent
 * texts in one array, and stores the result. The two conversions run in opposite directions and
 * let a remainder take up the rounding: splitpercentages closes on material, splitparts on labour.
 * opensplit fills the array through splitpercentages, and splitparts works it out again after an
 * edit. Ask splitwritable before writeunitpricesplit, which checks no signs itself.
 */
#include "conversions/unit_price_split.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {

std::optional<double> numberin(const QString& text) {
    double v = 0;
    if (!num::isNumeric(text, &v)) return std::nullopt;
    return v;
}

// A remainder of numbers of few decimals, without the binary noise of the
// subtraction (100 - 33.33 - 33.33 - 33.34 is 0, not -1e-14).
QString remainder(double value) { return num::plainText(num::roundHalfEven(value, 8)); }

}  // namespace

// The static is built on the first call, so the dialog can be installed at any point of start-up.
// Test it before use: calling an empty std::function throws std::bad_function_call.
UnitPriceSplitDialog& unitpricesplitdialog() {
    static UnitPriceSplitDialog d;
    return d;
}

SplitBoxes opensplit(const QString& price) {
    SplitBoxes b;
    b[Total] = price;
    b[Material] = price;
    b[Labour] = b[Machine] = b[Management] = QStringLiteral("0");
    splitpercentages(b);
    return b;
}

// With total 300, labour 100, machine 0 and management 50 the percentages are 33.33, 0.00 and
// 16.67, which leaves 50 for material; material's yuan text is not read. Without a numeric total
// the first three stay as they were.
bool splitpercentages(SplitBoxes& b) {
    if (const std::optional<double> total = numberin(b[Total])) {
        const auto percent = [&](SplitBox part) {
            const std::optional<double> v = numberin(b[part]);
            // A total of 0 has no shares: every percentage 0.
            if (!v || *total == 0) return QStringLiteral("0");
            return num::format(100 * *v / *total, QStringLiteral("0.00"));
        };
        b[ManagementPct] = percent(Management);
        b[LabourPct] = percent(Labour);
        b[MachinePct] = percent(Machine);
    }
    const double material = 100 - num::val(b[ManagementPct]) - num::val(b[LabourPct]) - num::val(b[MachinePct]);
    b[MaterialPct] = remainder(material);
    return num::val(b[MaterialPct]) < 0;
}

bool splitparts(SplitBoxes& b) {
    // Has to come first, because the management part below is worked out from this text.
    b[ManagementPct] = remainder(100 - num::val(b[LabourPct]) - num::val(b[MaterialPct]) - num::val(b[MachinePct]));
    const std::optional<double> total = numberin(b[Total]);
    const double t = total.value_or(0);
    const auto part = [&](SplitBox pct) {
        const std::optional<double> p = numberin(b[pct]);
        return p ? num::format(t * *p / 100, QStringLiteral("0.00")) : QStringLiteral("0");
    };
    b[Management] = part(ManagementPct);
    b[Material] = part(MaterialPct);
    b[Machine] = part(MachinePct);
    if (!total) return false;
    // Labour takes the lost cents: total 10 at 33.33, 33.33 and 33.34 percent gives material and
    // machine 3.33 each, management 0.00 and labour 3.34.
    b[Labour] = remainder(t - num::val(b[Material]) - num::val(b[Machine]) - num::val(b[Management]));
    return num::val(b[Labour]) < 0;
}

// An empty or non-numeric percentage counts as 0 and passes.
bool splitwritable(const SplitBoxes& b) {
    for (const SplitBox pct : {LabourPct, MaterialPct, MachinePct, ManagementPct})
        if (numberin(b[pct]).value_or(0) < 0) return false;
    return true;
}

void writeunitpricesplit(project::ProjectSession& session, qint64 id, const SplitBoxes& b) {
    if (!session.projectdb) return;
    db::Database& d = *session.projectdb;
    const double rg = num::val(b[Labour]), cl = num::val(b[Material]), jx = num::val(b[Machine]),
                 gl = num::val(b[Management]);
    db::Transaction t(d);
    db::Recordset row = d.query(QStringLiteral("SELECT bg FROM tjb WHERE id = ?"), {id});
    if (!row.eof()) {
        d.execute(QStringLiteral("UPDATE tjb SET rgf = ?, scrgf = ?, clf = ?, scclf = ?, jxf = ?, scjxf = ?, glf = ?, "
                                 "check3 = -1 WHERE id = ?"),
                  {rg, rg, cl, cl, jx, jx, gl, id});
    }
    const bool hasresources = d.scalar(QStringLiteral("SELECT COUNT(*) FROM hlb WHERE id = ?"), {id}).toInt() > 0;
    if (!hasresources) {
        const int sheet = row.eof() ? 1 : row.field(QStringLiteral("bg")).toInt();
        const struct {
            const char* cjid;
            const char* mc;
            int cjlb;
            double shl;
        } parts[] = {{"rgtz", "A 人工调整", 1, rg}, {"cltz", "B 材料调整", 2, cl}, {"jxtz", "C 机械调整", 3, jx},
                     {"glf", "管理费", 8, gl}};
        // The amount goes in as the consumption shl, with both prices and xs at 1: labour of 33.33
        // yuan becomes 33.33 units at 1 yuan. The first three rows are written even when their
        // amount is 0.
        for (const auto& p : parts) {
            if (p.cjlb == 8 && p.shl == 0) continue;  // management only when there is some
            d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, deh) "
                                     "VALUES (?, ?, ?, ?, '元', 1, 1, ?, 1, ?, '0')"),
                      {id, sheet, QString::fromLatin1(p.cjid), QString::fromUtf8(p.mc), p.shl, p.cjlb});
        }
    }
    t.commit();
}

}  // namespace gj::conversions
