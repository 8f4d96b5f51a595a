#pragma once
// Automatic site-transport items of power-line projects (自动统计工地运输定额).
//
// The quota library's table `auto` holds the rules: a material class
// (表格名称, compared with tjb.SUBTYPE), a weight range of one piece (范围),
// a quota code (定额号1), up to six conditions (判断1 … 判断6) and the
// transport quantity the item takes (工程量, the name after its first "=").
// The project's table tbl工程运距设置 gives per material class and transport
// section the distances, shares and loading shares of the carriers 人力,
// 汽车, 拖拉机, 船舶 and 索道, and the 毛重 surcharge.
//
// gensitetransport works out, per transport heading and rule, the tonnes of
// the class in the range, publishes the transport quantities (what the
// rules' conditions read by name through the session's SiteTransportValues)
// and inserts the rule's quota item under the heading with the quantity the
// rule names, replacing what an earlier run generated. One run is one
// transaction; it ends with a full recalculation of the unit.
#include <QString>
#include <optional>

#include "tools/generators/generated_rows.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::tools {

class SiteTransportValues;

// The value of the transport quantity named by the text after the first
// "=" of `text` (an auto.工程量); 0 without "=" or for a name that is not
// one of the 22 transport quantities.
double transportvalue(const SiteTransportValues& values, const QString& text);

// The weight range of one piece as written in auto.范围: "a~b" takes pieces
// heavier than a and at most b, "a" pieces heavier than a. Nothing for a
// text whose bounds are not numbers.
struct WeightRange {
    double above = 0;
    bool hasupper = false;
    double upto = 0;
};
std::optional<WeightRange> weightrange(const QString& text);

// What a run did (see GeneratedItems): when nothing was generated (and
// nothing failed), why (no rules in the library, no material of a
// transport class, no weights, no distances, an item that could not be
// placed).
using SiteTransportResult = GeneratedItems;

// Runs on the session's current unit; nothing happens without an open
// project, a current unit or a quota library. No active rule (no rule of a
// material class the unit uses): nothing changes.
SiteTransportResult gensitetransport(project::ProjectSession& session);

// What the command tells after a run: generatednotice of 工地运输定额
// ("已生成工地运输定额N条，放在…之下。", or "没有生成工地运输定额：" and why);
// empty when there was nothing to work on or the run failed (the failure
// was told).
QString sitetransportnotice(const SiteTransportResult& result);

}  // namespace gj::tools
