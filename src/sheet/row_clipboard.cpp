#include "sheet/row_clipboard.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "project/project_session.h"
#include "sheet/bill_codes.h"
#include "sheet/refresh_row.h"
#include "sheet/row_details.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

namespace {

constexpr int kCodeCol = 2;
constexpr int kTopRow = 2;
constexpr int kDescendLimit = 20;

const QString kResourceKinds = QStringLiteral("人工材料机械配合比主材设备");
const QString kResourceOrItemKinds = QStringLiteral("人工材料机械配合比主材设备子目估价");
const QString kSameLevelKinds = QStringLiteral("子目估价费用注解");

bool issheet(int grid) { return grid == 1 || grid == 10 || grid == 19; }
bool occursin(const QString& list, const QString& kind) { return !kind.isEmpty() && list.contains(kind); }

std::optional<qint64> asid(const QVariant& v) {
    double d = 0;
    if (v.isNull() || !num::isNumeric(v.toString().trimmed(), &d)) return std::nullopt;
    return qint64(d);
}

// A row as placement reads it.
struct RowFacts {
    qint64 id = 0;
    QString lb;
    std::optional<qint64> dwxs;
    int lbid = 0;
    int delb = 0;
};

std::optional<RowFacts> readfacts(db::Database& db, qint64 id) {
    db::Recordset rs = db.query(QStringLiteral("SELECT id, lb, dwxs, lbid, delb FROM tjb WHERE id = ?"), {id});
    if (rs.eof()) return std::nullopt;
    RowFacts f;
    f.id = rs.field(0).toLongLong();
    f.lb = rs.text(QStringLiteral("lb"));
    f.dwxs = asid(rs.field(2));
    f.lbid = int(rs.number(QStringLiteral("lbid")));
    f.delb = int(rs.number(QStringLiteral("delb")));
    return f;
}

// The end of a row's subtree, through last children at most 20 deep.
int descendlast(const grid::GridData& g, int row) {
    for (int n = 0; n < kDescendLimit; ++n) {
        const int child = g.lastChild(row);
        if (child <= row) break;
        row = child;
    }
    return row;
}

// Where the rows go, at which outline level, under which parent.
struct Placement {
    int position = 0;
    int level = 0;
    std::optional<qint64> topparent;
};

// Steps 4 and 5: the refusals and the placement; nullopt when refused
// (told).
std::optional<Placement> place(const grid::GridData& g, int r, const RowFacts& src, const RowFacts& dst) {
    const QString& S = src.lb;
    const QString& T = dst.lb;
    if (S == QStringLiteral("子目") && T == QStringLiteral("工程")) {
        ui::tell(kNoPasteHere, ui::Style::Information);
        return std::nullopt;
    }
    if (S != QStringLiteral("注解") && S != T && src.delb < dst.delb) {
        ui::tell(kPasteSameKind, ui::Style::Information);
        return std::nullopt;
    }
    Placement p;
    if (T == QStringLiteral("子目") || S == T || (occursin(kSameLevelKinds, S) && occursin(kSameLevelKinds, T))) {
        // Beside the destination row, below its whole subtree.
        const int next = g.nextSibling(r);
        p.position = next > r ? next : descendlast(g, r) + 1;
        p.level = g.outlineLevel(r);
        p.topparent = dst.dwxs;
        return p;
    }
    // Under the destination row.
    p.topparent = dst.id;
    const int last = g.lastChild(r);
    if (last > r) {
        p.position = last;
        p.level = g.outlineLevel(last) + (dst.delb > src.delb ? 1 : 0);
        return p;
    }
    if (src.delb < dst.delb) {
        ui::tell(kPasteRightKind, ui::Style::Information);
        return std::nullopt;
    }
    p.position = r + 1;
    p.level = g.outlineLevel(r) + 1;
    return p;
}

// Whether the rows of a cut would go under one of the cut rows: the parent
// the top rows take, or any row above it, is among them. Only a cut from
// this very project can be in its own way.
bool intocut(db::Database& db, const CopyBuffer& buf, const project::ProjectSession& s, const Placement& at,
             const RowFacts& src, const RowFacts& dst) {
    if (buf.kind != QStringLiteral("0") || buf.sourcewindow != &s) return false;
    const QSet<qint64> cut(buf.ids.begin(), buf.ids.end());
    std::optional<qint64> parent = at.topparent;
    if (occursin(kResourceKinds, src.lb) && occursin(kResourceOrItemKinds, dst.lb)) parent = dst.dwxs;
    // Up the tree by the parents' ids; a loop in damaged rows ends the walk.
    QSet<qint64> seen;
    while (parent && *parent != 0 && !seen.contains(*parent)) {
        if (cut.contains(*parent)) return true;
        seen.insert(*parent);
        parent = asid(db.scalar(QStringLiteral("SELECT dwxs FROM tjb WHERE id = ?"), {*parent}));
    }
    return false;
}

// One paste, as its steps share it.
struct Paste {
    Paste(project::ProjectSession& session, grid::GridData& grid, int sheetno, db::Database& source, db::Database& target)
        : s(session), g(grid), sheet(sheetno), src(source), db(target), billcodes(session) {}
    project::ProjectSession& s;
    grid::GridData& g;
    int sheet;
    db::Database& src;
    db::Database& db;
    BillCodeMaker billcodes;  // the new bills' codes, numbered on from the unit's
    int n = 0;  // the buffer's count of rows
    RowFacts dst;
    Placement at;
    int shift = 0;
    QList<qint64> pasted;        // old ids, in order
    QHash<qint64, qint64> newof;  // old id -> new id
    struct Link {
        qint64 row;
        qint64 to;
    };
    QList<Link> links;  // pasted rows whose tz names a row id
    QList<qint64> leftparents;  // after a cut, the parents of the rows that went
    // A long paste shows its rows from the database at once, after the
    // last: the grid rows and ids, and the levels of the rows other than
    // materials and equipment (those follow the row above).
    QList<std::pair<int, qint64>> shown;
    QList<std::pair<int, int>> levels;
    // A long paste makes room in the grid for the whole block at once, so
    // the rows below move once instead of once for every row; each pasted
    // row takes the next empty row, and the rows of source rows that are
    // gone are taken out again after the last.
    bool roommade = false;
};

// Step 7, one row: the new record, its details, its grid row; priced and
// rolled up when the paste is short. False when the source row is gone.
bool pasteone(Paste& p, RowCopier& copier, RowDetailsCopier& details, qint64 oldid, qint64 newid, int sourcelevel) {
    db::Recordset rs = p.src.query(QStringLiteral("SELECT * FROM tjb WHERE id = ?"), {oldid});
    if (rs.eof()) return false;
    // A file of another version may lack a field: it counts as empty.
    const auto value = [&](const char* name) { return copier.field(rs, QString::fromLatin1(name)); };
    const QString lb = value("lb").toString();
    const int lbid = value("lbid").toInt();
    QVariant deh = value("deh");
    if (lb == QStringLiteral("清单")) {
        QString base = value("debh").toString().trimmed();
        if (base.isEmpty()) base = value("deh").toString().left(9);
        deh = p.billcodes.make(base);
    }
    // Parents: a top row of the block takes the new parent (a resource
    // pasted at an item or resource keeps the item's parent); a deeper row
    // its copied parent, or the new parent when its own was not copied.
    QVariant parent = value("dwxs");
    if (const auto old = asid(parent); old && *old != 0) {
        std::optional<qint64> np;
        if (lbid == sourcelevel) {
            np = occursin(kResourceKinds, lb) && occursin(kResourceOrItemKinds, p.dst.lb) ? p.dst.dwxs
                                                                                          : p.at.topparent;
        } else {
            np = p.newof.contains(*old) ? std::optional<qint64>(p.newof.value(*old)) : p.at.topparent;
        }
        parent = np ? QVariant(*np) : QVariant();
    }
    const int newlbid = lbid + p.shift;
    const int position = p.at.position;
    copier.insert(rs, {{QStringLiteral("id"), newid},
                       {QStringLiteral("glid"), p.s.curunit.value_or(0)},
                       {QStringLiteral("bg"), p.sheet},
                       {QStringLiteral("dwxs"), parent},
                       {QStringLiteral("lbid"), newlbid},
                       {QStringLiteral("syid"), position},
                       {QStringLiteral("deh"), deh}});
    p.newof.insert(oldid, newid);
    p.pasted.append(oldid);
    if (const auto to = asid(value("tz")); to && *to != 0) p.links.append({newid, *to});

    const QString code = details.copy(lb, oldid, newid);
    if (!code.isEmpty() && (lb == QStringLiteral("主材") || lb == QStringLiteral("设备")))
        p.db.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {code, newid});
    p.billcodes.written(newid);

    // The grid row, shown from the record.
    grid::GridData& g = p.g;
    if (!p.roommade) g.insertRows(position, 1);
    g.setNode(position, true, newlbid);
    if (g.colCount() > 0) g.setText(position, g.colCount() - 1, QString::number(newid));
    if (p.n <= kRowByRowLimit) {
        int shown = position;
        refreshrow(p.s, g, shown, newid);
        if (!occursin(QStringLiteral("主材设备"), lb) || !g.isNode(position)) g.setNode(position, true, newlbid);
    } else {
        p.shown.append({position, newid});
        if (!occursin(QStringLiteral("主材设备"), lb)) p.levels.append({position, newlbid});
    }
    g.setCurrentCell(position, kCodeCol);
    if (p.n <= kRowByRowLimit) {
        calc::pricerow(p.s, g, position, 1);
        calc::rollupsheet(p.s, 4);
    }
    ++p.at.position;
    return true;
}

// Step 7.7: links between rows of the block follow them to their new ids.
// A link to a row that was not pasted stays within one project; from
// another project it would name a stranger, and is dropped.
void relink(Paste& p) {
    const bool sameproject = &p.src == &p.db;
    for (const Paste::Link& l : p.links) {
        if (p.newof.contains(l.to))
            p.db.execute(QStringLiteral("UPDATE tjb SET tz = ? WHERE id = ?"), {QString::number(p.newof.value(l.to)), l.row});
        else if (!sameproject)
            p.db.execute(QStringLiteral("UPDATE tjb SET tz = NULL WHERE id = ?"), {l.row});
    }
}

// Step 8: after a cut, the source rows leave their project and grid. When
// the block was short, the row above each is priced and rolled up; a long
// block rolls the source sheet up once, unless it is the destination sheet,
// which step 9 rolls up anyway. The source window's sheet is the one
// repriced. One transaction on the source project, after the paste was
// committed.
void removesources(Paste& p, const CopyBuffer& buf) {
    project::ProjectSession* ss = buf.sourcewindow;
    if (!ss || !ss->projectdb || !ss->projectdb->isOpen()) return;
    grid::GridData* sg = ss->window.mstj(buf.sourcegrid);
    if (!sg) return;
    const QSet<qint64> gone(p.pasted.begin(), p.pasted.end());
    const int oldsheet = ss->cursheet;
    ss->cursheet = buf.sourcegrid;
    const bool samesheet = ss == &p.s && buf.sourcegrid == p.sheet;
    db::Database& sdb = *ss->projectdb;
    try {
        db::Transaction tx(sdb);
        std::optional<grid::GridData::Rebuild> quiet;
        if (p.n > kRowByRowLimit) quiet.emplace(*sg);
        // A long cut takes its rows out of the grid after the last, each run
        // of neighbouring rows at once (bottom up, as one by one): taken out
        // one by one, the rows below would move once for every row. The
        // rows above the one read are where they were either way.
        struct Later {
            grid::GridData& grid;
            std::vector<int> rows;  // bottom up
            ~Later() {
                for (size_t i = 0; i < rows.size();) {
                    size_t j = i;
                    while (j + 1 < rows.size() && rows[j + 1] == rows[j] - 1) ++j;
                    grid.removeRows(rows[j], int(j - i + 1));
                    i = j + 1;
                }
            }
        } later{*sg, {}};
        for (int r = sg->rowCount() - 1; r >= kTopRow; --r) {
            const auto id = gridrowid(*sg, r);
            if (!id || !gone.contains(*id)) continue;
            db::Recordset row = sdb.query(QStringLiteral("SELECT lb, dwxs FROM tjb WHERE id = ?"), {*id});
            const QString lb = row.eof() ? QString() : row.field(0).toString();
            if (const auto parent = row.eof() ? std::nullopt : asid(row.field(1))) p.leftparents.append(*parent);
            deleterow(sdb, QStringLiteral("0"), *id, lb);
            if (p.n > kRowByRowLimit) {
                later.rows.push_back(r);
                continue;
            }
            sg->removeRows(r, 1);
            if (p.n <= kRowByRowLimit && r - 1 >= kTopRow) {
                sg->setCurrentCell(r - 1, kCodeCol);
                // A heading or bill above keeps the total of the rows still
                // under it: priced as an item it would come to nothing, and
                // the roll-up below totals only its ancestors.
                const auto above = gridrowid(*sg, r - 1);
                if (above && sdb.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE dwxs = ? LIMIT 1"), {*above}).isValid())
                    calc::totalparent(*ss, *above, false);
                else
                    calc::pricerow(*ss, *sg, r - 1, 5);
                calc::rollupsheet(*ss, 4);
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        ss->cursheet = oldsheet;
        loadsheet(*ss, *sg, buf.sourcegrid, 0);
        ui::tellfailure(e, QStringLiteral("剪切的行已粘贴，但原来的行未能删除："));
        return;
    }
    if (p.n > kRowByRowLimit && !samesheet) calc::rolluprows(*ss, p.leftparents);
    ss->cursheet = oldsheet;
    if (ss != &p.s) ss->sheetchanged = -1;
}

}  // namespace

db::Database* CopyBuffer::source() const {
    if (sourcewindow) return sourcewindow->projectdb && sourcewindow->projectdb->isOpen() ? sourcewindow->projectdb.get()
                                                                                          : nullptr;
    return sourcedb && sourcedb->isOpen() ? sourcedb : nullptr;
}

CopyBuffer& copybuffer() {
    static CopyBuffer buffer;
    return buffer;
}

void clearcopybuffer() { copybuffer() = CopyBuffer{}; }

void forgetcopysource(const project::ProjectSession& session) {
    if (copybuffer().sourcewindow == &session) clearcopybuffer();
}

void copyrows(project::ProjectSession& session, int grid, int first, int last, bool cut) {
    const grid::GridData* g = session.window.mstj(grid);
    if (!g) return;
    CopyBuffer b;
    b.sourcewindow = &session;
    b.sourceslot = session.slot();
    b.sourcegrid = grid;
    b.first = std::min(first, last);
    b.last = std::max(first, last);
    b.kind = cut ? QStringLiteral("0") : QStringLiteral("1");
    for (int r = b.first; r <= b.last; ++r) b.ids.append(gridrowid(*g, r).value_or(0));
    copybuffer() = b;
}

void copyfromside(db::Database& side, int grid, int lastrow, const QList<qint64>& ids) {
    CopyBuffer b;
    b.sourcedb = &side;
    b.sourceslot = 4;
    b.sourcegrid = grid;
    b.first = kTopRow;
    b.last = lastrow;
    b.kind = QStringLiteral("1");
    b.ids = ids;
    copybuffer() = b;
}

RowsPasted pasterows(project::ProjectSession& s, const db::ReadWatch& watch) {
    RowsPasted result;
    // Nothing to paste, or nowhere: said, and nothing changes.
    const auto refuse = [&result](const QString& why) {
        ui::tell(why, ui::Style::Information);
        result.ok = false;
        return result;
    };
    const CopyBuffer buf = copybuffer();
    if (buf.empty() || !issheet(buf.sourcegrid)) return refuse(kNothingToPaste);
    db::Database* src = buf.source();
    const int sheet = issheet(s.curgrid) ? s.curgrid : s.cursheet;
    grid::GridData* g = s.window.mstj(sheet);
    if (!g || !s.projectdb || !s.projectdb->isOpen() || !s.curunit) return result;
    if (!src) return refuse(kCopiedRowsGone);
    const int r = g->currentRow();
    if (r < kTopRow || r >= g->rowCount()) return refuse(kPasteWhere);
    db::Database& db = *s.projectdb;

    Paste p(s, *g, sheet, *src, db);
    p.n = int(buf.ids.size());
    std::optional<RowFacts> first;
    std::optional<RowFacts> dst;
    try {
        // Step 1 and 3: the destination row and the first copied row.
        const qint64 destid = gridrowid(*g, r).value_or(0);
        dst = readfacts(db, destid);
        if (!dst) return refuse(kPasteWhere);
        if (dst->lb == QStringLiteral("注解")) {
            ui::tell(kNoPasteInNote, ui::Style::Information);
            result.ok = false;
            return result;
        }
        for (qint64 id : buf.ids)
            if (id != 0 && (first = readfacts(*src, id))) break;
        if (!first) return refuse(kCopiedRowsGone);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("粘贴未能完成，数据未作修改："));
        result.ok = false;
        return result;
    }
    const std::optional<Placement> at = place(*g, r, *first, *dst);
    if (!at) {
        result.ok = false;
        return result;
    }
    try {
        if (intocut(db, buf, s, *at, *first, *dst)) {
            ui::tell(kNoPasteIntoCut, ui::Style::Information);
            result.ok = false;
            return result;
        }
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("粘贴未能完成，数据未作修改：") + e.message(), ui::Style::Exclamation);
        result.ok = false;
        return result;
    }
    p.dst = *dst;
    p.at = *at;
    p.shift = at->level - first->lbid;
    s.cursheet = sheet;
    s.sheetchanged = -1;

    try {
        db::Transaction tx(db);
        RowCopier copier(*src, db, QStringLiteral("tjb"), {},
                         {QStringLiteral("id"), QStringLiteral("glid"), QStringLiteral("bg"), QStringLiteral("dwxs"),
                          QStringLiteral("lbid"), QStringLiteral("syid"), QStringLiteral("deh")});
        RowDetailsCopier details(*src, db, &s, sheet);
        const qint64 base = common::nexttjbid(db);
        qint64 k = 0;
        std::optional<grid::GridData::Rebuild> quiet;
        const int room = int(std::count_if(buf.ids.begin(), buf.ids.end(), [](qint64 id) { return id != 0; }));
        if (p.n > kRowByRowLimit) {
            quiet.emplace(*g);
            g->insertRows(p.at.position, room);
            p.roommade = true;
        }
        qint64 seen = 0;
        for (qint64 oldid : buf.ids) {
            if (oldid == 0) continue;
            if (watch && watch(seen++, room)) throw db::ReadStopped();
            if (pasteone(p, copier, details, oldid, base + k, first->lbid)) ++k;
        }
        if (watch && watch(room, room)) throw db::ReadStopped();
        if (p.roommade) g->removeRows(p.at.position, room - int(k));
        refreshgridrows(s, *g, p.shown);
        for (const auto& [row, level] : p.levels) g->setNode(row, true, level);
        quiet.reset();
        relink(p);
        tx.commit();
        result.rows = int(k);
    } catch (const db::DbError& e) {
        loadsheet(s, *g, sheet, 0);
        result.ok = false;
        if (dynamic_cast<const db::ReadStopped*>(&e)) {
            result.stopped = true;
            return result;
        }
        ui::tellfailure(e, QStringLiteral("粘贴未能完成，数据未作修改："));
        return result;
    } catch (const std::bad_alloc&) {
        // The transaction was taken back as the failure unwound.
        loadsheet(s, *g, sheet, 0);
        result.ok = false;
        ui::tell(QStringLiteral("粘贴未能完成，数据未作修改：") + ui::kOutOfMemory, ui::Style::Exclamation);
        return result;
    }

    if (buf.kind == QStringLiteral("0")) {
        removesources(p, buf);
        // The cut rows now stand where they were pasted: nothing is left on
        // the clipboard to paste a second time.
        clearcopybuffer();
    }
    s.cursheet = sheet;
    // A long paste is rolled up once: the pasted rows, and the rows a cut
    // on this sheet took rows from, with everything above them.
    if (p.n > kRowByRowLimit) {
        QList<qint64> touched = p.newof.values();
        if (buf.kind == QStringLiteral("0") && buf.sourcewindow == &s && buf.sourcegrid == sheet) touched += p.leftparents;
        calc::rolluprows(s, touched);
    }
    // Step 10: the cursor back on the destination row.
    const int back = g->findRow(QString::number(dst->id), kTopRow, g->colCount() - 1);
    if (back >= kTopRow) g->setCurrentCell(back, kCodeCol);
    s.currowid = dst->id;
    renumberbills(*g, 1);
    return result;
}

}  // namespace gj::sheet
