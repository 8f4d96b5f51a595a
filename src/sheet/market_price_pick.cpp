/*
 * Turns a picked list line back into its price and checks price, row and column before the first
 * write, so a pick refused by these checks leaves grid and project untouched.
 */
#include "sheet/market_price_pick.h"

#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/price_services.h"
#include "prices/resource_list.h"
#include "project/project_session.h"

namespace gj::sheet {

QString marketpriceitem(const QString& price, const QString& note) {
    // "12.5" gets six blanks before its note; itemprice cuts at the first of them.
    return price.leftJustified(10, QLatin1Char(' ')) + note;
}

QString itemprice(const QString& item) {
    const qsizetype blank = item.indexOf(QLatin1Char(' '));
    return blank < 0 ? item : item.left(blank);
}

bool pickmarketprice(project::ProjectSession& session, const QString& item) {
    const QString price = itemprice(item);
    double value = 0;
    // An item that begins with a blank gives an empty price and stops here.
    if (price.isEmpty() || !num::isNumeric(price, &value)) return false;
    grid::GridData* g = session.window.mstj(12);
    if (!g) return false;
    const int row = g->currentRow();
    if (row < g->fixedRows() || row >= g->rowCount()) return false;
    const QString code = g->text(row, 1);
    if (code.isEmpty()) return false;
    // The standard layout and the price build-up show the market price in
    // different columns; a build-up without it only stores the price.
    const int col = prices::marketpricecolumn(*g);
    // A negative column passes this test and skips only the grid write below.
    if (col >= g->colCount()) return false;
    if (col >= 0) {
        g->setText(row, col, price);
        g->setBold(grid::CellRange::cell(row, col), true);
    }
    return prices::savescdj(session, QStringLiteral("scdj"), code, value);
}

}  // namespace gj::sheet
