/*
 * Connects the row engine to this module's dialogs by filling the callbacks of one shared default
 * object. The call has to come before a project window is made, since windows made earlier do not
 * pick the dialogs up.
 */
#include "conversions/forms/quota_dialogs.h"

#include "conversions/forms/forhs.h"
#include "conversions/forms/forhs1.h"
#include "conversions/forms/frmautode.h"
#include "conversions/forms/frmhs.h"
#include "conversions/forms/frmzchs.h"
#include "sheet/row_engine_services.h"

namespace gj::conversions {

void installrowenginedialogs() {
    // 子目换算 of the waterway data set (Forhs1) and the menu's conversions.
    installruleconversiondialogs();
    installbatchconversiondialogs();
    sheet::RowEngineDialogs& dl = sheet::defaultrowenginedialogs();
    dl.conversions = [](project::ProjectSession& s, const sheet::ConversionDialogRequest& r) { showforhs(s, r); };
    dl.mainmaterials = [](project::ProjectSession& s, qint64 rowid) { showmainmaterials(s, rowid); };
    // The options carry all that this choice needs, so the session goes unused.
    dl.condition = [](project::ProjectSession&, const std::vector<sheet::ConditionOption>& options) {
        return chooseconditions(options);
    };
}

}  // namespace gj::conversions
