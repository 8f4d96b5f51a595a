#include "sheet/command_hooks.h"

#include "app/app_state.h"
#include "app/command_hooks.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/bill_codes.h"
#include "sheet/row_insert.h"

namespace gj::sheet {

CommandHooks& commandhooks() {
    static CommandHooks hooks;
    return hooks;
}

void resetcommandhooks() { commandhooks() = CommandHooks{}; }

bool runsheetcommand(project::ProjectSession& session, const QString& tool) {
    if (tool == QStringLiteral("miEinsert")) {
        const int tab = session.window.uppertab;
        if (tab == 1 || tab == 2 || tab == 8) {
            const int g = session.curgrid;
            if (g == 4 || g == 6 || g == 8 || g == 9) return true;  // the panel's own insert button
            insertrow(session, kKindQuota, g == 3 ? 3 : session.cursheet);
        } else {
            insertrow(session, kKindHeading, session.curgrid);
        }
        return true;
    }
    if (tool == QStringLiteral("miEsortqd")) {
        renumberbillcodes(session);
        return true;
    }
    return false;
}

void installcommandhooks() {
    CommandHooks& h = commandhooks();
    if (!h.insertrow)
        h.insertrow = [](int kind) {
            if (project::ProjectSession* s = app::windowslots().current()) insertrow(*s, kind, s->cursheet);
        };
    if (!h.renumberbillcodes)
        h.renumberbillcodes = [] {
            if (project::ProjectSession* s = app::windowslots().current())
                runsheetcommand(*s, QStringLiteral("miEsortqd"));
        };
    auto& apph = app::commandhooks();
    if (!apph.sheetcommand)
        apph.sheetcommand = [](const QString& tool) {
            if (project::ProjectSession* s = app::windowslots().current()) runsheetcommand(*s, tool);
        };
}

}  // namespace gj::sheet
