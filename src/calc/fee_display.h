#pragma once
// The fee grids of the project window filled from the current unit's
// tables: the measure and other-item tables in grid 11 (xscsb), the fee
// summary in grid 13 (xsjfb), the project summary in grid 18 (xsxmb); and
// the outline of a fee grid loaded from an older file, read from the
// numbering of its labels (outlinebynumbering).
//
// Each grid gets caption rows from its column layout (bg rows 11 … 14, 18,
// 20; captions split at "-" into an upper and a lower row) above the hidden
// field-name row, then one outline row per table row in LayerID order with
// the row number in column 0 and the row key in the last column. Formula
// and rate cells are painted as input cells (light yellow), rows by their
// kind or level (setrowcolour). What a person does not need to see (ids,
// LayerID, keys) is hidden.
//
// The six measure and other-item tables have no key column of their own:
// their grid rows carry the table row's rowid as key ("stid").
#include <QColor>
#include <QString>
#include <QStringList>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// The colour of formula and rate cells (input cells).
QColor feeratecolour();

// The caption rows of a fee grid over its hidden field-name row: captions
// for columns 1 … ("序号" over column 0), in two rows (upper and lower,
// merged where equal) when one is split at "-". The data rows go; the
// fill writes the field names into the last fixed row.
void feegridcaptions(grid::GridData& grid, const QStringList& captions);

// xscsb: the measure or other-item table `table` (one of the six names, or
// "1".."6" in feetablekind numbering; anything else shows nothing) in grid
// 11, 22 columns: row number, bl, mc, dw, lb, gs, gs1, fl, gcl, dj, je, rgf,
// clf, jxf, glf, lr, hj, note, st, id, LayerID, key. Columns are shown by
// the layout of the current feetablekind.
void xscsb(project::ProjectSession& s, const QString& table);
// The table xscsb last showed in `grid` (one of the six names); empty when
// it showed none.
QString feetableshown(const grid::GridData& grid);

// xsjfb: fee summary file `file` (hzb rows with syid = file) in grid 13:
// row number, bl, mc, gs, gs1, fl, je, hj, note, st, id, LayerID, stid;
// st, id, LayerID and stid hidden; rows with a rate (but the last) in the
// level-2 colour.
void xsjfb(project::ProjectSession& s, int file);

// xsxmb: the project summary (xmb) in grid 18 with the columns of layout 20
// (bg rows bgid 20 with gs, not hidden, by col; each gs a field of xmb or
// arithmetic of its fields and the registered functions), else the fixed
// list syid, mc, gs, lb, jzf, sbf, azf, qsf, je, hj, note, id; then LayerID
// and stid, hidden. A layout column whose expression is refused shows empty
// and is named once to the user. Returns the refused columns ("gs: why").
QStringList xsxmb(project::ProjectSession& s);

// outlinebynumbering: a grid loaded from a file without outline gets a
// hidden fixed row below its fixed rows (the field-name row) and every data
// row an outline level from the label in column 1: empty 1; a Chinese
// numeral 一 … 十 first: 1; a digit first: 1 before any Chinese-numbered
// heading (and from then on for every digit label), else 2, plus 1 for a
// bracket and 1 more for a point; any other label the level of the row
// before (0 for the first).
void outlinebynumbering(grid::GridData& grid);

}  // namespace gj::calc
