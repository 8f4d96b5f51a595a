#include "sheet/row_insert.h"

#include <algorithm>
#include <optional>

#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"
#include "sheet/refresh_row.h"

namespace gj::sheet {

namespace {

// Kinds tested by occurrence (an empty kind occurs in each, as the sheets
// have always treated a row without kind).
const QString kResourceKinds = QStringLiteral("人工材料机械主材设备配合比");
const QString kSiblingKinds = QStringLiteral("子目估价人工材料机械主材设备配合比费用");
const QString kBelowItemKinds = QStringLiteral("子目估价人工材料机械主材设备清单费用配合比内容注解");

enum InsertClass { kClassNone = 0, kClassHeading = 1, kClassBill = 3, kClassItem = 4 };

constexpr int kCodeCol = 2;
constexpr int kKindCol = 3;
constexpr int kNameCol = 4;
constexpr int kFirstItemRow = 2;

bool occursin(const QString& list, const QString& kind) { return list.contains(kind); }

// What the row at the cursor gives the new row.
struct Reference {
    qint64 id = 0;
    QString lb;
    int delb = 0;
    int lbid = 0;
    std::optional<qint64> dwxs;
    QVariant zj;
    QString fy;
    QVariant fbid;
    QVariant id1;
    QVariant yslb;
};

std::optional<Reference> readreference(db::Database& db, qint64 id) {
    if (id == 0) return std::nullopt;
    db::Recordset rs = db.query(
        QStringLiteral("SELECT id, lb, delb, lbid, dwxs, zj, fy, fbid, id1, yslb FROM tjb WHERE id = ?"),
        {id});
    if (rs.eof()) return std::nullopt;
    Reference r;
    r.id = rs.field(0).toLongLong();
    r.lb = rs.text(QStringLiteral("lb"));
    r.delb = rs.field(2).toInt();
    r.lbid = rs.field(3).toInt();
    if (!rs.field(4).isNull()) r.dwxs = rs.field(4).toLongLong();
    r.zj = rs.field(5);
    r.fy = rs.text(QStringLiteral("fy"));
    r.fbid = rs.field(7);
    r.id1 = rs.field(8);
    r.yslb = rs.field(9);
    return r;
}

// The id an item row of the grid shows in its last column; 0 when it holds
// none or the row is a header row.
qint64 rowid(const grid::GridData& grid, int row) {
    return row < kFirstItemRow ? 0 : gridrowid(grid, row).value_or(0);
}

// Step 2: a quota item on sheet 1 needs a bill among the cursor row and its
// four nearest ancestors.
bool billabove(const grid::GridData& grid, int row) {
    for (int n = 0; n < 5 && row >= 0 && row < grid.rowCount(); ++n) {
        if (grid.text(row, kKindCol) == QStringLiteral("清单")) return true;
        row = grid.parentNode(row);
    }
    return false;
}

// The last row of the cursor row's subtree (the last child of the last
// child …); the row itself when it has none.
int subtreelast(const grid::GridData& grid, int row) {
    if (!grid.isNode(row)) return row;
    return std::max(row, grid.subtreeEnd(row));
}

// Keeps a fee file that is a sub-item program of the sheets ("1" … "25"
// but "19"); the sheet's default (empty) and "no program" ("0") are not
// inherited, nor the files from 26 on.
bool inheritsfeefile(const QString& fy) {
    if (fy.isEmpty() || fy == QStringLiteral("0") || fy == QStringLiteral("19")) return false;
    return num::val(fy) < 26;
}

QVariant nextnumber(db::Database& db, const QString& sql, qint64 unit, int sheet) {
    const QVariant max = db.scalar(sql, {sheet, unit});
    if (max.isNull()) return 1;
    return qint64(num::val(max.toString())) + 1;
}

}  // namespace

QString kindrefusal(const QString& kindtext) {
    return QStringLiteral("当前行不可插入[") + kindtext + QStringLiteral("]行！");
}

int insertrow(project::ProjectSession& session, int kindcode, int gridindex) {
    if (gridindex != 1 && gridindex != 10 && gridindex != 19) return 0;
    grid::GridData* gridp = session.window.mstj(gridindex);
    if (!gridp || !session.projectdb || !session.projectdb->isOpen()) return 0;
    grid::GridData& grid = *gridp;
    db::Database& db = *session.projectdb;
    const int sheet = gridindex;
    const qint64 unit = session.curunit.value_or(0);

    session.sheetchanged = -1;

    // A quota item needs a bill above it on sheet 1, unless option 36 allows
    // items without bills.
    if (gridindex == 1 && kindcode > 2 && session.optionflags[36] == 0 &&
        !billabove(grid, grid.currentRow())) {
        ui::tell(kNeedBill, ui::Style::Information);
        return 0;
    }
    if (kindcode != kKindHeading && grid.rowCount() == kFirstItemRow) {
        ui::tell(kNeedHeading, ui::Style::Information);
        return 0;
    }
    if (kindcode == kKindNote && grid.rowCount() == kFirstItemRow + 1) {
        ui::tell(kNoNoteHere, ui::Style::Information);
        return 0;
    }
    if (grid.currentRow() < kFirstItemRow || grid.currentRow() >= grid.rowCount())
        grid.setCurrentCell(grid.rowCount() - 1, std::max(grid.currentCol(), 0));
    if (!grid.comboList().isEmpty()) grid.setComboList(QString());
    const int cursor = grid.currentRow();

    // The kind the code makes.
    QString kind;
    int insertclass = kClassNone;
    int rank = 0;
    int stored = kindcode;
    switch (kindcode) {
        case kKindHeading:
        case kKindSibling:
            kind = QStringLiteral("工程");
            insertclass = kClassHeading;
            rank = kindcode;
            break;
        case kKindBill:
            kind = QStringLiteral("清单");
            insertclass = kClassBill;
            break;
        case kKindContent:
            kind = QStringLiteral("内容");
            insertclass = kClassBill;
            stored = kKindQuota;
            break;
        case kKindQuota:
            kind = QStringLiteral("子目");
            insertclass = kClassItem;
            rank = 3;
            break;
        case kKindNote:
            kind = QStringLiteral("注解");
            rank = -1;
            break;
        default:
            kind = QStringLiteral("主材");
            insertclass = kClassItem;
            rank = kindcode;
            break;
    }
    int outline = grid.outlineLevel(cursor);

    // The reference row: the one the cursor stands on; currowid only when
    // the cursor row holds no id.
    std::optional<Reference> ref;
    std::optional<Reference> refparent;
    try {
        qint64 id = rowid(grid, cursor);
        if (id == 0) id = session.currowid;
        ref = readreference(db, id);
        if (ref) {
            session.currowid = ref->id;
            if (session.libraries.libhasauto && !ref->yslb.isNull() && ref->yslb.toInt() == 0 && ref->dwxs) {
                refparent = readreference(db, *ref->dwxs);
                if (refparent && !refparent->yslb.isNull()) ref->yslb = refparent->yslb;
            }
        }
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return 0;
    }
    // A sheet without item rows takes its top heading first (what the
    // refusal above asks the user for): a 工程 row at level 0 with no
    // parent, taking nothing from a row of another sheet that currowid may
    // still name.
    const bool toprow = kindcode == kKindHeading && grid.rowCount() == kFirstItemRow;
    if (toprow) ref = Reference{};
    if (!ref) {
        ui::tell(kPickRightRow, ui::Style::Exclamation);
        return 0;
    }
    const int refclass = (ref->lb == QStringLiteral("工程") || ref->lb == QStringLiteral("单项") ||
                          ref->lb == QStringLiteral("分部"))
                             ? 1
                             : 3;

    // A quota item at a resource row stands beside the item the resource
    // belongs to: under the resource's parent.
    std::optional<qint64> candidateparent;
    int candidatelevel = 0;
    QVariant fbid = ref->fbid;
    try {
        if (kind == QStringLiteral("子目") && !ref->lb.isEmpty() && occursin(kResourceKinds, ref->lb) &&
            ref->dwxs) {
            if (!refparent || refparent->id != *ref->dwxs) refparent = readreference(db, *ref->dwxs);
            if (refparent) {
                candidateparent = refparent->id;
                candidatelevel = refparent->lbid + 1;
            }
        }
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return 0;
    }

    if (ref->lb == QStringLiteral("工程") || ref->lb == QStringLiteral("单项")) {
        fbid = ref->id;
    } else if (ref->lb == QStringLiteral("清单") || ref->lb == QStringLiteral("分项") ||
               ref->lb == QStringLiteral("子项") || ref->lb == QStringLiteral("内容")) {
        // A heading asked for at a bill becomes a work-content row of it.
        if (kind == QStringLiteral("工程") && ref->lb == QStringLiteral("清单")) {
            kind = QStringLiteral("内容");
            insertclass = kClassBill;
            rank = 0;
            stored = kKindQuota;
        }
    } else if (ref->lb == QStringLiteral("注解")) {
        ui::tell(kNoteHasNoItems, ui::Style::Exclamation);
        return 0;
    }

    // An item may not be put at a heading whose children are headings.
    if (insertclass == kClassItem && subtreelast(grid, cursor) > cursor && cursor + 1 < grid.rowCount() &&
        !occursin(kBelowItemKinds, grid.text(cursor + 1, kKindCol))) {
        ui::tell(kNoLayerSkip, ui::Style::Exclamation);
        return 0;
    }

    // A bill or heading at an item or content row; a sibling heading at a
    // row below the headings.
    if ((stored != kKindQuota && stored != kKindNote && ref->delb != 4 && ref->delb > stored) ||
        (stored != kKindNote && rank != 0 && refclass > rank)) {
        ui::tell(kindrefusal(kind), ui::Style::Exclamation);
        return 0;
    }

    // Parent and level.
    std::optional<qint64> parent;
    int lbid = 0;
    if (toprow) {
        parent = 0;
        lbid = 0;
    } else if (stored == kKindNote) {
        parent = ref->dwxs;
        lbid = ref->lbid;
    } else if ((occursin(kSiblingKinds, kind) && occursin(kSiblingKinds, ref->lb)) ||
               (ref->lbid != 0 && ref->lb == kind)) {
        if (candidateparent) {
            parent = candidateparent;
            lbid = candidatelevel;
        } else {
            parent = ref->dwxs;
            lbid = ref->lbid;
        }
    } else if (rank == 1) {
        parent = ref->dwxs;
        lbid = ref->lbid;
    } else {
        parent = ref->id;
        lbid = ref->lbid + 1;
        ++outline;
    }
    if (insertclass == kClassHeading) {
        const auto& names = common::programstate().levelnames;
        kind = names[size_t(std::clamp(outline, 0, int(names.size()) - 1))];
    }

    // Position: below the cursor row's subtree; a quota item at a quota item
    // takes the place of an empty row that ends the subtree; a note goes
    // above the cursor row.
    int position = cursor;
    if (stored != kKindNote) {
        const int last = subtreelast(grid, cursor);
        position = last + 1;
        if (kind == QStringLiteral("子目") && ref->lb == QStringLiteral("子目") &&
            grid.text(last, kCodeCol).isEmpty() && grid.text(last, kNameCol).isEmpty())
            position = last;
    }

    if (!parent) {
        ui::tell(kPickRelatedRow, ui::Style::Exclamation);
        return 0;
    }
    if (kind == QStringLiteral("子目") && ref->lb == QStringLiteral("主材"))
        outline = std::max(outline - 1, 0);

    // The record first, in one transaction; the grid row only once it is
    // stored.
    qint64 newid = 0;
    try {
        db::Transaction tx(db);
        QVariant zj = ref->zj;
        QVariant id1 = ref->id1;
        if (kind == QStringLiteral("分部"))
            zj = nextnumber(
                     db,
                     QStringLiteral("SELECT max(zj * 1) FROM tjb WHERE bg = ? AND lb = '分部' AND glid = ?"),
                     unit, sheet)
                     .toString();
        else if (kind == QStringLiteral("清单"))
            id1 = nextnumber(
                db, QStringLiteral("SELECT max(id1) FROM tjb WHERE bg = ? AND lb = '清单' AND glid = ?"),
                unit, sheet);
        newid = common::nexttjbid(db);
        const QVariant fy = inheritsfeefile(ref->fy) ? QVariant(ref->fy) : QVariant();
        const QVariant jcxs = sheet == 19 ? QVariant(1) : QVariant();
        const QVariant yslb =
            kind == QStringLiteral("主材") && session.libraries.libhasauto && !ref->yslb.isNull()
                ? ref->yslb
                : QVariant();
        db.execute(
            QStringLiteral("INSERT INTO tjb (id, dwxs, glid, bg, syid, lb, zj, id1, fy, jcxs, lbid, dj, hj, "
                           "delb, gcl, yslb, dejgc, scrgf, scclf, scjxf, dezcf, zcdj, sbdj, sbyf, jgc, "
                           "zcfhj, zgj, zgjhj, sbf, fbid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, "
                           "?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?)"),
            {newid, *parent, unit, sheet, position, kind, zj, id1, fy, jcxs, lbid, stored,
             stored == kKindNote ? 0 : 1, yslb, fbid});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return 0;
    }

    // Show it: the sheet of this grid is the current one from now on.
    session.cursheet = sheet;
    grid.insertRows(position, 1);
    grid.setNode(position, true, outline);
    if (grid.colCount() > 0) grid.setText(position, grid.colCount() - 1, QString::number(newid));
    int shown = position;
    refreshrow(session, grid, shown, newid);
    // Main materials and equipment take the level the refresh gave them
    // (below their item, as the loader shows them); the rest the one found.
    if (!occursin(QStringLiteral("主材设备"), kind) || !grid.isNode(position))
        grid.setNode(position, true, outline);
    grid.showRow(position);
    // A new bill moves the running numbers of the bills after it.
    if (kind == QStringLiteral("清单")) renumberbills(grid, 0);
    session.currowid = newid;
    grid.setCurrentCell(position, kCodeCol);
    return position;
}

}  // namespace gj::sheet
