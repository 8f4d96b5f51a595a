#include "sheet/undo_edit.h"

#include <QList>
#include <algorithm>
#include <array>
#include <memory>

#include "calc/fee_display.h"
#include "calc/fee_tables.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/after_edit.h"
#include "sheet/cell_edit.h"
#include "sheet/detail_grids.h"
#include "sheet/grid_events.h"
#include "sheet/refresh_row.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_snapshot.h"

namespace gj::sheet {

namespace {

constexpr int kRingSize = 11;

struct UndoEntry {
    const project::ProjectSession* window = nullptr;
    int grid = 0;
    QString table;  // grid 11: the fee table shown; empty elsewhere
    QString key;    // the row's key: the last column's text
    int col = 0;
    QString oldtext;
    // Other cells of the row the edit changed with it (column, text
    // before), taken back with it.
    QList<std::pair<int, QString>> alongside;
    // A command that replaced the sheet's rows: the rows as they were.
    std::shared_ptr<const SheetSnapshot> rows;
};

struct Rings {
    std::array<QList<UndoEntry>, 7> rings;
    bool restoring = false;  // an undo is writing a cell: nothing is recorded
};

Rings& rings() {
    static Rings r;
    return r;
}

int ringof(int grid) {
    switch (grid) {
        case 1: return 0;
        case 10: return 1;
        case 6: return 2;
        case 9: return 3;
        case 11: return 4;
        case 13: return 5;
        case 19: return 6;  // replaced rows only: its cell edits are not kept
        default: return -1;
    }
}

QString tableof(const project::ProjectSession& s, int grid) {
    return grid == 11 ? auxtableofgrid(s, 11) : QString();
}

void record(project::ProjectSession& s, int grid, int row, int col, QList<UndoEntry>& ring) {
    const grid::GridData* g = s.window.mstj(grid);
    if (!g || grid == 19) return;
    // The edited cell, which is not always the current one: an editor
    // closed by a click elsewhere commits after the cursor has moved.
    if (row < 0 || col < 0) {
        row = g->currentRow();
        col = g->currentCol();
    }
    if (row < g->fixedRows() || row >= g->rowCount() || col < 0 || col >= g->colCount()) return;
    const QString key = g->text(row, g->colCount() - 1).trimmed();
    if (key.isEmpty()) return;  // a row without key cannot be found again
    ring.append({&s, grid, tableof(s, grid), key, col, s.editoldtext, {}, {}});
    while (ring.size() > kRingSize) ring.removeFirst();
}

// Sheets 1 and 10: the old text back into the row, with what the edit of
// that column did after storing it.
void restoresheetcell(project::ProjectSession& s, grid::GridData& g, int grid, int row, int col, const QString& old) {
    const qint64 id = gridrowid(g, row).value_or(0);
    s.cursheet = grid;
    g.setCurrentCell(row, col);
    db::Database& db = *s.projectdb;
    db::Transaction t(db);
    try {
        if (col == 7) {
            setrowquantity(s, g, old, 7);
        } else if (col == 8) {
            // The cell shows the quantity in the item's unit; a typed one is
            // read in the base unit unless option 16 says otherwise.
            QString unit = g.text(row, 5);
            const double f = common::unitfactor(unit);
            const bool base = s.optionflags[16] == 0 && f != 1;
            setrowquantity(s, g, base ? num::plainText(num::val(old) * f) : old, 8);
        } else if (col == 6) {
            // The fee file goes back into the row, which storing it marked
            // for pricing: the roll-up of the row prices it by that file and
            // totals what stands above it at once, as typing the file does.
            g.setText(row, col, old);
            applycelledit(s, g, grid, id, col, old);
            calc::rolluprows(s, {id});
        } else {
            g.setText(row, col, old);
            applycelledit(s, g, grid, id, col, old);
            if (col > 6) {
                calc::pricerow(s, g, row, 1);
                calc::rollupsheet(s, 4);
            }
        }
        t.commit();
        s.sheetchanged = -1;
    } catch (const db::DbError& e) {
        t.rollback();
        int r = row;
        try {
            refreshrow(s, g, r, id);
        } catch (const db::DbError&) {
        }
        ui::tellfailure(e, kEditFailed + QLatin1Char('\n'));
    }
}

// The rows a command replaced, back as they were. Answered No, the step
// stays to be taken back later.
bool undoreplace(project::ProjectSession& s, QList<UndoEntry>& ring, const UndoEntry& e) {
    const SheetSnapshot& k = *e.rows;
    if (s.curunit != k.unit) {
        ring.append(e);
        ui::tell(undootherunit(k));
        return false;
    }
    if (ui::ask(undoreplacequestion(k), ui::Style::Question) != ui::Answer::Yes) {
        ring.append(e);
        return false;
    }
    CursorBatch batch(s);
    return restoresheetsnapshot(s, k);
}

bool undo(project::ProjectSession& s, int grid, QList<UndoEntry>& ring) {
    // Another window's entries that come up first are thrown away: they
    // cannot be taken back here.
    while (!ring.isEmpty() && (ring.last().window != &s || ring.last().grid != grid)) ring.removeLast();
    if (ring.isEmpty()) return false;
    const UndoEntry e = ring.takeLast();
    if (e.rows) return undoreplace(s, ring, e);
    grid::GridData* g = s.window.mstj(grid);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return false;
    // An edit of another measure or other-item table than the one shown:
    // that table is shown again, and its row looked for there.
    if (grid == 11 && !e.table.isEmpty() && e.table != tableof(s, grid))
        for (int kind = 1; kind <= 6; ++kind)
            if (calc::feetablename(kind) == e.table) {
                s.feetablekind = kind;
                calc::xscsb(s, e.table);
                break;
            }
    const int row = e.table == tableof(s, grid) ? g->findRow(e.key, g->fixedRows(), g->colCount() - 1) : -1;
    if (row < 0 || e.col >= g->colCount()) {
        ui::tell(kUndoRowGone);
        return false;
    }
    const QString current = g->text(row, e.col);
    if (ui::ask(undoquestion(current, e.oldtext), ui::Style::Question) != ui::Answer::Yes) return false;

    CursorBatch batch(s);
    Rings& r = rings();
    r.restoring = true;
    if (grid == 1 || grid == 10) {
        restoresheetcell(s, *g, grid, row, e.col, e.oldtext);
    } else {
        // The cells changed with it first, as they were; then the cell
        // itself as if its old text was typed back: stored, then the
        // grid's own after-edit follows.
        for (const auto& [col, text] : e.alongside)
            if (col >= 0 && col < g->colCount()) saveauxcell(s, *g, grid, QString(), QString(), row, col, text);
        g->setCurrentCell(row, e.col);
        s.editoldtext = current;
        g->setText(row, e.col, e.oldtext);
        afteredit(s, grid, row, e.col);
    }
    r.restoring = false;
    return true;
}

}  // namespace

QString undoreplacequestion(const SheetSnapshot& k) {
    if (k.shownrows == 0) return QStringLiteral("是否撤消%1，把[%2]恢复为%1前的空表？").arg(k.command, k.caption);
    return QStringLiteral("是否撤消%1，把[%2]恢复为%1前的%3行？").arg(k.command, k.caption).arg(k.shownrows);
}

QString undootherunit(const SheetSnapshot& k) {
    return QStringLiteral("要撤消的%1是在另一个单位工程中做的，请先选中该单位工程再撤消。").arg(k.command);
}

void recordreplacedrows(const project::ProjectSession& session, int grid, SheetSnapshot rows) {
    const int k = ringof(grid);
    if (k < 0 || (grid != 1 && grid != 10 && grid != 19)) return;
    QList<UndoEntry>& ring = rings().rings[size_t(k)];
    UndoEntry e;
    e.window = &session;
    e.grid = grid;
    e.rows = std::make_shared<const SheetSnapshot>(std::move(rows));
    ring.append(e);
    while (ring.size() > kRingSize) ring.removeFirst();
}

QString undoquestion(const QString& current, const QString& old) {
    return QStringLiteral("是否把[") + current + QStringLiteral("]还原为[") + old + QStringLiteral("]?");
}

bool undoedit(project::ProjectSession& session, int grid, int action, int row, int col) {
    const int k = ringof(grid);
    if (k < 0) return false;
    Rings& r = rings();
    QList<UndoEntry>& ring = r.rings[size_t(k)];
    switch (action) {
        case 0:
            if (!r.restoring) record(session, grid, row, col, ring);
            return false;
        case 1:
            ring.removeIf([&](const UndoEntry& e) { return e.window == &session; });
            return false;
        case 2:
            return undo(session, grid, ring);
        case 3:
            return std::any_of(ring.cbegin(), ring.cend(),
                               [&](const UndoEntry& e) { return e.window == &session && e.grid == grid; });
        default:
            return false;
    }
}

int undogrid(const project::ProjectSession& session) {
    return ringof(session.curgrid) >= 0 ? session.curgrid : session.cursheet;
}

bool canundo(const project::ProjectSession& session) {
    const int grid = undogrid(session);
    const int k = ringof(grid);
    if (k < 0) return false;
    const QList<UndoEntry>& ring = rings().rings[size_t(k)];
    return std::any_of(ring.cbegin(), ring.cend(),
                       [&](const UndoEntry& e) { return e.window == &session && e.grid == grid; });
}

void recordalongside(const project::ProjectSession& session, int grid, int row,
                     const QList<std::pair<int, QString>>& cells) {
    const int k = ringof(grid);
    const grid::GridData* g = session.window.mstj(grid);
    if (k < 0 || !g || row < g->fixedRows() || row >= g->rowCount() || rings().restoring) return;
    QList<UndoEntry>& ring = rings().rings[size_t(k)];
    if (ring.isEmpty()) return;
    UndoEntry& e = ring.last();
    if (e.window != &session || e.grid != grid || e.rows || e.key != g->text(row, g->colCount() - 1).trimmed()) return;
    e.alongside << cells;
}

bool undorestoring() { return rings().restoring; }

void forgetundoentries(const project::ProjectSession& session) {
    for (QList<UndoEntry>& ring : rings().rings)
        ring.removeIf([&](const UndoEntry& e) { return e.window == &session; });
}

}  // namespace gj::sheet
