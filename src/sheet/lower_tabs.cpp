#include "sheet/lower_tabs.h"

#include <QHash>
#include <vector>

#include "calc/fee_files.h"
#include "conversions/panel_buttons.h"
#include "conversions/item_fee_adjust.h"
#include "libraries/library_browse.h"
#include "libraries/library_tree.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/panel_commands.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "sheet/bill_features.h"
#include "sheet/conversion_panel.h"
#include "sheet/detail_grids.h"
#include "sheet/lower_tab_view.h"
#include "sheet/refresh_row.h"

namespace gj::sheet {

namespace {

using libraries::ListField;
using libraries::ListFilter;
using libraries::Match;

template <typename F>
void quietly(F&& f) {
    try {
        f();
    } catch (const db::DbError&) {
    }
}

db::Database* openlib(const std::unique_ptr<db::Database>& lib) {
    return lib && lib->isOpen() ? lib.get() : nullptr;
}

// The sheet row the refresh is for.
struct Row {
    project::ProjectSession& s;
    grid::GridData& sheet;
    int row;
    qint64 id;
    QString kind;

    // One field of the row's tjb record; an invalid value when there is none.
    QVariant field(const char* name) const {
        QVariant v;
        quietly([&] {
            db::Recordset r = s.projectdb->query(
                QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(name)), {id});
            if (!r.eof()) v = r.field(0);
        });
        return v;
    }
};

QString cut(const QString& text, int n) { return text.left(qMax(0, int(text.size()) - n)); }

// A row of the library list chosen the way a pick is prepared: column 1
// current with an edit started there, then column 3.
void pickrow(grid::GridData& list, int row) {
    list.setCurrentCell(row, 1);
    list.startEdit(row, 1);
    list.setCurrentCell(row, 3);
}

// Kind 5: the first node of the project list (first to last but one) whose
// text holds the name.
void projectlistnode(Row& r) {
    LowerTabView& v = r.s.lowertabs;
    const QString name = r.sheet.text(r.row, 4);
    if (name.isEmpty() || r.sheet.outlineLevel(r.row) > 4 || !r.s.projectlisttree) return;
    const QList<QStandardItem*>& nodes = r.s.projectlisttree->addedOrder();
    for (int i = 0; i + 1 < nodes.size(); ++i)
        if (nodes.at(i)->text().contains(name)) {
            v.projectlisthit = i;
            return;
        }
}

// Whether any bill of the row's sheet may have a library code stored (yes
// when the row has no record to name its sheet): the bills' index answers
// without reading the sheet's other rows.
bool sheethascodedbill(Row& r) {
    bool found = true;
    quietly([&] {
        found = r.s.projectdb
                    ->scalar(QStringLiteral("SELECT coalesce((SELECT EXISTS (SELECT 1 FROM tjb AS b WHERE b.glid = "
                                            "me.glid AND b.bg = me.bg AND b.lb = '清单' AND b.debh IS NOT NULL) "
                                            "FROM tjb AS me WHERE me.id = ? LIMIT 1), 1)"),
                             {r.id})
                    .toInt() != 0;
    });
    return found;
}

// The library code (debh) of the nearest bill at or above the row that has
// one stored; invalid when none has. The bills are looked up a few at a
// time, nearest first: most often the first one answers. When it does not,
// a sheet whose bills have no code at all answers at once instead of being
// walked to its top row.
QVariant nearestbillcode(Row& r) {
    std::vector<qint64> bills;
    int k = r.row;
    size_t batch = 4;
    while (k >= 2) {
        if (batch > 4 && !sheethascodedbill(r)) break;
        bills.clear();
        for (; k >= 2 && bills.size() < batch; --k) {
            if (r.sheet.text(k, 3) != QStringLiteral("清单")) continue;
            if (const auto billid = gridrowid(r.sheet, k)) bills.push_back(*billid);
        }
        if (bills.empty()) break;
        batch *= 8;
        QHash<qint64, QVariant> codes;
        QString ids;
        for (qint64 id : bills) ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
        quietly([&] {
            for (db::Recordset rs = r.s.projectdb->query(
                     QStringLiteral("SELECT id, debh FROM tjb WHERE id IN (SELECT value FROM json_each(?))"),
                     {QStringLiteral("[") + ids + QStringLiteral("]")});
                 !rs.eof(); rs.moveNext())
                if (rs.field(1).isValid()) codes.insert(rs.field(0).toLongLong(), rs.field(1));
        });
        for (qint64 id : bills)
            if (const auto it = codes.constFind(id); it != codes.constEnd()) return *it;
    }
    return {};
}

// Tab 0: the library list follows the row.
void librarypage(Row& r) {
    LowerTabView& v = r.s.lowertabs;
    if (v.conversiondialogshown || r.s.curgrid == 2) return;
    grid::GridData* list = r.s.window.mstj(2);
    if (!list) return;
    // Unit-price mode on sheet 10: only a bill is looked for.
    if (r.s.window.uppertab == 2 && r.s.unitpricemode == -1) {
        if (r.kind.isEmpty() || !QStringLiteral("清单").contains(r.kind)) return;
        const int found = list->findRow(r.sheet.text(r.row, 2), 1, 1);
        if (found >= 0) pickrow(*list, found);
        v.focussheet = true;
        return;
    }
    QString code;
    int codecol = 2;
    switch (r.s.browserkind) {
        case 1: {
            if (r.kind.isEmpty() || !QStringLiteral("清单子目估价费用内容").contains(r.kind)) break;
            const QVariant debh = nearestbillcode(r);
            if (debh.isValid() && debh.toString() != list->text(1, 2))
                libraries::showbillguide(r.s, debh.toString(), *list);
            if (r.s.libraries.billlibversion != QStringLiteral("V3.0") && r.kind == QStringLiteral("内容")) {
                const int found = list->findRow(r.sheet.text(r.row, 4), 1, 3);
                if (found >= 0) {
                    pickrow(*list, found);
                    v.focussheet = true;
                }
            }
            break;
        }
        case 2: {
            code = r.field("debh").toString();
            if (code.size() > 1 && list->findRow(code, 1, 2) < 0)
                libraries::listquotaitems(
                    r.s, ListFilter::where(ListField::Code, Match::EndsWithOneMore, cut(code, 1)), *list);
            break;
        }
        case 3: {
            code = r.field("debh").toString();
            codecol = 1;
            if (!code.isEmpty() && list->findRow(code, 1, 1) < 0)
                libraries::listlibmaterials(
                    r.s, ListFilter::where(ListField::Code, Match::Contains, cut(code, 2)), *list);
            break;
        }
        case 4: {
            const QString debh = r.field("debh").toString();
            if (debh.isEmpty()) break;
            code = cut(debh, 2);
            const int kind = r.s.libraries.mainmatlibkind;
            const ListFilter filter = kind == 0 || kind == 1 || kind == 2 || kind == 4
                                          ? ListFilter::where(ListField::Code, Match::BeginsWith, code)
                                          : ListFilter{};
            libraries::listmainmaterials(r.s, filter, *list);
            break;
        }
        case 5:
            projectlistnode(r);
            break;
        default:
            break;
    }
    // Locate the code in the list; an empty code locates nothing.
    const QString located = locatecode(code);
    if (located.isEmpty()) return;
    const int found = list->findRow(located, 1, codecol);
    if (found >= 0) list->setCurrentCell(found, 0);
}

// Tab 1: features and work content.
void featurepage(Row& r) {
    LowerTabView& v = r.s.lowertabs;
    grid::GridData* g = r.s.window.mstj(3);
    const bool bill = r.kind == QStringLiteral("清单");
    if (g) {
        if (bill) {
            loadfeatures(r.s, r.id);
        } else {
            g->setRowCount(2);
            g->setColCount(5);
            featuregridlayout(*g);
        }
        if (g->rowCount() >= 3) g->setBackColor({1, 1, g->rowCount() - 1, 2}, kFeatureCells);
    }
    v.worktext.clear();
    v.featuretext.clear();
    v.billtextrow = 0;
    v.savebillenabled = bill;
    if (!bill) return;
    quietly([&] {
        db::Recordset rs =
            r.s.projectdb->query(QStringLiteral("SELECT nr, debh, xmtz FROM tjb WHERE id = ?"), {r.id});
        if (rs.eof()) return;
        v.billtextrow = r.id;
        const QString features = rs.text(QStringLiteral("xmtz"));
        v.featuretext = features;
        v.featureback = features.isEmpty() ? kEmptyText : kStoredText;
        const QString work = rs.text(QStringLiteral("nr"));
        if (!work.isEmpty()) {
            v.worktext = work;
            v.workback = kStoredText;
            return;
        }
        v.workback = kEmptyText;
        db::Database* bills = openlib(r.s.libraries.billlibdb);
        if (!bills) return;
        const QVariant xmid = bills->scalar(QStringLiteral("SELECT xmid FROM qdxm WHERE bh = ?"),
                                            {rs.text(QStringLiteral("debh"))});
        if (!xmid.isValid() || xmid.isNull()) return;
        QStringList lines;
        for (db::Recordset c = bills->query(QStringLiteral("SELECT mc FROM gznr WHERE xmid = ?"), {xmid});
             !c.eof(); c.moveNext())
            lines << c.text(QStringLiteral("mc"));
        v.worktext = numberedworkcontent(lines);
    });
}

// Tab 2: the notes of a quota or bill (子目说明) or of a division (章节说明).
void notespage(Row& r) {
    LowerTabView& v = r.s.lowertabs;
    v.panel = 2;
    v.note.clear();
    if (r.kind == QStringLiteral("清单") || r.kind == QStringLiteral("子目")) {
        v.noteoption = 0;
        v.note = notetext(r.s, r.id, r.kind, 0);
    } else if (r.kind == QStringLiteral("分部")) {
        v.noteoption = 1;
        v.note = notetext(r.s, r.id, r.kind, 1);
    }
}

// Tab 4: the conversion panel of a quota row.
void conversionpage(Row& r) {
    r.s.lowertabs.panel = 4;
    quietly([&] {
        db::Recordset rs =
            r.s.projectdb->query(QStringLiteral("SELECT debh, lb, deid FROM tjb WHERE id = ?"), {r.id});
        if (rs.eof() || rs.text(QStringLiteral("lb")) != QStringLiteral("子目")) return;
        loadconversionpanel(r.s, r.s.libraries.libversionflag ? rs.field(QStringLiteral("deid")).toString()
                                                              : rs.text(QStringLiteral("debh")));
    });
}

// Tab 5: the row's sub-item fee program, else the sheet's own.
void feefilepage(Row& r) {
    double fy = 0;
    const QString text = r.sheet.text(r.row, 6).trimmed();
    const bool own = !text.isEmpty() && num::isNumeric(text, &fy) && fy == double(qint64(fy));
    r.s.curfeefile = own ? int(fy) : r.s.cursheet;
    calc::xszjb(r.s, QString::number(r.s.curfeefile));
}

// Tab 7: the row's quantity lines, the line that was current kept.
void quantitypage(Row& r) {
    LowerTabView& v = r.s.lowertabs;
    v.panel = 7;
    if (grid::GridData* g = r.s.window.mstj(9)) {
        const int remembered = g->currentRow();
        const int col = qBound(0, g->currentCol(), prices::kLastLineColumn);
        prices::fillquantitylines(r.s, *g, r.id);
        if (remembered > 1 && remembered < g->rowCount()) g->setCurrentCell(remembered, col);
    }
    v.pasteformulaenabled = !prices::formulacopy().empty();
}

}  // namespace

QString locatecode(const QString& code) {
    QString c = code;
    if (const int plus = c.indexOf(QLatin1Char('+')); plus >= 0) c = c.left(plus);
    if (const int star = c.indexOf(QLatin1Char('*')); star >= 0) c = c.left(star);
    return c;
}

QString numberedworkcontent(const QStringList& lines) {
    QString text;
    for (int k = 1; k <= lines.size(); ++k) {
        const QString& line = lines.at(k - 1);
        if (line.isEmpty()) continue;
        text += line.at(0).isDigit() ? line : QString::number(k) + QLatin1Char('.') + line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void seletab(project::ProjectSession& s) {
    // Filling the row's pages moves the cursors of their grids (the library
    // list, the composition): the grid in use stays the one the user was in,
    // so that 复制, 粘贴 and 插入 still act on the sheet.
    struct KeepGrid {
        project::ProjectSession& s;
        const int grid = s.curgrid;
        ~KeepGrid() { s.curgrid = grid; }
    } keep{s};
    LowerTabView& v = s.lowertabs;
    v.focussheet = false;
    v.projectlisthit = -1;
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    const int row = sheet ? sheet->currentRow() : -1;
    const auto id =
        sheet && row >= sheet->fixedRows() && row < sheet->rowCount() ? gridrowid(*sheet, row) : std::nullopt;
    if (!id || !s.projectdb || !s.projectdb->isOpen()) {
        showlowertabview(s);
        return;
    }
    // Texts typed since the last save go into the bill they were typed for.
    if (s.gridevents.billtextdirty == -1) conversions::cmdqd(s, 9);
    Row r{s, *sheet, row, *id, sheet->text(row, 3)};
    const int tab = s.window.lowertab;
    if (tab != 8) v.panel = -1;
    switch (tab) {
        case 0:
            librarypage(r);
            break;
        case 1:
            featurepage(r);
            break;
        case 2:
            notespage(r);
            break;
        case 3:
            v.panel = 3;
            prices::resourcesummary(s, r.id, r.kind == QStringLiteral("清单") ? 1 : 2);
            break;
        case 4:
            conversionpage(r);
            break;
        case 5:
            feefilepage(r);
            break;
        case 6:
            v.panel = 6;
            conversions::showfeeadjust(s, r.id);
            break;
        case 7:
            quantitypage(r);
            break;
        case 9:
            v.panel = 9;
            break;
        default:
            break;
    }
    showlowertabview(s);
}

bool showcursorrow(project::ProjectSession& s) {
    const int tab = s.window.uppertab;
    const int sheet = tab == 1 ? 1 : tab == 2 ? 10 : tab == 8 ? 19 : 0;
    if (sheet == 0 || !s.window.mstj(sheet)) return false;
    s.cursheet = sheet;
    // A grid of another upper tab (the information page, the fee tables,
    // the resource summary, the fee summary, the project summary) that a
    // recalculation left current is not what 撤消, 粘贴 or 删除 act on here.
    if (const int g = s.curgrid; g == 0 || g == 11 || g == 12 || g == 13 || g == 18) s.curgrid = sheet;
    seletab(s);
    return true;
}

void showlowertabview(project::ProjectSession& s) {
    if (s.lowertabs.refreshed) s.lowertabs.refreshed(s);
}

}  // namespace gj::sheet
