// Entering a quota code into a new row in the middle of a large sheet: a
// generated unit of priced rows (divisions, bills, quota items of eight
// resources each) on disk, the sheet loaded in its grid. One iteration puts
// the cursor on a bill in the middle of the sheet, inserts a quota row under
// it and enters a demo quota code through the calls the sheet makes:
// insertion, fill, composition, pricing, short roll-up of the parents and
// the refresh of the changed grid rows. Run on 10,000 and 1,000 rows; the
// median of each is printed, in wall time and in the process's CPU time
// (the difference is mostly the disk syncs of the commits, which depend on
// what else the machine's disk does). The cost should not grow with the
// sheet.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/code_entry.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"

using namespace gj;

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

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    std::vector<qint64> billrows;  // tjb ids of the bills, in sheet order
    explicit Fixture(int rows) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        fillProject(*session.projectdb, rows);
        auto lib = std::make_unique<db::Database>();
        lib->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::Create);
        fillLibrary(*lib);
        lib->close();
        session.libraries.quotalibdb = std::make_unique<db::Database>();
        session.libraries.quotalibdb->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::ReadOnly);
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_CodeEntry(benchmark::State& state) {
    const int rows = int(state.range(0));
    Fixture f(rows);
    std::vector<double> samples, cpusamples;
    int n = 0;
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
    std::fflush(stdout);
}
BENCHMARK(BM_CodeEntrySummary)->Iterations(1);

}  // namespace
