#pragma once
// The main file of the Guangdong bid-evaluation export: the document whose
// root is ConstructProject, with the bid (ProjectAddiInfo, TenderInfo), the
// project tree with its totals and, under every unit project, its fee
// summary and its six tables (BQTable, MeasureTable, OtherTable,
// DayWorkTable, EmployerExamMaterial, Resource).
//
// The document is made from the stored figures as they are: nothing is
// recalculated and nothing in the project is written.
#include <QString>
#include <QVariant>
#include <vector>

#include "exchange/bidxml/xml_tree.h"

namespace gj::db {
class Database;
}

namespace gj::exchange {

class BidResources;

// A row of the project tree (gcgl) that the files carry.
struct BidTreeRow {
    int level = 0;  // 1 the project, 2 a single project, 3 a unit project (any deeper code too)
    qint64 stid = 0;
    QString syid;
    QVariant mc, lb, zj, jzf, qsf, gf, sl;
    int parent = -1;  // index of the level-1 or level-2 row it goes under; -1 for a project
};

// The rows of the project tree in outline order (by syid). A row whose
// total is 0 is left out with everything below it. A single project goes
// under its project and a unit under its single project, found by their
// codes. `refusal` names what the files cannot carry: a unit project
// directly under the project (the format writes no tables at that level),
// or a row whose upper rows are missing; the rows are then empty.
struct BidTree {
    std::vector<BidTreeRow> rows;
    QString refusal;
};
BidTree readbidtree(db::Database& db);

// The main document made into a sink as it is read (throws db::DbError
// when the project cannot be read), and made as a tree.
void writebiddocument(db::Database& db, const BidResources& resources, const BidTree& tree, XmlSink& sink);
XmlElement biddocument(db::Database& db, const BidResources& resources, const BidTree& tree);

// A row the sheet opened under an item and the user left empty (no code,
// no name) is no item: the files leave it out. A condition on tjb rows.
inline constexpr const char* kFilledRow = "(coalesce(deh, '') <> '' OR coalesce(mc, '') <> '')";

// The root's and TenderInfo's values of gcxx (keys in any case); empty
// when the key has no row or a null value.
QString gcxxtext(db::Database& db, const QString& key);
// Whether the project is priced as a bid (xtxx 计价方式 "2"); a project
// whose settings cannot be read counts as one.
bool isbidproject(db::Database& db);

}  // namespace gj::exchange
