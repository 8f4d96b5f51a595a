// A big project as a user opens, edits and saves it: the shipped
// bill-of-quantities template with 127 generated divisions (60,452 rows of
// sheet 1, 57,150 quota items of eight resources each) in its unit, saved
// to disk compacted. Each figure is paired with its floor in the same run:
//  - opening: opengcfile (the working copy made in the program folder, the
//    file checked and opened, its first unit loaded into the sheets), against
//    the working copy made with a plain copy of the bytes, synced, and every
//    sheet row read into a grid with one bare statement a sheet;
//  - peak memory: the resident peak of the process while opening, and
//    while opening and running a full roll-up of sheet 1 (the peak is
//    reset before);
//  - a typed quantity: setrowquantity on quota rows spread over the sheet,
//    with the syncs each asks of the disk (fsync and fdatasync calls);
//  - saving (保存): against a copy of the working copy's bytes beside the
//    user's file, synced; five saves in a row after the typing (the
//    median, and the first of them apart);
//  - opening again the project as the program saved it (the numbering the
//    first opening wrote is then stored), against the same floor;
//  - the check of the user's file alone (every page, row and index; the
//    opening runs it while the window loads).
// Prints the medians, the ratios of the pairs and the peak as metric lines,
// and the line the opening's ratio is held to.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <malloc.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/open_project.h"
#include "app/working_copy.h"
#include "disk_syncs.h"
#include "calc/rollup.h"
#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/files/durable_files.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_copy.h"
#include "project/project_save.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_select.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

// 127 divisions of 25 bills of 18 items (bench::fillRows).
constexpr int kRows = 127 * 25 * 19;
constexpr qint64 kTop = 1000000;

// Questions are answered Yes; every text shown is kept to be printed.
class Recorder : public ui::Prompter {
public:
    QStringList shown;
    ui::Answer prompt(ui::Style, const QString& text, const QString&) override {
        shown << text;
        return ui::Answer::Yes;
    }
};

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The resident peak of the process in MB, and its reset (Linux).
double peakRssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}
bool resetPeakRss() {
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

struct Fixture {
    QTemporaryDir dir;
    QString programfolder, userfile;
    Recorder* recorder = nullptr;
    bool ok = false;

    Fixture() {
        programfolder = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(programfolder);
        QDir().mkpath(dir.filePath(QStringLiteral("user")));
        userfile = dir.filePath(QStringLiteral("user/大工程.vxqd"));
        const QString from = QStringLiteral(GUJIA_BENCH_DATA_DIR) + QStringLiteral("/模板文件/演示清单计价.vxqd");
        // Filled in a scratch file, then written compacted as a save writes it.
        // The rows are in sheet order as every save stores it (syid the
        // grid row); their bill links (id1, xs) are left unset, so the
        // opening writes them for every row.
        const QString scratch = dir.filePath(QStringLiteral("scratch.vxqd"));
        if (!QFile::copy(from, scratch)) {
            std::fprintf(stderr, "template not found: %s\n", from.toLocal8Bit().constData());
            return;
        }
        QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner);
        {
            db::Database d;
            d.open(scratch, db::OpenMode::ReadWrite);
            db::Transaction tx(d);
            bench::fillRowsUnderTop(d, kRows, kTop);
            d.execute("UPDATE tjb SET syid = syid + 2 WHERE glid = ? AND bg = 1", {bench::kUnit});
            tx.commit();
            d.vacuumInto(userfile);
            d.close();
        }
        QFile::remove(scratch);
        auto r = std::make_unique<Recorder>();
        recorder = r.get();
        ui::setPrompter(std::move(r));
        ok = true;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// A project window on the user's file, open for the life of this object.
struct OpenWindow {
    project::WindowSlots windows;
    project::ProjectSession* session = nullptr;
    QString copy;

    bool open(Fixture& f) {
        app::OpenGcContext ctx;
        ctx.windows = &windows;
        ctx.programfolder = f.programfolder;
        const app::OpenGcResult r = app::opengcfile(ctx, f.userfile);
        if (!r.ok()) return false;
        copy = r.workingcopy;
        session = windows.session(r.slot);
        // The opening loads the first unit into its sheets.
        return session->window.mstj(1)->rowCount() >= kRows;
    }
    ~OpenWindow() {
        if (!session) return;
        session->closedatabases();
        const int slot = session->slot();
        windows.releaseslot(slot);
        app::releaseclosedworkingcopies(windows);
        app::discardworkingcopy(copy);
    }
};

QString plainCell(sqlite3_stmt* st, int k) {
    switch (sqlite3_column_type(st, k)) {
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(st, k));
        case SQLITE_FLOAT:
            return num::plainText(sqlite3_column_double(st, k));
        case SQLITE_NULL:
            return {};
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k)),
                                     sqlite3_column_bytes(st, k));
    }
}

// The checked select lists of the three sheets, as the opening compiled them.
std::vector<QByteArray> sheetSelects(project::ProjectSession& s) {
    std::vector<QByteArray> out;
    const int sheets[] = {1, 10, 19};
    for (int k = 0; k < 3; ++k) {
        if (s.sheetfieldlists[size_t(k)].isEmpty()) continue;
        const sheet::SheetSelect select = sheet::compileselect(*s.projectdb, s.sheetfieldlists[size_t(k)]);
        out.push_back((QStringLiteral("SELECT ") + select.sql.join(QStringLiteral(", ")) +
                       QStringLiteral(", id FROM tjb WHERE glid = %1 AND bg = %2 ORDER BY syid")
                           .arg(bench::kUnit)
                           .arg(sheets[k]))
                          .toUtf8());
    }
    return out;
}

// The opening's floor: the bytes copied and synced, then each sheet's rows
// read with one bare statement into a grid as text. Returns the rows read.
int floorOpen(Fixture& f, const std::vector<QByteArray>& selects, double& ms) {
    const QString copy = QDir(f.programfolder).filePath(QStringLiteral("floor.vxqd"));
    int rows = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (!files::createexclusive(copy) || !files::copybytes(f.userfile, copy)) return -1;
    sqlite3* h = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    std::vector<grid::GridData> grids(selects.size());
    for (size_t i = 0; i < selects.size(); ++i) {
        grid::GridData& g = grids[i];
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, selects[i].constData(), int(selects[i].size()), &st, nullptr);
        const int n = sqlite3_column_count(st);
        g.setRowCount(2);
        g.setFixedRows(2);
        g.setColCount(n + 1);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int row = g.appendRow();
            for (int k = 0; k < n; ++k) g.setText(row, k + 1, plainCell(st, k));
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    ms = msSince(t0);
    QFile::remove(copy);
    return rows;
}

// The save's floor: the working copy's bytes copied beside the user's file
// and synced.
double floorSave(Fixture& f, const QString& workingcopy) {
    const QString copy = f.userfile + QStringLiteral(".floor");
    const auto t0 = std::chrono::steady_clock::now();
    const bool copied = files::createexclusive(copy) && files::copybytes(workingcopy, copy);
    const double ms = msSince(t0);
    QFile::remove(copy);
    return copied ? ms : -1;
}

std::map<std::string, std::vector<double>> samples;
std::map<std::string, double> figures;
std::vector<double> typedsyncs;  // the disk syncs of each typed quantity

// Openings paired with their floors, as samples under `name`.
void openings(benchmark::State& state, const std::string& name) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no template");
        return;
    }
    for (auto _ : state) {
        OpenWindow w;
        const auto t0 = std::chrono::steady_clock::now();
        if (!w.open(f)) {
            state.SkipWithError("the project did not open with every row");
            return;
        }
        const double ms = msSince(t0);
        state.PauseTiming();
        double floor = 0;
        const int rows = floorOpen(f, sheetSelects(*w.session), floor);
        if (rows < kRows) {
            state.SkipWithError("the floor did not read every row");
            return;
        }
        figures["project_open_rows"] = w.session->window.mstj(1)->rowCount() - 2;
        samples[name + "_ms"].push_back(ms);
        samples[name + "_floor_ms"].push_back(floor);
        samples[name + "_ratio"].push_back(ms / floor);
        state.ResumeTiming();
    }
}

void BM_OpenProject(benchmark::State& state) {
    figures["project_open_file_mb"] = double(QFileInfo(fixture().userfile).size()) / (1024.0 * 1024.0);
    openings(state, "project_open");
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(5);

// The file's check alone, as the opening starts it.
void BM_CheckFile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool sound = project::filesound(f.userfile);
        samples["project_open_check_ms"].push_back(msSince(t0));
        if (!sound) state.SkipWithError("the generated project failed its check");
    }
}
BENCHMARK(BM_CheckFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// Registered before the other runs that open the project, so the peak is
// of a process that has opened it only in the run above (freed since).
void BM_OpenAndRollUpMemory(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const bool reset = resetPeakRss();
        {
            OpenWindow w;
            if (!w.open(f)) {
                state.SkipWithError("the project did not open");
                return;
            }
            figures["project_open_peak_rss_mb"] = reset ? peakRssMb() : -1;
            const auto t0 = std::chrono::steady_clock::now();
            w.session->cursheet = 1;
            calc::rollupsheet(*w.session, 1);
            figures["project_rollup_ms"] = msSince(t0);
            figures["project_open_rollup_peak_rss_mb"] = reset ? peakRssMb() : -1;
        }
    }
}
BENCHMARK(BM_OpenAndRollUpMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Quantities typed into quota rows spread over the sheet, then the project
// saved: each save paired with its floor.
void BM_TypeAndSave(benchmark::State& state) {
    Fixture& f = fixture();
    OpenWindow w;
    if (!w.open(f)) {
        state.SkipWithError("the project did not open");
        return;
    }
    project::ProjectSession& s = *w.session;
    grid::GridData& g = *s.window.mstj(1);
    const QStringList fields = sheet::splitselectlist(s.sheetfieldlists[0]);
    const int gclcol = int(fields.indexOf(QStringLiteral("gcl"))) + 1;
    const int lbcol = int(fields.indexOf(QStringLiteral("lb"))) + 1;
    if (gclcol <= 0 || lbcol <= 0) {
        state.SkipWithError("the sheet shows no quantity or kind");
        return;
    }
    std::vector<int> items;
    for (int r = 2; r < g.rowCount(); ++r)
        if (g.text(r, lbcol) == QStringLiteral("子目")) items.push_back(r);
    size_t next = 0;
    for (auto _ : state) {
        for (int n = 0; n < 41; ++n) {
            const int row = items[next];
            next = (next + 997) % items.size();
            s.cursheet = 1;
            g.setCurrentCell(row, gclcol);
            const QString text = QString::number(1.5 + double(next % 40) * 0.25);
            const double c0 = cpuMs();
            const long syncs0 = bench::disksyncs().total;
            const auto t0 = std::chrono::steady_clock::now();
            sheet::setrowquantity(s, g, text, gclcol);
            samples["project_typed_quantity_ms"].push_back(msSince(t0));
            samples["project_typed_quantity_cpu_ms"].push_back(cpuMs() - c0);
            typedsyncs.push_back(double(bench::disksyncs().total - syncs0));
        }
        for (int n = 0; n < 5; ++n) {
            const auto t0 = std::chrono::steady_clock::now();
            const project::SaveResult r = project::save(s, 1, {f.programfolder, {}});
            const double ms = msSince(t0);
            if (!r.ok) {
                state.SkipWithError("the save failed");
                return;
            }
            const double floor = floorSave(f, s.workcopypath);
            samples["project_save_ms"].push_back(ms);
            samples["project_save_floor_ms"].push_back(floor);
            samples["project_save_ratio"].push_back(ms / floor);
            // The first save after the typing also writes the sheet order
            // back; the later ones find it as written.
            if (n == 0) {
                samples["project_save_after_edits_ms"].push_back(ms);
                samples["project_save_after_edits_ratio"].push_back(ms / floor);
            }
        }
    }
    figures["project_typed_quantity_items"] = double(items.size());
    double syncs = 0;
    for (double n : typedsyncs) syncs += n;
    figures["project_typed_quantity_syncs_median"] = median(typedsyncs);
    figures["project_typed_quantity_syncs_mean"] = typedsyncs.empty() ? 0 : syncs / double(typedsyncs.size());
}
BENCHMARK(BM_TypeAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

// The user's file as the saves above left it.
void BM_OpenSavedProject(benchmark::State& state) { openings(state, "project_open_saved"); }
BENCHMARK(BM_OpenSavedProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// Printed after the others have run (registered last, so it runs last).
void BM_OpenSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(samples.size());
    for (const auto& [name, v] : samples) {
        const bool ratio = name.size() > 6 && name.compare(name.size() - 6, 6, "_ratio") == 0;
        std::printf("metric %s %.3f %s\n", name.c_str(), median(v), ratio ? "x" : "ms");
    }
    std::printf("metric project_open_ratio_line 3.000 x\n");
    for (const auto& [name, v] : figures) {
        const char* unit = name.find("_mb") != std::string::npos   ? "MB"
                           : name.find("_ms") != std::string::npos ? "ms"
                                                                   : "count";
        std::printf("metric %s %.3f %s\n", name.c_str(), v, unit);
    }
    if (fixture().recorder)
        for (const QString& t : fixture().recorder->shown) std::fprintf(stderr, "shown: %s\n", t.toUtf8().constData());
    std::fflush(stdout);
}
BENCHMARK(BM_OpenSummary)->Iterations(1);

}  // namespace
