/*
 * Fills grid 15 with details of the resource on the current row of grid 12: either the items that
 * consume it or what makes up its price. tracematerial reads the code and hands it to one of two
 * list functions, and each rebuilds the grid through lookupgrid before its query fills it. They
 * leave a tag in gridevents.grid15tag: empty for the users list or a blank grid, "1" for price
 * build-up rows, "2" for a composition. In the users list each consumption is also compared with
 * the amount from the quota library.
 */
#include "prices/resource_lookup.h"

#include <QColor>
#include <cmath>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

constexpr int kLookupGrid = 15;
const QColor kYellow(0xFF, 0xFF, 0x00);  // 00FFFF (blue, green, red)

// Empties the grid to `cols` columns under two heading rows (captions, then
// the field names, hidden).
grid::GridData* lookupgrid(project::ProjectSession& s, int cols, const QStringList& captions) {
    grid::GridData* g = s.window.mstj(kLookupGrid);
    if (!g) return nullptr;
    // The headings are unfixed before the rows go and fixed again once two rows exist, so the
    // fixed count never exceeds the row count.
    g->setFixedRows(0);
    g->setRowCount(0);
    g->setColCount(cols);
    g->setRowCount(2);
    g->setFixedRows(2);
    g->setFixedCols(1);
    g->clearCells({0, 0, 1, cols - 1});
    // The lists share one grid and use columns differently: column 7 gets a number format in the
    // users list and tick boxes in the build-up. Without this reset the settings of the previous
    // list would carry over.
    for (int c = 0; c < cols; ++c) {
        g->setColHidden(c, false);
        g->setColFormat(c, QString());
        g->setCheckBoxCol(c, false);
        g->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    }
    g->setRowTexts(0, 0, captions);
    g->setRowHidden(1, true);
    return g;
}

// The amount of `resource` in the library's quota `code` (decjb), taken
// apart in a "V2.0" library; not numeric counts 0. nullopt: no such row.
std::optional<double> libraryamount(project::ProjectSession& s, const QString& code, const QString& resource) {
    db::Database* lib = s.libraries.quotalibdb.get();
    if (code.isEmpty() || !lib || !lib->isOpen() || !lib->hasTable(QStringLiteral("decjb"))) return std::nullopt;
    try {
        db::Recordset rs =
            lib->query(QStringLiteral("SELECT sl FROM decjb WHERE deh = ? AND cjid = ?"), {code, resource});
        // No row differs from an amount of 0: the caller blanks the standard for the first and
        // shows "0.000" for the second.
        if (rs.eof()) return std::nullopt;
        return libraries::compositionamount(s.libraries, rs.field(QStringLiteral("sl"))).value_or(0);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

}  // namespace

// An item that uses the resource both directly and through a mix gets two rows, since UNION ALL
// merges nothing. The indirect rows carry NULL as entered code, so they never get a standard
// consumption. With an empty code or no open unit the grid keeps just its headings.
void listusers(project::ProjectSession& s, const QString& code) {
    s.gridevents.grid15tag.clear();
    grid::GridData* g = lookupgrid(s, 10,
                                   {QString(), QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"),
                                    QStringLiteral("工程量"), QStringLiteral("单价"), QStringLiteral("合价"),
                                    QStringLiteral("消耗量"), QStringLiteral("标准消耗量"), QStringLiteral("量差")});
    if (!g || code.isEmpty() || !s.projectdb || !s.projectdb->isOpen() || !s.curunit) return;
    db::Database& db = *s.projectdb;
    // Direct users first, then the items whose mixes or machines hold it;
    // both of the current unit only, as the summary is.
    const bool ok = sheet::gridfromsql(
        db, *g,
        QStringLiteral(
            "select tjb.deh,tjb.mc,tjb.dw,tjb.gcl,tjb.dj,tjb.hj,hlb.shl*hlb.xs*tjb.gcl as xhl,tjb.debh from hlb "
            "inner join tjb on hlb.id = tjb.id where hlb.cjid = ? and tjb.glid = ? "
            "union all select tjb.deh,tjb.mc,tjb.dw,tjb.gcl,tjb.dj,tjb.hj,cjphb.sl*hlb.shl*hlb.xs*tjb.gcl,null "
            "from (cjphb inner join hlb on hlb.cjid = cjphb.phid) inner join tjb on hlb.id = tjb.id "
            "where cjphb.cjid = ? and cjphb.phid <> cjphb.cjid and tjb.glid = ?"),
        1, {code, *s.curunit, code, *s.curunit});
    if (!ok) return;
    g->setRowHidden(1, true);
    for (int c : {4, 5, 6, 7, 8, 9}) g->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // Against the library's standard consumption of the entered code.
    for (int r = g->rowCount() - 1; r >= 2; --r) {
        // The loop runs upwards because removing a row shifts the ones below it, which have been
        // handled by then.
        if (g->text(r, 1).isEmpty()) continue;
        // Column 8 still holds the entered code (debh) from the query; it must be read before the
        // standard consumption overwrites it.
        const std::optional<double> amount = libraryamount(s, g->text(r, 8), code);
        if (!amount) {
            g->setText(r, 8, QString());
            // With neither a standard nor a consumption the row has nothing to compare and goes; a
            // row with a consumption stays, its column 8 blank.
            if (g->text(r, 7).isEmpty()) g->removeRows(r);
            continue;
        }
        const double quantity = num::numberOf(g->text(r, 4)).value_or(0);
        const double consumed = num::numberOf(g->text(r, 7)).value_or(0);
        // Quantity 12.5 at a library amount of 1.02 gives "12.750"; against 12.5 consumed the
        // difference is "0.250", in bold. The difference starts from the rounded text, so it
        // agrees with the figure shown in column 8.
        const QString standard = num::format(quantity * *amount, QStringLiteral("0.000"));
        const double diff = num::numberOf(standard).value_or(0) - consumed;
        g->setText(r, 8, standard);
        g->setText(r, 9, num::format(diff, QStringLiteral("0.000")));
        // Rounding the standard to three decimals shifts it by at most 0.0005, so that alone does
        // not turn a row bold.
        g->setBold({r, 9, r, 9}, std::fabs(diff) > 0.001);
    }
    g->setColFormat(7, QStringLiteral("0.000"));
}

// The class in the price list (cjb) picks the layout. The current unit plays no part, as neither
// query filters by it.
void listcomposition(project::ProjectSession& s, const QString& code) {
    grid::GridData* g = s.window.mstj(kLookupGrid);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return;
    db::Database& db = *s.projectdb;
    QVariant cls;
    try {
        cls = db.scalar(QStringLiteral("SELECT cjlb FROM cjb WHERE cjid = ?"), {code});
    } catch (const db::DbError&) {
    }
    // A failed read leaves cls invalid and so ends here too, like an unknown code or one without a
    // class: the old rows and the tag are cleared together.
    if (code.isEmpty() || !cls.isValid() || cls.isNull()) {
        s.gridevents.grid15tag.clear();
        lookupgrid(s, 7, {});
        return;
    }
    if (cls.toInt() == 1 && s.matpricecalc != 0) {
        // The query's ten fields take columns 1 to 10, but the captions stop at column 8: layerid
        // and stid stand under blank headings.
        g = lookupgrid(s, 11,
                       {QString(), QString(), QString(), QString(), QStringLiteral("计算基础"),
                        QStringLiteral("计算公式"), QStringLiteral("单价"), QStringLiteral("是否计价"),
                        QStringLiteral("备注")});
        for (const auto& [col, twips] : {std::pair{1, 1000}, {2, 2000}, {4, 4000}, {5, 3500}, {8, 3000}})
            g->setColWidthTwips(col, twips);
        g->setColAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
        g->setCheckBoxCol(7, true);
        sheet::gridfromsql(db, *g,
                           QStringLiteral("select usercode,Name,unit,formula,formula1,price,isprice,memo,layerid,stid "
                                          "from PriceManulCalFoundation where cjid = ?"),
                           1, {code});
        g->setRowHidden(1, true);
        s.gridevents.grid15tag = QStringLiteral("1");
        return;
    }
    g = lookupgrid(s, 7,
                   {QString(), QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"),
                    QStringLiteral("含量"), QStringLiteral("市场价"), QStringLiteral("合价")});
    // Market prices come from the price list, so a component missing there drops out of the inner
    // join. Rows naming the composite as its own component are left out.
    sheet::gridfromsql(db, *g,
                       QStringLiteral("select cjb.cjid,cjb.mc,cjb.dw,cjphb.sl,cjb.scdj,cjphb.sl*cjb.scdj as hj "
                                      "from cjphb inner join cjb on cjphb.cjid = cjb.cjid "
                                      "where cjphb.phid = ? and cjphb.cjid <> cjphb.phid order by cjb.cjid"),
                       1, {code});
    g->setRowHidden(1, true);
    for (int c : {4, 5, 6}) g->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // Marks the component amounts (column 4). Without components the range would end at row 1,
    // among the headings, hence the test.
    if (g->rowCount() > 2) g->setBackColor({2, 4, g->rowCount() - 1, 4}, kYellow);
    s.gridevents.grid15tag = QStringLiteral("2");
}

void tracematerial(project::ProjectSession& s) {
    const grid::GridData* summary = s.window.mstj(12);
    QString code;
    // A current row among the headings leaves the code empty, and either list then shows no
    // resource rows.
    if (summary && summary->currentRow() >= summary->fixedRows() && summary->colCount() > 1)
        code = summary->text(summary->currentRow(), 1).trimmed();
    if (s.gridevents.materialuses)
        listusers(s, code);
    else
        listcomposition(s, code);
}

}  // namespace gj::prices
