/*
 * Keeps single grid rows and the project database in step on prices: one function refills a row of
 * the summary grid from rcj, the other saves an edited mix and prices it. The first reads the
 * database and writes cells only. The second takes the mix from the current line of grid 4 and its
 * components from grid 5, stores them in one transaction, hands the resulting price to savescdj,
 * and updates the line after the commit. Both work on the session's grids and project database,
 * and give up early when one is not there.
 */
#include "prices/summary_prices.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_services.h"
#include "prices/resource_list.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

// The summary grid as rejg lays out its twenty standard columns.
enum SummaryCol {
    kCode = 1,
    kQuantity = 5,
    kQuotaPrice = 6,
    kMarketPrice = 7,
    kCoefficient = 8,
    kQuotaTotal = 9,
    kMarketTotal = 10,
    kDifference = 11,
    kDifferenceTotal = 12,
};

}  // namespace

// The row's code cell is the key into rcj, so it must be filled beforehand. A failed query or an
// unknown code leaves the row as it was, without a message.
void pricediffrow(project::ProjectSession& session, int row) {
    grid::GridData* g = session.window.mstj(12);
    if (!g || !session.projectdb || !session.projectdb->isOpen() || row < g->fixedRows() || row >= g->rowCount())
        return;
    const bool buildup = buildupshown(*g);
    // The standard layout needs all its difference columns; the build-up
    // layout has as many columns as its fields.
    if (!buildup && g->colCount() <= kDifferenceTotal) return;
    db::Recordset r;
    try {
        r = session.projectdb->query(QStringLiteral("SELECT dedj, scdj, xs FROM rcj WHERE cjid = ?"),
                                     {g->text(row, kCode)});
    } catch (const db::DbError&) {
        return;
    }
    if (r.eof()) return;
    if (buildup) {
        // The price build-up's own columns: the prices and coefficient by
        // the fields they show.
        for (int c = 0; c < g->colCount(); ++c) {
            // Row 2 of the build-up layout holds the field names, so columns are found by name and
            // may stand in any order.
            const QString f = g->text(2, c).trimmed().toLower();
            if (f == QLatin1String("dedj") || f == QLatin1String("scdj") || f == QLatin1String("xs"))
                g->setText(row, c, num::plainText(r.number(f)));
        }
        return;
    }
    const double quota = r.number(QStringLiteral("dedj"));
    const double market = r.number(QStringLiteral("scdj"));
    // A missing coefficient counts as 1; as 0 it would wipe out the market total.
    const double xs = r.isNull(QStringLiteral("xs")) ? 1 : r.number(QStringLiteral("xs"));
    // The quantity comes from the grid, not from rcj; a blank or unreadable cell gives totals of
    // 0.
    const double quantity = num::numberOf(g->text(row, kQuantity)).value_or(0);
    // The coefficient applies to the market price alone. With quota 10, market 12, xs 1.1 and
    // quantity 5, the difference is 13.2 - 10 = 3.2 and its total 16, which equals market total 66
    // less quota total 50.
    const double difference = market * xs - quota;
    const std::pair<int, double> cells[] = {
        {kQuotaPrice, quota},           {kMarketPrice, market},         {kCoefficient, xs},
        {kQuotaTotal, quota * quantity}, {kMarketTotal, market * quantity * xs},
        {kDifference, difference},      {kDifferenceTotal, difference * quantity}};
    for (const auto& [col, value] : cells) g->setText(row, col, num::plainText(value));
    // Equal prices also take the bold off again, so a row refilled after a price went back to
    // quota loses its mark.
    g->setBold({row, kMarketPrice, row, kMarketPrice}, quota != market);
}

// True means composition and price are both committed. False comes back without a current mix
// line, or when the database or savescdj refuses.
bool savemixgrid(project::ProjectSession& session) {
    grid::GridData* lines = session.window.mstj(4);
    grid::GridData* mixgrid = session.window.mstj(5);
    if (!lines || !mixgrid || !session.projectdb || !session.projectdb->isOpen()) return false;
    const int line = lines->currentRow();
    if (line < lines->fixedRows() || line >= lines->rowCount()) return false;
    const QString mix = lines->text(line, 0).trimmed();
    if (mix.isEmpty()) return false;
    struct Part {
        QString code, name, size, unit;
        double dedj, scdj, amount;
    };
    // The grid is read completely before the transaction starts, so the statements below work from
    // a fixed list.
    QList<Part> parts;
    double sum = 0;
    for (int r = mixgrid->fixedRows(); r < mixgrid->rowCount() && mixgrid->colCount() > 6; ++r) {
        double amount = 0, each = 0;
        // Amount and price must both be numeric for a row to count in the sum. A coded row that
        // fails this is still kept as a component, with 0 for the unreadable number.
        const bool numbers = num::isNumeric(mixgrid->text(r, 6).trimmed(), &amount) &&
                             num::isNumeric(mixgrid->text(r, 5).trimmed(), &each);
        if (numbers) sum += amount * each;
        const QString code = mixgrid->text(r, 0).trimmed();
        if (!code.isEmpty())
            parts.append({code, mixgrid->text(r, 1), mixgrid->text(r, 2), mixgrid->text(r, 3),
                          num::numberOf(mixgrid->text(r, 4)).value_or(0), num::numberOf(mixgrid->text(r, 5)).value_or(0),
                          num::numberOf(mixgrid->text(r, 6)).value_or(0)});
    }
    // For example, 3 × 10.5 + 0.25 × 8.5 = 33.625 becomes 33.63.
    const double price = compositeprice(sum);
    db::Database& db = *session.projectdb;
    try {
        db::Transaction t(db);
        // Deleting first lets components removed from the grid disappear and keeps a second save
        // from doubling the rest.
        db.execute(QStringLiteral("DELETE FROM cjphb WHERE phid = ?"), {mix});
        for (const Part& p : parts)
            db.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"), {mix, p.code, p.amount});
        // An item's own copy of the composition, which the mix grid shows
        // first, follows the grid too; no copy is made where there is none.
        const bool owncopy =
            session.currowid > 0 &&
            db.scalar(QStringLiteral("SELECT 1 FROM cjhlb WHERE id = ? AND cjid1 = ? LIMIT 1"), {session.currowid, mix})
                .isValid();
        if (owncopy) {
            // Both keys are needed: copies of this mix under other items, and this item's other
            // mixes, stay as they are.
            db.execute(QStringLiteral("DELETE FROM cjhlb WHERE id = ? AND cjid1 = ?"), {session.currowid, mix});
            for (const Part& p : parts)
                db.execute(QStringLiteral("INSERT INTO cjhlb (id, cjid1, cjid, mc, dw, dedj, scdj, shl, xhgg) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {session.currowid, mix, p.code, p.name, p.unit, p.dedj, p.scdj, p.amount, p.size});
        }
        // The price as every market price is written: items, summary and
        // price list, the users marked for repricing (told when refused).
        if (!savescdj(session, QStringLiteral("scdj"), mix, price)) return false;
        // Reached only once savescdj has accepted the price, so a new composition is not committed
        // beside a refused price.
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    // Done after the commit, so the line does not show a price that the database turned down.
    if (lines->colCount() > 5) {
        lines->setText(line, 5, num::format(price, QStringLiteral("0.00")));
        lines->setBold({line, 5, line, 5}, true);
    }
    return true;
}

}  // namespace gj::prices
