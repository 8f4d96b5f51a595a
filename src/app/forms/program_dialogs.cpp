/*
 * Runs three installers in turn: two from the conversions module, then the one for the libraries'
 * related dialogs.
 */
#include "app/forms/program_dialogs.h"

#include "conversions/forms/adjustment_dialogs.h"
#include "conversions/forms/quota_dialogs.h"
#include "libraries/forms/related_dialogs.h"

namespace gj::app {

void installprogramdialogs() {
    conversions::installrowenginedialogs();
    conversions::installadjustmentdialogs();
    libraries::installrelateddialogs();
}

}  // namespace gj::app
