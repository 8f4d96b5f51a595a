#pragma once
// Folder sheet/: the item sheets 1, 10 and 19: layout and loading, row
// insertion, code entry, cell edits and quantities, row deletion and the
// repair of orphaned rows (row_delete.h), copy, cut and paste of rows
// (row_clipboard.h, row_details.h), moving, merging and the chapter sort
// (row_order.h), undo of cell edits (undo_edit.h), the market-price pick
// list (market_price_pick.h, forms/frmscdj), detail grids, bill codes, the
// sheet order and relinking, and the events of the project window's grids
// (grid_events.h: row/column change, keys, mouse, cell buttons;
// forms/grid_events applies their results to the window; after_edit.h: the
// end of a cell edit, with the branches of the information and detail
// grids in detail_edits.h, of the fee, resource and summary grids in
// fee_edits.h, and a pick from a cell's list in item_fee_choice.h). Calls calc/
// (pricing, roll-up, fee rows,
// quantities), prices/ (price list), conversions/ (conversion lists),
// libraries/ and project/ directly; the dialogs through
// row_engine_services.h. The lower tab pages of
// a row: lower_tabs.h (seletab), bill_features.h, conversion_panel.h.
//
// Services of the sheets that the project window and other parts call:
// deleting an item row with its detail records, giving sheet 19 a layout
// before a unit is loaded, the outline of sheet 1 in the library list,
// relinking quota rows to their bills and writing the sheet order back.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "platform/db/database.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Row kinds whose rows own resources, conversions, item fees, quantity
// lines and mix contents.
inline const QString kKindsWithDetails = QStringLiteral("子目估价人工材料机械主材设备配合比");

// The tables of a row's detail records, each keyed by the row's id.
inline const QStringList kDetailTables = {QStringLiteral("hlb"), QStringLiteral("hsb"),   QStringLiteral("gcf"),
                                          QStringLiteral("gcl"), QStringLiteral("cjhlb"), QStringLiteral("tznr")};

// deleterow(flag, id, lb): deletes the detail records of a tjb row (every
// table of kDetailTables, whatever the row's kind `lb`), then the row
// itself, raising the project's mark of used ids (common::keeptjbid) so the
// id is never given again. With flag "-1" the row stays and its amounts
// are set to 0: the Double fields that follow the first eight fields of the
// row's documented order, chosen by name. An empty or non-numeric id does
// nothing. Runs in the caller's transaction; throws db::DbError.
void deleterow(db::Database& db, const QString& flag, const QVariant& id, const QString& lb);

// Makes sure sheet 19 has layout rows in bg (made from sheet 1's columns up
// to col 14, in column order, and seven columns of its own), then loads the current
// unit (project::loadxm). The pricing mode and text are not used.
void setjjlb(project::ProjectSession& session, int pricingmode, const QString& sorttext);

// filloutlinegrid: the library list mstj(2) shows the headings, bills and
// notes of sheet 1 of the current unit (no top rows) with a tick box each,
// at outline level lbid - 1; headings in their level colour without price.
void filloutlinegrid(project::ProjectSession& session);

// relinkquotas: every row of the unit's sheets (1, then 10, then 19, in
// grid order) gets the number of the bill it belongs to in id1 and that
// bill's quantity in xs, and syid its grid row; then the unit tree's totals
// are rolled up. One transaction; a failure is rolled back and reported.
// numberbills is the same without the roll-up: a save and the unit left
// store the bills' numbers and quantities in the order the sheets show,
// whatever rows were inserted, moved or retyped since. The unit's rows are
// read again only when the sheets hold other rows, in another order or of
// another kind than at the last numbering of the unit, or a bill's
// quantity was typed since.
void relinkquotas(project::ProjectSession& session);
void numberbills(project::ProjectSession& session);

// savesheetorder(mode): writes the order and tree of the grids into tjb:
// syid (grid row), dwxs (parent: the last row of the level above; a
// resource row keeps its item's parent), lbid (outline level), fbid (the
// enclosing 单项) and, in unit-price mode, dxid (ordinal of the 单项 in its
// sheet). Mode 0 sheets 1, 10 and 19; 1 sheet 1; other values sheet 10.
// One transaction: on a failure nothing is written, the message is shown
// and false comes back.
bool savesheetorder(project::ProjectSession& session, int mode);

// The order fields of the current unit's rows, as a whole sheet order
// (mode 0) or relinkquotas last read them, are kept for the next whole
// sheet order, which then reads again only the rows changed since; it
// reads them all when a change may have gone unseen. keptorderusable:
// whether the next one starts from the kept rows. forgetkeptorder lets
// them go (and what numberbills watches), and stops watching the window's
// project database.
bool keptorderusable(const project::ProjectSession& session);
void forgetkeptorder(const project::ProjectSession& session);

}  // namespace gj::sheet
