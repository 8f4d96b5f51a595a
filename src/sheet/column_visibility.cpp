/*
 * Reads and writes the column layouts kept in bg and carries them over to the grids.
 * loadcolumnlayout turns the upper tab into a grid and the grid into a layout number, then fills a
 * ColumnLayout; that object goes on to renamecolumn, which edits it together with bg, and to
 * applycolumnlayout, which takes the ticks. Ticks, captions and bg rows are matched by position in
 * col order with col 0 left out, so list entry i stands for grid column i + 1. applycolumnlayout
 * touches the grids after its writes are committed.
 */
#include "sheet/column_visibility.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

namespace {

const QString kRowHeightKey = QStringLiteral("行高");

bool issheet(int grid) { return grid == 1 || grid == 10 || grid == 19; }

// 350 stands in while grid 1 does not exist, so both the box and the comparison in
// applycolumnlayout have a number.
int currentrowheight(const project::ProjectSession& s) {
    const grid::GridData* g = s.window.mstj(1);
    return g ? g->defaultRowHeightTwips() : 350;
}

}  // namespace

int gridofuppertab(int tab) {
    switch (tab) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 10;
        case 3:
            return 11;
        case 4:
            return 12;
        case 5:
            return 13;
        case 7:
            return 18;
        case 8:
            return 19;
        default:
            return -1;
    }
}

// A kind below 1 is raised to 1, so grid 11 yields 11 to 14 and stays clear of 16, 18 and 20: kind
// 3 gives 13, kind 6 gives 14.
int layoutofgrid(const project::ProjectSession& s, int grid) {
    switch (grid) {
        case -1:
            return 0;
        case 11:
            return 10 + qBound(1, s.feetablekind >= 5 ? 4 : s.feetablekind, 4);
        case 12:
            return 16;
        case 13:
            return 18;
        case 18:
            return 20;
        default:
            return grid;
    }
}

ColumnLayout loadcolumnlayout(project::ProjectSession& s) {
    ColumnLayout l;
    l.rowheight = QString::number(currentrowheight(s));
    const int grid = gridofuppertab(s.window.uppertab);
    if (grid < 0 || !s.projectdb || !s.projectdb->isOpen()) return l;
    l.grid = grid;
    db::Database& db = *s.projectdb;
    const int layout = layoutofgrid(s, grid);
    struct Row {
        QString mc;
        bool yc;
    };
    QList<Row> rows;
    // Run a second time when the first pass finds no rows and the layout is made below.
    auto read = [&] {
        rows.clear();
        for (db::Recordset r = db.query(
                 QStringLiteral("SELECT mc, yc FROM bg WHERE bgid = ? AND col > 0 ORDER BY col"), {layout});
             !r.eof(); r.moveNext()) {
            // A null flag counts as shown; the rows made below are inserted without a yc.
            const QVariant yc = r.field(QStringLiteral("yc"));
            rows << Row{r.text(QStringLiteral("mc")), !yc.isNull() && yc.toInt() != 0};
        }
    };
    try {
        read();
        const grid::GridData* g = s.window.mstj(grid);
        if (rows.isEmpty() && g && g->fixedRows() > 0) {
            // A layout made from the grid's header texts.
            db::Transaction t(db);
            for (int c = 1; c < g->colCount(); ++c)
                db.execute(QStringLiteral("INSERT INTO bg (bgid, col, mc) VALUES (?, ?, ?)"),
                           {layout, c, g->text(g->fixedRows() - 1, c)});
            t.commit();
            read();
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("读取表格列设置失败："));
        // Rows read before the failure are dropped, so layoutid stays 0 and renamecolumn then
        // leaves bg alone.
        rows.clear();
    }
    if (rows.isEmpty()) return l;
    l.layoutid = layout;
    for (const Row& r : rows) {
        const bool numbering = (grid == 1 || grid == 10) && r.mc == QStringLiteral("内容");
        l.captions << (numbering ? QStringLiteral("序号") : r.mc);
        l.hidden << r.yc;
    }
    return l;
}

QString renamecolumn(project::ProjectSession& s, ColumnLayout& l, const QString& remembered,
                     const QString& text) {
    if (text == remembered || l.layoutid == 0 || !s.projectdb || !s.projectdb->isOpen()) return text;
    try {
        s.projectdb->execute(
            QStringLiteral("UPDATE bg SET mc = ? WHERE rowid = (SELECT rowid FROM bg WHERE bgid = ? "
                           "AND mc = ? ORDER BY rowid LIMIT 1)"),
            {text, l.layoutid, remembered});
    } catch (const db::DbError& e) {
        // l.captions is still untouched here, so with the old caption returned the box, the list
        // and the table agree.
        ui::tellfailure(e, QStringLiteral("列名未能保存："));
        return remembered;
    }
    for (QString& c : l.captions)
        if (c == remembered) c = text;
    return text;
}

bool applycolumnlayout(project::ProjectSession& s, const ColumnLayout& l, const QList<bool>& ticked,
                       const QString& rowheight) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    db::Database& db = *s.projectdb;
    // Worked out afresh from feetablekind, which must still be what it was at load for the ticks
    // to meet the same rows.
    const int layout = layoutofgrid(s, l.grid);
    double height = 0;
    // Text that is no number leaves the height alone, and a fraction is cut before comparing:
    // 350.6 against 350 is no change.
    const bool newheight = num::isNumeric(rowheight.trimmed(), &height) && int(height) != currentrowheight(s);
    QList<qint64> rows;
    try {
        db::Transaction t(db);
        if (newheight)
            project::writextxx(db, kRowHeightKey, rowheight.trimmed(), project::RowWrite::AddWhenMissing);
        // Without a grid the list of rows stays empty and the row height alone is stored.
        if (l.grid >= 0)
            for (db::Recordset r =
                     db.query(QStringLiteral("SELECT rowid FROM bg WHERE bgid = ? AND col > 0 ORDER BY col"),
                              {layout});
                 !r.eof(); r.moveNext())
                rows << r.field(0).toLongLong();
        // The shorter list ends the loop, so rows without a tick keep their flag.
        for (int i = 0; i < rows.size() && i < ticked.size(); ++i)
            db.execute(QStringLiteral("UPDATE bg SET yc = ? WHERE rowid = ?"),
                       {ticked.at(i) ? -1 : 0, rows.at(i)});
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("列设置未能保存，数据未作修改："));
        return false;
    }
    // Waits for the commit, so a failed write leaves the grids at their old height.
    if (newheight)
        for (int n : {1, 10, 19})
            if (grid::GridData* g = s.window.mstj(n)) g->setDefaultRowHeightTwips(int(height));
    if (rows.isEmpty()) return true;
    grid::GridData* g = s.window.mstj(l.grid);
    for (int i = 0; g && i < rows.size() && i < ticked.size(); ++i) {
        if (l.grid != 1 && i + 1 < g->colCount()) g->setColHidden(i + 1, ticked.at(i));
        // Layout 20 belongs to grid 18; its captions go into header row 0.
        if (layout == 20 && i + 1 < g->colCount() && i < l.captions.size())
            g->setText(0, i + 1, l.captions.at(i));
    }
    if (issheet(l.grid)) {
        // The order is saved before settjb lays the sheet out again.
        savesheetorder(s, l.grid);
        settjb(s, l.grid);
    }
    return true;
}

}  // namespace gj::sheet
