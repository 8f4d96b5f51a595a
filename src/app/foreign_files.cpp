#include "app/foreign_files.h"

#include <QDir>

#include "app/app_state.h"
#include "app/open_project.h"
#include "exchange/foreign/bwepc_import.h"
#include "exchange/foreign/prj_import.h"
#include "exchange/takeoff/takeoff_database.h"
#include "exchange/takeoff/takeoff_text.h"
#include "platform/common/region_database.h"
#include "platform/common/shared_procedures.h"
#include "platform/common/short_list.h"
#include "platform/files/file_access.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::app {

namespace {

// A new project opens in a window and is brought up to date there; the
// user is told what came in.
template <class Result, class Finish>
void openandtell(const QString& file, const Result& result, Finish finish) {
    if (!result.imported) return;
    if (result.newproject) {
        const OpenGcResult opened = opengcfile(result.newpath);
        project::ProjectSession* session = opened.ok() ? windowslots().session(opened.slot) : nullptr;
        if (!session) return;  // the opening told why
        finish(*session, result);
    }
    ui::tell(result.report.text(exchange::bwepcheading(file)));
}

project::ProjectSession* currentproject() {
    project::ProjectSession* s = windowslots().current();
    return s && s->projectdb && s->projectdb->isOpen() ? s : nullptr;
}

// The quantities of a takeoff file go into an open project only.
QString noprojectfor(const QString& file) {
    return QStringLiteral("请先打开要导入算量数据的工程，再导入[") + QDir::toNativeSeparators(file) + QStringLiteral("]。");
}

// What an import passed over, told once.
void tellskipped(const QStringList& skipped) {
    if (!skipped.isEmpty())
        ui::tell(QStringLiteral("以下数据未能导入:\n") + common::shortlist(skipped), ui::Style::Information);
}

}  // namespace

void importtakeoffdatabase(const QString& file, int kind, const SheetTabs& showtab) {
    const QString home = files::ProgramFolder::home();
    project::ProjectSession* current = currentproject();
    const exchange::TakeoffTarget target = exchange::takeofftarget(
        current, file, kind, home, common::systemdb(), [](const QString& path) {
            for (int n = 0; n < project::WindowSlots::kSlotCount; ++n)
                if (const project::ProjectSession* s = windowslots().session(n);
                    s && !s->projectpath.isEmpty() && canonicalprojectpath(s->projectpath) == canonicalprojectpath(path))
                    return true;
            return false;
        });
    if (!target.go) return;
    project::ProjectSession* session = current;
    if (!target.newproject.isEmpty()) {
        // The new project is built whole before a window opens it.
        const exchange::TakeoffImport made =
            exchange::importtakeoffproject(target, file, kind, home, appstate().region.regioncode);
        if (!made.ok) return;  // told
        if (opengcfile(target.newproject).ok()) tellskipped(made.skipped);
        return;
    }
    // The window shows the sheet the import fills: 分部分项 (tab 1), then
    // 措施项目 (tab 2), and 分部分项 at the end.
    std::function<void(int)> showsheet;
    if (showtab) showsheet = [session, &showtab](int sheet) { showtab(*session, sheet == 10 ? 2 : 1); };
    tellskipped(exchange::importtakeoffrows(*session, file, kind, home, showsheet).skipped);
}

void importtakeofftext(const QString& file) {
    // A file that cannot be read is told as such first (a command line may
    // name one before any project is open).
    if (const QString why = files::unreadable(file); !why.isEmpty())
        ui::tell(QStringLiteral("算量数据未能导入：") + why, ui::Style::Exclamation);
    else if (project::ProjectSession* s = currentproject())
        tellskipped(exchange::importtakeofftext(*s, file).skipped);
    else
        ui::tell(noprojectfor(file), ui::Style::Exclamation);
}

void importsteellist(const QString& file) {
    if (project::ProjectSession* s = currentproject())
        tellskipped(exchange::importsteellist(*s, files::ProgramFolder::home(), file).skipped);
    else
        ui::tell(noprojectfor(file), ui::Style::Exclamation);
}

void importbwepcfile(const QString& file) { openandtell(file, exchange::zhwj(file), exchange::finishbwepc); }

void importprjfile(const QString& file) { openandtell(file, exchange::zhhwwj(file), exchange::finishprj); }

}  // namespace gj::app
