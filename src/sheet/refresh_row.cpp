#include "sheet/refresh_row.h"

#include <QHash>
#include <QStringList>
#include <map>

#include "calc/fee_program.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_select.h"

namespace gj::sheet {

std::optional<qint64> gridrowid(const grid::GridData& grid, int row) {
    if (row < 0 || row >= grid.rowCount() || grid.colCount() < 1) return std::nullopt;
    bool ok = false;
    const qint64 id = grid.text(row, grid.colCount() - 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

namespace {

// The styles of a refreshed row by its kind (as its cells now show it) and
// its level; a material or equipment row takes its level from the row above.
void stylerow(project::ProjectSession& session, grid::GridData& grid, int target, int lbid, int sheet) {
    const int last = grid.colCount() - 1;
    const QString kind = grid.colCount() > 3 ? grid.text(target, 3) : QString();
    int level = lbid;
    if (!kRefreshItemKinds.contains(kind)) {
        detail::headingcleanup(session, grid, target, sheet);
        if (last >= 2) grid.setBackColor({target, 2, target, last}, detail::rowcolour(lbid <= 5 ? lbid : 5));
        if (lbid <= 3 && grid.colCount() > 4) grid.setBold(grid::CellRange::cell(target, 4), true);
    } else {
        if (kind == QStringLiteral("清单") && last >= 2)
            grid.setBackColor({target, 2, target, last}, detail::rowcolour(5));
        if (QStringLiteral("主材设备").contains(kind)) {
            const int above = target - 1;
            if (above >= grid.fixedRows()) {
                const bool besides = QStringLiteral("人工材料机械配合比主材设备").contains(grid.text(above, 3));
                level = besides ? grid.outlineLevel(above) : grid.outlineLevel(above) + 1;
            } else {
                level = lbid + 1;
            }
            if (last >= 2)
                grid.setForeColor({target, 2, target, last},
                                  detail::rowcolour(kind == QStringLiteral("主材") ? 6 : 7));
        }
        detail::feefilerule(grid, target);
    }
    const QImage icon = detail::rowicon(lbid);
    if (!icon.isNull()) grid.setPicture(grid::CellRange::cell(target, grid.outlineCol()), icon);
    grid.setNode(target, true, level);
}

// A row's cells as its read took them, kept past the read: the bytes of
// a text or blob are copied, as the read's own go with its next step.
struct HeldCells {
    std::vector<db::Query::Cell> cells;
    std::vector<QByteArray> bytes;

    void take(const db::Query& q, int count) {
        cells.resize(size_t(count));
        bytes.resize(size_t(count));
        q.cells(0, count, cells.data());
        for (size_t k = 0; k < cells.size(); ++k) {
            db::Query::Cell& c = cells[k];
            if (c.kind != db::Query::Cell::Text && c.kind != db::Query::Cell::Blob) continue;
            bytes[k] = c.bytes.toByteArray();
            c.bytes = bytes[k];
        }
    }
};

// A whole number as QVariant::toLongLong reads the cell's value.
qint64 wholeof(const db::Query::Cell& c) {
    if (c.kind == db::Query::Cell::Integer) return c.integer;
    if (c.kind == db::Query::Cell::Null) return 0;
    return c.value().toLongLong();
}

// The select's columns written over grid row `row` as detail::fillrow
// writes their values in refresh mode, without a QVariant per cell: a
// column the select cannot read keeps its cell, an empty value empties it,
// a Yes/No column sets its tick box, a number is written as its value, and
// from grid column 9 on a value whose text is "0" shows empty.
void fillheld(grid::GridData& grid, int row, const std::vector<db::Query::Cell>& cells, const SheetSelect& select) {
    using Cell = db::Query::Cell;
    for (int k = 0; k < select.size(); ++k) {
        const int col = k + 1;
        if (col >= grid.colCount()) break;
        if (select.isBad(k)) continue;
        const Cell& c = cells[size_t(k)];
        if (c.kind == Cell::Null || (c.kind == Cell::Text && c.bytes.isEmpty())) {
            grid.setText(row, col, QString());
            continue;
        }
        if (select.yesno.value(k)) {
            grid.setCheck(grid::CellRange::cell(row, col),
                          wholeof(c) == 0 ? grid::CheckState::Cleared : grid::CheckState::Ticked);
            continue;
        }
        const bool money = k > 7;
        switch (c.kind) {
            case Cell::Real:
                if (money && c.real == 0)
                    grid.setText(row, col, QString());
                else
                    grid.setNumber(row, col, c.real);
                break;
            case Cell::Integer:
                if (money && c.integer == 0)
                    grid.setText(row, col, QString());
                else
                    grid.setInteger(row, col, c.integer);
                break;
            case Cell::Text:
                if (money && c.bytes == QByteArrayView("0"))
                    grid.setText(row, col, QString());
                else
                    grid.setUtf8(row, col, c.bytes);
                break;
            default:
                grid.setText(row, col, detail::newcelltext(c.value(), k, select));
                break;
        }
    }
}

}  // namespace

void refreshrow(project::ProjectSession& session, grid::GridData& grid, int& row, qint64 id) {
    if (!session.projectdb || !session.projectdb->isOpen() || grid.colCount() < 1) return;
    int target = row;
    if (target < 0) {
        target = grid.findRow(QString::number(id), 2, grid.colCount() - 1);
        if (target < 0) return;
        row = target;
    }
    if (target >= grid.rowCount()) return;

    const int sheet = session.cursheet;
    const SheetSelect select =
        compileselect(*session.projectdb, session.sheetfieldlists[size_t(calc::sheetkind(sheet))]);
    if (select.isEmpty()) return;
    // The select read in place, its prepared statement kept by the
    // database from one row to the next. The first record is the row's, as
    // a recordset of the same select shows it first; the read goes to its
    // end before the row is filled, so a read that fails anywhere leaves
    // the row as it was.
    HeldCells held;
    bool found = false;
    try {
        forsheetrows(*session.projectdb, select, {QStringLiteral("lbid")}, QStringLiteral("id = ?"), {id}, {},
                     [&](const db::Query& q) {
                         if (found) return;
                         found = true;
                         held.take(q, select.size() + 1);
                     });
    } catch (const db::DbError&) {
        return;  // the row keeps its cells
    }
    if (!found) return;
    fillheld(grid, target, held.cells, select);
    const int lbid = int(wholeof(held.cells[size_t(select.size())]));
    stylerow(session, grid, target, lbid, sheet);
}

void refreshgridrows(project::ProjectSession& session, grid::GridData& grid, const QList<std::pair<int, qint64>>& rows) {
    if (!session.projectdb || !session.projectdb->isOpen() || grid.colCount() < 1 || rows.isEmpty()) return;
    const int sheet = session.cursheet;
    const SheetSelect select =
        compileselect(*session.projectdb, session.sheetfieldlists[size_t(calc::sheetkind(sheet))]);
    if (select.isEmpty()) return;
    // The ids are whole numbers of ours: written into the statement, they
    // keep the read to those rows.
    QHash<qint64, QList<int>> targets;
    QStringList ids;
    for (const auto& [r, id] : rows) {
        if (r < 0 || r >= grid.rowCount()) continue;
        if (!targets.contains(id)) ids << QString::number(id);
        targets[id].append(r);
    }
    if (ids.isEmpty()) return;
    std::map<int, int> levels;  // grid row -> level read, for the rows the read found
    try {
        forsheetrows(*session.projectdb, select, {QStringLiteral("lbid"), QStringLiteral("id")},
                     QStringLiteral("id IN (") + ids.join(QLatin1Char(',')) + QStringLiteral(")"), {}, {},
                     [&](const db::Query& q) {
                         const auto it = targets.constFind(q.value(select.size() + 1).toLongLong());
                         if (it == targets.constEnd()) return;
                         for (int r : *it) {
                             detail::fillrow(grid, r, [&q](int k) { return q.value(k); }, select, true);
                             levels[r] = int(q.value(select.size()).toLongLong());
                         }
                     });
    } catch (const db::DbError&) {
        // Row by row: each row whose read fails keeps its cells.
        for (const auto& [r, id] : rows) {
            int target = r;
            if (r >= 0) refreshrow(session, grid, target, id);
        }
        return;
    }
    // Styled top down: a material row's level follows the row above it.
    for (const auto& [r, lbid] : levels) stylerow(session, grid, r, lbid, sheet);
}

}  // namespace gj::sheet
