/*
 * Fills the grids under the sheet: a row's or bill's resources, the composition of the current
 * resource, the fee totals as text and the quantity lines. Data comes by SQL from the project
 * database, with the quota library as a fallback for compositions. resourcesummary fills panel 4,
 * shades it and then calls showcomposition, which takes its code from that panel's current row, so
 * the panel must be filled first. The session supplies the current row id, the price format and
 * the display flags that choose what is listed.
 */
#include "prices/price_services.h"

#include "platform/common/program_state.h"
#include "platform/common/row_colours.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

// The composition grid's captions and field-name row.
void compositionlayout(grid::GridData& g) {
    if (g.colCount() < 11) g.setColCount(11);
    // Two fixed rows mean the header is already set up, so captions and the hidden column are done
    // once per grid. Row 0 takes the captions and row 1 is left for the field names.
    if (g.fixedRows() >= 2) return;
    g.setRowCount(qMax(g.rowCount(), 2));
    g.setFixedRows(2);
    g.setFixedCols(0);
    g.setRowTexts(0, 0, {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                         QStringLiteral("定额价"), QStringLiteral("市场价"), QStringLiteral("系数"),
                         QStringLiteral("含量"), QStringLiteral("备注"), QStringLiteral("类别"), QString()});
    // Column 10 receives the record key stid in the single-row query; the bill query yields ten
    // columns and leaves it empty.
    g.setColHidden(10, true);
}

}  // namespace

namespace {

const QColor kMarketShade(0xFF, 0xFF, 0xC8);  // C8FFFF (blue, green, red)
const QColor kNoQuotaPrice(0xF0, 0xF8, 0xFF);  // FFF8F0 (blue, green, red)

QColor rowcolour(int index) { return common::resolvecolour(common::programstate().rowcolours[size_t(index)]); }

// Colours, bold prices, outline and current row of the resource panel
// (columns 0 code, 4 quota price, 5 market price, 7 consumption, 9 class).
void shaderesources(grid::GridData& g) {
    const int first = g.fixedRows();
    if (g.rowCount() <= first) return;
    const int last = g.colCount() - 1;
    // The grid's "tag" property holds the code to make current. If several rows carry that code,
    // the last one wins, because the loop runs on.
    const QString current = g.property("tag").toString();
    bool grouped = false;
    for (int r = first; r < g.rowCount(); ++r) {
        const auto quota = num::numberOf(g.text(r, 4));
        // Bold marks a market price that differs from the quota price. The numbers are compared,
        // not the texts, and a cell that yields no number differs from one that reads 0.
        g.setBold({r, 5, r, 5}, quota != num::numberOf(g.text(r, 5)));
        if (quota.value_or(0) == 0) g.setBackColor({r, 0, r, last}, kNoQuotaPrice);
        // The fills overwrite one another, so their order is their priority: zero consumption
        // covers the missing quota price, and the heading colour below covers both.
        if (num::numberOf(g.text(r, 7)).value_or(0) == 0) g.setBackColor({r, 0, r, last}, rowcolour(3));
        if (!current.isEmpty() && g.text(r, 0) == current) g.setCurrentCell(r, 0);
        // A quota inside a combined item heads the resources after it.
        if (g.text(r, 9).trimmed() == QStringLiteral("0")) {
            g.setNode(r, true, 0);
            // Rows before the first heading get no outline node; after it, ordinary rows go to
            // level 1 until the next class 0 row returns to level 0.
            g.setBackColor({r, 0, r, last}, rowcolour(1));
            grouped = true;
        } else if (grouped) {
            g.setNode(r, true, 1);
        }
    }
    // Painted after the loop so that the market price column keeps its shade whatever colour its
    // row took.
    g.setBackColor({first, 5, g.rowCount() - 1, 5}, kMarketShade);
}

}  // namespace

void resourcesummary(project::ProjectSession& session, qint64 id, int mode) {
    grid::GridData* g = session.window.mstj(4);
    if (!g || !session.projectdb || !session.projectdb->isOpen()) return;
    compositionlayout(*g);
    // Prices as money in the project's price format; coefficient and
    // consumption keep the figures they hold.
    for (int c : {4, 5}) g->setColFormat(c, session.pricefmt);
    for (int c : {4, 5, 6, 7}) g->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    db::Database& d = *session.projectdb;
    // Dropping the old rows first leaves an empty panel, not the previous row's resources, when no
    // query runs below.
    g->setRowCount(g->fixedRows());
    if (mode == 1) {
        // A bill: its items' resources summed, one row per code.
        QVariant bill;
        // A failed lookup leaves bill invalid, which skips the query just as a null id1 does.
        try {
            bill = d.scalar(QStringLiteral("SELECT id1 FROM tjb WHERE id = ?"), {id});
        } catch (const db::DbError&) {
        }
        // Consumption is weighted by each item's quantity: items of 10 with shl 2 and xs 1, and of
        // 5 with shl 0.4 and xs 1.5, give 20 + 3 = 23. The other columns take the minimum over the
        // items, so a code priced differently in two items shows the lower price. The three
        // adjustment codes are left out here whatever option 18 says.
        if (bill.isValid() && !bill.isNull() && session.curunit)
            sheet::gridfromsql(
                d, *g,
                QStringLiteral("select h.cjid as cjid, min(h.mc) as mc, min(h.xhgg) as xhgg, min(h.dw) as dw, "
                               "min(h.dedj) as dedj, min(h.scdj) as scdj, min(h.xs) as xs, "
                               "sum(t.gcl * h.shl * h.xs) as shl, min(h.note) as note, min(h.cjlb) as cjlb "
                               "from hlb h inner join tjb t on h.id = t.id where t.delb >= 3 and t.glid = ? "
                               "and t.id1 = ? and t.bg = ? and h.cjid not in ('rgtz', 'cltz', 'jxtz') "
                               "group by h.cjid order by h.cjid"),
                0, {*session.curunit, bill, session.cursheet});
        session.lowertabs.compositionbuttons = false;
    } else {
        // The row's own resources: main materials and equipment only with
        // 显示主材; the adjustment resources only with option 18.
        QString filter;
        // With the flag on, the panel is narrowed to classes 5 and 6 and option 18 has no effect;
        // with it off, those classes are listed among the others.
        if (session.gridevents.showmainmaterial)
            filter = QStringLiteral(" and cjlb in (5, 6)");
        else if (session.optionflags[18] == 0)
            filter = QStringLiteral(" and cjid not in ('rgtz', 'cltz', 'jxtz')");
        // Sorting by deh before cjlb puts a class 0 record ahead of the other classes of its deh,
        // which is the order the outline in shaderesources relies on.
        const QString order =
            session.libraries.libisv3 ? QStringLiteral("deh, cjlb, cjid") : QStringLiteral("cjlb, cjid");
        sheet::gridfromsql(d, *g,
                           QStringLiteral("select cjid,mc,xhgg,dw,dedj,scdj,xs,shl,note,cjlb,stid from hlb where id=?") +
                               filter + QStringLiteral(" order by ") + order,
                           0, {id});
        session.lowertabs.compositionbuttons = true;
    }
    // Hides the last fixed row, the one with field names, leaving the captions visible.
    g->setRowHidden(g->fixedRows() - 1, true);
    // Must precede showcomposition, since shading may move the current row to the tagged code.
    shaderesources(*g);
    showcomposition(session);
}

void showcomposition(project::ProjectSession& session) {
    grid::GridData* g = session.window.mstj(5);
    const grid::GridData* panel = session.window.mstj(4);
    if (!g || !panel || !session.projectdb || !session.projectdb->isOpen()) return;
    if (!session.gridevents.showcomposition || panel->rowCount() <= panel->fixedRows()) return;
    // A current row inside the header, or none, is raised to the first data row: with two fixed
    // rows, 0 becomes 2.
    const int row = qMax(panel->currentRow(), panel->fixedRows());
    const QString code = panel->text(row, 0);
    db::Database& d = *session.projectdb;
    if (g->colCount() < 7) g->setColCount(7);
    if (g->fixedRows() < 1) {
        g->setRowCount(qMax(g->rowCount(), 1));
        g->setFixedRows(1);
    }
    g->setFixedCols(0);
    g->setRowTexts(g->fixedRows() - 1, 0,
                   {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                    QStringLiteral("定额价"), QStringLiteral("市场价"), QStringLiteral("含量")});
    g->setRowCount(g->fixedRows());
    // The item's own copy of the composition first.
    sheet::gridfromsql(d, *g,
                       QStringLiteral("select cjid,mc,xhgg,dw,dedj,scdj,shl from cjhlb where id=? and cjid1=? "
                                      "order by cjlb,cjid"),
                       0, {session.currowid, code});
    // The fallback applies only when the item has no copy of its own. The join takes prices from
    // the price list and skips the record in which a mix is listed as its own component.
    if (g->rowCount() <= g->fixedRows()) {
        // Else the project's composition, or the library's while the project
        // has no price list yet.
        const QString sql = QStringLiteral(
            "select cjb.cjid,cjb.mc,cjb.xhgg,cjb.dw,cjb.dedj,cjb.scdj,cjphb.sl from cjphb inner join cjb "
            "on cjphb.cjid = cjb.cjid where cjphb.phid = ? and cjphb.cjid <> cjphb.phid order by cjb.cjid");
        // A failed count reads as an empty list and leads to the library. Once the project's list
        // has any row, the library is not asked, even if the project holds no composition for this
        // code.
        bool projectlist = false;
        try {
            projectlist = d.scalar(QStringLiteral("SELECT count(*) FROM cjb")).toInt() > 0;
        } catch (const db::DbError&) {
        }
        db::Database* lib = session.libraries.quotalibdb.get();
        if (projectlist)
            sheet::gridfromsql(d, *g, sql, 0, {code});
        else if (lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjphb")))
            sheet::gridfromsql(*lib, *g, sql, 0, {code});
        for (int r = g->fixedRows(); r < g->rowCount(); ++r) {
            // Amounts are rewritten to three decimals, and a text that is no number stays as it
            // is. Rows from the item's own copy do not pass through this loop.
            if (const auto sl = num::numberOf(g->text(r, 6))) g->setText(r, 6, num::format(*sl, QStringLiteral("0.000")));
            g->setBold({r, 5, r, 5}, num::numberOf(g->text(r, 4)) != num::numberOf(g->text(r, 5)));
        }
    }
    // Written again after the queries so that row 0 ends with the captions whatever the fills put
    // into the header. With one fixed row this is the same row as above.
    g->setRowTexts(0, 0,
                   {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                    QStringLiteral("定额价"), QStringLiteral("市场价"), QStringLiteral("含量")});
    // Without data rows the range would end above its start, hence the check.
    if (g->rowCount() > g->fixedRows()) g->setBackColor({g->fixedRows(), 6, g->rowCount() - 1, 6}, kMarketShade);
}

QString showresourcetotals(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || session.currowid <= 0) return {};
    // A column name cannot be bound as a parameter, so it is put into the SQL text; it comes from
    // these two literals, not from input.
    const QString price = session.gridevents.atmarketprice ? QStringLiteral("scdj") : QStringLiteral("dedj");
    double labour = 0, material = 0, machine = 0, mainmat = 0;
    try {
        db::Recordset rs = session.projectdb->query(
            QStringLiteral("SELECT cjlb, SUM(shl * %1) AS amount FROM hlb WHERE id = ? GROUP BY cjlb").arg(price),
            {session.currowid});
        for (; !rs.eof(); rs.moveNext()) {
            const double a = rs.number(QStringLiteral("amount"));
            // Classes 2 and 4 share the material total: 10 at 3 and 2 at 5 give 30 + 10 = 40.
            // Classes outside 1 to 6, such as the class 0 headings, count in no total.
            switch (int(rs.number(QStringLiteral("cjlb")))) {
            case 1: labour += a; break;
            case 2:
            case 4: material += a; break;
            case 3: machine += a; break;
            case 5:
            case 6: mainmat += a; break;
            default: break;
            }
        }
    } catch (const db::DbError&) {
        // A failure while reading discards the partial sums and gives an empty text.
        return {};
    }
    const QString& fmt = session.pricefmt;
    QString text = QStringLiteral("人工费:%1  材料费:%2  机械费:%3")
                       .arg(num::format(labour, fmt), num::format(material, fmt), num::format(machine, fmt));
    // Classes 5 and 6 are summed in any case but shown only with this flag; they are never part of
    // the material figure.
    if (session.gridevents.showmainmaterial) text += QStringLiteral("  主材设备费:%1").arg(num::format(mainmat, fmt));
    return text;
}

// Grid and item are parameters, so the same layout can serve a grid other than the panel that
// showquantitylines fills.
void fillquantitylines(project::ProjectSession& session, grid::GridData& g, qint64 id) {
    if (!session.projectdb) return;
    // Eight fields, the line's key last, where the cell storage reads it;
    // the first (the drawing number) is typed into like the others.
    g.setColCount(8);
    g.setFixedCols(0);
    if (g.fixedRows() < 2) {
        g.setRowCount(qMax(g.rowCount(), 2));
        g.setFixedRows(2);
    }
    // The eight selected fields must keep this order, as captions, hidden columns and the key in
    // column 7 go by position.
    sheet::gridfromsql(
        *session.projectdb, g,
        QStringLiteral("select th,gs,gcl,note,sy,row,id,stid from gcl where id=? order by row"), 0, {id});
    g.setRowHidden(g.fixedRows() - 1, true);
    // The user's columns under their captions; the graphic formula's record,
    // the line number, the item and the line's key stay out of sight.
    static const char* const captions[] = {"图号", "计算式", "工程量", "备注"};
    // The captions array has four entries, so kLastLineColumn must not exceed 3.
    for (int c = 0; c <= kLastLineColumn; ++c) g.setText(0, c, QString::fromUtf8(captions[c]));
    for (int c = 0; c < g.colCount(); ++c) g.setColHidden(c, c > kLastLineColumn);
    // Editing depends on the column that is current at this moment, so a cursor in a hidden column
    // leaves the grid read-only.
    g.setEditable(g.currentCol() <= kLastLineColumn);
    g.autoSizeColumns(1, 1);
}

void showquantitylines(project::ProjectSession& session) {
    if (grid::GridData* g = session.window.mstj(9)) fillquantitylines(session, *g, session.currowid);
}

}  // namespace gj::prices
