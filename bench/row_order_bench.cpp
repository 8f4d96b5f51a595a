// Merging repeated quota rows and the chapter sort of a generated unit of
// about 10,000 rows (10 divisions of 50 bills with 19 quota items each,
// every item with four resources, a conversion and a quantity line). The
// items repeat five names, each with its own code, all through the unit,
// so most items are absorbed (a row takes up to 21 rows of its name); the
// bills' library codes spread over 17 chapters. Each figure is one command on a freshly made unit, roll-up,
// grid and reload included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "sheet/row_order.h"
#include "tree_unit.h"

using namespace gj;
using bench::seconds;
using bench::YesPrompter;

namespace {

struct Unit : bench::TreeUnit {
    explicit Unit(int divisions) : TreeUnit(divisions, true) {}
};

void BM_Merge10000(benchmark::State& state) {
    auto previous = ui::setPrompter(std::make_unique<YesPrompter>());
    for (auto _ : state) {
        Unit u(10);
        const int before = u.grid().rowCount();
        const auto t0 = std::chrono::steady_clock::now();
        const int absorbed = sheet::mergequotarows(u.session);
        state.SetIterationTime(seconds(t0));
        state.counters["rows"] = before;
        state.counters["absorbed"] = absorbed;
    }
    ui::setPrompter(std::move(previous));
}

void BM_SortByChapter10000(benchmark::State& state) {
    auto previous = ui::setPrompter(std::make_unique<YesPrompter>());
    for (auto _ : state) {
        Unit u(10);
        const auto t0 = std::chrono::steady_clock::now();
        sheet::sortbychapter(u.session);
        state.SetIterationTime(seconds(t0));
        state.counters["divisions"] =
            u.session.projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '分部'")).toInt();
    }
    ui::setPrompter(std::move(previous));
}

BENCHMARK(BM_Merge10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByChapter10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
