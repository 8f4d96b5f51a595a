#include "sheet/row_insert.h"

#include "sheet/bill_features.h"

#include <algorithm>
#include <optional>

#include "calc/fee_table_rows.h"
#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/query.h"
#include "platform/db/stored_text.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"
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

// The refusals held back while a batch inserts (HeldRefusals), else none.
HeldRefusals* heldrefusals = nullptr;

// A refusal: told, or held back for the batch to tell once.
void refuse(const QString& text, ui::Style style) {
    if (heldrefusals)
        heldrefusals->hold(text);
    else
        ui::tell(text, style);
}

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
    // Read in place through the statement the database keeps prepared:
    // every new row reads the row at the cursor.
    db::Query q(db, QStringLiteral("SELECT id, lb, delb, lbid, dwxs, zj, fy, fbid, id1, yslb FROM tjb WHERE id = ?"));
    q.bind({id});
    if (!q.next()) return std::nullopt;
    Reference r;
    r.id = q.value(0).toLongLong();
    r.lb = db::storedText(q.value(1));
    r.delb = q.value(2).toInt();
    r.lbid = q.value(3).toInt();
    if (!q.isNull(4)) r.dwxs = q.value(4).toLongLong();
    r.zj = q.value(5);
    r.fy = db::storedText(q.value(6));
    r.fbid = q.value(7);
    r.id1 = q.value(8);
    r.yslb = q.value(9);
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

// What the kind code makes: the kind text, the class the refusals compare,
// the rank among headings and the code stored in delb.
struct NewKind {
    QString kind;
    int insertclass = kClassNone;
    int rank = 0;
    int stored = 0;
};

NewKind kindfor(int kindcode) {
    switch (kindcode) {
        case kKindHeading:
        case kKindSibling:
            return {QStringLiteral("工程"), kClassHeading, kindcode, kindcode};
        case kKindBill:
            return {QStringLiteral("清单"), kClassBill, 0, kindcode};
        case kKindContent:
            return {QStringLiteral("内容"), kClassBill, 0, kKindQuota};
        case kKindQuota:
            return {QStringLiteral("子目"), kClassItem, 3, kindcode};
        case kKindNote:
            return {QStringLiteral("注解"), kClassNone, -1, kindcode};
        default:
            return {QStringLiteral("主材"), kClassItem, kindcode, kindcode};
    }
}

// One insertion as its steps decide it.
struct Insertion {
    Insertion(project::ProjectSession& s, grid::GridData& g, int sheetindex, int code, NewRowDraw d)
        : session(s), grid(g), db(*s.projectdb), sheet(sheetindex), unit(s.curunit.value_or(0)), kindcode(code),
          draw(d), k(kindfor(code)) {}
    project::ProjectSession& session;
    grid::GridData& grid;
    db::Database& db;
    int sheet;
    qint64 unit;
    int kindcode;
    NewRowDraw draw;
    NewKind k;
    int cursor = 0;
    int outline = 0;
    bool toprow = false;              // the sheet's first row: its top heading
    Reference ref;                    // the row at the cursor
    std::optional<Reference> refparent;
    std::optional<qint64> itemparent;  // a quota at a resource row: the resource's item
    int itemlevel = 0;
    QVariant fbid;
    std::optional<qint64> parent;
    int lbid = 0;
    int position = 0;
    // The last row of the cursor row's subtree, once asked for (the grid
    // does not change while the insertion is decided).
    mutable std::optional<int> last;
    int cursorlast() const {
        if (!last) last = subtreelast(grid, cursor);
        return *last;
    }
};

// Step 1: the refusals the cursor row does not decide. false: told, nothing added.
bool sheetallows(project::ProjectSession& session, const grid::GridData& grid, int sheet, int kindcode) {
    // A quota item needs a bill above it on sheet 1, unless option 36 allows
    // items without bills.
    if (sheet == 1 && kindcode > 2 && session.optionflags[36] == 0 && !billabove(grid, grid.currentRow())) {
        refuse(kNeedBill, ui::Style::Information);
        return false;
    }
    if (kindcode != kKindHeading && grid.rowCount() == kFirstItemRow) {
        refuse(kNeedHeading, ui::Style::Information);
        return false;
    }
    if (kindcode == kKindNote && grid.rowCount() == kFirstItemRow + 1) {
        refuse(kNoNoteHere, ui::Style::Information);
        return false;
    }
    return true;
}

// Step 2: the cursor on an item row (the last one when it is elsewhere),
// no combo list left open; the cursor row.
int placecursor(grid::GridData& grid) {
    if (grid.currentRow() < kFirstItemRow || grid.currentRow() >= grid.rowCount())
        grid.setCurrentCell(grid.rowCount() - 1, std::max(grid.currentCol(), 0));
    if (!grid.comboList().isEmpty()) grid.setComboList(QString());
    return grid.currentRow();
}

// Step 3: the reference row, the one the cursor stands on (currowid only
// when the cursor row holds no id), with the conversion kind of its parent
// where the library converts automatically. false: told.
bool readreferencerow(Insertion& in) {
    qint64 id = rowid(in.grid, in.cursor);
    if (id == 0) id = in.session.currowid;
    std::optional<Reference> ref = readreference(in.db, id);
    if (ref) {
        in.session.currowid = ref->id;
        if (in.session.libraries.libhasauto && !ref->yslb.isNull() && ref->yslb.toInt() == 0 && ref->dwxs) {
            in.refparent = readreference(in.db, *ref->dwxs);
            if (in.refparent && !in.refparent->yslb.isNull()) ref->yslb = in.refparent->yslb;
        }
    }
    // A sheet without item rows takes its top heading first (what the
    // refusal of step 1 asks the user for): a 工程 row at level 0 with no
    // parent, taking nothing from a row of another sheet that currowid may
    // still name.
    in.toprow = in.kindcode == kKindHeading && in.grid.rowCount() == kFirstItemRow;
    if (in.toprow) ref = Reference{};
    if (!ref) {
        refuse(kPickRightRow, ui::Style::Exclamation);
        return false;
    }
    in.ref = *ref;
    in.fbid = in.ref.fbid;
    return true;
}

// Step 4: a quota item at a resource row stands beside the item the
// resource belongs to: under the resource's parent.
void findresourceitem(Insertion& in) {
    const Reference& ref = in.ref;
    if (in.k.kind != QStringLiteral("子目") || ref.lb.isEmpty() || !occursin(kResourceKinds, ref.lb) || !ref.dwxs)
        return;
    if (!in.refparent || in.refparent->id != *ref.dwxs) in.refparent = readreference(in.db, *ref.dwxs);
    if (in.refparent) {
        in.itemparent = in.refparent->id;
        in.itemlevel = in.refparent->lbid + 1;
    }
}

// Step 5: what the reference row's kind makes of the new row: the 单项 it
// belongs to, a work content in place of a heading at a bill, nothing at a
// note. false: told.
bool followreferencekind(Insertion& in) {
    const QString& lb = in.ref.lb;
    if (lb == QStringLiteral("工程") || lb == QStringLiteral("单项")) {
        in.fbid = in.ref.id;
    } else if (lb == QStringLiteral("清单") || lb == QStringLiteral("分项") || lb == QStringLiteral("子项") ||
               lb == QStringLiteral("内容")) {
        // A heading asked for at a bill becomes a work-content row of it.
        if (in.k.kind == QStringLiteral("工程") && lb == QStringLiteral("清单"))
            in.k = {QStringLiteral("内容"), kClassBill, 0, kKindQuota};
    } else if (lb == QStringLiteral("注解")) {
        refuse(kNoteHasNoItems, ui::Style::Exclamation);
        return false;
    }
    return true;
}

// Step 6: the refusals of the layers. false: told.
bool layersallow(const Insertion& in) {
    // An item may not be put at a heading whose children are headings.
    if (in.k.insertclass == kClassItem && in.cursorlast() > in.cursor &&
        in.cursor + 1 < in.grid.rowCount() && !occursin(kBelowItemKinds, in.grid.text(in.cursor + 1, kKindCol))) {
        refuse(kNoLayerSkip, ui::Style::Exclamation);
        return false;
    }
    // A bill or heading at an item or content row; a sibling heading at a
    // row below the headings.
    const QString& lb = in.ref.lb;
    const int refclass =
        (lb == QStringLiteral("工程") || lb == QStringLiteral("单项") || lb == QStringLiteral("分部")) ? 1 : 3;
    const NewKind& k = in.k;
    if ((k.stored != kKindQuota && k.stored != kKindNote && in.ref.delb != 4 && in.ref.delb > k.stored) ||
        (k.stored != kKindNote && k.rank != 0 && refclass > k.rank)) {
        refuse(kindrefusal(k.kind), ui::Style::Exclamation);
        return false;
    }
    return true;
}

// Step 7: parent, level and outline; a heading is named by its level.
// false: no parent found, told.
bool parentandlevel(Insertion& in) {
    const Reference& ref = in.ref;
    if (in.toprow) {
        in.parent = 0;
        in.lbid = 0;
    } else if (in.k.stored == kKindNote) {
        in.parent = ref.dwxs;
        in.lbid = ref.lbid;
    } else if ((occursin(kSiblingKinds, in.k.kind) && occursin(kSiblingKinds, ref.lb)) ||
               (ref.lbid != 0 && ref.lb == in.k.kind)) {
        if (in.itemparent) {
            in.parent = in.itemparent;
            in.lbid = in.itemlevel;
        } else {
            in.parent = ref.dwxs;
            in.lbid = ref.lbid;
        }
    } else if (in.k.rank == 1) {
        in.parent = ref.dwxs;
        in.lbid = ref.lbid;
    } else {
        in.parent = ref.id;
        in.lbid = ref.lbid + 1;
        ++in.outline;
    }
    if (in.k.insertclass == kClassHeading) {
        const auto& names = common::programstate().levelnames;
        in.k.kind = names[size_t(std::clamp(in.outline, 0, int(names.size()) - 1))];
    }
    if (!in.parent) {
        refuse(kPickRelatedRow, ui::Style::Exclamation);
        return false;
    }
    // At a main material (shown one level below its item) a new item takes
    // the outline level of that item.
    if (in.k.kind == QStringLiteral("子目") && ref.lb == QStringLiteral("主材")) in.outline = std::max(in.outline - 1, 0);
    return true;
}

// Step 8: the grid position: below the cursor row's subtree; a quota item
// at a quota item takes the place of an empty row that ends the subtree; a
// note goes above the cursor row.
int positionfor(const Insertion& in) {
    if (in.k.stored == kKindNote) return in.cursor;
    const int last = in.cursorlast();
    if (in.k.kind == QStringLiteral("子目") && in.ref.lb == QStringLiteral("子目") &&
        in.grid.text(last, kCodeCol).isEmpty() && in.grid.text(last, kNameCol).isEmpty())
        return last;
    return last + 1;
}

// Step 9: the tjb record, in one transaction, with the running number of a
// division or bill; the new id. Inside a caller's transaction no savepoint
// of its own: the one statement that writes either stores the record whole
// or leaves the file as it was.
qint64 writerecord(const Insertion& in) {
    db::Database& db = in.db;
    const Reference& ref = in.ref;
    const QString& kind = in.k.kind;
    std::optional<db::Transaction> tx;
    if (db.transactionDepth() == 0) tx.emplace(db);
    QVariant zj = ref.zj;
    QVariant id1 = ref.id1;
    if (kind == QStringLiteral("分部"))
        zj = nextnumber(db, QStringLiteral("SELECT max(zj * 1) FROM tjb WHERE bg = ? AND lb = '分部' AND glid = ?"),
                        in.unit, in.sheet)
                 .toString();
    else if (kind == QStringLiteral("清单"))
        id1 = nextnumber(db, QStringLiteral("SELECT max(id1) FROM tjb WHERE bg = ? AND lb = '清单' AND glid = ?"),
                         in.unit, in.sheet);
    const qint64 newid = common::nexttjbid(db);
    const QVariant fy = inheritsfeefile(ref.fy) ? QVariant(ref.fy) : QVariant();
    const QVariant jcxs = in.sheet == 19 ? QVariant(1) : QVariant();
    const QVariant yslb = kind == QStringLiteral("主材") && in.session.libraries.libhasauto && !ref.yslb.isNull()
                              ? ref.yslb
                              : QVariant();
    db.execute(QStringLiteral("INSERT INTO tjb (id, dwxs, glid, bg, syid, lb, zj, id1, fy, jcxs, lbid, dj, hj, "
                              "delb, gcl, yslb, dejgc, scrgf, scclf, scjxf, dezcf, zcdj, sbdj, sbyf, jgc, "
                              "zcfhj, zgj, zgjhj, sbf, fbid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, "
                              "?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?)"),
               {newid, *in.parent, in.unit, in.sheet, in.position, kind, zj, id1, fy, jcxs, in.lbid, in.k.stored,
                in.k.stored == kKindNote ? 0 : 1, yslb, in.fbid});
    if (tx) tx->commit();
    return newid;
}

// The grid whose bills are numbered at the end of a batch (DeferredBillNumbers).
const grid::GridData* deferredbillnumbers = nullptr;

// Step 10: the stored row shown at its position, the cursor in its code
// cell; the sheet of this grid is the current one from now on.
void showrecord(Insertion& in, qint64 newid) {
    grid::GridData& grid = in.grid;
    const int position = in.position;
    in.session.cursheet = in.sheet;
    grid.insertRows(position, 1);
    grid.setNode(position, true, in.outline);
    if (grid.colCount() > 0) grid.setText(position, grid.colCount() - 1, QString::number(newid));
    if (in.draw == NewRowDraw::Drawn) {
        int shown = position;
        refreshrow(in.session, grid, shown, newid);
    }
    // Main materials and equipment take the level the refresh gave them
    // (below their item, as the loader shows them); the rest the one found.
    if (!occursin(QStringLiteral("主材设备"), in.k.kind) || !grid.isNode(position))
        grid.setNode(position, true, in.outline);
    grid.showRow(position);
    // A new bill moves the running numbers of the bills after it (a batch
    // of rows numbers them once at its end).
    if (in.k.kind == QStringLiteral("清单") && deferredbillnumbers != &grid) renumberbillsfrom(grid, position);
    in.session.currowid = newid;
    grid.setCurrentCell(position, kCodeCol);
}

}  // namespace

namespace {

// The table a fee or summary grid inserts into: its own table (grid 11 the
// one of feetablekind; another kind names none, and nothing is added);
// grid 0 only on the earthwork page. None for the other grids.
std::optional<QString> feegridtable(const project::ProjectSession& session, int gridindex) {
    if (gridindex != 0 && gridindex != 6 && gridindex != 11 && gridindex != 13 && gridindex != 18)
        return std::nullopt;
    const QString table = auxtableofgrid(session, gridindex);
    if (gridindex == 0 && table.compare(QStringLiteral("tbl土方计算"), Qt::CaseInsensitive) != 0) return std::nullopt;
    return table;
}

}  // namespace

DeferredBillNumbers::DeferredBillNumbers(const grid::GridData& grid) : m_before(deferredbillnumbers) {
    deferredbillnumbers = &grid;
}

DeferredBillNumbers::~DeferredBillNumbers() { deferredbillnumbers = m_before; }

HeldRefusals::HeldRefusals() : m_before(heldrefusals) { heldrefusals = this; }

HeldRefusals::~HeldRefusals() { heldrefusals = m_before; }

void HeldRefusals::hold(const QString& text) {
    for (auto& [held, rows] : m_refusals)
        if (held == text) {
            ++rows;
            return;
        }
    m_refusals.append({text, 1});
}

QString kindrefusal(const QString& kindtext) {
    return QStringLiteral("当前行不可插入[") + kindtext + QStringLiteral("]行！");
}

int insertrow(project::ProjectSession& session, int kindcode, int gridindex) {
    return insertrow(session, kindcode, gridindex, NewRowDraw::Drawn);
}

int insertrow(project::ProjectSession& session, int kindcode, int gridindex, NewRowDraw draw) {
    if (!session.curunit) return 0;  // a row always belongs to a unit
    if (const auto table = feegridtable(session, gridindex)) {
        calc::insertfeerow(session, kindcode, gridindex, *table);
        return 0;
    }
    if (gridindex == 3) return addfeatureline(session);
    if (gridindex != 1 && gridindex != 10 && gridindex != 19) return 0;
    grid::GridData* grid = session.window.mstj(gridindex);
    if (!grid || !session.projectdb || !session.projectdb->isOpen()) return 0;
    session.sheetchanged = -1;
    if (!sheetallows(session, *grid, gridindex, kindcode)) return 0;

    Insertion in(session, *grid, gridindex, kindcode, draw);
    in.cursor = placecursor(*grid);
    in.outline = grid->outlineLevel(in.cursor);
    qint64 newid = 0;
    try {
        if (!readreferencerow(in)) return 0;
        findresourceitem(in);
        if (!followreferencekind(in) || !layersallow(in) || !parentandlevel(in)) return 0;
        in.position = positionfor(in);
        // The record first; the grid row only once it is stored.
        newid = writerecord(in);
    } catch (const db::DbError& e) {
        // A failed record is rolled back; the grid is untouched.
        ui::tellfailure(e);
        return 0;
    }
    showrecord(in, newid);
    return in.position;
}

}  // namespace gj::sheet
