/*
 * Moves a node of a sheet or fee grid among its neighbours, merges rows that carry the same name
 * and code, and rebuilds the divisions of sheet 1 from the codes of its bills. Moving and merging
 * work on grid rows and then bring the database into line, while the sort works on tjb and fills
 * the grid again afterwards. The order on screen has to be stored before anything relies on it, so
 * a move saves it before pricing and the sort saves it before reading syid. Merge and sort make
 * their changes to tjb in one transaction. Roll-ups come last, once rows, parents and numbers are
 * settled.
 */
#include "sheet/row_order.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <vector>

#include "calc/fee_table_rows.h"
#include "calc/fee_tables.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/common/region_database.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/grid_events.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

namespace {

// Rows shown below an item that stand for its resources.
const QString kOwnResourceKinds = QStringLiteral("主材设备人工材料机械配合比");

// A substring test against the joined list. The empty kind is ruled out first because an empty
// string occurs in every string, and a row without kind would then count as a resource: the merge
// would skip it and the sort would place it one level too deep.
bool isresourcekind(const QString& lb) { return !lb.isEmpty() && kOwnResourceKinds.contains(lb); }

// Does nothing when no progress callback is installed.
void progress(int value, int maximum) {
    if (loadprogress()) loadprogress()(value, maximum);
}

// ---- moving -----------------------------------------------------------------

void shiftlevels(grid::GridData& g, int first, int last, int delta) {
    // Both ends are included. Shifting the whole subtree by the same delta keeps the depths inside
    // it relative to its top row.
    for (int r = first; r <= last; ++r)
        if (g.isNode(r)) g.setOutlineLevel(r, g.outlineLevel(r) + delta);
}

// Moves the node of `row` with its subtree; gives the grid row the node
// stands on afterwards (its old row when the move is impossible), -1 when
// the row belongs to no node.
int movenode(grid::GridData& g, int row, int direction) {
    const int n = g.nodeOf(row);
    if (n < 0) return -1;
    const int end = g.subtreeEnd(n);
    // end is the last row of the subtree itself, so a node on row 5 whose subtree ends on row 7
    // takes 3 rows along.
    const int count = end - n + 1;
    // 1 goes above the previous sibling, 2 below the next one, 3 out of the parent, 4 into the
    // previous sibling. The first two keep the level, the last two change it by one.
    switch (direction) {
        case 1: {
            const int prev = g.previousSibling(n);
            if (prev < 0) return n;
            g.moveRows(n, count, prev);
            return prev;
        }
        case 2: {
            const int next = g.nextSibling(n);
            if (next < 0) return n;
            // The destination is counted before the rows leave their old place, hence the
            // subtraction in the result. Node on rows 5 to 6, next sibling on 7 to 9: dest is 10,
            // and the node ends up on row 10 - 2 = 8.
            const int dest = g.subtreeEnd(next) + 1;
            g.moveRows(n, count, dest);
            return dest - count;
        }
        case 3: {
            const int parent = g.parentNode(n);
            if (parent < 0) return n;
            // The node goes behind the whole subtree of its parent. Raised in place, it would take
            // the siblings that follow it as its own children.
            const int dest = g.subtreeEnd(parent) + 1;
            int at = n;
            // The last child already ends where the parent's subtree ends, so only its level
            // changes.
            if (dest != end + 1) {
                g.moveRows(n, count, dest);
                at = dest - count;
            }
            shiftlevels(g, at, at + count - 1, -1);
            return at;
        }
        case 4: {
            // The previous sibling becomes the new parent, so a first child cannot be lowered. No
            // rows move: one level deeper, the node is already the last child of that sibling.
            if (g.previousSibling(n) < 0) return n;
            shiftlevels(g, n, end, 1);
            return n;
        }
        default:
            return n;
    }
}

// Stores the order after a move on grid 1 or 10, renumbers the bills and recalculates where the
// parent changed. Moves 1 and 2 stay under the same parent and need no new totals.
void afteritemmove(project::ProjectSession& s, grid::GridData& g, int gi, int at, int col, int direction) {
    const std::optional<qint64> id = gridrowid(g, at);
    if (id) s.currowid = *id;
    s.cursheet = gi;
    // Without a stored order nothing further is done: numbers and totals are not derived from an
    // order the database does not hold.
    if (!savesheetorder(s, gi == 1 ? 1 : 2)) return;
    renumberbills(g, 0);
    try {
        // After a move out, the row just above the node is the last one left in the old parent's
        // subtree, or that parent itself. It is priced again because the old parent has lost the
        // node's amounts; the roll-up then covers the new place too.
        if (direction == 3 && at - 1 >= g.fixedRows()) {
            g.setCurrentCell(at - 1, col);
            calc::pricerow(s, g, at - 1, 5);
            calc::rollupsheet(s, 4);
        } else if (direction == 4) {
            calc::rollupsheet(s, 4);
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    // The pricing step may have put the cursor on the row above; it returns to the moved node
    // here, also after a failure has been told.
    g.setCurrentCell(at, col);
    if (direction == 3 || direction == 4) s.sheetchanged = -1;
}

// The sub-item fee program a row of the fee-program grid belongs to: the
// program of its zjb row, else the one the grid is said to show.
QString programofrow(project::ProjectSession& s, const grid::GridData& g, int row) {
    // ok stays false when the last column is empty or holds no number, and the shown program is
    // used instead.
    bool ok = false;
    const qint64 key = g.text(row, g.colCount() - 1).trimmed().toLongLong(&ok);
    if (ok) {
        const QVariant fy = s.projectdb->scalar(QStringLiteral("SELECT fy FROM zjb WHERE stid = ?"), {key});
        if (fy.isValid() && !fy.toString().trimmed().isEmpty()) return fy.toString().trimmed();
    }
    return calc::shownprogram(s);
}

// After the order of a fee or summary grid was stored: the program moved
// in is marked changed, a table is evaluated again for the current unit
// (the project summary over every unit), so every total stays what it was.
void afterfeemove(project::ProjectSession& s, grid::GridData& g, int gi, int at) {
    if (!calc::savetableorder(s, gi)) return;
    switch (gi) {
        case 6:
            // The sub-item programs are only marked as changed here, whereas the tables in the
            // other cases are evaluated at once.
            s.feetablesdirty = true;
            if (s.curunit && s.projectdb)
                s.projectdb->execute(
                    QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                    {programofrow(s, g, at), *s.curunit});
            break;
        case 13:
            calc::jfjs(s, QStringLiteral("hzb"), QString::number(s.feesummaryfile), 1);
            break;
        case 18:
            calc::jfjs(s, QStringLiteral("xmb"), QStringLiteral("-1"), 0);
            break;
        case 11:
            calc::jfjs(s, QString::number(s.feetablekind), QString(), 1);
            break;
        default:
            break;
    }
}

// ---- merging ----------------------------------------------------------------

// Whether the row has rows below it other than its own resource rows.
bool hasotherrows(const grid::GridData& g, int r) {
    if (!g.isNode(r)) return false;
    const int end = g.subtreeEnd(r);
    // Looks at the whole subtree and not only at direct children, so one foreign row at any depth
    // is enough.
    for (int k = r + 1; k <= end; ++k)
        if (!isresourcekind(g.text(k, 3))) return true;
    return false;
}

// One group of the merge in grid row numbers: row survives with the summed quantity, absorbed
// holds the rows deleted in its favour. Absorbed rows stand below the survivor, as the candidate
// lists run downwards.
struct Merge {
    int row;
    std::vector<int> absorbed;
};

// ---- chapter sort -------------------------------------------------------------

struct SheetRow {
    // The id of the parent row, 0 at the top. The sort follows these links in memory and updates
    // them together with tjb.
    qint64 dwxs = 0;
    QString lb;
    // The level, worked out again from the parents at the end of the sort.
    int lbid = 0;
    qint64 syid = 0;
    qint64 fbid = 0;
};

// A division made by the sort, kept so that later bills of the same chapter join it.
struct Division {
    qint64 id = 0;
    // Serves both as position (syid) and as running number (zj).
    int number = 0;
    qint64 fbid = 0;
};

}  // namespace

// Moves the node at the cursor of the current grid; direction is the code movenode takes. It needs
// a grid with an outline bar, since siblings and parents are read from the outline.
void moverows(project::ProjectSession& session, int direction) {
    const int gi = session.curgrid;
    grid::GridData* g = session.window.mstj(gi);
    if (!g || !g->outlineBar() || !session.projectdb) return;
    if (!g->comboList().isEmpty()) g->setComboList(QString());
    CursorBatch batch(session);
    const int col = std::max(g->currentCol(), 0);
    const int at = movenode(*g, g->currentRow(), direction);
    // Only a row without a node stops here. An impossible move gives back the old row, and the
    // steps below run for it as well.
    if (at < 0) return;
    if (gi == 1 || gi == 10) {
        afteritemmove(session, *g, gi, at, col, direction);
    } else if (gi == 19) {
        // Grid 19 only has its order stored; no numbering or pricing follows.
        g->setCurrentCell(at, col);
        savesheetorder(session, 0);
    } else {
        g->setCurrentCell(at, col);
        afterfeemove(session, *g, gi, at);
    }
}

// Merges rows of the current sheet that agree in name and code, wherever they stand in it, and
// gives the number of rows absorbed. The result is 0 when the user declines, nothing matches or
// the database fails.
int mergequotarows(project::ProjectSession& session) {
    const int sheet = session.cursheet;
    grid::GridData* gp = session.window.mstj(sheet);
    if (!gp || !session.projectdb || !session.projectdb->isOpen()) return 0;
    grid::GridData& g = *gp;
    if (ui::ask(kMergeQuestion, ui::Style::QuestionExclamation) != ui::Answer::Yes) return 0;
    const int rows = g.rowCount();
    const int first = std::max(g.fixedRows(), 2);
    const int total = 2 * rows;

    // Same-named rows in grid order; a row with other rows below it and a
    // resource row shown below its item take no part.
    QHash<QString, std::vector<int>> byname;
    // The index of a row in the list of its name, or -1 for a row that takes no part. Pass 1 can
    // so go straight to the next row of the same name without searching.
    std::vector<int> place(size_t(rows), -1);
    for (int r = first; r < rows; ++r) {
        const QString name = g.text(r, 4);
        if (name.isEmpty() || isresourcekind(g.text(r, 3)) || hasotherrows(g, r)) continue;
        std::vector<int>& list = byname[name];
        place[size_t(r)] = int(list.size());
        list.push_back(r);
    }

    // Pass 1.
    std::vector<char> marked(size_t(rows), 0);
    std::vector<Merge> merges;
    for (int i = first; i < rows; ++i) {
        progress(i, total);
        if (marked[size_t(i)] || place[size_t(i)] < 0) continue;
        const std::vector<int>& list = byname[g.text(i, 4)];
        const size_t k = size_t(place[size_t(i)]);
        // The last row of its name has nothing below it to absorb.
        if (k + 1 >= list.size()) continue;
        const QString code = g.text(i, 2);
        const int j = list[k + 1];
        // The next row of the same name decides whether a group starts at all. With codes A, A, B,
        // A the first row absorbs the second and the fourth; with A, B, A nothing is merged.
        if (marked[size_t(j)] || g.text(j, 2) != code) continue;
        Merge m{i, {j}};
        // Beyond that next row at most 20 more of the same name are looked at, matching or not, so
        // a group absorbs 21 rows at the most.
        for (size_t n = k + 2, examined = 0; n < list.size() && examined < 20; ++n, ++examined) {
            const int r = list[n];
            if (!marked[size_t(r)] && g.text(r, 2) == code) m.absorbed.push_back(r);
        }
        // Marked rows can neither start a group nor join another, so no quantity is counted twice.
        for (int r : m.absorbed) marked[size_t(r)] = 1;
        merges.push_back(std::move(m));
    }
    if (merges.empty()) {
        progress(0, total);
        return 0;
    }

    db::Database& db = *session.projectdb;
    int absorbed = 0;
    try {
        db::Transaction t(db);
        for (const Merge& m : merges) {
            QString unit = g.text(m.row, 5);
            const double f = common::unitfactor(unit);
            // Terms in the base unit, so (terms)/f gives the quantity.
            QStringList terms;
            double sum = 0;
            auto add = [&](int r) {
                const double q = num::val(g.text(r, 8));
                // With factor 10 and quantities 2 and 3 the terms are 20 and 30, the formula
                // becomes (20+30)/10 and the quantity 5. With factor 1 it is simply 2+3.
                terms << num::plainText(f != 1 ? f * q : q);
                sum += q;
            };
            add(m.row);
            for (int r : m.absorbed) add(r);
            QString formula = terms.join(QLatin1Char('+'));
            if (f != 1) formula = QLatin1Char('(') + formula + QStringLiteral(")/") + num::plainText(f);
            // The sum passes through its text form so that the number stored in gcl is the one the
            // grid shows.
            const QString quantity = num::plainText(num::val(num::plainText(sum)));
            const qint64 id = gridrowid(g, m.row).value_or(0);
            db.execute(QStringLiteral("UPDATE tjb SET jsgs = ?, gcl = ?, zjid = 0 WHERE id = ?"),
                       {formula, num::val(quantity), id});
            g.setText(m.row, 7, formula);
            g.setText(m.row, 8, quantity);
            absorbed += int(m.absorbed.size());
        }
        // Pass 2: the absorbed rows with their own resource rows, from the
        // bottom up.
        std::vector<char> gone(size_t(rows), 0);
        for (int r = rows - 1; r >= first; --r) {
            progress(rows + (rows - 1 - r), total);
            if (!marked[size_t(r)]) continue;
            const int end = g.isNode(r) ? g.subtreeEnd(r) : r;
            // The subtree of an absorbed row holds only resource rows, as hasotherrows kept the
            // others out, so no independent row is lost here.
            for (int k = r; k <= end; ++k) {
                if (gone[size_t(k)]) continue;
                gone[size_t(k)] = 1;
                // A row without an id has no record to delete but still leaves the grid.
                if (const auto id = gridrowid(g, k)) deleterow(db, QString(), *id, g.text(k, 3));
            }
        }
        // Grid rows are removed only after the commit. Until then the row numbers in merges,
        // marked and gone have to stay valid.
        t.commit();
        {
            grid::GridData::Rebuild rebuild(g);
            // Removes whole runs from the bottom up, so the numbers of the rows above stay right.
            // With rows 5, 6 and 9 gone, row 9 goes first, then 5 and 6 in one call.
            for (int r = rows - 1; r >= first;) {
                if (!gone[size_t(r)]) {
                    --r;
                    continue;
                }
                int top = r;
                while (top - 1 >= first && gone[size_t(top - 1)]) --top;
                g.removeRows(top, r - top + 1);
                r = top - 1;
            }
        }
    } catch (const db::DbError& e) {
        progress(0, total);
        // Formula and quantity cells may already have been overwritten, so the sheet is loaded
        // again from the rolled-back records.
        settjb(session, sheet);
        ui::tellfailure(e, QStringLiteral("合并未能完成，数据未作修改："));
        return 0;
    }
    progress(0, total);
    renumberbills(g, 0);
    session.sheetchanged = -1;
    session.recalcflags[0] = true;
    session.cursheet = sheet;
    calc::rollupsheet(session, 2);
    return absorbed;
}

// The chapter part of a bill code: "01050101" gives "0105", while "A010101001" loses its first
// character and gives "010101". An empty code gives an empty key, so bills without a code share
// one division.
QString chapterkey(const QString& debh) {
    if (!debh.isEmpty() && debh.front().isDigit()) return debh.left(4);
    return debh.mid(1, 6);
}

// Groups the bills of sheet 1 into new divisions by chapterkey and finds a new parent for whatever
// stood under the old ones. Gives false when there is nothing to sort, the user declines or a step
// fails.
bool sortbychapter(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return false;
    try {
        if (!session.projectdb
                 ->scalar(QStringLiteral("SELECT 1 FROM tjb WHERE lb = '清单' AND bg = 1 AND glid = ? LIMIT 1"),
                          {*session.curunit})
                 .isValid()) {
            ui::tell(kNoBillsToSort, ui::Style::Information);
            return false;
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    if (ui::ask(kSortQuestion, ui::Style::QuestionInformation) != ui::Answer::Yes) return false;
    // The rows are read back by syid below, so the order in the grid must be in the database
    // first. This save comes before the transaction and stays even if the sort fails.
    if (!savesheetorder(session, 1)) return false;
    db::Database& db = *session.projectdb;
    const qint64 unit = *session.curunit;
    try {
        db::Transaction t(db);
        // With 单项 rows present, the same chapter gets a separate division for each fbid; otherwise
        // the chapter alone decides.
        const bool hasunits =
            db.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE lb = '单项' AND bg = 1 AND glid = ? LIMIT 1"), {unit})
                .isValid();
        struct Bill {
            qint64 id;
            qint64 dwxs;
            int lbid;
            qint64 fbid;
            QString debh;
        };
        std::vector<Bill> bills;
        for (db::Recordset r = db.query(QStringLiteral("SELECT id, dwxs, lbid, fbid, debh FROM tjb WHERE lb = '清单' "
                                                       "AND bg = 1 AND glid = ? ORDER BY fbid, debh, deh"),
                                        {unit});
             !r.eof(); r.moveNext())
            bills.push_back({r.field(0).toLongLong(), r.field(1).toLongLong(), r.field(2).toInt(),
                             r.field(3).toLongLong(), r.text(QStringLiteral("debh"))});
        if (bills.empty()) return false;

        // Sheet 1 as it stands, in sheet order.
        std::map<qint64, SheetRow> rows;
        std::vector<qint64> order;
        for (db::Recordset r = db.query(QStringLiteral("SELECT id, dwxs, lb, lbid, syid, fbid, mc, deh FROM tjb "
                                                       "WHERE bg = 1 AND glid = ? ORDER BY syid, rowid"),
                                        {unit});
             !r.eof(); r.moveNext()) {
            const qint64 id = r.field(0).toLongLong();
            const QString lb = r.text(QStringLiteral("lb"));
            if (lb == QStringLiteral("子目") && r.text(QStringLiteral("mc")).isEmpty() &&
                r.text(QStringLiteral("deh")).isEmpty()) {
                // Left out of rows and order as well, so no later step gives the deleted row a
                // parent or level.
                deleterow(db, QString(), id, lb);  // an empty quota row
                continue;
            }
            rows[id] = {r.field(1).toLongLong(), lb, r.field(3).toInt(), r.field(4).toLongLong(),
                        r.field(5).toLongLong()};
            order.push_back(id);
        }
        // Every division goes; its other rows are placed below.
        QSet<qint64> olddivisions;
        for (const auto& [id, row] : rows)
            if (row.lb == QStringLiteral("分部")) olddivisions.insert(id);
        // The records go, but their entries in rows stay because their parent links are still
        // needed below. Test with exists and not with rows.count alone, or a row could be hung
        // under a deleted division.
        for (qint64 id : olddivisions) deleterow(db, QString(), id, QStringLiteral("分部"));
        auto exists = [&](qint64 id) { return rows.count(id) && !olddivisions.contains(id); };
        auto firstof = [&](const QString& lb) -> qint64 {
            for (qint64 id : order)
                if (rows[id].lb == lb) return id;
            return 0;
        };

        // Read once and counted up by hand for the divisions that follow.
        qint64 nextid = common::nexttjbid(db);
        int n = 1;
        QHash<QString, Division> made;
        QHash<qint64, std::pair<qint64, qint64>> billplace;  // bill id -> division id, position
        db::Database* names = common::systemdb();
        for (size_t p = 0; p < bills.size(); ++p) {
            const Bill& b = bills[p];
            const QString key = chapterkey(b.debh);
            // For example "0101|12" for chapter 0101 under fbid 12.
            const QString slot = hasunits ? key + QLatin1Char('|') + QString::number(b.fbid) : key;
            if (!made.contains(slot)) {
                qint64 parent = 0, fbid = 0;
                int level = 1;
                // The first bill of a chapter decides where its division stands. If the bill's
                // parent remains, the division slips in between, at the bill's old level; the bill
                // moves down when the levels are worked out.
                if (exists(b.dwxs)) {
                    parent = b.dwxs;
                    level = b.lbid;
                    fbid = b.fbid;
                } else {
                    // If the parent was an old division, the bill's own 单项 is tried, then the
                    // first 单项, then the first 工程. With none of them the division becomes a top
                    // row with parent 0 and level 1.
                    qint64 anchor = exists(b.fbid) && rows[b.fbid].lb == QStringLiteral("单项") ? b.fbid : 0;
                    if (!anchor) anchor = firstof(QStringLiteral("单项"));
                    if (!anchor) anchor = firstof(QStringLiteral("工程"));
                    if (anchor) {
                        parent = anchor;
                        level = rows[anchor].lbid + 1;
                        fbid = anchor;
                    }
                }
                // Stays empty when the name table cannot be reached or does not know the chapter.
                QString name;
                if (names && names->isOpen() && names->hasTable(QStringLiteral("dqmc")))
                    name = names->scalar(QStringLiteral("SELECT mc FROM dqmc WHERE syid = ?"), {key}).toString();
                db.execute(QStringLiteral(
                               "INSERT INTO tjb (id, bg, lb, mc, glid, fbid, gcl, lbid, delb, dwxs, debh, syid, zj, "
                               "dejgc, scrgf, scclf, scjxf, dezcf, zcdj, sbdj, sbyf, jgc, zcfhj, zgj, zgjhj) "
                               "VALUES (?, 1, '分部', ?, ?, ?, 1, ?, 0, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                           {nextid, name, unit, fbid, level, parent, key, n, QString::number(n)});
                rows[nextid] = {parent, QStringLiteral("分部"), level, n, fbid};
                made.insert(slot, {nextid, n, fbid});
                ++nextid;
                ++n;
            }
            const Division& d = made.value(slot);
            // Bill positions run through the whole sheet, while divisions have a count of their
            // own. Chapters 0101, 0101, 0104 give divisions 1 and 2 and bills 1, 2 and 3.
            db.execute(QStringLiteral("UPDATE tjb SET dwxs = ?, syid = ?, zj = ?, fbid = ? WHERE id = ?"),
                       {d.id, qint64(p + 1), QString::number(d.number), d.fbid, b.id});
            rows[b.id].dwxs = d.id;
            rows[b.id].fbid = d.fbid;
            billplace.insert(b.id, {d.id, qint64(p + 1)});
        }

        // Rows whose division went: under the new division of the bill
        // before them, unless that division lies inside their own subtree;
        // else under the nearest remaining row above the old division.
        auto inside = [&](qint64 candidate, qint64 row) {
            // Walks up the parent links from candidate. The limit of 1000 steps ends the walk if
            // the links form a loop.
            for (int guard = 0; candidate != 0 && guard < 1000; ++guard) {
                if (candidate == row) return true;
                const auto it = rows.find(candidate);
                if (it == rows.end()) return false;
                candidate = it->second.dwxs;
            }
            return false;
        };
        std::map<qint64, qint64> olddivparent;
        for (qint64 id : olddivisions) olddivparent[id] = rows[id].dwxs;
        std::pair<qint64, qint64> lastbill{0, 0};
        for (qint64 id : order) {
            if (!rows.count(id) || olddivisions.contains(id)) continue;
            SheetRow& row = rows[id];
            if (row.lb == QStringLiteral("清单")) {
                // order still follows the sheet as it was before the sort, so this is the bill
                // that used to stand above the rows that come next.
                lastbill = billplace.value(id);
                continue;
            }
            if (!olddivisions.contains(row.dwxs)) continue;
            // A new division can lie below the row being placed, for instance when a bill's
            // remaining parent had itself stood under an old division. Hanging that row under the
            // division would close a circle of parents.
            if (lastbill.first != 0 && !inside(lastbill.first, id)) {
                row.dwxs = lastbill.first;
                // The row shares the position of its bill, which keeps it near that bill in the
                // stored order.
                db.execute(QStringLiteral("UPDATE tjb SET dwxs = ?, syid = ? WHERE id = ?"),
                           {row.dwxs, lastbill.second, id});
                continue;
            }
            qint64 up = row.dwxs;
            // Old divisions may be nested, so the climb goes on until it reaches a row that is not
            // one.
            for (int guard = 0; olddivisions.contains(up) && guard < 1000; ++guard) up = olddivparent[up];
            if (!exists(up)) up = firstof(QStringLiteral("工程"));
            row.dwxs = up;
            db.execute(QStringLiteral("UPDATE tjb SET dwxs = ? WHERE id = ?"), {up, id});
        }

        // Levels from the top rows down: a resource row is shown one level
        // below the item whose parent it shares.
        std::map<qint64, std::vector<qint64>> children;
        for (const auto& [id, row] : rows)
            if (!olddivisions.contains(id) && row.dwxs != 0 && exists(row.dwxs)) children[row.dwxs].push_back(id);
        std::vector<qint64> stack;
        // Rows without a remaining parent are the starting points and keep the level they have.
        for (const auto& [id, row] : rows)
            if (!olddivisions.contains(id) && (row.dwxs == 0 || !exists(row.dwxs))) stack.push_back(id);
        QSet<qint64> seen;
        while (!stack.empty()) {
            const qint64 id = stack.back();
            stack.pop_back();
            // Keeps the walk finite should a row be reached twice.
            if (seen.contains(id)) continue;
            seen.insert(id);
            const int level = rows[id].lbid;
            for (qint64 c : children[id]) {
                SheetRow& child = rows[c];
                // Under a bill at level 2 a 子目 gets level 3 and its 主材 level 4, although both name
                // the bill as parent.
                const int want = level + (isresourcekind(child.lb) ? 2 : 1);
                if (child.lbid != want) {
                    child.lbid = want;
                    db.execute(QStringLiteral("UPDATE tjb SET lbid = ? WHERE id = ?"), {want, c});
                }
                stack.push_back(c);
            }
        }
        t.commit();
    } catch (const db::DbError& e) {
        // The grid has not been touched up to here, so unlike in the merge it need not be loaded
        // again.
        ui::tellfailure(e, QStringLiteral("按章节排序未能完成，数据未作修改："));
        return false;
    }
    session.cursheet = 1;
    session.sheetchanged = -1;
    // The grid still shows the old divisions and is filled from the new records before the
    // roll-up.
    settjb(session, 1);
    calc::rollupsheet(session, 1);
    return true;
}

}  // namespace gj::sheet
