#pragma once
// The two price-analysis files of the bid-evaluation export: every bill
// item (…_BQItemPriceAnalysis.xml) and every row under a bill item
// (…_BQNormItemPriceAnalysis.xml) taken apart into the lines of its fee
// program, with the resources it consumes. Both carry the units of the
// third level of the project tree that the main file carries, directly
// under the root.
#include <QString>

#include "exchange/bidxml/xml_tree.h"

namespace gj::db {
class Database;
}

namespace gj::exchange {

class BidResources;
struct BidTree;

// What the analyses take from the project window rather than its tables.
struct AnalysisSettings {
    QString regionclass;  // the project's 地区类别 setting (AreaKind)
    QString totalfmt;     // number format of totals ("0.00"): the amounts per unit
};

// Each made into a sink as it is read, or made as a tree; all throw
// db::DbError when the project cannot be read.
void writeitemanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                       const AnalysisSettings& settings, XmlSink& sink);
void writenormanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                       const AnalysisSettings& settings, XmlSink& sink);
XmlElement itemanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                        const AnalysisSettings& settings);
XmlElement normanalysis(db::Database& db, const BidResources& resources, const BidTree& tree,
                        const AnalysisSettings& settings);

}  // namespace gj::exchange
