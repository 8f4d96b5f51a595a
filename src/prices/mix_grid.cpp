/*
 * Writes the mix shown in grid 5 back to the project. One pass over the grid refills both stored
 * copies of the mix's lines, which are emptied first so that a line removed in the grid also
 * leaves the tables, and sums the price on the way. The price tables are updated last, from that
 * sum, inside the same transaction.
 */
#include "prices/mix_grid.h"

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::prices {

void savemixgrid(project::ProjectSession& session, qint64 item, const QString& mix) {
    grid::GridData* grid = session.window.mstj(5);
    if (!grid || mix.isEmpty() || !session.projectdb || grid->colCount() < 8) return;
    db::Database& db = *session.projectdb;
    db::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM cjphb WHERE phid = ?"), {mix});
    db.execute(QStringLiteral("DELETE FROM cjhlb WHERE id = ? AND cjid1 = ?"), {item, mix});
    double price = 0;
    for (int r = grid->fixedRows(); r < grid->rowCount(); ++r) {
        const QString code = grid->text(r, 0).trimmed();
        if (code.isEmpty()) continue;
        const double dedj = num::val(grid->text(r, 4));
        const double scdj = num::val(grid->text(r, 5));
        const double sl = num::val(grid->text(r, 7));
        price += scdj * sl;
        db.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"), {mix, code, sl});
        db.execute(QStringLiteral("INSERT INTO cjhlb (id, cjid1, cjid, mc, dw, dedj, scdj, shl, xhgg) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {item, mix, code, grid->text(r, 1), grid->text(r, 3), dedj, scdj, sl, grid->text(r, 2)});
    }
    // Rounded once, after the loop: 2.5 at 0.4 and 3 at 0.2 add up to 1.6 from unrounded products.
    price = num::roundHalfEven(price, 4);
    db.execute(QStringLiteral("UPDATE cjb SET scdj = ? WHERE cjid = ?"), {price, mix});
    db.execute(QStringLiteral("UPDATE hlb SET scdj = ? WHERE cjid = ?"), {price, mix});
    t.commit();
}

}  // namespace gj::prices
