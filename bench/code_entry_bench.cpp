// Entering a quota code into a new row in the middle of a large sheet: a
// generated unit of priced rows (divisions, bills, quota items of eight
// resources each) on disk, the sheet loaded in its grid. One iteration puts
// the cursor on a bill in the middle of the sheet, inserts a quota row under
// it and enters a demo quota code through the calls the sheet makes:
// insertion, fill, composition, pricing, short roll-up of the parents and
// the refresh of the changed grid rows. Run on 10,000 and 1,000 rows; the
// median of each is printed, in wall time and in the process's CPU time
// (the difference is mostly the disk syncs of the commits, which depend on
// what else the machine's disk does), and the syncs an entry asks of the
// disk (fsync and fdatasync calls, counted by file): those of the project
// per entry and per commit, those of the library file (opened for
// writing, as the program opens it) in all. The cost should not grow with
// the sheet.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "disk_syncs.h"
#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/db/write_ahead_log.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/code_entry.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

using bench::kUnit;
using bench::fillLibrary;
using bench::fillProject;

// The process's CPU time in milliseconds.
double cputime() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int countcommit(void* counter) {
    ++*static_cast<long*>(counter);
    return 0;
}

struct Fixture {
    QTemporaryDir dir;
    long commits = 0;  // of the project
    project::ProjectSession session{0};
    std::vector<qint64> billrows;  // tjb ids of the bills, in sheet order
    explicit Fixture(int rows) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        fillProject(*session.projectdb, rows);
        // As a window holds its working copy.
        db::usewriteaheadlog(*session.projectdb);
        auto lib = std::make_unique<db::Database>();
        lib->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::Create);
        fillLibrary(*lib);
        lib->close();
        session.libraries.quotalibdb = std::make_unique<db::Database>();
        session.libraries.quotalibdb->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::ReadWrite);
        session.libraries.quotalibpath = dir.filePath(QStringLiteral("演示.dde"));
        session.libraries.quotalibname = QStringLiteral("演示");
        session.curunit = kUnit;
        session.cursheet = 1;
        session.optionflags[36] = -1;
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = *session.window.mstj(1);
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
        for (db::Recordset r = session.projectdb->query("SELECT id FROM tjb WHERE lb = '清单' ORDER BY syid"); !r.eof();
             r.moveNext())
            billrows.push_back(r.field(0).toLongLong());
        sqlite3_commit_hook(session.projectdb->handle(), countcommit, &commits);
    }
    // One entry; returns milliseconds of wall time (and the CPU time in
    // `cpu`), or a negative value when it failed.
    double enter(int n, double& cpu) {
        grid::GridData& g = *session.window.mstj(1);
        const qint64 bill = billrows[billrows.size() / 2 + size_t(n) % 7];
        const int row = g.findRow(QString::number(bill), 2, g.colCount() - 1);
        g.setCurrentCell(row, 2);
        const double c0 = cputime();
        const auto t0 = std::chrono::steady_clock::now();
        const int newrow = sheet::insertrow(session, sheet::kKindQuota, 1);
        if (newrow <= 0) return -1;
        QString code = QStringLiteral("A1-1");
        const sheet::CodeEntryResult r = sheet::fillrowfromcode(session, 3, 1, code, false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        cpu = cputime() - c0;
        return r.outcome == sheet::CodeEntryOutcome::Filled ? ms : -1;
    }
};

std::map<int, double> medians, cpumedians;
// Per entry, over all entries of a size: the project's syncs and commits;
// the library's syncs in all.
std::map<int, double> syncsperentry, commitsperentry, librarysyncs;

void BM_CodeEntry(benchmark::State& state) {
    const int rows = int(state.range(0));
    Fixture f(rows);
    std::vector<double> samples, cpusamples;
    int n = 0;
    const long syncs0 = bench::disksyncs().total, lib0 = bench::disksyncs().of("演示.dde");
    const long commits0 = f.commits;
    for (auto _ : state) {
        double cpu = 0;
        const double ms = f.enter(n++, cpu);
        if (ms < 0) {
            state.SkipWithError("the entry did not fill the row");
            return;
        }
        samples.push_back(ms);
        cpusamples.push_back(cpu);
    }
    const double entries = double(samples.size());
    const long lib = bench::disksyncs().of("演示.dde") - lib0;
    syncsperentry[rows] = double(bench::disksyncs().total - syncs0 - lib) / entries;
    commitsperentry[rows] = double(f.commits - commits0) / entries;
    librarysyncs[rows] = double(lib);
    medians[rows] = median(samples);
    cpumedians[rows] = median(cpusamples);
    state.counters["median_ms"] = medians[rows];
    state.counters["cpu_median_ms"] = cpumedians[rows];
}
BENCHMARK(BM_CodeEntry)->Arg(1000)->Arg(10000)->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_CodeEntrySummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(medians.size());
    for (const auto& [rows, ms] : medians) std::printf("metric code_entry_median_%d_rows_ms %.3f ms\n", rows, ms);
    for (const auto& [rows, ms] : cpumedians)
        std::printf("metric code_entry_cpu_median_%d_rows_ms %.3f ms\n", rows, ms);
    for (const auto& [rows, n] : syncsperentry) {
        std::printf("metric code_entry_project_syncs_per_entry_%d_rows %.3f count\n", rows, n);
        std::printf("metric code_entry_project_commits_per_entry_%d_rows %.3f count\n", rows, commitsperentry[rows]);
        std::printf("metric code_entry_project_syncs_per_commit_%d_rows %.3f count\n", rows,
                    commitsperentry[rows] > 0 ? n / commitsperentry[rows] : 0.0);
        std::printf("metric code_entry_library_syncs_%d_rows %.0f count\n", rows, librarysyncs[rows]);
    }
    std::fflush(stdout);
}
BENCHMARK(BM_CodeEntrySummary)->Iterations(1);

}  // namespace
