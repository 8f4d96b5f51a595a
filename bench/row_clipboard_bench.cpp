// Copy, cut and paste and deletion of a 1,000-row block (50 bills with 19
// quota items each, every item with four resources, a conversion and a
// quantity line) in a priced unit of about 10,000 rows (10 divisions of 50
// bills) and in one of about 1,000 rows (one division). Each figure is one
// command on a freshly made unit: the copy pastes the block under another
// division (last division of the small unit: itself), the cut moves it
// there, the deletion removes the block's division with everything below
// it. Times include pricing, roll-up and the grid; beside the wall time the
// process's CPU time of the command is given (cpu_ms, the mean of the
// iterations): the difference is mostly the disk syncs of the commits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "sheet/refresh_row.h"
#include "sheet/row_clipboard.h"
#include "sheet/row_delete.h"
#include "tree_unit.h"

using namespace gj;
using bench::seconds;
using bench::YesPrompter;

namespace {

struct Unit : bench::TreeUnit {
    explicit Unit(int divisions) : TreeUnit(divisions, false) {}
};

enum class Op { Copy, Cut, Delete };

// The process's CPU time in milliseconds.
double cputime() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One command on a fresh unit of `divisions` divisions, timed.
void run(benchmark::State& state, int divisions, Op op) {
    auto previous = ui::setPrompter(std::make_unique<YesPrompter>());
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        Unit u(divisions);
        const int source = 0;
        const int target = divisions - 1;
        grid::GridData& g = u.grid();
        const int before = g.rowCount();
        const double c0 = cputime();
        const auto t0 = std::chrono::steady_clock::now();
        int rows = 0;
        if (op == Op::Delete) {
            g.setCurrentCell(u.rowof(Unit::division(source)), 2);
            rows = sheet::deleterows(u.session, 1, 1).rows;
        } else {
            sheet::copyrows(u.session, 1, u.rowof(Unit::division(source) + 1), u.rowof(Unit::blockend(source)),
                            op == Op::Cut);
            g.setCurrentCell(u.rowof(Unit::division(target)), 2);
            rows = sheet::pasterows(u.session).rows;
        }
        state.SetIterationTime(seconds(t0));
        cpu += cputime() - c0;
        ++runs;
        // The rows the command wrote or deleted, and the grid's change.
        state.counters["rows"] = rows;
        state.counters["gridchange"] = g.rowCount() - before;
    }
    state.counters["cpu_ms"] = runs ? cpu / runs : 0;
    sheet::clearcopybuffer();
    ui::setPrompter(std::move(previous));
}

void BM_CopyPaste10000(benchmark::State& s) { run(s, 10, Op::Copy); }
void BM_CutPaste10000(benchmark::State& s) { run(s, 10, Op::Cut); }
void BM_Delete10000(benchmark::State& s) { run(s, 10, Op::Delete); }
void BM_CopyPaste1000(benchmark::State& s) { run(s, 1, Op::Copy); }
void BM_CutPaste1000(benchmark::State& s) { run(s, 1, Op::Cut); }
void BM_Delete1000(benchmark::State& s) { run(s, 1, Op::Delete); }

BENCHMARK(BM_CopyPaste10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutPaste10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Delete10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyPaste1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutPaste1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Delete1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
