#pragma once
// Quota items whose quantities follow from other data of the current unit,
// each replacing or updating what its earlier run produced:
//
// - genearthwork (生成土方定额): the earthwork quota items of the unit's
//   earthwork table tbl土方计算 (quantity gcl2 × JS summed per quota code),
//   under the unit's earthwork headings (tjb.yslb 1 takes section 1, 2
//   section 2) on the item sheet that holds them, else under the marked
//   headings of the works sheet (1), else under its first heading without
//   headings below (earthwork is the first chapter of the works); never
//   under the measures sheet's headings of generated items. The items
//   carry yslb -1.
// - genrelateditems (自动统计钢筋制作子目): the steel-fabrication items of the
//   rules gjde (deh fabrication quota, cjid steel resource, xs the steel
//   per unit of fabrication), on the sheet shown. The steel of the
//   consuming items moves into a fabrication item under their parent and
//   stops counting in their price (coefficient 0) there, and only there;
//   recomputed on every run.
// - genfeatureitems (自动根据主材生成子目): quota items derived from marked
//   rows (yslb 5, debh the quota code to derive), under the yslb-5
//   headings of sheet 10, with the source's quantity in the item's unit,
//   carried to the item's own main materials as a typed quantity is.
//
// Each is one transaction that does all its work or none (see
// generated_rows.h), and ends with a full recalculation of the unit when
// anything was removed or added.
#include <QString>
#include <vector>

#include "tools/generators/generated_rows.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::tools {

GeneratedItems genearthwork(project::ProjectSession& session);
GeneratedItems genrelateditems(project::ProjectSession& session);
GeneratedItems genfeatureitems(project::ProjectSession& session);

// What the user is told after a run of genearthwork / genrelateditems /
// genfeatureitems (generatednotice of 土方定额, 钢筋制作子目, 主材子目).
QString earthworknotice(const GeneratedItems& result);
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
