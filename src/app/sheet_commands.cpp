#include "app/sheet_commands.h"

#include <QPainter>
#include <QSet>
#include <array>

#include "app/bar_model.h"
#include "app/project_window_port.h"
#include "calc/fee_display.h"
#include "calc/fee_tables.h"
#include "calc/load_services.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "calc/text_evaluator.h"
#include "conversions/panel_buttons.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/fault_count.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/command_hooks.h"
#include "prices/market_prices.h"
#include "prices/panel_commands.h"
#include "prices/price_services.h"
#include "prices/resource_summary.h"
#include "project/command_hooks.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/unit_tree.h"
#include "sheet/cell_edit.h"
#include "sheet/command_hooks.h"
#include "sheet/refresh_row.h"
#include "sheet/row_clipboard.h"
#include "sheet/row_delete.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"

namespace gj::app {
namespace {

constexpr int kTopRow = 2;  // first data row of an item sheet
const QString kQuotaKind = QStringLiteral("子目");

bool isitemsheet(int grid) { return grid == 1 || grid == 10 || grid == 19; }
bool onsheettab(const project::ProjectSession& s) {
    const int tab = s.window.uppertab;
    return tab == 1 || tab == 2 || tab == 8;
}

void status(const SheetCommandContext& ctx, const QString& text) {
    if (ctx.bars && !text.isEmpty()) ctx.bars->setlabel(QStringLiteral("text"), text);
}

// A button of a detail panel of the project window. The quantity panel's
// 插入行 is the price part's own operation; the others are their panels'.
enum class Panel { Command1, Cmdqd };
void press(project::ProjectSession& s, Panel panel, int index) {
    if (panel == Panel::Command1 && index == 5) {
        // As the button does: the new line is open for its formula.
        const int row = prices::addquantityline(s);
        if (grid::GridData* g = s.window.mstj(9); g && row >= g->fixedRows()) g->startEdit(row, 1);
        return;
    }
    if (panel == Panel::Command1) {
        if (const auto& hook = prices::commandhooks().command1) hook(index);
    } else {
        conversions::cmdqd(s, index);
    }
}

// The detail grids of the sheet tabs delete and insert through their
// panels' buttons.
struct PanelButtons {
    int grid;
    Panel panel;
    int remove;  // 删除(&D), 删除行(&D), 删除项目
    int insert;  // 插入(&A), 插入下级, 增加项目, 插入行(&I)
};
constexpr PanelButtons kPanelButtons[] = {
    {4, Panel::Command1, 3, 28}, {6, Panel::Command1, 17, 16}, {8, Panel::Cmdqd, 5, 4}, {9, Panel::Command1, 6, 5}};

// Presses the button of the current grid's panel; false for a grid without.
bool presspanel(project::ProjectSession& s, bool insert) {
    for (const PanelButtons& b : kPanelButtons)
        if (b.grid == s.curgrid) {
            press(s, b.panel, insert ? b.insert : b.remove);
            return true;
        }
    return false;
}

// ---- cut, copy, paste ----

void cutcopy(project::ProjectSession& s, bool cut, const SheetCommandContext& ctx) {
    grid::GridData* g = s.window.mstj(s.curgrid);
    if (!g) return;
    if (!isitemsheet(s.curgrid)) {
        // Outside the sheets the cell's text goes to the clipboard; a cut
        // clears nothing.
        if (ctx.port) ctx.port->setclipboard(g->text(g->currentRow(), g->currentCol()));
        return;
    }
    const int row = g->currentRow();
    if (row < kTopRow || row >= g->rowCount()) return;
    int end = g->selectionEndRow();
    if (end < kTopRow || end >= g->rowCount()) end = row;
    const int first = std::min(row, end);
    // The range ends with the descendants of its last row, for a cut as for
    // a copy: a cut that stopped at a child's own row would leave the
    // child's descendants without their parent after the paste.
    const int last = sheet::descendlast(*g, std::max(row, end));
    sheet::copyrows(s, s.curgrid, first, last, cut);
    if (ctx.bars) ctx.bars->setenabled(QStringLiteral("miEPaste"), true);
}

void paste(project::ProjectSession& s, const SheetCommandContext& ctx) {
    // 粘贴 stays on while rows are copied: Ctrl+V again pastes them again.
    // A cut's rows are on the clipboard until they are pasted once.
    sheet::pasterows(s);
    if (ctx.bars) ctx.bars->setenabled(QStringLiteral("miEPaste"), !sheet::copybuffer().empty());
}

// ---- delete and insert ----

void deletecommand(project::ProjectSession& s, const SheetCommandContext& ctx) {
    grid::GridData* g = s.window.mstj(s.curgrid);
    if (g && g->isEditing()) {
        // An edit in progress only loses its text.
        if (ctx.port) ctx.port->clearedittext(s, s.curgrid);
        return;
    }
    sheet::RowsDeleted r;
    if (onsheettab(s)) {
        if (presspanel(s, false)) return;
        r = sheet::deleterows(s, 1, s.cursheet);
    } else if (s.window.uppertab == 0) {
        // Only the pages over a side table hold rows (earthwork, provisional
        // sums, site-transport settings); the information sections and the
        // text pages have none to delete, whatever their place in the tree.
        // The text pages (the first three nodes) leave the last grid page's
        // table in place: it is not the page on show.
        if (!ctx.port || ctx.port->infonodeindex(s) <= 3) return;
        if (s.auxpagequery.isEmpty() || s.auxtable.compare(QStringLiteral("gcxx"), Qt::CaseInsensitive) == 0)
            return;
        r = sheet::deleterows(s, 1, 0);
    } else {
        r = sheet::deleterows(s, 1, s.curgrid);
    }
    status(ctx, r.status);
}

void insertcommand(project::ProjectSession& s) {
    if (onsheettab(s) && presspanel(s, true)) return;
    sheet::runsheetcommand(s, QStringLiteral("miEinsert"));
    // The keys go to the new row's cell at once, wherever the focus was.
    if (onsheettab(s) && project::commandhooks().focusgrid) project::commandhooks().focusgrid(s.cursheet);
}

void addmaterial(project::ProjectSession& s, bool main, const SheetCommandContext& ctx) {
    if (main && !onsheettab(s)) {
        sheet::runsheetcommand(s, QStringLiteral("miEzc"));
        return;
    }
    if (!s.window.mstj(s.cursheet)) return;
    const prices::MaterialEntry entry = prices::materialentryfor(s, main);
    if (ctx.port) ctx.port->showaddmaterial(s, entry);
}

// ---- outline and bookmarks ----

void outlinetoggle(project::ProjectSession& s, const SheetCommandContext& ctx) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !ctx.bars) return;
    const QString tool = QStringLiteral("miEfindde");
    const ToolInstance* t = ctx.bars->tool(tool);
    const bool ticked = t && t->checked;
    ctx.bars->set(tool, ToolProperty::Checked, !ticked);
    if (!ticked) {
        g->foldToLevel(8);
        return;
    }
    const int bill = g->findRow(QStringLiteral("清单"), kTopRow, 3);
    g->foldToLevel(bill >= 0 ? g->outlineLevel(bill) : 2);
}

// Column 0 of an item sheet shows the level icon of the heading rows; a
// bookmark takes its place while it is set.
bool isbookmark(const grid::GridData& g, int row) {
    return g.picture(row, 0).cacheKey() == bookmarkpicture().cacheKey();
}

void bookmark(project::ProjectSession& s, int step) {
    grid::GridData* g = s.window.mstj(s.curgrid);
    if (!g || g->rowCount() <= kTopRow) return;
    const int row = g->currentRow();
    if (step == 0) {
        if (row < g->fixedRows() || row >= g->rowCount()) return;
        QImage picture = bookmarkpicture();
        if (isbookmark(*g, row))
            picture = isitemsheet(s.curgrid) && g->outlineCol() == 0 && g->isNode(row)
                          ? sheet::detail::rowicon(g->outlineLevel(row))
                          : QImage();
        g->setPicture(grid::CellRange::cell(row, 0), picture);
        return;
    }
    for (int r = row + step; r >= kTopRow && r < g->rowCount(); r += step) {
        if (!isbookmark(*g, r)) continue;
        g->showRow(r);
        g->setCurrentCell(r, 1);
        return;
    }
}

// ---- 汇总计算 ----

// What the window keeps of a unit's pending work, put back when a
// recalculation is taken back.
struct PendingWork {
    std::array<bool, 5> recalcflags;
    bool pricesdirty, feetablesdirty;
    calc::RollupWindowState rollup;
    int cursheet, curgrid;
    explicit PendingWork(const project::ProjectSession& s)
        : recalcflags(s.recalcflags),
          pricesdirty(s.pricesdirty),
          feetablesdirty(s.feetablesdirty),
          rollup(s.rollup),
          cursheet(s.cursheet),
          curgrid(s.curgrid) {}
};

// A recalculation that failed midway was rolled back: the window gets its
// pending work back, and its figures from the project as it is again. The
// fee tables are worked out anew when a tab next needs them.
void takeback(project::ProjectSession& s, const PendingWork& was, bool rowsremoved) {
    s.recalcflags = was.recalcflags;
    s.recalcflags[1] = s.recalcflags[3] = s.recalcflags[4] = true;
    s.pricesdirty = was.pricesdirty;
    s.feetablesdirty = was.feetablesdirty;
    s.rollup = was.rollup;
    s.cursheet = was.cursheet;
    try {
        for (int sheet : {1, 10, 19})
            if (grid::GridData* g = s.window.mstj(sheet); g && g->colCount() > 0)
                sheet::loadsheet(s, *g, sheet, rowsremoved ? 0 : 2);
        calc::xscsb(s, QString::number(s.feetablekind));
        calc::xsjfb(s, s.feesummaryfile);
        calc::xsxmb(s);
    } catch (const db::DbError&) {
        // The grids keep what they show; the project itself is as it was.
    }
    s.curgrid = was.curgrid;
}

// The whole unit is recalculated whatever tab shows, so that what is saved
// next is what the tabs show; then the tab's own table is shown anew. The
// recalculation is one transaction, so one commit (one sync of the disk):
// the steps that keep their own transactions nest in it, and a step that
// fails takes the whole command back, leaving the project as it was.
void recalculate(project::ProjectSession& s, const SheetCommandContext& ctx) {
    if (!s.projectdb || !s.projectdb->isOpen()) return;
    const int tab = s.window.uppertab;
    const int summaryshown = s.feesummaryfile;
    const PendingWork was(s);
    sheet::LinksRepaired repaired;
    QStringList failed;
    try {
        db::Transaction tx(*s.projectdb);
        const qint64 faults = db::faultcount();
        // The repair saved the sheets' order before it looked for rows
        // without a parent; the recalculation saves it again only when the
        // repair removed rows (their grids were loaded anew).
        repaired = sheet::delenotjb(s, 0);
        if (repaired.ok) failed = calc::loadjs(s, 1, tab, repaired.rows == 0).failed;
        // A price the units share (the project's price list) marked the rows
        // of every unit that uses it, and a fee file of this unit the rows of
        // others: those units are worked out too, as a save would, so that
        // the project's total is what its units' rows give now.
        if (repaired.ok && failed.isEmpty()) failed << calc::bringunitsuptodate(s, true).failed;
        // The project's nodes add up their units' new totals, in the same
        // commit.
        if (repaired.ok && failed.isEmpty()) project::rolluptree(*s.projectdb);
        // A step that caught a failure and told it itself went on without
        // its part.
        if (failed.isEmpty() && db::faultcount() != faults) failed << QStringLiteral("steps");
        if (repaired.ok && failed.isEmpty()) tx.commit();
    } catch (const db::DbError& e) {
        failed << QStringLiteral("transaction: ") + e.message();
    }
    if (!repaired.ok || !failed.isEmpty()) {
        takeback(s, was, repaired.rows > 0);
        // Each failure as "step: why"; a step whose procedure told its own
        // failure names only itself.
        QStringList told{kRecalculationTakenBack};
        for (const QString& f : failed)
            if (const QString why = f.section(QStringLiteral(": "), 1);
                !why.isEmpty() && why != f.section(QStringLiteral(": "), 0, 0) && !told.contains(why))
                told << why;
        ui::tell(told.join(QLatin1Char('\n')), ui::Style::Exclamation);
        return;
    }
    status(ctx, repaired.status);
    // The tree's line tells the selected node's new total.
    if (const int node = s.window.unittree.selected(); s.window.unittree.stid(node)) project::unitnodeclick(s, node);
    if (ctx.port) ctx.port->unittreechanged(s);
    switch (tab) {
    case 3:
        calc::jfjs(s, QString::number(s.feetablekind), {}, 1);
        return;
    case 4:
        // The summary the recalculation rebuilt (composites repriced from
        // their components among it), shown anew in the category selected:
        // the grid shows what the project holds.
        s.curgrid = 12;
        prices::showcategoryagain(s);
        return;
    case 5: {
        // The unit's separate fee summaries were worked out, and the default
        // one is shown; without separate ones the summary shown stays.
        bool separate = false;
        try {
            separate = s.projectdb
                           ->scalar(QStringLiteral("SELECT 1 FROM fylist WHERE lb = -1 AND glid = ? AND id <> 0 LIMIT 1"),
                                    {s.curunit.value_or(0)})
                           .isValid();
        } catch (const db::DbError&) {
        }
        if (!separate) s.feesummaryfile = summaryshown;
        s.curgrid = 13;
        calc::jfjs(s, QStringLiteral("hzb"), {}, 1);
        return;
    }
    case 7:
        s.curgrid = 18;
        calc::jfjs(s, QStringLiteral("xmb"), QStringLiteral("-1"), 1);
        return;
    default:
        return;
    }
}

// ---- units to one unit ----

struct UnitConversion {
    int row = 0;
    qint64 id = 0;
    QString unit;
    QString formula;
    QString quantity;
    double factor = 1;
};

// The conversion of one row, or nothing when the row keeps its unit or its
// new quantity cannot be worked out.
std::optional<UnitConversion> unitconversion(const grid::GridData& g, int row, QStringList& failed) {
    if (g.text(row, 3) != kQuotaKind) return std::nullopt;
    const auto id = sheet::gridrowid(g, row);
    if (!id) return std::nullopt;
    QString rest = g.text(row, 5);
    const double factor = common::unitfactor(rest);
    // A bare number as unit, or a unit without a factor to take off.
    if (rest.isEmpty() || factor == 1 || !(factor > 0)) return std::nullopt;
    UnitConversion c;
    c.row = row;
    c.id = *id;
    c.unit = rest;
    c.factor = factor;
    c.formula = formulawithoutfactor(g.text(row, 7), factor);
    const QString value = c.formula.isEmpty() ? num::plainText(num::val(g.text(row, 8)) * factor)
                                              : calc::evalexpr(c.formula);
    if (value.isEmpty() || !num::isNumeric(value)) {
        failed << QStringLiteral("第%1行 %2").arg(row).arg(g.text(row, 2));
        return std::nullopt;
    }
    c.quantity = value;
    return c;
}

void unitstoone(project::ProjectSession& s) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return;
    if (ui::ask(kUnitsToOneQuestion, ui::Style::Question) != ui::Answer::Yes) return;
    db::Database& d = *s.projectdb;
    QStringList failed;
    // Row 2 is the unit's top row; quota rows come below it.
    for (int r = kTopRow + 1; r < g->rowCount(); ++r) {
        const auto c = unitconversion(*g, r, failed);
        if (!c) continue;
        try {
            db::Transaction tx(d);
            d.execute(QStringLiteral("UPDATE tjb SET dw = ?, jsgs = ?, gcl = ?, zjid = 0 WHERE id = ?"),
                      {c->unit, c->formula, num::val(c->quantity), c->id});
            d.execute(QStringLiteral("UPDATE hlb SET xs = xs / ? WHERE id = ?"), {c->factor, c->id});
            tx.commit();
        } catch (const db::DbError& e) {
            failed << QStringLiteral("第%1行 %2").arg(r).arg(e.message());
            continue;
        }
        g->setText(r, 5, c->unit);
        g->setText(r, 7, c->formula);
        g->setText(r, 8, c->quantity);
    }
    if (!failed.isEmpty())
        ui::tell(QStringLiteral("以下子目的单位未能转换，已保持原样：\n") + failed.join(QLatin1Char('\n')),
                 ui::Style::Exclamation);
    calc::rollupsheet(s, 1);
}

// ---- 换 mark and provisional items ----

void changemark(project::ProjectSession& s) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g) return;
    const int row = g->currentRow();
    const int end = g->selectionEndRow();
    for (int r = std::max(row, kTopRow); r <= end && r < g->rowCount(); ++r) {
        if (g->text(r, 3) != kQuotaKind) continue;
        const auto id = sheet::gridrowid(*g, r);
        if (!id) continue;
        const QString code = togglechangemark(g->text(r, 2));
        try {
            sheet::applycelledit(s, *g, s.cursheet, *id, 2, code);
            g->setText(r, 2, code);
        } catch (const db::DbError& e) {
            ui::tellfailure(e, QStringLiteral("修改未能保存，已恢复原值："));
            return;
        }
    }
}

void provisional(project::ProjectSession& s) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g) return;
    const int row = g->currentRow();
    if (g->text(row, 3) != kQuotaKind) return;
    if (ui::ask(kProvisionalQuestion, ui::Style::Question) != ui::Answer::Yes) return;
    const auto id = sheet::gridrowid(*g, row);
    if (!id) return;
    try {
        sheet::applycelledit(s, *g, s.cursheet, *id, 3, QStringLiteral("估价"));
        g->setText(row, 3, QStringLiteral("估价"));
        sheet::applycelledit(s, *g, s.cursheet, *id, 6, QStringLiteral("0"));
        g->setText(row, 6, QStringLiteral("0"));
        calc::pricerow(s, *g, row, 1);
        calc::rollupsheet(s, 4);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("修改未能保存，已恢复原值："));
    }
}

// ---- fee files ----

void deletefeefile(project::ProjectSession& s, const SheetCommandContext& ctx) {
    if (!ctx.port || !s.projectdb || !s.projectdb->isOpen()) return;
    const std::optional<FeeFileItem> item = ctx.port->selectedfeefile(s);
    if (!item) return;
    // The default summary is the unit's own: it is never deleted.
    if (item->id == 0) {
        ui::tell(kDefaultFeeFileKept, ui::Style::Information);
        return;
    }
    if (ui::ask(deletefeefilequestion(item->text), ui::Style::Question) != ui::Answer::Yes) return;
    db::Database& d = *s.projectdb;
    const qint64 unit = s.curunit.value_or(0);
    try {
        db::Transaction tx(d);
        d.execute(QStringLiteral("DELETE FROM fylist WHERE id = ? AND glid = ?"), {item->id, unit});
        d.execute(QStringLiteral("DELETE FROM hzb WHERE syid = ? AND glid = ?"), {item->id, unit});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("删除取费文件未能完成，数据未作修改："));
        return;
    }
    ctx.port->removeselectedfeefile(s);
    // The summary shown was the file deleted: the default one shows.
    if (s.feesummaryfile == item->id) {
        s.feesummaryfile = 0;
        calc::xsjfb(s, 0);
    }
}

// ---- guide prices ----

// The first word of a name: what the guide-price lookup searches for.
QString firstword(const QString& text) { return text.section(QLatin1Char(' '), 0, 0); }

void guideprice(project::ProjectSession& s, const SheetCommandContext& ctx) {
    if (!ctx.port) return;
    if (isitemsheet(s.curgrid)) {
        const grid::GridData* g = s.window.mstj(s.curgrid);
        ctx.port->findguideprice(1, g ? firstword(g->text(g->currentRow(), 4)) : QString());
        return;
    }
    if (s.curgrid == 4) {
        const grid::GridData* g = s.window.mstj(4);
        ctx.port->findguideprice(1, g ? firstword(g->text(g->currentRow(), 1)) : QString());
        return;
    }
    const grid::GridData* g = s.window.mstj(12);
    if (!g) return;
    if (g->currentRow() != g->selectionEndRow()) {
        ctx.port->findguideprice(0, {});
        return;
    }
    ctx.port->findguideprice(1, firstword(g->text(g->currentRow(), 2)));
}

}  // namespace

QString deletefeefilequestion(const QString& name) {
    return QStringLiteral("是否删除当前取费文件[") + name + QStringLiteral("]?");
}

bool issheettool(const QString& tool) {
    static const QSet<QString> tools = {
        QStringLiteral("miECut"),    QStringLiteral("miECopy"),   QStringLiteral("miEPaste"),
        QStringLiteral("miEDelete"), QStringLiteral("miEinsert"), QStringLiteral("miEzc"),
        QStringLiteral("miESB"),     QStringLiteral("miEfindde"), QStringLiteral("miEsetbq"),
        QStringLiteral("miEsetbq1"), QStringLiteral("miEsetbq2"), QStringLiteral("miEzjs"),
        QStringLiteral("miEdw"),     QStringLiteral("miEhs1"),    QStringLiteral("miEzdj"),
        QStringLiteral("tooljfdel"), QStringLiteral("midxj"),     QStringLiteral("miExj")};
    return tools.contains(tool);
}

bool runsheettool(project::ProjectSession& s, const QString& tool, const SheetCommandContext& ctx) {
    if (tool == QLatin1String("miECut") || tool == QLatin1String("miECopy"))
        cutcopy(s, tool == QLatin1String("miECut"), ctx);
    else if (tool == QLatin1String("miEPaste"))
        paste(s, ctx);
    else if (tool == QLatin1String("miEDelete"))
        deletecommand(s, ctx);
    else if (tool == QLatin1String("miEinsert"))
        insertcommand(s);
    else if (tool == QLatin1String("miEzc") || tool == QLatin1String("miESB"))
        addmaterial(s, tool == QLatin1String("miEzc"), ctx);
    else if (tool == QLatin1String("miEfindde"))
        outlinetoggle(s, ctx);
    else if (tool == QLatin1String("miEsetbq"))
        bookmark(s, 0);
    else if (tool == QLatin1String("miEsetbq1"))
        bookmark(s, -1);
    else if (tool == QLatin1String("miEsetbq2"))
        bookmark(s, 1);
    else if (tool == QLatin1String("miEzjs"))
        recalculate(s, ctx);
    else if (tool == QLatin1String("miEdw"))
        unitstoone(s);
    else if (tool == QLatin1String("miEhs1"))
        changemark(s);
    else if (tool == QLatin1String("miEzdj"))
        provisional(s);
    else if (tool == QLatin1String("tooljfdel"))
        deletefeefile(s, ctx);
    else if (tool == QLatin1String("midxj") || tool == QLatin1String("miExj"))
        guideprice(s, ctx);
    else
        return false;
    return true;
}

QImage bookmarkpicture() {
    // A small blue flag on a pole, drawn once.
    static const QImage picture = [] {
        QImage img(14, 14, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.drawLine(QPointF(3.5, 1), QPointF(3.5, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 110, 220));
        p.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(12.5, 4.5), QPointF(4, 7.5)}));
        return img;
    }();
    return picture;
}

QString togglechangemark(const QString& code) {
    const int at = code.indexOf(QStringLiteral("换"));
    return at >= 0 ? code.left(at) : code + QStringLiteral("换");
}

namespace {

// Whether `text` is a number equal to `factor`.
bool isfactor(const QString& text, double factor) {
    double v = 0;
    return !text.isEmpty() && num::isNumeric(text, &v) && !text.contains(QLatin1Char(' ')) && v == factor;
}

// The index of the bracket that closes the one opening the text, -1 when
// the text does not open with a bracket or never closes it.
int closingbracket(const QString& text) {
    if (!text.startsWith(QLatin1Char('('))) return -1;
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

}  // namespace

QString formulawithoutfactor(const QString& formula, double factor) {
    const QString f = formula.trimmed();
    if (f.isEmpty()) return {};
    const int slash = f.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && isfactor(f.mid(slash + 1).trimmed(), factor)) {
        const QString head = f.left(slash).trimmed();
        // "(expr)/factor": the bracket opening the text closes just before
        // the division.
        if (closingbracket(head) == head.size() - 1) return head.mid(1, head.size() - 2).trimmed();
        // "number/factor".
        if (num::isNumeric(head)) return head;
    }
    return QStringLiteral("(%1)*%2").arg(f, num::plainText(factor));
}

}  // namespace gj::app
