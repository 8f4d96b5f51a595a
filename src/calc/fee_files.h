#pragma once
// The fee-file lists of a unit project (fylist): the sub-item fee programs
// beside the fee-program grid, the drop-down list of the sheets' fee-file
// column, and the fee summary files of the fee-summary tab, which always
// start with the default summary "默认取费" (id 0).
#include <QList>
#include <QString>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

struct FeeFileItem {
    QString name;  // fylist.mc
    QString id;    // fylist.id as the lists and tjb.fy hold it
    bool operator==(const FeeFileItem&) const = default;
};

struct FeeFileLists {
    // fylist rows with lb <> -1, by id.
    QList<FeeFileItem> programs;
    // "0\t不取费|" then "id\tmc|" per program; empty without programs (the
    // sheets then keep the list they have).
    QString sheetdropdown;
    // "默认取费" (renamed by an lb -1 row with id 0), then the other lb -1
    // rows by id.
    QList<FeeFileItem> summaries;
};

// The lists of `unit`. A project without the table gives only the default
// summary item.
FeeFileLists feefilelists(db::Database& db, qint64 unit);

// The id text of an fylist number: 1 for 1.0, 2.5 as it is.
QString feefileid(double id);

// xszjb: sub-item fee program `fy` ("0": the program of the current sheet)
// of the current unit in the fee-program grid (mstj 6): mc1, mc, gs, note,
// fl1..fl4, je, dh, dh1, st, row (hidden), LayerID, stid, the rates coloured
// as input cells. Returns the program's name, or "没有找到子目取费文件" when
// the unit has no such fylist row.
QString xszjb(project::ProjectSession& s, const QString& fy);

// loadfylist engine part: gives the sheet grids 1 and 10 the drop-down list
// of column 6 (when the unit has programs), shows curfeefile in grid 6 and
// returns the lists for the window to show.
FeeFileLists loadfylist(project::ProjectSession& s);

}  // namespace gj::calc
