#include "sheet/market_price_pick.h"

#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/price_services.h"
#include "project/project_session.h"

namespace gj::sheet {

QString marketpriceitem(const QString& price, const QString& note) {
    return price.leftJustified(10, QLatin1Char(' ')) + note;
}

QString itemprice(const QString& item) {
    const qsizetype blank = item.indexOf(QLatin1Char(' '));
    return blank < 0 ? item : item.left(blank);
}

bool pickmarketprice(project::ProjectSession& session, const QString& item) {
    const QString price = itemprice(item);
    double value = 0;
    if (price.isEmpty() || !num::isNumeric(price, &value)) return false;
    grid::GridData* g = session.window.mstj(12);
    if (!g) return false;
    const int row = g->currentRow();
    if (row < g->fixedRows() || row >= g->rowCount() || g->colCount() <= 7) return false;
    const QString code = g->text(row, 1);
    if (code.isEmpty()) return false;
    g->setText(row, 7, price);
    g->setBold(grid::CellRange::cell(row, 7), true);
    return prices::savescdj(session, QStringLiteral("scdj"), code, value);
}

}  // namespace gj::sheet
