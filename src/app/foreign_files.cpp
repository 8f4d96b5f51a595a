#include "app/foreign_files.h"

#include <QDir>
#include <functional>
#include <new>

#include "app/app_state.h"
#include "app/open_project.h"
#include "exchange/foreign/bwepc_import.h"
#include "exchange/foreign/prj_import.h"
#include "exchange/takeoff/takeoff_database.h"
#include "exchange/takeoff/takeoff_text.h"
#include "platform/common/region_database.h"
#include "platform/common/shared_procedures.h"
#include "platform/common/short_list.h"
#include "platform/db/database.h"
#include "platform/files/file_access.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/sheet_layout.h"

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

// Runs a takeoff import of `file` into `s` (null when it makes a project
// of its own): memory running out in it is told as the file not read, not
// the end of the program. The import's transaction was taken back as the
// failure unwound through it, and its new project's file removed; the
// window's sheets show their rows as they are again, on the sheet that was
// current.
void memoryguarded(project::ProjectSession* s, const QString& file, const std::function<void()>& import) {
    const int sheet = s ? s->cursheet : 0;
    try {
        import();
    } catch (const std::bad_alloc&) {
        if (s && s->projectdb && s->projectdb->isOpen()) {
            try {
                sheet::settjb(*s, 0);
            } catch (const db::DbError&) {
            }
            s->cursheet = sheet;
        }
        ui::tell(ui::outofmemoryreading(file, QStringLiteral("算量数据未能导入，") + ui::kProjectUnchanged),
                 ui::Style::Exclamation);
    }
}

void takeoffdatabase(const QString& file, int kind, const SheetTabs& showtab) {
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

void takeofftext(const QString& file) {
    // A file that cannot be read is told as such first (a command line may
    // name one before any project is open).
    if (const QString why = files::unreadable(file); !why.isEmpty())
        ui::tell(QStringLiteral("算量数据未能导入：") + why, ui::Style::Exclamation);
    else if (project::ProjectSession* s = currentproject())
        tellskipped(exchange::importtakeofftext(*s, file).skipped);
    else
        ui::tell(noprojectfor(file), ui::Style::Exclamation);
}

void steellist(const QString& file) {
    if (project::ProjectSession* s = currentproject())
        tellskipped(exchange::importsteellist(*s, files::ProgramFolder::home(), file).skipped);
    else
        ui::tell(noprojectfor(file), ui::Style::Exclamation);
}

}  // namespace

void importtakeoffdatabase(const QString& file, int kind, const SheetTabs& showtab) {
    memoryguarded(currentproject(), file, [&] { takeoffdatabase(file, kind, showtab); });
}

void importtakeofftext(const QString& file) {
    memoryguarded(currentproject(), file, [&] { takeofftext(file); });
}

void importsteellist(const QString& file) {
    memoryguarded(currentproject(), file, [&] { steellist(file); });
}

void importbwepcfile(const QString& file) { openandtell(file, exchange::zhwj(file), exchange::finishbwepc); }

void importprjfile(const QString& file) { openandtell(file, exchange::zhhwwj(file), exchange::finishprj); }

}  // namespace gj::app
