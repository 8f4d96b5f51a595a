// Grid model speed on a sheet-sized outline: building 10,000 rows, folding at
// level 2, finding the subtree end of every node, and the in-place refresh
// that rewrites every cell with the text it already holds.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/grid/grid_data.h"

using gj::grid::GridData;

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 16;

// Levels in the shape of a sheet: a heading over every 2,000 rows, then
// chapters, items, quota rows and resource rows.
int levelOf(int i) {
    static const int pattern[] = {1, 1, 2, 3, 4, 4, 3, 4, 2, 3, 4, 4, 1, 2, 3, 4};
    return i % 2000 == 0 ? 0 : pattern[i % 16];
}

QStringList rowTexts(int i) {
    QStringList t;
    t.reserve(kCols - 1);
    for (int c = 1; c < kCols; ++c) t << QString::number(i * 31 + c);
    return t;
}

std::unique_ptr<GridData> buildGrid() {
    auto g = std::make_unique<GridData>(2, kCols, 2, 1);
    g->setOutlineBar(true);
    g->setOutlineCol(4);
    g->setRowCount(2 + kRows);
    for (int i = 0; i < kRows; ++i) {
        const int r = 2 + i;
        g->setRowTexts(r, 1, rowTexts(i));
        g->setNode(r, true, levelOf(i));
    }
    return g;
}

void BM_GridBuildOutline(benchmark::State& state) {
    for (auto _ : state) {
        auto g = buildGrid();
        benchmark::DoNotOptimize(g->rowCount());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_GridBuildOutline)->Unit(benchmark::kMillisecond);

void BM_GridFoldLevel2(benchmark::State& state) {
    auto g = buildGrid();
    int hidden = 0;
    for (auto _ : state) {
        g->expandAll();
        g->foldToLevel(2);
        hidden = int(g->outlineHiddenRows().count(true));
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["hidden_rows"] = hidden;
}
BENCHMARK(BM_GridFoldLevel2)->Unit(benchmark::kMillisecond);

void BM_GridSubtreeEnds(benchmark::State& state) {
    auto g = buildGrid();
    long long total = 0;
    for (auto _ : state) {
        total = 0;
        for (int r = g->fixedRows(); r < g->rowCount(); ++r) total += g->subtreeEnd(r);
        benchmark::DoNotOptimize(total);
    }
    state.counters["nodes"] = kRows;
}
BENCHMARK(BM_GridSubtreeEnds)->Unit(benchmark::kMillisecond);

void BM_GridRewriteUnchanged(benchmark::State& state) {
    auto g = buildGrid();
    int notices = 0;
    QObject::connect(g.get(), &GridData::cellsChanged, [&notices] { ++notices; });
    std::vector<QStringList> texts;
    texts.reserve(kRows);
    for (int i = 0; i < kRows; ++i) texts.push_back(rowTexts(i));  // fresh copies, compared by value
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) g->setRowTexts(2 + i, 1, texts[size_t(i)]);
    }
    if (notices != 0) state.SkipWithError("an unchanged rewrite raised a change");
    state.counters["cells"] = double(kRows) * (kCols - 1);
}
BENCHMARK(BM_GridRewriteUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
