#include "sheet/row_delete.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <map>
#include <set>

#include "calc/fee_table_rows.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_loader.h"
#include "sheet/lower_tabs.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

namespace {

constexpr int kCodeCol = 2;
constexpr int kKindCol = 3;
constexpr int kNameCol = 4;
constexpr int kTopRow = 2;
// Above this many separate places to re-total, the sheet is rolled up once
// in full instead.
constexpr int kShortRollups = 20;

bool issheet(int grid) { return grid == 1 || grid == 10 || grid == 19; }

bool haschildren(const grid::GridData& g, int row) { return g.lastChild(row) > row; }

// The rows one deletion takes from one sheet's grid (grid rows), and their
// ids.
struct Doomed {
    std::set<int> rows;
};

struct SheetDeletion {
    project::ProjectSession& s;
    int grid;  // the sheet the command runs on
    int mode;
    std::map<int, Doomed> doomed;  // by sheet
    QList<qint64> emptied;         // row ids, each once
    QSet<qint64> seen;
    QHash<int, QHash<qint64, int>> rowsbyid;  // by sheet: id -> grid row, made when first needed

    void doom(int sheet, int row, std::optional<qint64> id) {
        doomed[sheet].rows.insert(row);
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            emptied.append(*id);
        }
    }

    int findrow(int sheet, qint64 id) {
        auto it = rowsbyid.find(sheet);
        if (it == rowsbyid.end()) {
            QHash<qint64, int> rows;
            if (const grid::GridData* g = s.window.mstj(sheet))
                for (int r = kTopRow + 1; r < g->rowCount(); ++r)
                    if (const auto rid = gridrowid(*g, r)) rows.insert(*rid, r);
            it = rowsbyid.insert(sheet, rows);
        }
        return it->value(id, -1);
    }
};

// Steps 2 to 4: the first row of the range; nullopt when the user declined
// or the row may not go.
std::optional<int> rangestart(const grid::GridData& g, int mode, int r) {
    if (mode == 2) return r + 1;
    const QString kind = g.text(r, kKindCol);
    const QString name = g.text(r, kNameCol);
    if (haschildren(g, r)) {
        const ui::Answer a = ui::ask(deletechildrenquestion(name, kind), ui::Style::YesNoCancel);
        if (a == ui::Answer::Cancel) return std::nullopt;
        // The sheet's top row stays: No on it deletes only what is below it.
        if (a == ui::Answer::Yes || r == kTopRow) return r + 1;
        return r;
    }
    if (r == kTopRow) {
        ui::tell(kCannotDeleteRow, ui::Style::Exclamation);
        return std::nullopt;
    }
    if (ui::ask(deleterowquestion(name, kind), ui::Style::QuestionExclamation) != ui::Answer::Yes)
        return std::nullopt;
    return r;
}

// Step 6: the walk from the end of the range up to its start, asking about
// linked rows and unit rows and marking what goes.
void walk(SheetDeletion& del, const grid::GridData& g, int start, int end) {
    db::Database& db = *del.s.projectdb;
    std::optional<bool> linked;  // the answer that holds for the rest of the walk
    for (int i = end; i >= start; --i) {
        const std::optional<qint64> id = gridrowid(g, i);
        QList<QPair<qint64, int>> links;  // id, bg
        if (id) {
            for (db::Recordset rs = db.query(QStringLiteral("SELECT id, bg FROM tjb WHERE tz = ?"), {QString::number(*id)});
                 !rs.eof(); rs.moveNext())
                links.append({rs.field(0).toLongLong(), rs.field(1).toInt()});
            // Mode 2 asks nothing and leaves linked rows alone.
            if (!links.isEmpty() && !linked)
                linked = del.mode == 1 && ui::ask(kLinkedRowsQuestion, ui::Style::QuestionInformation) == ui::Answer::Yes;
        }
        if (del.mode == 1 && g.text(i, kKindCol) == QStringLiteral("单项") && !g.text(i, kCodeCol).trimmed().isEmpty()) {
            const bool yes = ui::ask(kUnitRowQuestion, ui::Style::QuestionExclamation) == ui::Answer::Yes;
            if (!yes) return;  // this row and those above it stay
            linked = yes;
        }
        if (linked.value_or(false)) {
            for (const auto& [linkid, bg] : links) {
                const int sheet = bg == 1 ? 1 : 10;
                const int row = del.findrow(sheet, linkid);
                if (row < 0) continue;
                // A linked item goes with the rows shown below it (its main
                // materials), which belong to no other row.
                const grid::GridData* lg = del.s.window.mstj(sheet);
                const int last = lg ? descendlast(*lg, row) : row;
                for (int k = last; k >= row; --k) del.doom(sheet, k, lg ? gridrowid(*lg, k) : std::nullopt);
            }
        }
        del.doom(del.grid, i, id);
    }
}

// Step 7.1: each sheet that loses rows re-totals the rows above them. The
// doomed rows hold 0 by now, so the short roll-up from one doomed row under
// each parent gives every ancestor its new total; too many parents make one
// full roll-up after the sweep. Returns the sheets that need it.
QList<int> rollupdoomed(SheetDeletion& del) {
    QList<int> full;
    for (auto& [sheet, d] : del.doomed) {
        grid::GridData* g = del.s.window.mstj(sheet);
        if (!g) continue;
        std::map<int, int> rootbyparent;  // parent grid row -> a doomed child
        for (int row : d.rows) {
            const int parent = g->parentNode(row);
            if (parent >= 0 && d.rows.count(parent)) continue;
            rootbyparent.emplace(parent, row);
        }
        if (int(rootbyparent.size()) > kShortRollups) {
            full.append(sheet);
            continue;
        }
        del.s.cursheet = sheet;
        for (const auto& [parent, row] : rootbyparent) {
            if (parent < kTopRow) continue;  // a top row has nothing above it
            g->setCurrentCell(row, std::max(g->currentCol(), 0));
            calc::rollupsheet(del.s, 4);
        }
    }
    return full;
}

// Step 7.2: the doomed rows leave tjb; the project keeps their largest id
// as used.
int sweeprows(SheetDeletion& del) {
    db::Database& db = *del.s.projectdb;
    qint64 highest = 0;
    for (qint64 id : del.emptied) {
        highest = std::max(highest, id);
        db.execute(QStringLiteral("DELETE FROM tjb WHERE id = ?"), {id});
    }
    common::keeptjbid(db, highest);
    return int(del.emptied.size());
}

// The doomed grid rows go, bottom-up, in runs.
void removegridrows(SheetDeletion& del) {
    for (auto& [sheet, d] : del.doomed) {
        grid::GridData* g = del.s.window.mstj(sheet);
        if (!g) continue;
        std::vector<int> rows(d.rows.begin(), d.rows.end());
        for (int k = int(rows.size()) - 1; k >= 0;) {
            int first = rows[size_t(k)];
            int count = 1;
            while (k - count >= 0 && rows[size_t(k - count)] == first - 1) {
                --first;
                ++count;
            }
            if (first >= kTopRow && first < g->rowCount()) g->removeRows(first, std::min(count, g->rowCount() - first));
            k -= count;
        }
    }
}

// Steps 9 and 10: the cursor back on the row it was on when that row
// stayed, else on the row above; currowid follows; the bills renumbered.
void placecursor(project::ProjectSession& s, grid::GridData& g, int r, qint64 oldid) {
    if (g.rowCount() <= kTopRow) return;
    int row = r;
    if (r < g.rowCount() - 1) {
        if (gridrowid(g, r).value_or(0) != oldid) row = r - 1;
    } else {
        row = std::min(r, g.rowCount() - 1);
        if (gridrowid(g, row).value_or(0) != oldid) row = std::min(r - 1, g.rowCount() - 1);
    }
    row = std::max(row, kTopRow);
    g.setCurrentCell(row, std::max(g.currentCol(), 0));
    s.currowid = gridrowid(g, row).value_or(0);
    renumberbills(g, 1);
}

RowsDeleted deletesheetrows(project::ProjectSession& s, int mode, int gridindex) {
    RowsDeleted result;
    grid::GridData* g = s.window.mstj(gridindex);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return result;
    const int r = g->currentRow();
    if (r < kTopRow || r >= g->rowCount()) return result;
    s.sheetchanged = -1;
    s.recalcflags[0] = true;
    const qint64 oldid = gridrowid(*g, r).value_or(0);

    const std::optional<int> start = rangestart(*g, mode, r);
    if (!start) return result;
    // Step 5: the end of the selection with its subtree.
    const int selend = g->selectionEndRow() >= kTopRow && g->selectionEndRow() < g->rowCount() ? g->selectionEndRow() : r;
    const int end = descendlast(*g, selend);
    if (end < *start) return result;

    SheetDeletion del{s, gridindex, mode, {}, {}, {}, {}};
    walk(del, *g, *start, end);
    if (del.doomed.empty()) return result;

    db::Database& db = *s.projectdb;
    const int oldsheet = s.cursheet;
    QList<int> full;
    try {
        db::Transaction tx(db);
        for (qint64 id : del.emptied) deleterow(db, QStringLiteral("-1"), id, QString());
        full = rollupdoomed(del);
        result.rows = sweeprows(del);
        tx.commit();
    } catch (const db::DbError& e) {
        s.cursheet = oldsheet;
        // Mode 2 runs inside its caller's change, which puts things back.
        if (mode == 2) throw;
        // The grids show what the database holds again.
        for (const auto& [sheet, d] : del.doomed)
            if (grid::GridData* sg = s.window.mstj(sheet)) loadsheet(s, *sg, sheet, 0);
        ui::tellfailure(e, QStringLiteral("删除未能完成，数据未作修改："));
        result.ok = false;
        return result;
    }
    removegridrows(del);
    for (int sheet : full) {
        s.cursheet = sheet;
        calc::rollupsheet(s, 1);
    }
    s.cursheet = oldsheet;
    seletab(s);
    placecursor(s, *g, r, oldid);
    return result;
}

// The fee and summary grids: the table each deletes from.
std::optional<QString> feetableof(const project::ProjectSession& s, int grid) {
    switch (grid) {
        case 0:
            if (s.auxtable.compare(QStringLiteral("tbl土方计算"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("tbl土方计算");
            return std::nullopt;
        case 6:
            return QStringLiteral("zjb");
        case 11:
            return QString();  // the table of feetablekind
        case 13:
            return QStringLiteral("hzb");
        case 18:
            return QStringLiteral("xmb");
        default:
            return std::nullopt;
    }
}

}  // namespace

int descendlast(const grid::GridData& g, int row) {
    for (int n = 0; n < kDescendLimit; ++n) {
        const int child = g.lastChild(row);
        if (child <= row) break;
        row = child;
    }
    return row;
}

QString deletechildrenquestion(const QString& name, const QString& kind) {
    return QStringLiteral("[是]只删除下层子目,[否]删除[") + name + QStringLiteral("]") + kind +
           QStringLiteral("及下层子目！删除的数据将不能还原!");
}

QString deleterowquestion(const QString& name, const QString& kind) {
    return QStringLiteral("[是]删除[") + name + QStringLiteral("]") + kind + QStringLiteral("！删除的数据将不能还原!");
}

// The current row of an information page over a side table that holds the
// user's rows (site-transport settings, provisional sums), with the rows
// under it in the page's outline; asked first in mode 1.
RowsDeleted deletepagerows(project::ProjectSession& s, int mode) {
    RowsDeleted result;
    grid::GridData* g = s.window.mstj(0);
    if (!g || !s.projectdb || !s.projectdb->isOpen() || !s.curunit) return result;
    db::Database& db = *s.projectdb;
    const QString table = db.tableName(s.auxtable);
    const bool provisional = table.compare(QLatin1String("zlje"), Qt::CaseInsensitive) == 0;
    const bool transport = table.compare(QStringLiteral("tbl工程运距设置"), Qt::CaseInsensitive) == 0;
    if (table.isEmpty() || (!provisional && !transport)) return result;
    const int first = g->currentRow();
    if (first < g->fixedRows() || first >= g->rowCount() || g->colCount() < 1) return result;
    const int last = g->isNode(first) ? std::max(first, g->subtreeEnd(first)) : first;
    if (mode == 1 && ui::ask(kDeleteFeeRowQuestion, ui::Style::Question) != ui::Answer::Yes) return result;
    // The page carries each row's key in its last column: stid, or for the
    // provisional sums the rowid among the current unit's rows.
    const QString remove =
        provisional ? QStringLiteral("DELETE FROM %1 WHERE glid = ? AND rowid = ?").arg(db.quotedTable(table))
                    : QStringLiteral("DELETE FROM %1 WHERE stid = ?").arg(db.quotedTable(table));
    QList<int> gone;
    try {
        db::Transaction tx(db);
        for (int r = last; r >= first; --r) {
            bool ok = false;
            const qint64 key = g->text(r, g->colCount() - 1).trimmed().toLongLong(&ok);
            if (!ok) continue;
            const int n = provisional ? db.execute(remove, {*s.curunit, key}) : db.execute(remove, {key});
            result.rows += n;
            gone << r;
        }
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("删除行未能完成，数据未作修改："));
        result.ok = false;
        result.rows = 0;
        return result;
    }
    for (int r : gone) g->removeRows(r, 1);  // from the bottom up
    if (g->rowCount() > g->fixedRows())
        g->setCurrentCell(std::clamp(first - 1, g->fixedRows(), g->rowCount() - 1),
                          std::max(g->currentCol(), 1));
    return result;
}

RowsDeleted deleterows(project::ProjectSession& s, int mode, int grid) {
    if (issheet(grid)) return deletesheetrows(s, mode, grid);
    if (grid == 0 && s.auxtable.compare(QStringLiteral("tbl土方计算"), Qt::CaseInsensitive) != 0)
        return deletepagerows(s, mode);
    const std::optional<QString> table = feetableof(s, grid);
    if (!table) return {};
    if (grid != 0 && mode == 1 && ui::ask(kDeleteFeeRowQuestion, ui::Style::Question) != ui::Answer::Yes) return {};
    const calc::FeeRowsDeleted d = calc::deletefeerows(s, grid, *table);
    return {d.rows, d.ok, d.status};
}

LinksRepaired delenotjb(project::ProjectSession& s, int report) {
    LinksRepaired result;
    if (!s.projectdb || !s.projectdb->isOpen()) return result;
    savesheetorder(s, 0);
    db::Database& db = *s.projectdb;
    QSet<int> reload;  // sheets of the current unit that lost rows
    try {
        db::Transaction tx(db);
        // One pass deletes the rows whose parent is missing; the rows under
        // them lose their parent by it, so the passes go on until none is
        // left.
        for (;;) {
            QList<QPair<qint64, QString>> orphans;
            for (db::Recordset rs = db.query(
                     QStringLiteral("SELECT t.id, t.lb, t.glid, t.bg FROM tjb t WHERE (t.dwxs > 0 OR (t.dwxs = 0 AND "
                                    "t.lb <> '工程')) AND NOT EXISTS (SELECT 1 FROM tjb p WHERE p.id = t.dwxs)"));
                 !rs.eof(); rs.moveNext()) {
                orphans.append({rs.field(0).toLongLong(), rs.field(1).toString()});
                if (s.curunit && rs.field(2).toLongLong() == *s.curunit) reload.insert(rs.field(3).toInt());
            }
            if (orphans.isEmpty()) break;
            for (const auto& [id, lb] : orphans) deleterow(db, QStringLiteral("0"), id, lb);
            result.rows += int(orphans.size());
        }
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("计价表子目关联未能修复，数据未作修改："));
        result.ok = false;
        return result;
    }
    for (int sheet : reload)
        if (grid::GridData* g = s.window.mstj(sheet); g && issheet(sheet) && g->colCount() > 0)
            loadsheet(s, *g, sheet, 0);
    if (report == 1)
        ui::tell(result.rows == 0 ? kLinksFine : kLinksRepaired, ui::Style::Information);
    else if (result.rows > 0)
        result.status = QStringLiteral("计价表子目关联已自动修复：删除了%1行没有上级的行").arg(result.rows);
    return result;
}

}  // namespace gj::sheet
