/*
 * Builds the inputs of the pricing tests from short literals: prow makes the rows that
 * FeePrograms::compile takes, and res makes the lines that go into a PricingRow's resources.
 * makeRow starts from an empty row and sets its numbers through field(), which turns a tjb column
 * name into an index; the tests read results back through the same lookup.
 */
#pragma once
// Small builders shared by the pricing tests: program rows, rows by field
// name, resources.
#include <QString>
#include <optional>

#include "calc/fee_program.h"
#include "calc/row_pricing.h"
#include "calc/tjb_fields.h"

namespace pricingtest {

inline int field(const char* name) {
    const int i = gj::calc::TjbFields::get().set.indexOf(QString::fromLatin1(name));
    // A misspelt name stops the test here; cast to size_t by the callers, the negative index would
    // land far outside the values.
    if (i < 0) throw std::logic_error(std::string("no tjb field ") + name);
    return i;
}

inline gj::calc::FeeProgramRow prow(const QString& fy, const QString& layer, std::optional<int> row,
                                    const QString& gs, const QString& fl1 = {}, const QString& dh = {}) {
    gj::calc::FeeProgramRow r;
    r.fy = fy;
    r.layerid = layer;
    r.row = row;
    r.gs = gs;
    r.fl1 = fl1;
    r.dh = dh;
    return r;
}

// A row of the given kind with the given numeric fields; every other field
// is empty.
inline gj::calc::PricingRow makeRow(const QString& lb,
                                    std::initializer_list<std::pair<const char*, double>> values,
                                    const QString& fy = {}) {
    gj::calc::PricingRow r = gj::calc::PricingRow::empty();
    r.id = 7;
    r.lb = lb;
    r.fy = fy;
    for (const auto& [name, v] : values) r.values[size_t(field(name))] = v;
    return r;
}

inline gj::calc::ResourceLine res(const QString& cjid, int cjlb, double dedj, double scdj, double shl,
                                  const QString& dw = QStringLiteral("元"), const QString& mc = {},
                                  const QString& note = {}, double xs = 1.0) {
    gj::calc::ResourceLine r;
    r.cjid = cjid;
    // Without a name the line takes its code; a percentage resource needs the name given, since
    // its base follows from it.
    r.mc = mc.isEmpty() ? cjid : mc;
    r.dw = dw;
    r.note = note;
    r.dedj = dedj;
    r.scdj = scdj;
    r.shl = shl;
    r.xs = xs;
    r.cjlb = cjlb;
    return r;
}

}  // namespace pricingtest
