#include "sheet/library_items.h"

#include <QStringList>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/cell_edit.h"
#include "sheet/code_entry.h"
#include "sheet/grid_events.h"
#include "sheet/lower_tab_view.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"

namespace gj::sheet {

QString replacequotaquestion(const QString& code) {
    return QStringLiteral("是否要替换当前[") + code + QStringLiteral("]子目");
}

namespace {

const QString kBill = QStringLiteral("清单");
const QString kContent = QStringLiteral("内容");
const QString kQuota = QStringLiteral("子目");

// One insertion from the library list into the current sheet.
struct Insertion {
    project::ProjectSession& s;
    grid::GridData& list;
    grid::GridData& sheet;
    LibraryInsertion out;

    int listrow() const { return list.currentRow(); }
    QString cell(int r, int c) const { return list.text(r, c); }
    bool ticked(int r) const { return list.check(r, 0) == grid::CheckState::Ticked; }
    void untick(int r) { list.setCheck(grid::CellRange::cell(r, 0), grid::CheckState::Cleared); }
    int lastcol() const { return list.colCount() - 1; }

    int row() const { return sheet.currentRow(); }
    QString kind(int r) const { return r >= 2 && r < sheet.rowCount() ? sheet.text(r, 3) : QString(); }
    void go(int r) {
        if (r < 2 || r >= sheet.rowCount()) return;
        sheet.setCurrentCell(r, sheet.currentCol());
        s.currowid = gridrowid(sheet, r).value_or(0);
    }
    // The nearest row from the cursor up to row 2 whose kind is one of `kinds`.
    void climbto(const QStringList& kinds) {
        for (int r = row(); r >= 2; --r)
            if (kinds.contains(kind(r))) {
                go(r);
                return;
            }
    }
    bool insert(int kindcode) {
        if (insertrow(s, kindcode, s.cursheet) <= 0) return false;
        out.inserted = true;
        return true;
    }
    void fill(int kindcode, QString code, bool replacing) { fillrowfromcode(s, kindcode, s.cursheet, code, replacing); }
    // The quantity cell with its editor open; the lower tabs follow the row.
    void toquantity(bool tabs = true) {
        if (tabs) out.refreshtabs = true;
        const int r = row();
        if (r < 2) return;
        sheet.setCurrentCell(r, 8);
        sheet.startEdit(r, 8);
        s.editoldtext = sheet.text(r, 8);
    }
    // The quota code of a list line: the library id with libversionflag.
    QString quotacode(int r, int idcol) const { return cell(r, s.libraries.libversionflag ? idcol : 2); }
    // A content row named by the line's column 3.
    bool content(int r) {
        if (!insert(kKindContent)) return false;
        const QString name = cell(r, 3);
        applycelledit(s, sheet, s.cursheet, gridrowid(sheet, row()).value_or(0), 4, name);
        sheet.setText(row(), 4, name);
        return true;
    }

    void unitprices();
    void billguide();
    void guidequota();
    void quotas();
    void resources(int kindcode, const QString& refusal, bool tabs);
};

// Unit-price mode on the second sheet: the ticked bills of sheet 1 (or
// the current line) copied at the cursor.
void Insertion::unitprices() {
    const int r0 = row();
    const auto take = [&](int i) {
        if (cell(i, 2) != kBill || cell(i, 1).isEmpty()) return;
        go(r0);
        if (insert(kKindBill)) fill(1, cell(i, 1), false);
    };
    bool any = false;
    for (int i = 1; i < list.rowCount(); ++i) {
        if (!ticked(i)) continue;
        any = true;
        untick(i);
        take(i);
    }
    if (!any && !cell(listrow(), 1).isEmpty()) take(listrow());
}

void Insertion::billguide() {
    static const QStringList belowbill = {QStringLiteral("子目"), QStringLiteral("内容"), QStringLiteral("人工"),
                                          QStringLiteral("材料"), QStringLiteral("机械"), QStringLiteral("主材"),
                                          QStringLiteral("设备"), QStringLiteral("配合比")};
    static const QStringList places = {kBill, QStringLiteral("工程"), QStringLiteral("单项")};
    const int cur = listrow();
    // The bill goes beside the bill (or under the heading) that holds the cursor.
    if (cell(cur, 1) == kBill && belowbill.contains(kind(row()))) {
        int r = row();
        for (int step = 0; step < 5 && r >= 2; ++step, r = sheet.parentNode(r))
            if (places.contains(kind(r))) {
                go(r);
                break;
            }
    }
    if (s.optionflags[37] != 0 && cell(cur, 1) == kBill)
        for (int i = 1; i < list.rowCount(); ++i)
            if (cell(i, 1) == kBill || cell(i, 1) == kContent)
                list.setCheck(grid::CellRange::cell(i, 0), grid::CheckState::Ticked);

    // The ticked lines in order: the bill, its contents under it, quotas.
    int r0 = row();
    qint64 billid = 0;
    bool any = false;
    for (int i = 1; i < list.rowCount(); ++i) {
        if (!ticked(i)) continue;
        untick(i);
        const int k = i == 1 ? kKindBill : kKindQuota;
        if (kind(row()) == kQuota && !cell(i, 1).isEmpty()) {
            climbto({kBill, QStringLiteral("分项")});
            r0 = row();
        }
        if (cell(i, 1) == kContent) {
            if (billid != 0)
                if (const int b = sheet.findRow(QString::number(billid), 2, sheet.colCount() - 1); b >= 2) go(b);
            if (!content(i)) break;
            any = true;
            continue;
        }
        if (!insert(k)) break;
        any = true;
        if (k == kKindBill) {
            r0 = row();
            billid = s.currowid;
        }
        fill(k, k == kKindQuota ? quotacode(i, lastcol()) : cell(i, 2), false);
    }
    if (any) {
        if (billid != 0)
            if (const int b = sheet.findRow(QString::number(billid), 2, sheet.colCount() - 1); b >= 2) r0 = b;
        go(r0);
        toquantity();
        return;
    }

    // Nothing ticked: the current line alone.
    if (cur == 1) {
        if (kind(row()) == kQuota) climbto({QStringLiteral("分部"), QStringLiteral("分项")});
        if (insert(kKindBill)) fill(kKindBill, cell(1, 2), false);
        return;
    }
    if (cell(cur, 1) == kContent) {
        if (kind(row()) == kQuota) climbto({kBill});
        content(cur);
        return;
    }
    if (cell(cur, 1).isEmpty()) guidequota();
}

// A guide quota: under the content row it belongs to when the cursor is in
// that content's bill, the bill entered first when the unit lacks it.
void Insertion::guidequota() {
    const int cur = listrow();
    int p = list.parentNode(cur);
    if (p >= 1 && cell(p, 1) == QStringLiteral("工序")) p = list.parentNode(p);
    if (p >= 1 && cell(p, 1) == kContent) {
        int r = row();
        if (kind(r) == QStringLiteral("主材") || kind(r) == QStringLiteral("设备")) r = sheet.parentNode(r);
        if (kind(r) == kQuota) r = sheet.parentNode(r);
        if (kind(r) == kContent) r = sheet.parentNode(r);
        if (kind(r) == kBill) {
            go(r);
            const int first = r + 1;
            int child = first < sheet.rowCount() && sheet.parentNode(first) == r ? first : -1;
            for (; child >= 2; child = sheet.nextSibling(child))
                if (sheet.text(child, 4) == cell(p, 3)) {
                    go(child);
                    break;
                }
        }
    }
    // The bill first, unless bidding or the unit has it already (on this
    // unit: a bill of another unit does not stand for this one's).
    if (s.pricingmode != 2) {
        const QString billcode = cell(1, 2);
        const bool present =
            !billcode.isEmpty() &&
            s.projectdb->scalar(QStringLiteral("SELECT 1 FROM tjb WHERE debh = ? AND glid = ?"),
                                {billcode, s.curunit ? QVariant(*s.curunit) : QVariant()})
                .isValid();
        if (!present) {
            if (!insert(kKindBill)) return;
            fill(kKindBill, billcode, false);
        }
    }
    const QString code = quotacode(cur, lastcol());
    if (code.isEmpty()) return;
    if (s.window.replacemode && kind(row()) == kQuota) {
        fill(kKindQuota, code, true);
        out.inserted = true;
    } else {
        if (!insert(kKindQuota)) return;
        fill(kKindQuota, code, false);
    }
    toquantity();
}

// Quota items and project-list items: the ticked lines (which stay
// ticked), else the current one.
void Insertion::quotas() {
    bool any = false;
    for (int i = 1; i < list.rowCount(); ++i) {
        if (!ticked(i)) continue;
        if (!insert(kKindQuota)) break;
        any = true;
        fill(kKindQuota, quotacode(i, 1), false);
    }
    if (!any) {
        const QString code = quotacode(listrow(), 1);
        if (s.window.replacemode && kind(row()) == kQuota) {
            if (ui::ask(replacequotaquestion(sheet.text(row(), 2)), ui::Style::Question) !=
                ui::Answer::Yes)
                return;
            fill(kKindQuota, code, true);
            out.inserted = true;
        } else {
            if (!insert(kKindQuota)) return;
            fill(kKindQuota, code, false);
        }
    }
    toquantity();
}

// Resources (kind 4) and main materials or equipment (kind 5).
void Insertion::resources(int kindcode, const QString& refusal, bool tabs) {
    const QString code = cell(listrow(), 1);
    bool replaced = false;
    if (s.window.replacemode && !kind(row()).isEmpty()) {
        const QString k = kind(row());
        if (k == kQuota || k == kBill || k == QStringLiteral("分部")) {
            ui::tell(refusal, ui::Style::Information);
            return;
        }
        fill(kindcode, code, true);
        out.inserted = replaced = true;
    } else {
        if (!insert(kKindMaterial)) return;
        fill(kindcode, code, false);
    }
    if (tabs) out.refreshtabs = true;
    if (replaced || (tabs && s.pricingmode == 4)) toquantity(tabs);
}

// The mix list of the conversion panel: the chosen mix becomes the
// caption after conversion; the caption before keeps the library's mix.
void mixcaptions(project::ProjectSession& s) {
    const grid::GridData* mixes = s.window.mstj(14);
    if (!mixes || mixes->rowCount() < 2) return;
    ConversionPanelView& v = s.lowertabs.conversion;
    if (!v.after.isEmpty() && v.aftertag == QLatin1String("1")) {
        if (v.beforetag.isEmpty()) v.beforetag = v.before;
        v.before = v.after;
    }
    const int r = mixes->currentRow();
    if (r < 0 || r >= mixes->rowCount()) return;
    // Code, name, unit and price (the grade column is for reading).
    QStringList parts;
    for (int c : {0, 1, 3, 4})
        if (c < mixes->colCount()) parts << mixes->text(r, c);
    const QString caption = parts.join(QLatin1Char('\\'));
    if (caption != v.before) v.after = caption;
    showlowertabview(s);
}

}  // namespace

LibraryInsertion insertfromlibrary(project::ProjectSession& session, int gridindex) {
    if (gridindex == 14) {
        mixcaptions(session);
        return {};
    }
    grid::GridData* list = session.window.mstj(2);
    grid::GridData* sheet = session.window.mstj(session.cursheet);
    if (gridindex != 2 || !list || !sheet || !session.projectdb || list->rowCount() <= 1 || list->currentRow() < 1)
        return {};
    CursorBatch batch(session);
    Insertion in{session, *list, *sheet, {}};
    if (session.window.uppertab == 2 && session.unitpricemode != 0) {
        in.unitprices();
        return in.out;
    }
    if (sheet->currentRow() == 2) {
        session.window.replacemode = false;
        in.out.addmode = true;
    }
    switch (session.browserkind) {
    case 1: in.billguide(); break;
    case 2:
    case 5: in.quotas(); break;
    case 3: in.resources(4, kNotAResourceRow, true); break;
    case 4:
    case 6: in.resources(5, kNotAMainMaterialRow, false); break;
    default: break;
    }
    return in.out;
}

}  // namespace gj::sheet
