#pragma once
// The resource summary of the current unit (rcj): every resource its items
// consume with the total consumption per sheet, rebuilt from the item rows
// (tjb) and their resource rows (hlb), and the per-unit copy (rcj1) that the
// reports and exports read.
#include <QString>
#include <optional>

namespace gj::project {
class ProjectSession;
}
namespace gj::db {
class Database;
}

namespace gj::prices {

// The node of the category tree whose resources the summary grid shows:
// its own text and its "\"-separated path (see rejg).
struct ResourceNode {
    QString text;
    QString path;
};

// rcj(lb): rebuilds the summary of session.curunit.
//  - lb 0 rebuilds only while the summary is stale (recalcflags 0 and 2 both
//    set); any other value rebuilds unconditionally. A rebuild clears
//    recalcflags 0 and sets recalcflags 2.
//  - A composite listed as its own component is dropped from cjphb first.
//  - Sheet 1 gives rows with lb 1, sheet 10 rows with lb 2 (sheet 19 is not
//    summed): per resource sum(gcl × shl × xs) over the unit's items, main
//    material rows (tjb.lb 主材) with their loss factor tjb.sh, then the
//    components of every composite present (cjphb.sl per unit of the
//    composite) beside it, one level deep. In the project unit-price mode
//    only sheet 1 is summed, each bill's resources taken times the sheet-10
//    quantity of the rows that carry the bill's code.
//  - Rows take name, type (xhgg), unit, prices, class and flags from the
//    first of hlb, the project price list, the quota library's price list
//    that has the code; class 5 is a main material, and so is a non-mix
//    with a three-materials class (sdc >= 1) when the library classifies
//    them (libthreemat; written to cjb too). The price list then takes the
//    name, model and prices found.
//  - Mixes and machine shifts present in the unit take the sum of their
//    components at price-list prices (compositeprice) in hlb, cjb and rcj,
//    unless options 20 (mixes) or 13 (machines) say they are priced by
//    hand; the items whose record of such a composite held another price
//    (of any unit) are marked to be priced again; pricesdirty is set when
//    the summary's market prices changed.
//  - The price list's own attributes (coefficient, market price, supply
//    kind...) then win; codes it lacks are added to it and quotas (class 0)
//    removed from it.
//  - rcj1 gets the unit's rows in place of those it had.
//  - The price-difference and material variables of the unit follow from
//    the new summary (calc::calcpricediffvars).
//  - With `shown`, grid 12 shows the category (rejg).
// All in one transaction: on a failure nothing is changed, the message is
// shown and false returned. False too without an open project or unit.
// The market price of a composite from the sum of its components: two
// decimals, a half away from zero. Every re-pricing of a composite uses it.
double compositeprice(double sum);

// Whether a composite of class `cls` takes its price from its components:
// mixes (4) and machine shifts (3), unless the options say its kind is
// priced by hand (20 mixes, 13 machine shifts); other classes keep theirs.
bool followscomponents(const project::ProjectSession& session, int cls);

// The market price a mix (class 4) or machine shift (class 3) `code` of the
// project's cjphb has at the project's prices: the sum of its components
// at the price list's market prices (compositeprice), as the rebuild
// prices the composites present. Nothing while the options say its kind
// is priced by hand (20 mixes, 13 machines), for another class, or when
// the components sum to 0.
std::optional<double> compositemarketprice(const project::ProjectSession& session, db::Database& db,
                                           const QString& code, int cls);

bool rcj(project::ProjectSession& session, int lb, const std::optional<ResourceNode>& shown = std::nullopt);

// The sums per resource of a sheet's items are read without the sort of the
// grouped statement wherever that gives exactly what it gives; off, the
// statement itself runs (for comparing the two in tests). On by default.
void setsumshortcuts(bool on);

// Check4 (输出机械台班二次材料): `on` is stored in xtxx 分解材料; machines of
// the quota library that have a composition get sc 0 while it is on (their
// secondary resources, listed beside them, are counted instead) and -1
// while it is off; machines without one always -1; written to the library
// and the project price list; then the summary is rebuilt. False (told)
// when a database refuses; nothing is changed then.
bool decomposemachines(project::ProjectSession& session, bool on,
                       const std::optional<ResourceNode>& shown = std::nullopt);

}  // namespace gj::prices
