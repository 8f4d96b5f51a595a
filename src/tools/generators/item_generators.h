#pragma once
// Quota items whose quantities follow from other data of the current unit,
// each replacing or updating what its earlier run produced:
//
// - genearthwork (生成土方定额): the earthwork quota items of the unit's
//   earthwork table tbl土方计算 (quantity gcl2 × JS summed per quota code),
//   under the earthwork headings (tjb.yslb 1 takes section 1, 2 section 2)
//   or under the sheet's top row; the items carry yslb -1.
// - genrelateditems (自动统计钢筋制作子目): the steel-fabrication items of the
//   rules gjde (deh fabrication quota, cjid steel resource, xs the steel
//   per unit of fabrication). The steel of the consuming items stops
//   counting in their price (coefficient 0) and moves into a fabrication
//   item under their parent, recomputed on every run.
// - genfeatureitems (自动根据主材生成子目): quota items derived from marked
//   rows (yslb 5, debh the quota code to derive), under the yslb-5
//   headings of sheet 10, with the source's quantity in the item's unit.
//
// Each is one transaction, rolled back as a whole on failure, and ends with
// a full recalculation of the unit when anything was removed or added.
#include <QString>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::tools {

struct GeneratedItems {
    int removed = 0;   // items of an earlier run deleted
    int inserted = 0;  // items added
    int updated = 0;   // existing items given a new quantity
    bool recalculated = false;
    bool failed = false;    // rolled back (and told so by the run)
    QString nothingadded;   // why a run added and updated nothing, for the user
};

GeneratedItems genearthwork(project::ProjectSession& session);
GeneratedItems genrelateditems(project::ProjectSession& session);
GeneratedItems genfeatureitems(project::ProjectSession& session);

// What the user is told after a run of genrelateditems / genfeatureitems:
// what it added or updated, or why it added nothing. Empty after a failed
// run, which the run has told already.
QString steelitemsnotice(const GeneratedItems& result);
QString featureitemsnotice(const GeneratedItems& result);

// The rules of steel fabrication a session uses: the project's own table
// gjde when it holds rows, else that of the window's quota library.
struct SteelRule {
    QString deh;
    QString cjid;
    double xs = 0;
};
std::vector<SteelRule> steelrules(project::ProjectSession& session);

}  // namespace gj::tools
