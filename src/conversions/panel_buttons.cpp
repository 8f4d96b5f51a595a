/*
 * Routes a button index of the lower pages to its conversion or fee routine, or to a dialog
 * reached through the shared command hooks.
 */
#include "conversions/panel_buttons.h"

#include "conversions/bill_texts.h"
#include "conversions/command_hooks.h"
#include "conversions/conversion_panel.h"
#include "conversions/installation_fees.h"
#include "conversions/item_fee_adjust.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {
// Calling an empty std::function throws, so a hook that is not set makes the button do nothing.
void call(const std::function<void()>& hook) {
    if (hook) hook();
}
}  // namespace

ButtonPress cmdqd(project::ProjectSession& s, int index) {
    ButtonPress press;
    CommandHooks& hooks = commandhooks();
    switch (index) {
        case 0: applyconversionpanel(s); break;
        case 1: cancelconversions(s); break;
        case 2: applyfeeadjust(s); break;
        case 3: cancelitemfees(s); break;
        case 4: call(hooks.frmaddgcf); break;
        case 5: deleteitemfee(s); break;
        case 6: call(hooks.frmwhhs); break;
        // The one button that can ask the window to disable it; the others leave the flag false.
        case 8: press.disable = restoreauditeditems(s); break;
        case 9: savebilltextview(s); break;
        // The caption is tested first, so applyterrainfactor runs only under 地形系数.
        case 10:
            // 地形系数 refreshes the terrain-rated lines; without any, and for
            // 统一设置, the uniform installation fee dialog opens.
            if (s.libraries.cmdqd10caption != QStringLiteral("地形系数") || !applyterrainfactor(s))
                call(hooks.frmazgcf);
            break;
        default: break;
    }
    return press;
}

}  // namespace gj::conversions
