/*
 * Turns the stored column layout of the item sheets into what the session and its grids need.
 * settjb drives it: for each chosen sheet, buildsheetfields joins the layout's expressions into a
 * select list and notes where the money columns stand in it, then loadsheet fills the grid. Once
 * the sheets are loaded, layoutsheetheaders sets captions, widths, formats and drop-down lists on
 * the three grids. Both halves read the layout through layoutrows and leave out the same rows
 * through dropped. Results are kept in the session, except the transport classes, which sit in one
 * text shared by the program.
 */
#include "sheet/sheet_layout.h"

#include <QRegularExpression>

#include "calc/fee_program.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_loader.h"

namespace gj::sheet {

namespace {

const QString kUnitList = QStringLiteral(
    "|100m3|10m3|m3|100m2|10m2|m2|100m|10m|延长米|樘|吨|千克|项|宗|台|台班|套|组|座|工日|米|元|扇|个|件|只|回路|付|支|片|mm|m|kg");
// The names are run together because buildsheetfields looks an expression up as a piece of this
// text. The search is case-sensitive, and a shorter run of letters inside a name matches too.
const QString kMoneyNames = QStringLiteral("djdj1rgfclfjxfzcfsbfglflrzgjscrgfscclfscjxf");
const QString kMoneyNames19 = QStringLiteral("djdj1rgfclfjxfzcfsbfglflrjcxszgjscrgfscclfscjxf");
const QString kUnitPrice = QStringLiteral("rgf+clf+jxf+glf+zgj");

struct LayoutRow {
    // Tells which layout the row came from, which is not the grid being laid out when a grid
    // without rows of its own borrows those of layout 1.
    int bgid = 0;
    QString mc;
    bool yc = false;
    QString gs;
    QString xs;
    int width = 0;
};

// The layout rows of one grid in column order; empty when it has none or
// the table cannot be read.
QList<LayoutRow> layoutrows(db::Database& db, int bgid) {
    QList<LayoutRow> out;
    try {
        db::Recordset rs = db.query(
            QStringLiteral("SELECT bgid, mc, yc, gs, xs, width FROM bg WHERE bgid = ? ORDER BY col"), {bgid});
        for (; !rs.eof(); rs.moveNext()) {
            LayoutRow r;
            r.bgid = int(rs.number(QStringLiteral("bgid")));
            r.mc = rs.text(QStringLiteral("mc"));
            r.yc = rs.number(QStringLiteral("yc")) != 0;
            r.gs = rs.text(QStringLiteral("gs"));
            r.xs = rs.text(QStringLiteral("xs"));
            r.width = int(rs.number(QStringLiteral("width")));
            out << r;
        }
    } catch (const db::DbError&) {
        // Rows read before the failure are thrown away, so a caller gets a whole layout or none.
        out.clear();
    }
    return out;
}

// Hidden columns in the middle of a layout are neither read nor shown.
bool dropped(const LayoutRow& r, int p, int count) { return r.yc && p > 12 && p < count - 4; }


// Gives one "key, tab, name, |" entry per row. A missing or closed library and a failed query all
// give an empty text, on which the callers leave the column's present list alone.
QString picklist(db::Database* db, const QString& sql, const QString& key) {
    if (!db || !db->isOpen()) return {};
    QString list;
    try {
        db::Recordset rs = db->query(sql);
        for (; !rs.eof(); rs.moveNext())
            list += detail::celltext(rs.field(key)) + QLatin1Char('\t') + rs.text(QStringLiteral("MC")) +
                    QLatin1Char('|');
    } catch (const db::DbError&) {
        return {};
    }
    return list;
}

}  // namespace

QString& transporttypes() {
    static QString t;
    return t;
}

QString upperheader(const QString& mc) {
    const qsizetype dash = mc.indexOf(QLatin1Char('-'));
    return dash < 0 ? mc : mc.left(dash);
}

QString lowerheader(const QString& mc) {
    const qsizetype dash = mc.indexOf(QLatin1Char('-'));
    return dash < 0 ? mc : mc.mid(dash + 1);
}

// Works by copying the text between matches and putting the sum in place of each match, so
// inserted text is not searched again. For example, "dj*2" becomes "(rgf+clf+jxf+glf+zgj)*2",
// while "zcdj*2" stays as it is.
QString replacepricenames(const QString& expression) {
    // The lookarounds count only ASCII letters, digits and the underscore as parts of a name, so
    // an operator, a bracket or a Chinese character next to dj or hj ends it.
    static const QRegularExpression name(QStringLiteral("(?<![A-Za-z0-9_])(dj|hj)(?![A-Za-z0-9_])"));
    const QString whole = expression.trimmed();
    if (whole == QLatin1String("dj")) return kUnitPrice;
    if (whole == QLatin1String("hj")) return QLatin1Char('(') + kUnitPrice + QStringLiteral(")*gcl");
    QString out;
    int from = 0;
    auto it = name.globalMatch(expression);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += expression.mid(from, m.capturedStart() - from);
        // The total gets a second pair of brackets because it is a product: in "x/hj" the division
        // must take in gcl as well, and "x/(sum)*gcl" would multiply by it.
        out += m.captured(1) == QLatin1String("dj") ? QLatin1Char('(') + kUnitPrice + QLatin1Char(')')
                                                    : QStringLiteral("((") + kUnitPrice + QStringLiteral(")*gcl)");
        from = int(m.capturedEnd());
    }
    out += expression.mid(from);
    return out;
}

QString buildsheetfields(project::ProjectSession& session, int sheet) {
    const int kind = calc::sheetkind(sheet);
    auto& map = session.sheetfieldmap[size_t(kind)];
    // Positions in the list count from 1, so a 0 left in the map means that the slot is unused.
    map.fill(0);
    if (!session.projectdb || !session.projectdb->isOpen()) return {};
    const QList<LayoutRow> rows = layoutrows(*session.projectdb, sheet);
    // The replacement also affects the map: "dj" alone would be found in the money names, but the
    // sum put in its place is not, so that column gets no slot.
    const bool replace = (sheet == 1 || sheet == 10) && session.optionflags[21] == 0;
    const QString& money = sheet == 19 ? kMoneyNames19 : kMoneyNames;
    QStringList list;
    size_t slot = 0;
    for (int p = 0; p < rows.size(); ++p) {
        QString expr = rows[p].gs;
        if (sheet == 1) expr = expr.toLower();
        if (replace) expr = replacepricenames(expr);
        // The test uses the position among all layout rows, counted from 0. Of 30 rows, hidden
        // ones at 13 to 25 are left out, while hidden ones at either end stay in the list.
        if (dropped(rows[p], p, int(rows.size()))) continue;
        if (expr.isEmpty()) continue;
        list << expr;
        // This is the position in the select list, not in the layout, so rows skipped above do not
        // shift it. A list "mc,dj1,rgf" puts 2 and 3 into the first two slots.
        const int n = int(list.size());
        // "zc" needs its own exclusion because it would be found inside "zcf". An expression with
        // "*" is a computed product and gets no slot; once the map is full, further money columns
        // are listed but not mapped.
        if (!expr.contains(QLatin1Char('*')) && expr != QLatin1String("zc") && money.contains(expr) &&
            slot < map.size())
            map[slot++] = n;
    }
    session.sheetfieldlists[size_t(kind)] = list.join(QLatin1Char(','));
    return session.sheetfieldlists[size_t(kind)];
}

void layoutsheetheaders(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen()) return;
    db::Database& db = *session.projectdb;

    // 1. Row height.
    int rowheight = -1;
    if (const auto h = project::readxtxx(db, QStringLiteral("行高"))) {
        bool ok = false;
        const double v = h->trimmed().toDouble(&ok);
        // A text that is no number, or a value that truncates to 0, leaves the grids' row height
        // unchanged.
        if (ok && v > 0) rowheight = int(v);
    }

    int hzlb1 = -1, hzlb2 = -1, subtype = -1, lbmc1of1 = -1, lbmc1of10 = -1;
    for (int n : {1, 10, 19}) {
        grid::GridData* g = session.window.mstj(n);
        if (!g) continue;
        if (rowheight > 0) g->setDefaultRowHeightTwips(rowheight);
        // Rows and fixed rows are only raised to the two header rows, never cut, because settjb
        // calls this after the sheets have been loaded.
        if (g->rowCount() < 2) g->setRowCount(2);
        if (g->fixedRows() < 2) g->setFixedRows(2);
        g->setRowMerge(0, true);
        g->setRowMerge(1, false);

        QList<LayoutRow> rows = layoutrows(db, n);
        // A grid without a readable layout of its own takes the captions and formats of sheet 1.
        if (rows.isEmpty()) rows = layoutrows(db, 1);
        const int count = int(rows.size());
        int c = 0;
        for (int p = 0; p < count; ++p) {
            const LayoutRow& r = rows[p];
            if (dropped(r, p, count)) continue;
            // Grid columns count from 1 over the rows that are kept; column 0 has no layout row of
            // its own.
            ++c;
            if (g->colCount() <= c) g->setColCount(c + 1);
            if (g->fixedCols() < 1) g->setFixedCols(1);
            const QString up = upperheader(r.mc), low = lowerheader(r.mc);
            g->setText(0, c, up);
            g->setText(1, c, low);
            g->setColMerge(c, up == low);
            g->setColHidden(c, r.yc);
            // Column 1 is hidden whatever the layout says, and its flag decides whether column 0
            // shows. This has to follow the general setColHidden call, which would otherwise show
            // column 1 again.
            if (c == 1) {
                g->setColHidden(0, r.yc);
                g->setColHidden(1, true);
            }
            if (r.width != 0) g->setColWidthTwips(c, r.width);
            // Format and check box are cleared first, so that a setting from an earlier layout
            // does not remain on a column that now has neither.
            g->setColFormat(c, QString());
            g->setCheckBoxCol(c, false);
            if (r.xs.isEmpty()) {
                g->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
            } else {
                g->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
                if (r.gs.compare(QLatin1String("sbdj"), Qt::CaseInsensitive) == 0) {
                    // no format
                } else if (r.xs == QLatin1String("check")) {
                    g->setCheckBoxCol(c, true);
                    static const char* const ticks[] = {"check1", "check2", "check3"};
                    // A flag is only raised here; a layout without the column does not lower it.
                    for (int i = 0; i < 3; ++i)
                        if (r.gs.compare(QLatin1String(ticks[i]), Qt::CaseInsensitive) == 0)
                            session.libraries.featureflags[size_t(i)] = true;
                } else {
                    g->setColFormat(c, r.xs);
                }
            }
            const QString gs = r.gs.toLower();
            // The items' names are read whole.
            g->setWholeTextCol(c, gs == QLatin1String("mc"));
            if (gs == QLatin1String("hzlb1")) hzlb1 = c;
            if (gs == QLatin1String("hzlb2")) hzlb2 = c;
            if (gs == QLatin1String("subtype") && subtype < 0) subtype = c;
            if (gs == QLatin1String("lbmc1") && r.bgid == 1) lbmc1of1 = c;
            if (gs == QLatin1String("lbmc1") && r.bgid == 10) lbmc1of10 = c;
        }
        if (c == 0) continue;
        // 4. - 6. Fixed settings of the code's own columns.
        // The quantity shows three places, and every further place it is
        // held and priced with (141.0856 × its price gives its total).
        if (g->colCount() > 8) g->setColFormat(8, QStringLiteral("0.000###"));
        // These settings follow the loop over the layout and so override the alignments and widths
        // it has just set.
        for (int k : {3, 5})
            if (g->colCount() > k) g->setColAlignment(k, Qt::AlignCenter);
        for (int k : {8, 9, 10})
            if (g->colCount() > k) g->setColWidthTwips(k, 1200);
        g->setCellAlignment({0, 1, 1, g->colCount() - 1}, Qt::AlignCenter);
        if (g->colCount() > 5) g->setColComboList(5, kUnitList);
    }

    // Drop-down lists.
    grid::GridData* g1 = session.window.mstj(1);
    db::Database* lib = session.libraries.quotalibdb.get();
    if (hzlb1 >= 0 && g1 && hzlb1 < g1->colCount()) {
        const QString list = picklist(lib, QStringLiteral("SELECT * FROM ZMLBMC ORDER BY ZMLB"), QStringLiteral("ZMLB"));
        if (!list.isEmpty()) g1->setColComboList(hzlb1, list);
    }
    if (hzlb2 >= 0 && g1 && hzlb2 < g1->colCount()) {
        // A row without a class is no choice (the first row may name the
        // concrete mixer of the semi-finished products instead).
        const QString list = picklist(lib, QStringLiteral("SELECT * FROM bslbmc WHERE bslb IS NOT NULL ORDER BY bslb"),
                                      QStringLiteral("bslb"));
        if (!list.isEmpty()) g1->setColComboList(hzlb2, list);
    }
    if ((lbmc1of1 >= 0 || lbmc1of10 >= 0) && session.curunit) {
        QString list;
        try {
            db::Recordset rs = db.query(
                QStringLiteral("SELECT mc FROM zlje WHERE syid = '工程类别' AND glid = ? ORDER BY id"), {*session.curunit});
            // With no rows the text stays empty and the columns keep their list; otherwise names A
            // and B give "|A|B|".
            if (!rs.eof()) {
                list = QStringLiteral("|");
                for (; !rs.eof(); rs.moveNext()) list += rs.text(QStringLiteral("mc")) + QLatin1Char('|');
            }
        } catch (const db::DbError&) {
        }
        if (!list.isEmpty()) {
            if (lbmc1of1 >= 0 && g1 && lbmc1of1 < g1->colCount()) g1->setColComboList(lbmc1of1, list);
            grid::GridData* g10 = session.window.mstj(10);
            if (lbmc1of10 >= 0 && g10 && lbmc1of10 < g10->colCount()) g10->setColComboList(lbmc1of10, list);
        }
    }
    if (subtype >= 0) {
        try {
            db::Recordset rs = db.query(QStringLiteral(
                "SELECT 材料类型 FROM tbl工程运距设置 WHERE 运输类型 = '0' AND lb = 1 ORDER BY SortID"));
            if (!rs.eof()) {
                // Collected in a local text and handed over only when complete, so an empty result
                // or a failed read leaves the shared text as it was.
                QString list;
                for (; !rs.eof(); rs.moveNext()) list += rs.text(QStringLiteral("材料类型")).trimmed() + QLatin1Char('|');
                transporttypes() = list;
            }
        } catch (const db::DbError&) {
        }
    }
}

QStringList settjb(project::ProjectSession& session, int sheet) {
    QStringList problems;
    QList<int> sheets;
    if (sheet == 0)
        sheets = {1, 10, 19};
    else if (sheet == 1 || sheet == 10 || sheet == 19)
        sheets = {sheet};
    for (int n : sheets) {
        buildsheetfields(session, n);
        // The sheet is made current before it is loaded; the end of the loop body sets 1 again
        // after sheet 10 or 19. With no sheet chosen, cursheet is not touched.
        session.cursheet = n;
        if (grid::GridData* g = session.window.mstj(n)) {
            for (const QString& e : loadsheet(session, *g, n, 0))
                problems << QStringLiteral("%1: %2").arg(n).arg(e);
        }
        if (n != 1) session.cursheet = 1;
    }
    layoutsheetheaders(session);
    return problems;
}

QStringList loadunitsheets(project::ProjectSession& session) { return settjb(session, 0); }

}  // namespace gj::sheet
