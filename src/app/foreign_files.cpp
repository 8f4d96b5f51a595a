#include "app/foreign_files.h"

#include "app/app_state.h"
#include "app/open_project.h"
#include "exchange/foreign/bwepc_import.h"
#include "platform/ui/messages.h"
#include "project/window_slots.h"

namespace gj::app {

void importbwepcfile(const QString& file) {
    const exchange::BwepcResult result = exchange::zhwj(file);
    if (!result.imported) return;
    if (result.newproject) {
        const OpenGcResult opened = opengcfile(result.newpath);
        project::ProjectSession* session = opened.ok() ? windowslots().session(opened.slot) : nullptr;
        if (!session) return;  // the opening told why
        exchange::finishbwepc(*session, result);
    }
    ui::tell(result.report.text(exchange::bwepcheading(file)));
}

}  // namespace gj::app
