/*
 * Lists which items of the current unit have calculation lines on a sheet, one grouped query row
 * per item, and leaves the copying of a chosen item's lines to the quantity-formula panel's code,
 * which gets the same session twice.
 */
#include "exchange/calculation_sheet_import.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "prices/panel_commands.h"
#include "project/project_session.h"

namespace gj::exchange {

int calculationsheetof(int option) { return option == 1 ? 10 : 1; }

QList<CalculationSheetItem> calculationsheetitems(const project::ProjectSession& s, int sheet) {
    QList<CalculationSheetItem> items;
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return items;
    try {
        // The inner join drops items without gcl rows, and count(*) gives the number of lines
        // joined to each item left.
        for (db::Recordset rs = s.projectdb->query(
                 QStringLiteral("SELECT t.id, t.deh, t.mc, t.dw, t.gcl, count(*) AS n FROM tjb t "
                                "JOIN gcl g ON g.id = t.id WHERE t.glid = ? AND t.bg = ? AND t.id <> ? "
                                "GROUP BY t.id, t.deh, t.mc, t.dw, t.gcl ORDER BY t.syid, t.id"),
                 {*s.curunit, sheet, s.currowid});
             !rs.eof(); rs.moveNext()) {
            CalculationSheetItem i;
            i.id = rs.field(0).toLongLong();
            i.code = rs.field(1).toString();
            i.name = rs.field(2).toString();
            i.unit = rs.field(3).toString();
            i.quantity = rs.field(4).toDouble();
            i.lines = rs.field(5).toInt();
            items << i;
        }
    } catch (const db::DbError&) {
        // A failed query gives an empty list, even when some items were already read.
        return {};
    }
    return items;
}

int importcalculationsheet(project::ProjectSession& s, qint64 from) {
    return prices::appendquantitylines(s, s, from);
}

}  // namespace gj::exchange
