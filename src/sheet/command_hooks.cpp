#include "sheet/command_hooks.h"

#include <QHash>

#include "conversions/command_hooks.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "prices/command_hooks.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/bill_codes.h"
#include "sheet/grid_events.h"
#include "sheet/row_insert.h"

namespace gj::sheet {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

void insertfromlibrary(project::ProjectSession& session, int grid) {
    if (const auto& hook = commandhooks().insertfromlibrary) hook(session, grid);
}

namespace {

// The sub-item fee program on display was changed: its rows are priced again.
void markfeefilechanged(project::ProjectSession& s) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return;
    try {
        s.projectdb->execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                             {s.curfeefile, *s.curunit});
        s.feetablesdirty = true;
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
    }
}

}  // namespace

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
            // The detail panels insert what they show.
            switch (session.curgrid) {
            case 4:  // 插入(&A) of the composition panel
                if (const auto& press = prices::commandhooks().command1) press(28);
                break;
            case 6:  // 插入下级 of the fee program
                insertrow(session, kKindSibling, 6);
                markfeefilechanged(session);
                break;
            case 8:  // 增加项目 of the item fees
                if (const auto& press = conversions::commandhooks().cmdqd) press(4);
                break;
            case 9:  // 插入行(&I) of the quantity lines
                prices::addquantityline(session);
                break;
            default:
                insertrow(session, kKindQuota, session.curgrid == 3 ? 3 : session.cursheet);
                break;
            }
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
