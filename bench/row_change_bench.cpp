// The cursor moving down an item sheet: a generated unit of 10,000 priced
// rows (and one of 1,000) on disk, the sheet loaded in its grid, the lower
// tab of the composition open with 显示组成 ticked. Each move puts the cursor
// one row down in the name column and runs the row/column change the grid
// reports: fee files checked, the row made current, the names of its
// library code listed, the cell's editability, the lower tabs. 1,000 moves;
// the median per move is printed. Target: under 10 ms. (Every generated
// quota shares one library code, so the names list reads them all: the
// move costs more on the larger sheet.)
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "generated_unit.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/grid_events.h"
#include "sheet/sheet_loader.h"

using namespace gj;

namespace {

constexpr int kMoves = 1000;

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    explicit Fixture(int rows) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        bench::fillProject(*session.projectdb, rows);
        auto lib = std::make_unique<db::Database>();
        lib->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::Create);
        bench::fillLibrary(*lib);
        lib->close();
        session.libraries.quotalibdb = std::make_unique<db::Database>();
        session.libraries.quotalibdb->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::ReadOnly);
        session.curunit = bench::kUnit;
        session.cursheet = 1;
        session.window.uppertab = 1;
        session.window.lowertab = 3;  // 工料机
        session.gridevents.showcomposition = true;
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = *session.window.mstj(1);
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
    }
};

std::map<int, double> medians;

void BM_RowChange(benchmark::State& state) {
    const int rows = int(state.range(0));
    Fixture f(rows);
    grid::GridData& g = *f.session.window.mstj(1);
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        int row = g.fixedRows();
        for (int i = 0; i < kMoves; ++i) {
            row = row + 1 < g.rowCount() ? row + 1 : g.fixedRows();
            const auto t0 = std::chrono::steady_clock::now();
            g.setCurrentCell(row, 4);
            const sheet::GridEventResult r = sheet::rowcolchange(f.session, 1);
            benchmark::DoNotOptimize(r.refreshtabs);
            samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(samples.begin(), samples.end());
    medians[rows] = samples.empty() ? 0 : samples[samples.size() / 2];
    state.counters["median_ms"] = medians[rows];
}
BENCHMARK(BM_RowChange)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RowChangeSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(medians.size());
    for (const auto& [rows, ms] : medians) std::printf("metric row_change_median_%d_rows_ms %.3f ms\n", rows, ms);
    std::fflush(stdout);
}
BENCHMARK(BM_RowChangeSummary)->Iterations(1);

}  // namespace
