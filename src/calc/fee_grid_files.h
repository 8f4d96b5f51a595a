#pragma once
// Fee grid files: a sub-item fee program (grid 6), a fee file's summary
// (grid 13), a measure or other-item table (grid 11) or a project summary
// (grid 18) saved whole to a side file, so a cost engineer can carry it to
// another project; the program ships such files as templates. The files are
// whole-grid files (platform/grid/grid_file.h).
//
// feegridfilekinds() describes the five kinds once, for the commands that
// save and open them: extension, folder, grid, the kind number openfilename
// takes, dialog filter and titles. feegridfile() finds a name chosen in a
// fee-file combo inside its folder.
//
// How a command opens a file of one of these kinds:
//   1. load the file into the kind's grid with grid::loadGridFile (or copy
//      a preview grid in with grid::copyGrid; no temporary file is needed);
//   2. call openfilename(session, kind.kind).
// loadfeegridfile() does both, for callers that need nothing in between.
//
// openfilename stores the loaded grid into the table behind it for the
// current unit (older fee-program and summary layouts converted on the way)
// and recalculates. The old rows are replaced in one transaction: when any
// part of the store fails nothing changes, the grid shows the table as it
// was and the failure is told.
#include <QList>
#include <QString>
#include <optional>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

struct FeeGridFileKind {
    QString extension;  // without the point: "vxzj"
    QString content;    // what the file holds, for people
    QString folder;     // under the program folder
    // .vxjf: the subfolder of `folder` named by the window's quota library
    // comes first.
    bool libraryfolder = false;
    int grid = 0;       // mstj(grid) it is saved from and loaded into
    int kind = 0;       // openfilename(kind)
    QString filter;     // "caption|*.ext|", as filedialog takes it
    QString savetitle;
    QString opentitle;
};

// .vxzj, .vxjf, .vxcs, .vxqt, .xmb, in that order.
const QList<FeeGridFileKind>& feegridfilekinds();
// The kind of an extension ("vxjf", ".VXJF") or of a file name
// ("a.vxjf"); null for any other.
const FeeGridFileKind* feegridfilekind(const QString& extensionorfile);
// The kind a grid is saved to: 6 .vxzj, 13 .vxjf, 18 .xmb, 11 .vxcs while
// the measure table is shown (feetablekind 1), else .vxqt; null for other
// grids.
const FeeGridFileKind* feegridfilekindofgrid(int grid, int feetablekind);

// The folder the kind's dialogs start in: its folder under the program
// folder; for .vxjf the subfolder named `libraryname` when it holds a
// .vxjf file. None when the folder name cannot be used.
std::optional<QString> feegridfolder(const FeeGridFileKind& kind, const QString& libraryname = {});
// A name chosen in a combo: the file "<name>.<extension>" in the kind's
// folder (.vxjf: in the library's subfolder first). None when the name is
// not a plain file name (empty, a separator, "." or "..") or no such file
// exists.
std::optional<QString> feegridfile(const FeeGridFileKind& kind, const QString& name,
                                   const QString& libraryname = {});

// Why a grid loaded for `kind` is refused: its columns are those of
// another kind of fee grid (its row of field names, or a fee program's
// rates, tell which); none when they fit or nothing tells.
std::optional<QString> foreigncolumns(const grid::GridData& g, int kind);

// openfilename: stores the grid of `kind` just loaded from a file into its
// table for the current unit; any other kind does nothing.
//  1  grid 6 into zjb, fee program curfeefile (0: the current sheet's own
//     program). Three layouts are told apart by the header (the two top
//     rows): "费用金额" an older one with amounts (formulas and cost codes
//     converted, rows 单价 and 材机系数调整 added, a calculation order
//     shown in the grid only), "顺序" or an outline the current one, else the
//     oldest. Then the program is shown (xszjb), feetablesdirty set, the
//     file marked "修改" and the classes of the window's class and
//     capacity-and-voltage boxes applied (changelb scope 1).
//  3  grid 11 into the table of feetablekind, whatever the file held; the
//     table recalculated and shown.
//  5  grid 13 into hzb, summary file feesummaryfile; the project class
//     applied (changelb scope 2); hzb recalculated and shown.
//  6  grid 18 into xmb; a file whose top row has no "类别" has the columns
//     of the older layout and its rows get their kinds from their names
//     (normalisesummary); xmb recalculated with key "-1".
// Each grid row below the fixed rows becomes one table row, whose key goes
// into the row's last column; a file without data rows empties the table
// part. A grid whose columns are another kind's (foreigncolumns) is told,
// shown again as the table holds it, and nothing is stored. Returns whether
// the rows were stored.
bool openfilename(project::ProjectSession& s, int kind);

// Loads `path` into the grid of `kind` (keeping at least the grid's column
// count) and stores it with openfilename. A summary or table file without
// an outline gets one from its numbering first. A file the loader refuses is
// told and changes nothing. Returns whether the rows were stored.
bool loadfeegridfile(project::ProjectSession& s, int kind, const QString& path);

}  // namespace gj::calc
