#include "calc/fee_display.h"

#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_select.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

const QColor kInputColour(255, 255, 200);
// The grid property that names the table a fee grid shows.
const char* const kShownTable = "gj_feetable";
// The grid properties that keep the column widths of each table shown
// there, by the table and its layout, and name the one shown.
const char* const kTableWidths = "gj_feetablewidths";
const char* const kShownShape = "gj_feetableshape";

bool ready(const ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

// One column of a grid's layout (a bg row).
struct LayoutColumn {
    QString mc, gs, xs;
    int width = 0;
};

// The rows of layout `bgid` by col; with `formulas` only those that have a
// gs and are not hidden (the columns of the project summary).
QList<LayoutColumn> layoutof(db::Database& d, int bgid, bool formulas = false) {
    QList<LayoutColumn> out;
    if (!d.hasTable(QStringLiteral("bg"))) return out;
    try {
        const QString where = formulas ? QStringLiteral(" AND gs IS NOT NULL AND (yc IS NULL OR yc = 0)") : QString();
        for (db::Recordset rs = d.query(
                 QStringLiteral("SELECT mc, gs, xs, width FROM bg WHERE bgid = ?%1 ORDER BY col").arg(where), {bgid});
             !rs.eof(); rs.moveNext())
            out.append({rs.text(QStringLiteral("mc")), rs.text(QStringLiteral("gs")).trimmed(),
                        rs.text(QStringLiteral("xs")).trimmed(), int(rs.number(QStringLiteral("width")))});
    } catch (const db::DbError&) {
    }
    return out;
}

// Caption rows from the layout (or the default captions where it has no
// row); widths and the alignment of number columns from the layout too.
void captionrows(grid::GridData& g, const QList<LayoutColumn>& layout, const QStringList& defaults) {
    QStringList captions;
    for (int k = 0; k + 1 < g.colCount(); ++k)
        captions << (k < layout.size() ? layout.at(k).mc : defaults.value(k));
    feegridcaptions(g, captions);
    // Number formats and tick boxes as the layout says; a column it does
    // not describe keeps none (the grid shows another table each time).
    for (int c = 1; c < g.colCount(); ++c) {
        const QString xs = c - 1 < layout.size() ? layout.at(c - 1).xs : QString();
        const bool tick = xs.compare(QLatin1String("check"), Qt::CaseInsensitive) == 0;
        g.setCheckBoxCol(c, tick);
        g.setColFormat(c, tick ? QString() : xs);
    }
    for (int k = 0; k < layout.size() && k + 1 < g.colCount(); ++k) {
        if (layout.at(k).width > 0) g.setColWidthTwips(k + 1, layout.at(k).width);
        if (!layout.at(k).xs.isEmpty()) g.setColAlignment(k + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The total flag of the fee tables (field hj) is a tick box whatever the
// layout says: the grid reads -1 and 0 as ticked and cleared.
void flagcolumn(grid::GridData& g) {
    const int names = g.fixedRows() - 1;
    if (names < 0) return;
    for (int c = 1; c < g.colCount(); ++c)
        if (g.text(names, c).compare(QLatin1String("hj"), Qt::CaseInsensitive) == 0) {
            g.setColFormat(c, QString());
            g.setCheckBoxCol(c, true);
            g.setColAlignment(c, Qt::AlignCenter);
        }
}

// Fills the grid with column offset 1 and puts the user back on the cell
// he was on when that is still a data cell.
bool fill(ProjectSession& s, grid::GridData& g, const QString& sql, const QVariantList& params, int row, int col) {
    if (!sheet::gridfromsql(*s.projectdb, g, sql, 1, params)) return false;
    if (row >= g.fixedRows() && row < g.rowCount() && col >= 0 && col < g.colCount()) g.setCurrentCell(row, col);
    return true;
}

void paintcolumns(grid::GridData& g, std::initializer_list<int> columns) {
    const int first = g.fixedRows(), last = g.rowCount() - 1;
    if (last < first) return;
    for (int c : columns)
        if (c < g.colCount()) g.setBackColor(grid::CellRange{first, c, last, c}, kInputColour);
}

const QStringList& feetablecaptions() {
    static const QStringList c = {
        QStringLiteral("代码"),   QStringLiteral("项目名称"), QStringLiteral("单位"),   QStringLiteral("类别"),
        QStringLiteral("计算公式"), QStringLiteral("计算基础"), QStringLiteral("费率(%)"), QStringLiteral("数量"),
        QStringLiteral("单价"),   QStringLiteral("金额"),     QStringLiteral("人工费"), QStringLiteral("材料费"),
        QStringLiteral("机械费"), QStringLiteral("管理费"),   QStringLiteral("利润"),   QStringLiteral("合计"),
        QStringLiteral("备注"),   QStringLiteral("分类"),     QStringLiteral("行号"),   QStringLiteral("LayerID"),
        QStringLiteral("stid")};
    return c;
}

const QStringList& summarycaptions() {
    static const QStringList c = {QStringLiteral("代码"),   QStringLiteral("费用名称"), QStringLiteral("计算公式"),
                                  QStringLiteral("计算基础"), QStringLiteral("费率(%)"), QStringLiteral("金额"),
                                  QStringLiteral("合计"),   QStringLiteral("备注"),     QStringLiteral("分类"),
                                  QStringLiteral("行号"),   QStringLiteral("LayerID"),  QStringLiteral("stid")};
    return c;
}

// The layout key of grid 11 for a table kind: jzjc and azjc share qtgzf's.
int feetablelayout(int kind) { return 11 + std::clamp(kind, 1, 4) - 1; }

// Tells the refused layout columns of a grid once, not at every refresh.
void tellonce(grid::GridData& g, const QStringList& problems) {
    const QString text =
        problems.isEmpty() ? QString()
                           : QStringLiteral("以下表格列的计算式不能计算，已显示为空列：\n") + problems.join(QLatin1Char('\n'));
    if (g.property("gj_toldlayout").toString() == text) return;
    g.setProperty("gj_toldlayout", text);
    if (!text.isEmpty()) ui::tell(text, ui::Style::Exclamation);
}

}  // namespace

QColor feeratecolour() { return kInputColour; }

QString feetableshown(const grid::GridData& grid) { return grid.property(kShownTable).toString(); }

void feegridcaptions(grid::GridData& g, const QStringList& captions) {
    bool split = false;
    for (const QString& c : captions) split = split || c.contains(QLatin1Char('-'));
    const int fixed = split ? 3 : 2;
    g.setRowCount(fixed);
    g.setFixedRows(fixed);
    if (g.colCount() < 1) return;
    g.clearCells({0, 0, fixed - 1, g.colCount() - 1});
    for (int r = 0; r < fixed; ++r) g.setRowHidden(r, r == fixed - 1);
    g.setRowMerge(0, split);
    g.setColWidthTwips(0, 600);
    g.setText(0, 0, QStringLiteral("序号"));
    if (split) g.setText(1, 0, QStringLiteral("序号"));
    g.setColMerge(0, split);
    for (int c = 1; c < g.colCount(); ++c) {
        const QString mc = captions.value(c - 1);
        const QString up = sheet::upperheader(mc), low = sheet::lowerheader(mc);
        g.setText(0, c, up);
        if (split) g.setText(1, c, low);
        g.setColMerge(c, split && up == low);
    }
}

void xscsb(ProjectSession& s, const QString& requested) {
    if (!ready(s)) return;
    // 1. Only the six tables, by kind number or name.
    bool isnumber = false;
    const int kind = requested.trimmed().toInt(&isnumber);
    QString table;
    if (isnumber) {
        if (kind >= 1 && kind <= 6) table = feetablename(kind);
    } else {
        for (const QString& t : feetablenames())
            if (t.compare(requested.trimmed(), Qt::CaseInsensitive) == 0) table = t;
    }
    if (table.isEmpty()) return;
    db::Database& d = *s.projectdb;
    grid::GridData* g = s.window.mstj(11);
    if (!g) return;
    // The widths of the table shown so far stay with it, under its layout:
    // shown again, it has its columns where the user left them; a layout
    // changed since lays it out anew.
    const QList<LayoutColumn> layout = layoutof(d, feetablelayout(s.feetablekind));
    QString shape = table;
    for (const LayoutColumn& c : layout)
        shape += QStringLiteral("|%1\t%2\t%3").arg(c.mc, c.xs).arg(c.width);
    QVariantMap kept = g->property(kTableWidths).toMap();
    if (const QString before = g->property(kShownShape).toString(); !before.isEmpty())
        kept.insert(before, grid::columnwidths(*g));
    g->setProperty(kTableWidths, kept);
    g->setProperty(kShownShape, shape);
    // 2. - 3.
    g->setProperty(kShownTable, table);
    const int row = g->currentRow(), col = g->currentCol();
    g->setColCount(22);
    captionrows(*g, layout, feetablecaptions());
    if (!d.hasTable(table)) return;  // the caption rows only
    if (!fill(s, *g,
              QStringLiteral("SELECT bl, mc, dw, lb, gs, gs1, fl, gcl, dj, je, rgf, clf, jxf, glf, lr, hj, note, st, "
                             "id, LayerID, rowid AS stid FROM %1 WHERE syid = ? ORDER BY LayerID, rowid")
                  .arg(d.quotedTable(table)),
              {*s.curunit}, row, col))
        return;
    flagcolumn(*g);
    // 4. Formula, rate and machine cells are input cells.
    paintcolumns(*g, {5, 7, 13});
    // 6. Rows by kind (measure items) or by level.
    const int last = g->rowCount() - 1, lastcol = g->colCount() - 1;
    for (int r = g->fixedRows(); r < last; ++r) {
        if (table == QStringLiteral("csxmb")) {
            const QString lb = g->text(r, 4).trimmed();
            if (lb == QStringLiteral("费用")) sheet::setrowcolour(*g, r, 1, lastcol, 2);
            if (lb.isEmpty()) sheet::setrowcolour(*g, r, 1, lastcol, 1);
        } else {
            const int level = g->isNode(r) ? g->outlineLevel(r) : 0;
            if (level == 2) sheet::setrowcolour(*g, r, 1, lastcol, 2);
            if (level == 3) sheet::setrowcolour(*g, r, 1, lastcol, 1);
        }
    }
    // 7. - 8.
    sheet::showgridcolumns(s, 11, s.feetablekind);
    if (last >= g->fixedRows()) sheet::setrowcolour(*g, last, 1, lastcol, 4);
    // 9. Ids and keys are not for the user. A table shown for the first
    // time fits its columns to their contents; one shown before keeps the
    // widths it had (a click aimed at 数量 lands there after an edit, a
    // recalculation or a visit elsewhere). The note takes the room left.
    const int cols = g->colCount();
    for (int c : {cols - 3, cols - 2, cols - 1}) g->setColHidden(c, true);
    if (kept.contains(shape))
        grid::restorecolumnwidths(*g, kept.value(shape).toString());
    else
        g->autoSizeColumns(2, cols - 5);
    g->fillColumn(cols - 5, 400);
}

void xsjfb(ProjectSession& s, int file) {
    if (!ready(s)) return;
    db::Database& d = *s.projectdb;
    grid::GridData* g = s.window.mstj(13);
    if (!g || !d.hasTable(QStringLiteral("hzb"))) return;
    // 1. - 2.
    const int row = g->currentRow(), col = g->currentCol();
    g->setColCount(13);
    captionrows(*g, layoutof(d, 18), summarycaptions());
    if (!fill(s, *g,
              QStringLiteral("SELECT bl, mc, gs, gs1, fl, je, hj, note, st, id, LayerID, stid FROM hzb "
                             "WHERE syid = ? AND glid = ? ORDER BY LayerID, stid"),
              {file, *s.curunit}, row, col))
        return;
    flagcolumn(*g);
    // 3. Formula and rate cells.
    paintcolumns(*g, {3, 5});
    // 5. Rows with a rate, but the last.
    const int last = g->rowCount() - 1, lastcol = g->colCount() - 1;
    for (int r = g->fixedRows(); r < last; ++r)
        if (!g->text(r, 5).trimmed().isEmpty()) sheet::setrowcolour(*g, r, 1, lastcol, 2);
    // 6. Columns by layout 18; the note fills the room left; st, id,
    // LayerID and stid hidden; name to note fitted.
    sheet::showgridcolumns(s, 13, 6);
    for (int c = 9; c <= 12; ++c) g->setColHidden(c, true);
    g->autoSizeColumns(2, 8);
    g->fillColumn(8, 400);
}

QStringList xsxmb(ProjectSession& s) {
    QStringList problems;
    if (!ready(s)) return problems;
    db::Database& d = *s.projectdb;
    grid::GridData* g = s.window.mstj(18);
    if (!g || !d.hasTable(QStringLiteral("xmb"))) return problems;
    // 1. The columns of layout 20; each expression is checked against xmb
    // and tried alone; a refused one reads as an empty column.
    const QList<LayoutColumn> layout = layoutof(d, 20, true);
    QStringList columns;
    QList<LayoutColumn> shown;
    for (const LayoutColumn& c : layout) {
        if (c.gs.isEmpty()) continue;
        const sheet::SheetSelect one = sheet::compileselect(d, c.gs, QStringLiteral("xmb"));
        if (one.size() == 1 && !one.isBad(0)) {
            columns << one.sql.first();
        } else {
            columns << QStringLiteral("NULL");
            problems << (one.errors.isEmpty() ? c.gs + QStringLiteral(": 只能是一个表达式") : one.errors.first());
        }
        shown << c;
    }
    QStringList captions;
    if (columns.isEmpty()) {
        columns = QStringLiteral("syid,mc,gs,lb,jzf,sbf,azf,qsf,je,hj,note,id").split(QLatin1Char(','));
        captions = {QStringLiteral("序号"),     QStringLiteral("项目名称"),   QStringLiteral("计算公式"),
                    QStringLiteral("类别"),     QStringLiteral("建筑工程费"), QStringLiteral("设备购置费"),
                    QStringLiteral("安装工程费"), QStringLiteral("其他费用"),   QStringLiteral("合计"),
                    QStringLiteral("小计"),     QStringLiteral("备注"),       QStringLiteral("行号")};
    }
    columns << QStringLiteral("LayerID") << QStringLiteral("stid");
    captions << QStringLiteral("LayerID") << QStringLiteral("stid");
    const int row = g->currentRow(), col = g->currentCol();
    g->setColCount(int(columns.size()) + 1);
    QList<LayoutColumn> header = shown;
    if (!header.isEmpty())
        for (const QString& key : {QStringLiteral("LayerID"), QStringLiteral("stid")}) {
            LayoutColumn c;
            c.mc = key;
            header << c;
        }
    captionrows(*g, header, captions);
    // 2. - 3.
    if (fill(s, *g,
             QStringLiteral("SELECT %1 FROM xmb WHERE glid = ? ORDER BY LayerID, stid")
                 .arg(columns.join(QStringLiteral(", "))),
             {*s.curunit}, row, col))
        paintcolumns(*g, {3, 8});
    tellonce(*g, problems);
    return problems;
}

void outlinebynumbering(grid::GridData& g) {
    // 1. The hidden field-name row below the fixed rows.
    const int fixed = g.fixedRows();
    g.insertRows(std::min(fixed, g.rowCount()), 1);
    g.setFixedRows(fixed + 1);
    g.setRowHidden(fixed, true);
    g.setOutlineBar(true);
    g.setOutlineCol(1);
    // 2. - 3. Levels from the labels.
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    int level = 0;
    bool headingseen = false, digitsfirst = false;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QString label = g.text(r, 1).trimmed();
        if (label.isEmpty()) {
            level = 1;
        } else if (numerals.contains(label.front())) {
            level = 1;
            headingseen = true;
        } else if (label.front() >= QLatin1Char('0') && label.front() <= QLatin1Char('9')) {
            if (!headingseen) digitsfirst = true;
            level = digitsfirst ? 1 : 2;
            if (label.contains(QLatin1Char('(')) || label.contains(QLatin1Char(')'))) ++level;
            if (label.contains(QLatin1Char('.'))) ++level;
        }
        g.setNode(r, true, level);
    }
}

}  // namespace gj::calc
