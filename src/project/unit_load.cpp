#include "project/unit_load.h"

#include <QFileInfo>

#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_program.h"
#include "calc/fee_tables.h"
#include "calc/load_services.h"
#include "calc/unit_values.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "project/window_hooks.h"
#include "reports/report_services.h"
#include "sheet/lower_tabs.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_services.h"

namespace gj::project {

namespace {

// Each step of the load stands on its own: a database failure in one (a
// table an older file lacks) skips that step and the load goes on.
template <typename F>
void step(F&& f) {
    try {
        f();
    } catch (const db::DbError&) {
    }
}

template <typename Hook, typename... Args>
void call(const Hook& hook, Args&&... args) {
    if (hook) step([&] { hook(args...); });
}

// The unit left is brought up to date before another is shown: its order
// and its bills' numbers are written back from the grids that still show
// it and its pending recalculations run.
void leaveunit(ProjectSession& s) {
    double left = 0;
    if (!num::isNumeric(s.window.unittree.tag, &left)) return;
    // The unit is the left one for the moment, whatever way this ends.
    struct Restore {
        ProjectSession& s;
        std::optional<qint64> keep;
        ~Restore() { s.curunit = keep; }
    } restore{s, s.curunit};
    s.curunit = qint64(left);
    step([&] { sheet::numberbills(s); });
    sheet::savesheetorder(s, 0);
    calc::loadjs(s, 0, 5);
}

// The unit's own quota library, when it names another one that exists.
void followlibrary(ProjectSession& s, const QString& programfolder) {
    const QString dek =
        s.projectdb->scalar(QStringLiteral("SELECT dek FROM gcgl WHERE stid = ?"), {*s.curunit})
            .toString()
            .trimmed();
    if (dek.isEmpty() || dek == s.quotalibname) return;
    if (dek.contains(QLatin1Char('/')) || dek.contains(QLatin1Char('\\')) ||
        dek.contains(QStringLiteral("..")) || dek.contains(QLatin1Char(':')))
        return;
    const auto folder = files::ProgramFolder::inside(programfolder, libraries::kQuotaFolder);
    if (!folder) return;
    const auto file = files::ProgramFolder::fileIn(*folder, dek + QStringLiteral(".dde"));
    if (!file || !QFileInfo(*file).isFile()) return;
    // The price-file and fee-file lists the opener fills read the name.
    const QString previous = s.quotalibname;
    s.quotalibname = dek;
    // A library that would not open leaves the window on the one it had.
    if (!libraries::opendek(s, *file, dek)) s.quotalibname = previous;
}

// No unit to show: the sheets, fee tables, summaries and panels that showed
// the unit left show none of its rows (their captions stay), so nothing is
// typed into a unit that is gone.
void showwithoutunit(ProjectSession& s) {
    for (int n : {1, 10, 19, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 18})
        if (grid::GridData* g = s.window.mstj(n); g && g->rowCount() > g->fixedRows()) g->setRowCount(g->fixedRows());
    s.currowid = 0;
}

qint64 currentrowid(ProjectSession& s) {
    const grid::GridData* sheet1 = s.window.mstj(1);
    if (!sheet1 || sheet1->colCount() == 0 || sheet1->currentRow() < 0 ||
        sheet1->currentRow() >= sheet1->rowCount())
        return 0;
    double id = 0;
    if (!num::isNumeric(sheet1->text(sheet1->currentRow(), sheet1->colCount() - 1).trimmed(), &id)) return 0;
    return qint64(id);
}

}  // namespace

UnitLoadHooks& unitloadhooks() {
    static UnitLoadHooks hooks;
    return hooks;
}

void loadunit(ProjectSession& s, const QString& programfolder) {
    if (!s.projectdb || !s.projectdb->isOpen()) return;
    UnitLoadHooks& h = unitloadhooks();

    step([&] { leaveunit(s); });
    s.window.unittree.tag = s.curunit ? QString::number(*s.curunit) : QString();
    if (!s.curunit) {
        showwithoutunit(s);
        return;
    }
    step([&] { followlibrary(s, programfolder); });

    call(h.rcj, s, 1);
    step([&] { calc::loadfylist(s); });
    step([&] { calc::composefeeformulas(s); });
    step([&] {
        if (h.loadsheets)
            h.loadsheets(s);
        else
            sheet::settjb(s, 0);
    });
    // The lower-tab captions of sheet 10, then of sheet 1, which stays current.
    for (int sheet : {10, 1}) {
        s.cursheet = sheet;
        call(h.settabsforrow, s);
    }
    step([&] { calc::xscsb(s, QStringLiteral("1")); });
    step([&] { calc::xsjfb(s, 0); });
    step([&] { calc::xsxmb(s); });
    step([&] { calc::sumunittotals(s); });
    step([&] { calc::loadunitvars(s); });

    s.currowid = currentrowid(s);
    step([&] { sheet::relinkquotas(s); });

    const int tab = h.uppertab ? h.uppertab(s) : -1;
    switch (tab) {
        case 0:
            loadgcxx(s);
            break;
        case 1:
            s.curgrid = 1;
            break;
        case 2:
            s.curgrid = 10;
            break;
        case 6: {
            step([&] { sheet::savesheetorder(s, 0); });
            step([&] { reports::preparereportrows(s); });
            reports::ReportState& r = reports::reportstate();
            r.pagecounter = 1;
            r.reportsetready = 0;
            call(h.loadview, s);
            break;
        }
        default:
            break;
    }
    // The lower tabs show the row at the cursor of the sheet on show, not
    // the last row a sheet of the unit was loaded with.
    if (tab == 1 || tab == 2 || tab == 8) {
        s.cursheet = tab == 1 ? 1 : tab == 2 ? 10 : 19;
        call(h.settabsforrow, s);
        step([&] { sheet::seletab(s); });
    }
}

void loadxm(ProjectSession& s) {
    loadunit(s, files::ProgramFolder::home());
    // The tag names the unit now shown, also where no project is open.
    if (s.curunit) s.window.unittree.tag = QString::number(*s.curunit);
}

}  // namespace gj::project
