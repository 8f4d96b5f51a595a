/*
 * Prices one row of an item sheet in memory, changing its values in place and flagging in the
 * result each field it sets. A Pricer, made by priceRowValues for a single row, first takes the
 * owner-supplied and provisional sums, then works out the cost fields from the row's resources,
 * and last runs the columns of the row's fee program over them, or takes gcl x dj when there is no
 * program. The order matters, as the program's columns read the fields and sums that the steps
 * before them leave. pricingfields gives the fields such a run can touch for a set of programs,
 * and ProgramLookup remembers the program of each fee file between rows.
 */
#include "calc/row_pricing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>

#include "calc/tjb_fields.h"
#include "platform/numbers/numbers.h"

namespace gj::calc {

namespace {

// The lists are kind names run together and searched as text by kindIn: both 主材 and 子目 are found
// in this one. A name added to a list must not form another kind's name with its neighbour.
const QString kOwnerKinds = QStringLiteral("主材子目");
const QString kProvisionalKinds = QStringLiteral("主材子目估价");
const QString kResourceKinds = QStringLiteral("子目估价人工材料机械主材设备配合比");
const QString kOwnerSupplied = QStringLiteral("甲供材");
const QString kProvisional = QStringLiteral("暂定材料");
const QString kEstimate = QStringLiteral("估价");
const QString kPercent = QStringLiteral("%");

double nz(double v) { return isNullValue(v) ? 0.0 : v; }
// A negative number of decimals switches rounding off.
double roundTo(double v, int decimals) { return decimals < 0 ? v : num::roundHalfAway(v, decimals); }
// A kind is one of a list when it occurs in the list's text (an empty kind
// is one of every list).
bool kindIn(const QString& kind, const QString& list) { return list.contains(kind); }
// Resource codes are equal whatever their case, so every comparison of codes here goes through
// this.
bool sameCode(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The amount of a resource at quota or market price; an empty factor leaves
// it out of every sum, as an SQL sum does.
double quotaAmount(const ResourceLine& r) { return r.dedj * r.shl * r.xs; }
double marketAmount(const ResourceLine& r) { return r.scdj * r.shl * r.xs; }

struct Sums {
    double quota = 0;
    double market = 0;
};
// As the smallest key it is also what begin() of a group map gives when such resources exist,
// which the provisional price in run() depends on.
constexpr int kNoClass = INT_MIN;  // the group of resources without a class, sorted first
using Groups = std::map<int, Sums>;

// Sums the resources pred accepts by class (cjlb). A class gets its entry as soon as one resource
// is accepted, even if its amounts are empty, so a map that is not empty means that a resource
// matched and not that it has an amount.
template <class Pred>
Groups groupSums(const std::vector<ResourceLine>& lines, Pred pred) {
    Groups g;
    for (const ResourceLine& r : lines) {
        if (!pred(r)) continue;
        Sums& s = g[r.cjlb.value_or(kNoClass)];
        const double q = quotaAmount(r);
        const double m = marketAmount(r);
        if (!isNullValue(q)) s.quota += q;
        if (!isNullValue(m)) s.market += m;
    }
    return g;
}

// The group sums formatted with the price format, as the engine's format
// function gives them.
Sums groupOf(const Groups& g, int cjlb, int decimals) {
    // A class without resources gives 0 for both sums, so callers need not ask whether it exists.
    const auto it = g.find(cjlb);
    if (it == g.end()) return {};
    return {roundTo(it->second.quota, decimals), roundTo(it->second.market, decimals)};
}

// Each class is rounded before it is added, so the total agrees with the rounded class sums: two
// classes of 1.004 at 2 decimals give 2.00, where rounding their sum of 2.008 would give 2.01.
Sums totalOf(const Groups& g, int decimals) {
    Sums t;
    for (const auto& [cls, s] : g) {
        t.quota += roundTo(s.quota, decimals);
        t.market += roundTo(s.market, decimals);
    }
    return t;
}

class Pricer {
public:
    Pricer(PricingRow& row, const FeePrograms& programs, const DivisionRates& rates, const PricingSettings& s,
           ProgramLookup* lookup)
        : m_row(row), m_programs(programs), m_rates(rates), m_s(s), m_f(TjbFields::get()), m_lookup(lookup) {
        m_result.changed.assign(size_t(m_f.set.size()), 0);
    }

    // Runs once per Pricer, since the result is moved out at each return. The early returns leave
    // the remaining fields, and their change flags, as they were.
    PricingResult run() {
        const QString& lb = m_row.lb;
        const double gcl = nz(get(m_f.gcl));

        // Unit-price mode on sheet 10: the total only; the priced mark stays.
        if (m_s.unitpricemode && m_s.sheet == 10 && lb != QStringLiteral("设备")) {
            set(m_f.hj, nz(get(m_f.dj)) * gcl);
            m_result.step = PricingStep::UnitPriceShortcut;
            return std::move(m_result);
        }
        // Only a delb that holds 0 stops the pricing; an empty one is priced like any other row.
        // Mode 5 prices the row even at 0.
        const double delb = get(m_f.delb);
        if (!isNullValue(delb) && delb == 0 && m_s.mode != 5) {
            m_result.step = PricingStep::NotPriced;
            return std::move(m_result);
        }

        // The lookup answers for the sheet it was made for, so it must be made for the same sheet
        // as the settings; without one the settings' sheet is used.
        const FeeProgram* program =
            m_lookup ? m_lookup->programFor(m_row.fy) : m_programs.programFor(m_row.fy, m_s.sheet);
        const int columns = program ? int(program->columns.size()) : 0;

        // Children and a childless row's own price.
        if (!m_row.hasChildren && (nz(get(m_f.dj)) == 0 || m_s.mode == 5)) {
            set(m_f.dj, 0);
            set(m_f.hj, 0);
            // A content row, or a row with delb up to 2, has no resources to refill these fields,
            // so without children its old totals are cleared here. An empty delb does not count as
            // being up to 2.
            if (lb == QStringLiteral("内容") || (!isNullValue(delb) && delb <= 2)) {
                for (int field : m_f.headingZeroed) set(field, 0);
                for (int n = 1; n <= std::min(columns, 40); ++n) set(m_f.f[size_t(n)], 0);
            }
        }
        set(m_f.zjid, 1);

        const double rate = divisionRate();

        // Owner-supplied, provisional and equipment freight sums.
        const int pd = m_s.pricedecimals;
        // These sums are taken before priceResources runs, so they use the resource prices the row
        // came with. They stay 0 for other kinds, which leaves the owner-supplied handling in
        // evaluateProgram without effect there.
        if (kindIn(lb, kOwnerKinds)) {
            const Groups owner =
                groupSums(m_row.resources, [](const ResourceLine& r) { return r.note == kOwnerSupplied; });
            const Sums all = totalOf(owner, pd);
            m_jgMarket = all.market;
            m_jgQuota = all.quota;
            const Sums main = groupOf(owner, 5, pd);
            m_jzMarket = main.market;
            m_jzQuota = main.quota;
            // Class 5 over all resources, whatever their note; evaluateProgram takes the
            // owner-supplied part of class 5 from it.
            const Groups every = groupSums(m_row.resources, [](const ResourceLine&) { return true; });
            const Sums z5 = groupOf(every, 5, pd);
            m_z5Market = z5.market;
            m_z5Quota = z5.quota;
        }
        double provisional = 0;
        if (kindIn(lb, kProvisionalKinds)) {
            const Groups p =
                groupSums(m_row.resources, [](const ResourceLine& r) { return r.note == kProvisional; });
            // Takes the market sum of the lowest class alone, not of all provisional resources:
            // with classes 2 and 5 present it is the sum of class 2.
            if (!p.empty()) provisional = roundTo(p.begin()->second.market, pd);
        }
        // A row without a fee file of its own uses the sheet's number as the file name.
        const QString feefile = m_row.fy.trimmed().isEmpty() ? QString::number(m_s.sheet) : m_row.fy;
        const double freight = lb == QStringLiteral("设备") ? m_programs.equipmentFreightRate(feefile) : 0.0;

        if (kindIn(lb, kResourceKinds)) priceResources(provisional, freight, gcl);

        // An estimate row without a program gets no total here and keeps the hj the steps above
        // left it, instead of having it replaced by gcl x dj.
        if (lb == kEstimate || columns > 0) {
            if (program) runProgram(*program, rate);
        } else {
            set(m_f.hj, gcl * nz(get(m_f.dj)));
        }
        return std::move(m_result);
    }

private:
    double get(int field) const { return m_row.values[size_t(field)]; }
    // The flag means that the field was set, not that its value differs; a caller that wants to
    // write real changes only has to compare the values itself.
    void set(int field, double v) {
        m_row.values[size_t(field)] = v;
        m_result.changed[size_t(field)] = 1;
    }

    // The price-difference rate of the row's chapter on the current sheet.
    double divisionRate() const {
        // A blank chapter counts as chapter 1. Text such as "2.5" or "51" gives the rate 0, and
        // the check also keeps the index within the table.
        const QString zj = m_row.zj.trimmed();
        int chapter = 1;
        if (!zj.isEmpty()) {
            double v = 0;
            // As the rate table is built: a whole number from 0 to 50.
            if (!num::isNumeric(zj, &v) || v != std::floor(v) || v < 0 || v > 50) return 0;
            chapter = int(v);
        }
        return m_rates[size_t(chapter)][size_t(sheetkind(m_s.sheet))];
    }

    void priceResources(double provisional, double freight, double gcl) {
        std::vector<ResourceLine>& res = m_row.resources;
        // Has to come before the group sums below, which would otherwise add up the old prices of
        // the percentage resources.
        pricePercentages();

        const int pd = m_s.pricedecimals;
        const Groups g = groupSums(res, [](const ResourceLine&) { return true; });
        const Sums c1 = groupOf(g, 1, pd), c2 = groupOf(g, 2, pd), c3 = groupOf(g, 3, pd),
                   c4 = groupOf(g, 4, pd), c5 = groupOf(g, 5, pd), c6 = groupOf(g, 6, pd),
                   c8 = groupOf(g, 8, pd);
        double days = 0;
        for (const ResourceLine& r : res) {
            // A resource without a class is passed over too, as an empty optional is unequal to 1.
            if (r.cjlb != 1 || (r.dw != QStringLiteral("工日") && r.dw != QStringLiteral("工时"))) continue;
            const double d = r.shl * r.xs;
            if (!isNullValue(d)) days += d;
        }
        days = roundTo(days, pd);

        // An estimate row without resources keeps the costs it was given.
        if (res.empty() && m_row.lb == kEstimate) return;

        // An empty sh counts as 1 while a 0 is used as it stands. With sh = 2 and a class 5 market
        // sum of 10, zc is 10 but zcf and zcfhj are 20.
        const double sh = get(m_f.sh);
        const double s = isNullValue(sh) ? 1.0 : sh;
        set(m_f.sbfl, freight);
        set(m_f.rgf, c1.quota);
        set(m_f.scrgf, c1.market);
        set(m_f.clf, c2.quota + c4.quota);
        set(m_f.scclf, c2.market + c4.market);
        set(m_f.jxf, c3.quota);
        set(m_f.scjxf, c3.market);
        set(m_f.glf, c8.quota);
        set(m_f.sbf, c6.market);
        set(m_f.grs, gcl * days);
        set(m_f.hj, 0);
        // Tests the sh read above, so only an empty one is filled; a stored 0 stays.
        if (m_row.lb == QStringLiteral("主材") && isNullValue(sh)) set(m_f.sh, 1);
        // Without a zl the row's zlhj is left as it was rather than set to 0.
        const double zl = get(m_f.zl);
        if (!isNullValue(zl)) set(m_f.zlhj, s * gcl * zl);
        set(m_f.zc, c5.market);
        set(m_f.zcdj, c5.quota);
        set(m_f.dezcf, s * c5.quota);
        set(m_f.zcf, s * c5.market);
        set(m_f.zcfhj, s * c5.market);
        set(m_f.dejgc, s * m_jgQuota);
        set(m_f.jgc, s * m_jgMarket);
        set(m_f.sbdj, c6.market);
        set(m_f.zgj, provisional);

        // Read back from the row after the fields were set above, so this is the new market cost.
        // Each ticked box passes it on to the program's columns through slotValues; an empty or 0
        // box passes 0.
        const double marked = get(m_f.scrgf) + get(m_f.scclf) + get(m_f.scjxf);
        const auto ticked = [this](int field) { return !isNullValue(get(field)) && get(field) != 0; };
        m_g1 = ticked(m_f.check1) ? marked : 0;
        m_g2 = ticked(m_f.check2) ? marked : 0;
    }

    // Resources in percent take a share of a base of the item's other
    // resources; each kind is summed afresh, in this order.
    void pricePercentages() {
        std::vector<ResourceLine>& res = m_row.resources;
        struct Kind {
            int cjlb;
            QString name;
        };
        static const std::array<Kind, 3> kinds{{{2, QStringLiteral("其他费用")},
                                                {2, QStringLiteral("其他材料")},
                                                {3, QStringLiteral("其他船机")}}};
        // Prices found in one pass are already in the resources when the next pass sums its base,
        // so the order of the kinds can change the result.
        for (int k = 0; k < int(kinds.size()); ++k) {
            const QString& name = kinds[size_t(k)].name;
            // The first resource with the class and name only supplies the code. From there on the
            // code decides: every resource that has it is priced, and none of them counts in the
            // base.
            const auto first = std::find_if(res.begin(), res.end(), [&](const ResourceLine& r) {
                return r.cjlb == kinds[size_t(k)].cjlb && r.mc == name;
            });
            if (first == res.end()) continue;
            const QString code = first->cjid;
            const auto inBase = [&](const ResourceLine& r) {
                if (sameCode(r.cjid, code) || !r.cjlb) return false;
                const int c = *r.cjlb;
                const bool percent = r.dw == kPercent;
                switch (k) {
                    case 0:
                        return c >= 1 && c <= 4 && !percent && !sameCode(r.cjid, QStringLiteral("rgtz")) &&
                               !sameCode(r.cjid, QStringLiteral("cltz")) &&
                               !sameCode(r.cjid, QStringLiteral("jxtz"));
                    case 1:
                        return (c == 2 && !percent && !sameCode(r.cjid, QStringLiteral("cltz"))) ||
                               (c == 4 && !percent);
                    default:
                        // Percent resources of class 3 do count in this base, unlike in the two
                        // above.
                        return c == 3 && !sameCode(r.cjid, QStringLiteral("jxtz"));
                }
            };
            double quota = 0;
            double market = 0;
            for (const ResourceLine& r : res) {
                if (!inBase(r)) continue;
                if (const double q = quotaAmount(r); !isNullValue(q)) quota += q;
                if (const double m = marketAmount(r); !isNullValue(m)) market += m;
            }
            // The price is a hundredth of the base, so that price x quantity gives the share: a
            // base of 250 makes the price 2.5, and a quantity of 8 then amounts to 20, which is 8
            // % of 250.
            PercentagePrice price{code, quota / 100.0, market / 100.0};
            price.held = true;
            for (ResourceLine& r : res) {
                if (!sameCode(r.cjid, code)) continue;
                // held stays true only if every resource of the code already had both prices; it
                // must be tested before they are overwritten.
                if (r.dedj != price.dedj || r.scdj != price.scdj) price.held = false;
                r.dedj = price.dedj;
                r.scdj = price.scdj;
            }
            m_result.resourcePrices.push_back(price);
        }
    }

    // The quota amount of the first resource of a code; 0 when there is none.
    double codeAmount(const QString& code) const {
        // Only the first match counts, even if the code occurs again, and an empty amount gives 0.
        for (const ResourceLine& r : m_row.resources)
            if (sameCode(r.cjid, code)) return nz(quotaAmount(r));
        return 0;
    }

    void runProgram(const FeeProgram& program, double rate) {
        const double gcl = nz(get(m_f.gcl));
        if (gcl != 0 || m_row.lb == kEstimate) {
            evaluateProgram(program, rate);
            return;
        }
        // An item's unit price does not depend on its quantity: at 0 the
        // program's per-unit amounts (its fees and profit per unit, the unit
        // price) are those it gives one unit, its totals are 0.
        const std::vector<double> values = m_row.values;
        // Written directly and not through set(), so the trial quantity does not flag gcl as
        // changed.
        m_row.values[size_t(m_f.gcl)] = 1;
        evaluateProgram(program, rate);
        std::vector<std::pair<int, double>> perUnit;
        for (const FeeColumn& col : program.columns)
            if (col.targetField >= 0 && (col.target == QLatin1String("glf") || col.target == QLatin1String("lr") ||
                                         col.target == QLatin1String("dj")))
                perUnit.emplace_back(col.targetField, get(col.targetField));
        // The trial run has overwritten fields that columns may read, so the second run must start
        // from the saved values. The per-unit amounts are put back only after it, as it sets the
        // same fields again.
        m_row.values = values;
        evaluateProgram(program, rate);
        for (const auto& [field, value] : perUnit) set(field, value);
    }

    void evaluateProgram(const FeeProgram& program, double rate) {
        const double gcl = nz(get(m_f.gcl));
        const bool estimate = m_row.lb == kEstimate;
        bool ownerMark = false;
        std::vector<double> slotValues;
        // Columns run in the program's order and each stores its result in the row at once, so a
        // later column can read what an earlier one gave. Reordering them can change amounts.
        for (const FeeColumn& col : program.columns) {
            // The slots are filled anew for each column, because the code amounts from
            // SlotFirstCode on follow that column's own list of codes.
            slotValues.assign(size_t(SlotFirstCode) + size_t(col.codes.size()), 0.0);
            slotValues[SlotGjf] = m_g1;
            slotValues[SlotSpt] = m_g2;
            slotValues[SlotJctzRate] = rate;
            for (int k = 0; k < col.codes.size(); ++k)
                slotValues[size_t(SlotFirstCode + k)] = codeAmount(col.codes.at(k));

            // A refused column is empty, as is a null result; both store 0.
            double v = col.program.evaluate(m_row.values.data(), slotValues.data());
            if (!isNullValue(v)) v = num::roundHalfEven(v, 5);
            if (col.target == QLatin1String("dj")) {
                // With option23 the unit price leaves out owner-supplied material: 100 with 30
                // supplied by the owner becomes 70. The reduced value goes into the column's f
                // field as well as into dj.
                if (m_s.option23) v -= m_jgMarket;
                if (m_jgMarket != 0) ownerMark = true;
            }
            const double stored = isNullValue(v) ? 0.0 : v;
            set(m_f.f[size_t(col.row)], stored);
            // An estimate row keeps its glf and zgj; the column's result still goes into its f
            // field.
            if (col.targetField >= 0 &&
                !(estimate && (col.target == QLatin1String("glf") || col.target == QLatin1String("zgj")))) {
                // The f field holds the unrounded column result while the target gets its own form
                // of it. For glf and lr that is the amount per unit: a result of 90 at gcl = 4
                // stores 22.5.
                double t = stored;
                if (col.target == QLatin1String("glf") || col.target == QLatin1String("lr"))
                    t = gcl != 0 ? roundTo(stored / gcl, m_s.pricedecimals) : stored;
                else if (col.target == QLatin1String("hj"))
                    t = roundTo(stored, m_s.totaldecimals);
                else if (col.target == QLatin1String("dj"))
                    t = roundTo(stored, m_s.pricedecimals);
                set(col.targetField, t);
            }
            // Once the dj column has met owner-supplied material, zcf and dezcf are set again
            // after it and after every later column, so a column that targets one of them cannot
            // bring the full amount back. Columns before dj still read the full amounts.
            if (ownerMark) {
                set(m_f.zcf, m_z5Market - m_jzMarket);
                set(m_f.dezcf, m_z5Quota - m_jzQuota);
            }
        }
    }

    PricingRow& m_row;
    const FeePrograms& m_programs;
    const DivisionRates& m_rates;
    const PricingSettings& m_s;
    const TjbFields& m_f;
    ProgramLookup* m_lookup;  // none: each row looks its program up
    PricingResult m_result;
    // Filled by run() before priceResources and the program use them; 0 means that the row has
    // none or is of a kind that is not looked at.
    double m_jgMarket = 0, m_jgQuota = 0, m_jzMarket = 0, m_jzQuota = 0, m_z5Market = 0, m_z5Quota = 0;
    double m_g1 = 0, m_g2 = 0;
};

}  // namespace

// Kept with the Pricer above: a field it reads or sets must be marked here.
std::vector<char> pricingfields(const FeePrograms& programs) {
    const TjbFields& f = TjbFields::get();
    std::vector<char> used(size_t(f.set.size()), 0);
    for (int field : {f.gcl, f.dj, f.hj, f.delb, f.sh, f.zl, f.check1, f.check2, f.zjid, f.sbfl, f.rgf, f.scrgf,
                      f.clf, f.scclf, f.jxf, f.scjxf, f.glf, f.sbf, f.grs, f.zlhj, f.zc, f.zcdj, f.dezcf, f.zcf,
                      f.zcfhj, f.dejgc, f.jgc, f.sbdj, f.zgj})
        used[size_t(field)] = 1;
    for (int field : f.headingZeroed) used[size_t(field)] = 1;
    // Takes in every program, not just those the sheet's rows use now, so the marks hold whichever
    // program a row turns out to have.
    for (const FeeProgram* p : programs.allPrograms()) {
        for (int n = 1; n <= std::min(int(p->columns.size()), 40); ++n) used[size_t(f.f[size_t(n)])] = 1;
        for (const FeeColumn& col : p->columns) {
            if (col.row >= 1 && col.row <= 40) used[size_t(f.f[size_t(col.row)])] = 1;
            if (col.targetField >= 0) used[size_t(col.targetField)] = 1;
            for (int field : col.program.fieldsRead()) used[size_t(field)] = 1;
        }
    }
    return used;
}

// Every field starts empty and not 0, which matters to the pricing: an empty delb is priced and an
// empty sh counts as 1, where a 0 would stop the one and cancel the other.
PricingRow PricingRow::empty() {
    PricingRow r;
    r.values.assign(size_t(TjbFields::get().set.size()), kNull);
    return r;
}

const FeeProgram* ProgramLookup::programFor(const QString& feefile) {
    const auto it = m_found.constFind(feefile);
    // A fee file without a program is remembered as a null pointer, so it is not searched for
    // again either. A change to the programs after the first question is not noticed.
    if (it != m_found.constEnd()) return *it;
    const FeeProgram* p = m_programs.programFor(feefile, m_sheet);
    m_found.insert(feefile, p);
    return p;
}

PricingResult priceRowValues(PricingRow& row, const FeePrograms& programs, const DivisionRates& rates,
                             const PricingSettings& settings, ProgramLookup* lookup) {
    // The Pricer indexes values by field without checking the size, so a short row is filled up
    // with empty fields first.
    if (row.values.size() != size_t(TjbFields::get().set.size()))
        row.values.resize(size_t(TjbFields::get().set.size()), kNull);
    return Pricer(row, programs, rates, settings, lookup).run();
}

}  // namespace gj::calc
