/*
 * Completes typed codes and moves the cursor after an entry in the project window's grids. Bill
 * codes are extended from the grid text alone, while placing a bill or filling a composition line
 * writes data, reprices the row and then rolls the sheet up, in that order, so that the totals see
 * the new price. Grid rows are tied to tjb by gridrowid, and a reload can change row numbers, so
 * rows are found again by id. session.currowid follows the cursor, and session.lastentryrow
 * remembers the row whose entry is still to be followed by a new one.
 */
#include "sheet/code_completion.h"

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/summary_prices.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"

namespace gj::sheet {

namespace {

const QString kBill = QStringLiteral("清单");
const QString kQuota = QStringLiteral("子目");
const QString kEstimate = QStringLiteral("估价");
const QString kMainMaterial = QStringLiteral("主材");

bool issheet(int g) { return g == 1 || g == 10 || g == 19; }

// Data starts at row 2; rows 0 and 1 are not item rows.
bool datarow(const grid::GridData& g, int row) { return row >= 2 && row < g.rowCount(); }

}  // namespace

QString completebillcode(const grid::GridData& grid, int row, QString code) {
    if (code.size() <= 3) {
        // Searches upwards for the nearest bill. With 010101001 above, 12 becomes 010101012 and a
        // non-numeric code becomes 010101001. Without a bill above, the short code is returned as
        // typed.
        for (int r = row - 1; r >= 2; --r) {
            if (grid.text(r, 3) != kBill) continue;
            if (!num::isNumeric(code)) code = QStringLiteral("1");
            code = grid.text(r, 2).left(6) + code.rightJustified(3, QLatin1Char('0'));
            break;
        }
    }
    // Lengths are tested after the step above, so a code completed to nine characters passes
    // unchanged, as do codes of five, seven or eight. 0101 becomes 010101001.
    if (code.size() == 4)
        code += QStringLiteral("01001");
    else if (code.size() == 6)
        code += QStringLiteral("001");
    else if (code.size() > 9)
        code = code.left(9);
    return code;
}

BillPlace billplace(project::ProjectSession& session, const grid::GridData& grid, int row) {
    BillPlace place;
    if (!session.projectdb || !datarow(grid, row)) return place;
    int ref = grid.parentNode(row);
    // Looks one level further up at most; if the grandparent is no bill either, the row's own
    // place is used.
    if (ref >= 0 && grid.text(ref, 3) != kBill) ref = grid.parentNode(ref);
    const int source = ref >= 0 && grid.text(ref, 3) == kBill ? ref : row;
    const qint64 id = gridrowid(grid, source).value_or(0);
    db::Recordset r =
        session.projectdb->query(QStringLiteral("SELECT dwxs, lbid FROM tjb WHERE id = ?"), {id});
    if (r.eof()) return place;
    place.found = true;
    place.dwxs = r.field(0).toLongLong();
    place.lbid = r.field(1).toInt();
    return place;
}

void movebilltoplace(project::ProjectSession& session, int gridindex, qint64 id, const BillPlace& place,
                     const QString& typed) {
    db::Database& db = *session.projectdb;
    const QVariant unit = session.curunit ? QVariant(*session.curunit) : QVariant();
    // The number is taken before the row is updated. With 7 as the highest it gives 8; with no
    // bill yet, max is null, counts as 0 and gives 1.
    const qint64 number =
        db.scalar(QStringLiteral("SELECT max(id1) FROM tjb WHERE bg = ? AND lb = '清单' AND glid = ?"),
                  {session.cursheet, unit})
            .toLongLong() +
        1;
    db.execute(QStringLiteral("UPDATE tjb SET dwxs = ?, delb = 2, lbid = ?, id1 = ? WHERE id = ?"),
               {place.dwxs, place.lbid, number, id});
    // A full 12-character code is kept as typed and replaces the code the row was filled with.
    if (typed.size() == 12) db.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {typed, id});
    for (const char* table : {"hlb", "hsb", "gcf", "cjhlb"})
        db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id});
    // Priced only after the old resources are deleted, so they no longer count in the price.
    calc::pricerow(session, id, 5);
    calc::rollupsheet(session, 4);
    // The row now stands beside another bill: the sheet is laid out again
    // and the cursor put back on it.
    grid::GridData* grid = session.window.mstj(gridindex);
    // Without an open grid the database work is complete, but cursor and currowid stay as they
    // were.
    if (!grid) return;
    loadsheet(session, *grid, gridindex, 0);
    for (int r = 2; r < grid->rowCount(); ++r) {
        if (gridrowid(*grid, r).value_or(0) == id) {
            grid->setCurrentCell(r, 2);
            break;
        }
    }
    session.currowid = id;
}

bool compositioncode(project::ProjectSession& session, int gridindex, int row) {
    if (gridindex != 4 && gridindex != 5) return false;
    grid::GridData* grid = session.window.mstj(gridindex);
    db::Database* quotas = session.libraries.quotalibdb.get();
    // Columns 0 to 5 are read or written below, hence the minimum of six; column 8 has its own
    // test.
    if (!grid || row < grid->fixedRows() || row >= grid->rowCount() || grid->colCount() < 6 || !quotas ||
        !quotas->isOpen() || !session.projectdb)
        return false;
    // Move to column 2 and back: the edit is committed.
    grid->setCurrentCell(row, 2);
    grid->setCurrentCell(row, 0);
    const QString code = grid->text(row, 0).trimmed();
    if (code.isEmpty()) return false;
    db::Recordset r = quotas->query(
        QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj, scdj FROM cjb WHERE cjid = ? LIMIT 1"), {code});
    if (r.eof()) return false;
    // Grid 5 shows the mix of grid 4's current line: its contents are saved
    // before the line changes.
    if (gridindex == 5) prices::savemixgrid(session);
    grid->setText(row, 1, r.text(QStringLiteral("mc")));
    grid->setText(row, 2, r.text(QStringLiteral("xhgg")));
    grid->setText(row, 3, r.text(QStringLiteral("dw")));
    grid->setText(row, 4, num::plainText(r.number(QStringLiteral("dedj"))));
    grid->setText(row, 5, num::plainText(r.number(QStringLiteral("scdj"))));
    if (grid->colCount() > 8) grid->setText(row, 8, QStringLiteral("替换:"));
    // The item row is repriced only when the sheet's cursor is on a data row; the roll-up runs in
    // either case.
    if (grid::GridData* sheet = session.window.mstj(session.cursheet);
        sheet && datarow(*sheet, sheet->currentRow()))
        calc::pricerow(session, *sheet, sheet->currentRow(), 1);
    calc::rollupsheet(session, 4);
    return true;
}

// Works in three stages: price or next row, then the code editor if the row reached has no code,
// then the fixed column steps. The later stages read the current row again because the first may
// have moved it.
void moveon(project::ProjectSession& session, int gridindex, int row, int col) {
    grid::GridData* grid = session.window.mstj(gridindex);
    if (!issheet(gridindex) || !grid || !datarow(*grid, row)) return;
    const QString kind = grid->text(row, 3);
    if ((col == 7 || col == 8) && kind == kMainMaterial) {
        grid->setCurrentCell(row, 9);
        grid->startEdit(row, 9);
        // Remembered so that the row still counts as just entered after the price editor has been
        // opened.
        session.lastentryrow = row;
        return;
    }
    if (col == 7 || col == 8 || (col == 9 && (kind == kMainMaterial || kind == kEstimate))) {
        // A bill, a main material or a row without price goes to the price
        // (an unpriced 估价 is given its price before the next row opens).
        if (kind == kBill || kind == kMainMaterial || grid->text(row, 9).isEmpty()) {
            // A row that already has its price keeps the cursor where it is; only an empty price
            // cell draws it to column 9.
            if (grid->text(row, 9).isEmpty()) grid->setCurrentCell(row, 9);
        } else {
            const bool last = row == grid->rowCount() - 1;
            const bool justentered = !session.window.replacemode && session.lastentryrow == row;
            if (justentered || last || (!grid->text(row, 4).isEmpty() && kind == kEstimate)) {
                // Cleared so that a second Enter on this row does not count as a new entry; 0 is
                // never a data row, so it can mean none.
                session.lastentryrow = 0;
                grid->setColComboList(2, QString());
                if (!last && grid->text(row + 1, 3) == kQuota && !grid->text(row + 1, 2).isEmpty()) {
                    // The rows below are entered already: on to the code of
                    // the last of the row's siblings.
                    int sibling = grid->nodeOf(row);
                    // Follows the sibling links to the end; if the row has no node, the loop does
                    // not run and the cursor stays on the row itself.
                    for (int next = sibling; next >= 0; next = grid->nextSibling(next)) sibling = next;
                    grid->setCurrentCell(sibling >= 0 ? sibling : row, 2);
                    // Set here because the early return skips the update at the end of the
                    // function.
                    session.currowid = gridrowid(*grid, grid->currentRow()).value_or(0);
                    return;
                }
                insertrow(session, kKindQuota, gridindex);
            } else {
                grid->setCurrentCell(row + 1, grid->currentCol());
            }
        }
        const int current = grid->currentRow();
        if (datarow(*grid, current) && grid->text(current, 2).isEmpty()) {
            grid->setCurrentCell(current, 2);
            grid->startEdit(current, 2);
        }
    }
    const int current = grid->currentRow();
    switch (col) {
    case 2:
        grid->setEditable(true);
        // A row without a name goes to the name in column 4 first; a named one goes straight to
        // the quantity in column 8.
        grid->setCurrentCell(current, grid->text(current, 4).isEmpty() ? 4 : 8);
        break;
    case 4:
        grid->setCurrentCell(current, 5);
        break;
    case 5:
        grid->setCurrentCell(current, 7);
        break;
    default:
        break;
    }
    if (datarow(*grid, grid->currentRow())) session.currowid = gridrowid(*grid, grid->currentRow()).value_or(0);
}

}  // namespace gj::sheet
