#include "sheet/command_hooks.h"

#include <QHash>

#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/bill_codes.h"
#include "sheet/grid_events.h"
#include "sheet/row_insert.h"

namespace gj::sheet {

bool runsheetcommand(project::ProjectSession& session, const QString& tool) {
    // The cursor moves an insertion makes are dispatched once, after it.
    CursorBatch batch(session);
    if (tool == QStringLiteral("miEinsert")) {
        const int tab = session.window.uppertab;
        if (tab == 1 || tab == 2 || tab == 8) {
            if (const grid::GridData* sheet = session.window.mstj(session.cursheet)) {
                const int row = sheet->currentRow();
                if (row >= sheet->fixedRows() && row < sheet->rowCount())
                    session.currowid = gridrowid(*sheet, row).value_or(0);
            }
            // The detail panels' own insert buttons are pressed by the main
            // window's command, not run here; grid 3 adds a feature line.
            const int g = session.curgrid;
            if (g == 4 || g == 6 || g == 8 || g == 9) return false;
            insertrow(session, kKindQuota, g == 3 ? 3 : session.cursheet);
        } else {
            insertrow(session, kKindHeading, session.curgrid);
        }
        return true;
    }
    // 插入主材 outside the item sheets adds a child row to the fee or
    // summary grid in use.
    if (tool == QStringLiteral("miEzc")) {
        const int tab = session.window.uppertab;
        if (tab == 1 || tab == 2 || tab == 8) return false;
        insertrow(session, kKindSibling, session.curgrid);
        return true;
    }
    // The heading, note and bill rows of the edit menu, in the current sheet.
    static const QHash<QString, int> kinds = {{QStringLiteral("miEgc"), kKindHeading},
                                              {QStringLiteral("miEfb"), kKindNote},
                                              {QStringLiteral("miEqd"), kKindBill}};
    if (const auto k = kinds.constFind(tool); k != kinds.constEnd()) {
        insertrow(session, *k, session.cursheet);
        return true;
    }
    if (tool == QStringLiteral("miEsortqd")) {
        renumberbillcodes(session);
        return true;
    }
    return false;
}

}  // namespace gj::sheet
