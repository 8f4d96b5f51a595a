/*
 * Carries a finished cell edit in one of six grids on to whatever depends on it, in the project
 * database and in the grids on screen. detailedit builds one DetailEdit for the cell, and run
 * chooses the branch by grid number inside edittransaction. The branches share the session, the
 * edited grid and the row at the cursor of the current item sheet, which is looked up afresh at
 * each use. Cells are mostly written through saveauxcell, which also changes the grid text, so a
 * branch that needs the old text has to take it first.
 */
#include "sheet/detail_edits.h"

#include <QRegularExpression>

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "prices/summary_prices.h"
#include "project/info_pages.h"
#include "project/project_session.h"
#include "project/window_hooks.h"
#include "sheet/after_edit.h"
#include "sheet/bill_features.h"
#include "sheet/cell_edit.h"
#include "sheet/detail_grids.h"
#include "sheet/refresh_row.h"
#include "sheet/row_quantity.h"

namespace gj::sheet {

namespace {

const QString kTransport = QStringLiteral("tbl工程运距设置");
const QString kTerrain = QStringLiteral("tbl工程综合地形增加系数");
const QString kEarthwork = QStringLiteral("tbl土方计算");
const QString kTerrainTotal = QStringLiteral("合计");
// The terrains whose totals make up a row's 合计 (平地 adds nothing).
const QStringList kTerrains = {QStringLiteral("丘陵"),     QStringLiteral("一般山地"), QStringLiteral("高山大岭"),
                               QStringLiteral("峻岭"),     QStringLiteral("泥沼"),     QStringLiteral("河网")};

bool sametable(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Text that gives no number counts as 0, so a blank price and a price of 0 compare as equal.
double numberin(const QString& text) { return num::numberOf(text.trimmed()).value_or(0); }

// The edited row and its subtree: from the row, at most ten times down to
// the last child while there is one.
int subtreelast(const grid::GridData& g, int row) {
    int end = row;
    // If row 5 has the last child 9 and that one the last child 12, the result is 12 and the
    // subtree is rows 5 to 12. A child that does not lie further down ends the walk, so the range
    // cannot run backwards.
    for (int i = 0; i < 10 && g.isNode(end); ++i) {
        const int child = g.lastChild(end);
        if (child <= end) break;
        end = child;
    }
    return end;
}

// One edit while it is handled. It holds references to the session and the grid, so it must not
// outlive the call. row and col belong to g; the item sheet is another grid with its own cursor.
struct DetailEdit {
    project::ProjectSession& s;
    grid::GridData& g;
    int n;
    int row;
    int col;
    bool changed;
    bool tick;

    // Dereferences without a check: detailedit builds the struct after it has seen an open project
    // database.
    db::Database& db() { return *s.projectdb; }
    QString text() const { return g.text(row, col); }

    // The current row of the current item sheet.
    grid::GridData* sheet() const { return s.window.mstj(s.cursheet); }
    // Gives -1 when there is no sheet or its cursor stands in the fixed rows or past the end, so
    // callers test for it before they read the row.
    int sheetrow() const {
        grid::GridData* sg = sheet();
        return sg && sg->currentRow() >= sg->fixedRows() && sg->currentRow() < sg->rowCount() ? sg->currentRow() : -1;
    }
    qint64 sheetid() const {
        const int r = sheetrow();
        return r >= 0 ? gridrowid(*sheet(), r).value_or(0) : 0;
    }
    // The row is priced before the rollup, and the rollup runs even when the cursor stands on no
    // item row.
    void priceandroll() {
        if (grid::GridData* sg = sheet(); sg && sheetrow() >= 0) calc::pricerow(s, *sg, sheetrow(), 1);
        calc::rollupsheet(s, 4);
    }
    // The last grid column carries the record key. A row without one gives 0.
    qint64 keyof(int r) const { return qint64(numberin(g.text(r, g.colCount() - 1))); }

    // ---- grid 0 ----

    void infopage() {
        if (!changed || g.fixedRows() < 1) return;
        // Row 0 holds the caption and the last fixed row the database field name; the branches
        // below test both.
        const QString header = g.text(0, col);
        const QString field = g.text(g.fixedRows() - 1, col).trimmed();
        const QString value = text();
        const QString table = s.auxtable;
        bool terraintotals = false;
        // The range is fixed before the first store, and all its rows receive the text of the
        // edited cell.
        for (int r = row, last = subtreelast(g, row); r <= last; ++r) {
            if (sametable(table, kTransport)) {
                transportrow(r, header, value);
            } else if (sametable(table, kTerrain) &&
                       (header.contains(QStringLiteral("系数")) || header.contains(QStringLiteral("比例")))) {
                // The compound assignment calls terrainrow for every row; a short-circuiting ||
                // would stop storing after the first true.
                terraintotals |= terrainrow(r, header, field, value);
            }
        }
        if (!sametable(table, kEarthwork) && terraintotals) project::loadgcxx(s);
        if (sametable(table, kEarthwork)) earthworkrow();
        // A provisional-sum cell is stored once, by the head.
        if (row < g.rowCount()) g.setCurrentCell(row, col);
    }

    void transportrow(int r, const QString& header, const QString& value) {
        if (header.contains(QStringLiteral("运距"))) {
            saveauxcell(s, g, 0, s.auxtable, QString(), r, col, value);
        } else if (header.contains(QStringLiteral("损耗"))) {
            // The loss is typed in percent: 5 gives the factor 1.05, a blank cell gives 1.
            const double factor = numberin(value) / 100 + 1;
            // The transport kind comes from the row's own record; a subtree row without one
            // changes no items.
            const QVariant kind = db().scalar(
                QStringLiteral("SELECT lb FROM %1 WHERE stid = ?").arg(db().quotedTable(kTransport)), {keyof(r)});
            if (!kind.isValid()) return;
            const QString material = g.text(r, 1);
            db().execute(QStringLiteral("UPDATE tjb SET sh = ?, zjid = 0 WHERE subtype = ? AND yslb = ?"),
                         {factor, material, kind});
            s.pricesdirty = true;
        }
    }

    // A coefficient or share of a terrain row; true when its totals were
    // worked out.
    bool terrainrow(int r, const QString& header, const QString& field, const QString& value) {
        const QString table = db().tableName(kTerrain);
        const qint64 key = keyof(r);
        // A row whose key has no record is passed over before anything is written.
        if (table.isEmpty() || !db().scalar(QStringLiteral("SELECT 1 FROM %1 WHERE stid = ?").arg(db().quotedTable(table)),
                                            {key})
                                     .isValid())
            return false;
        // The totals below are worked out in SQL from the stored fields, so they make sense only
        // once the cell has reached the table.
        if (!saveauxcell(s, g, 0, table, QString(), r, col, value).stored()) return false;
        if (header.contains(QStringLiteral("比例"))) toldshares(table, key, field.contains(QStringLiteral("平地")));
        if (field.contains(QStringLiteral("平地"))) return false;
        // A coefficient field bears the terrain's plain name, a share field has 比例 after it.
        // Cutting two characters turns 丘陵比例 into 丘陵, and the total is then 丘陵合计.
        const QString base = header.contains(QStringLiteral("系数")) ? field : field.left(field.size() - 2);
        const QString qt = db().quotedTable(table);
        const QString total = db().quotedColumn(table, base + kTerrainTotal);
        // The share is a percentage: a coefficient of 20 on a share of 30 gives a total of 6. A
        // blank on either side counts as 0.
        db().execute(QStringLiteral("UPDATE %1 SET %2 = coalesce(%3, 0) * coalesce(%4, 0) / 100 WHERE stid = ?")
                         .arg(qt, total, db().quotedColumn(table, base),
                              db().quotedColumn(table, base + QStringLiteral("比例"))),
                     {key});
        QStringList parts;
        // The row's 合计 is summed anew from the six stored totals, not adjusted by a difference, so
        // repeated edits cannot make it drift.
        for (const QString& t : kTerrains)
            parts << QStringLiteral("coalesce(%1, 0)").arg(db().quotedColumn(table, t + kTerrainTotal));
        db().execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE stid = ?")
                         .arg(qt, db().quotedColumn(table, kTerrainTotal), parts.join(QStringLiteral(" + "))),
                     {key});
        db::Recordset rec = db().query(
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE stid = ?")
                .arg(db().quotedColumn(table, kTerrainTotal), db().quotedColumn(table, QStringLiteral("名称")), qt),
            {key});
        if (!rec.eof())
            db().execute(QStringLiteral("UPDATE gcf SET xs = ? WHERE tz = ?"), {rec.field(0), rec.field(1)});
        return true;
    }

    // The shares of a terrain row cover the site once: more than 100 % in
    // all is told (the share typed is kept, for the user to mend). Flat
    // ground is the rest of the site and rates nothing, so while the other
    // shares are typed it is not yet counted: they are told when they
    // alone exceed the site, the whole when flat ground is typed.
    void toldshares(const QString& table, qint64 key, bool flattyped) {
        const auto sumof = [&](const QStringList& terrains) {
            QStringList parts;
            // Without coalesce a single blank share would make the whole SQL sum null.
            for (const QString& t : terrains)
                parts << QStringLiteral("coalesce(%1, 0)").arg(db().quotedColumn(table, t + QStringLiteral("比例")));
            return parts.join(QStringLiteral(" + "));
        };
        double shares = 0, rated = 0;
        QString name;
        try {
            db::Recordset rec = db().query(
                QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE stid = ?")
                    .arg(sumof(QStringList{QStringLiteral("平地")} + kTerrains), sumof(kTerrains),
                         db().quotedColumn(table, QStringLiteral("名称")), db().quotedTable(table)),
                {key});
            if (rec.eof()) return;
            shares = rec.field(0).toDouble();
            rated = rec.field(1).toDouble();
            name = rec.field(2).toString();
        } catch (const db::DbError&) {
            return;  // a page without the shares: nothing to check
        }
        // The small margin absorbs rounding in the sum. With flat ground at 40 and 70 typed for
        // hills the sum is 110, but the rated shares are only 70, so nothing is told; typing the
        // 40 for flat ground afterwards does tell it.
        if (shares > 100 + 1e-9 && (flattyped || rated > 100 + 1e-9))
            ui::tell(QStringLiteral("[%1]各地形的比例合计为%2%，超过100%，请检查！").arg(name, num::plainText(shares)),
                     ui::Style::Exclamation);
    }

    // The edited earthwork row shows what the page's own select gives for
    // it now (the table re-derived it when the cell was stored).
    void earthworkrow() {
        if (s.auxpagequery.isEmpty()) return;
        QVariantList params = s.auxpageparams;
        // The key goes last because its placeholder follows those inside the wrapped page query.
        params << keyof(row);
        const auto data = project::runpagequery(
            db(), QStringLiteral("SELECT * FROM (%1) WHERE stid = ?").arg(s.auxpagequery), params);
        if (!data || data->rows.isEmpty()) return;
        const QVariantList& values = data->rows.first();
        // Field c goes to column c. Starting at 1 leaves column 0 as it is shown.
        for (int c = 1; c < values.size() && c < g.colCount(); ++c)
            g.setText(row, c, values[c].isNull() ? QString() : values[c].toString());
    }

    // ---- grid 2 ----

    void billguide() {
        // Acts only on the box in the first column of row 1, and only when that row is marked 清单.
        // The state is copied, so clearing the box clears the contents too.
        if (row != 1 || col != 0 || g.rowCount() < 2 || g.text(1, 1) != QStringLiteral("清单")) return;
        const grid::CheckState state = g.effectiveCheck(1, 0);
        for (int r = 2; r < g.rowCount(); ++r)
            if (g.text(r, 1) == QStringLiteral("内容")) g.setCheck({r, 0, r, 0}, state);
    }

    // ---- grid 4 ----

    int columnoffield(const QString& name) const {
        // Searches the field names in the last fixed row; -1 means the grid has no such column, or
        // no fixed row at all.
        const int namerow = g.fixedRows() - 1;
        for (int c = 0; namerow >= 0 && c < g.colCount(); ++c)
            if (g.text(namerow, c).trimmed().compare(name, Qt::CaseInsensitive) == 0) return c;
        return -1;
    }
    // The empty table name lets saveauxcell choose the table of grid 4, and the empty key lets it
    // read the key from the row's last column.
    void store(int c, const QString& value) { saveauxcell(s, g, 4, QString(), QString(), row, c, value); }

    void composition() {
        if (!changed) return;
        grid::GridData* sg = sheet();
        const int sr = sheetrow();
        const qint64 id = sheetid();
        // Only a 子目 row is marked, and only for column 4, 6, 7 or one beyond 8. A changed code,
        // name or price is handled by the steps below instead.
        if (col > 3 && sg && sr >= 0 && sg->text(sr, 3) == QStringLiteral("子目") && col != 5 && col != 8)
            markquotacode(*sg, sr, id);
        // This comes before takeresource, which reads the code, name and price cells that takecode
        // may have replaced.
        if (col == 0) takecode();
        if (col == 0 || col == 1 || col == 5 || col == 8) takeresource(sg, sr, id);
        // The cell is read again here, so when a step above replaced its text, the replacement is
        // stored and not what was typed.
        store(col, text());
        priceandroll();
    }

    // The quota code carries one mark: 调 for column 6, else 改.
    void markquotacode(grid::GridData& sg, int sr, qint64 id) {
        QString code = sg.text(sr, 2);
        // The code is cut at an old mark before the new one is added, so marks do not pile up:
        // 5-12换 becomes 5-12调 after an edit in column 6.
        for (const QString& mark : {QStringLiteral("改"), QStringLiteral("调"), QStringLiteral("换")})
            if (const qsizetype at = code.indexOf(mark); at >= 0) code = code.left(at);
        code += col == 6 ? QStringLiteral("调") : QStringLiteral("改");
        sg.setText(sr, 2, code);
        applycelledit(s, sg, s.cursheet, id, 2, code);
    }

    // A typed resource code takes the record of the project, else of the
    // quota library, when that one's market price differs.
    void takecode() {
        const QString code = text().trimmed();
        const QString sql = QStringLiteral("SELECT scdj, mc, cjid, cjlb, dedj, dw FROM %1 WHERE cjid = ?");
        // composition stores the typed code after this step, so a hit in hlb is a record that had
        // the code before the edit.
        db::Recordset found = db().query(sql.arg(QStringLiteral("hlb")), {code});
        db::Database* lib = s.libraries.quotalibdb.get();
        if (found.eof() && lib && lib->isOpen() && lib->hasTable(QStringLiteral("cjb")))
            found = lib->query(sql.arg(QStringLiteral("cjb")), {code});
        // With an equal market price nothing is taken over, and the row keeps its name and unit.
        if (found.eof() || numberin(found.text(QStringLiteral("scdj"))) == numberin(g.text(row, 5))) return;
        const std::pair<int, const char*> cells[] = {{3, "dw"}, {4, "dedj"}, {5, "scdj"}, {1, "mc"}, {0, "cjid"}};
        for (const auto& [c, f] : cells) store(c, found.text(QString::fromLatin1(f)));
        // The place of this column is looked up by field name, and a grid without it skips the
        // step.
        if (const int kind = columnoffield(QStringLiteral("cjlb")); kind >= 0)
            store(kind, found.text(QStringLiteral("cjlb")));
        g.setBold({row, 5, row, 5}, true);
    }

    // A name or price takes another item's resource of that name, or the
    // code variant of that name and price; a sheet row standing for this
    // resource follows it.
    void takeresource(grid::GridData* sg, int sr, qint64 id) {
        QString code = g.text(row, 0), name = g.text(row, 1);
        double price = numberin(g.text(row, 5));
        // Kept for the test at the end, which finds out whether the sheet row stands for this
        // resource under its former code.
        const QString oldcode = code;
        if (col == 1 || col == 5) {
            db::Recordset same;
            // Only a typed name is looked up among the resources of other items; a typed price
            // runs no query here.
            if (col == 1)
                same = db().query(QStringLiteral("SELECT cjid, mc, scdj FROM hlb WHERE mc = ? AND id <> ?"), {name, id});
            if (!same.eof()) {
                code = same.text(QStringLiteral("cjid"));
                name = same.text(QStringLiteral("mc"));
                price = same.number(QStringLiteral("scdj"));
            } else {
                code = prices::resourcecode(s, code, name, price, id);
            }
            // While the code stays the same nothing is rewritten here; composition stores the
            // edited cell itself.
            if (code != oldcode) {
                store(5, num::plainText(price));
                store(1, name);
                store(0, code);
            }
        }
        // Bold marks a market price (column 5) that differs from the quota price (column 4).
        g.setBold({row, 5, row, 5}, numberin(g.text(row, 5)) != numberin(g.text(row, 4)));
        // When the sheet row carries the resource's own code, its record and its cells are changed
        // together. Column 12 is written only where the sheet is wide enough.
        if (sg && sr >= 0 && sg->text(sr, 2) == oldcode) {
            db().execute(QStringLiteral("UPDATE tjb SET deh = ?, mc = ?, zc = ? WHERE id = ?"), {code, name, price, id});
            sg->setText(sr, 2, code);
            sg->setText(sr, 4, name);
            if (sg->colCount() > 12) sg->setText(sr, 12, num::plainText(price));
        }
    }

    // ---- grids 5 and 9 ----

    void mix() {
        if (!changed || (col != 1 && col != 6)) return;
        prices::savemixgrid(s);
        priceandroll();
    }

    void quantitylines() {
        if (!changed) return;
        // The lines are being edited: the item's expression that jsgcl
        // writes must not rewrite them.
        s.curgrid = 9;
        if (col == 1) {
            g.autoSizeColumns(0, 3);
            const QString formula = text().trimmed();
            // An empty formula ends the branch before jsgcl, so the item keeps its quantity.
            if (formula.isEmpty()) {
                ui::tell(kBadLineFormula);
                return;
            }
            // A formula is given only the lines above it. One that yields no value is stored as 0.
            const std::optional<double> value = linevalue(s, linesabove(g, row), formula);
            saveauxcell(s, g, 9, QString(), QString(), row, 2, num::plainText(value.value_or(0)));
            // The lines below that name lines above them (F1, F2, …) follow.
            static const QRegularExpression rowref(QStringLiteral("\\bF[0-9]+\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
            for (int r = row + 1; r < g.rowCount(); ++r) {
                const QString below = g.text(r, 1);
                if (!rowref.match(below).hasMatch()) continue;
                const QString now = num::plainText(linevalue(s, linesabove(g, r), below).value_or(0));
                if (now != g.text(r, 2)) saveauxcell(s, g, 9, QString(), QString(), r, 2, now);
            }
        }
        if (col == 1 || col == 2) {
            if (grid::GridData* sg = sheet()) jsgcl(s, *sg, g);
        }
    }

    void run() {
        // Grid 3 also reacts to a tick, which can come without changed text. The bill guide tests
        // neither flag and goes by the position of the cell.
        switch (n) {
            case 0: infopage(); break;
            case 2: billguide(); break;
            case 3:
                if (tick || changed) savefeatures(s, sheetid());
                break;
            case 4: composition(); break;
            case 5: mix(); break;
            case 9: quantitylines(); break;
            default: break;
        }
    }
};

}  // namespace

bool isdetailgrid(int gridindex) {
    return gridindex == 0 || gridindex == 2 || gridindex == 3 || gridindex == 4 || gridindex == 5 || gridindex == 9;
}

bool detailedit(project::ProjectSession& session, int gridindex, int row, int col, bool changed, bool tick) {
    grid::GridData* g = session.window.mstj(gridindex);
    // A missing grid, a grid without a branch or a closed project counts as success, since nothing
    // was there to fail.
    if (!g || !isdetailgrid(gridindex) || !session.projectdb || !session.projectdb->isOpen()) return true;
    DetailEdit e{session, *g, gridindex, row, col, changed, tick};
    return edittransaction(session, [&e] { e.run(); });
}

}  // namespace gj::sheet
