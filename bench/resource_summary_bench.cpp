// Resource summary of a unit: 10,000 quota items (7,000 on sheet 1, 3,000
// on sheet 10, every tenth item a main-material row with its loss) with
// eight resources each, among them a mix and a machine shift made of
// other resources. Times rcj(1) end to end (the attribute fill, composite
// pricing, price-list upkeep, snapshot and price-difference variables
// included) and, right after each rebuild on the same file, the floor: one
// grouped aggregate of the same consumptions, read to the end. Prints the
// median times and the median ratio of the pairs.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "prices/resource_summary.h"
#include "project/project_schema.h"
#include "project/project_session.h"

using namespace gj;

namespace {

constexpr qint64 kUnit = 3;
constexpr int kItems = 10000;

using bench::kResources;
using bench::Res;

void fillProject(db::Database& d) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    for (int i = 0; i < kItems; ++i) {
        const qint64 id = i + 1;
        const bool main = i % 10 == 9;
        d.execute("INSERT INTO tjb (id, glid, bg, lb, deh, gcl, sh) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {id, kUnit, i < kItems * 7 / 10 ? 1 : 10, main ? QStringLiteral("主材") : QStringLiteral("定额"),
                   QStringLiteral("A1-%1").arg(i % 300), 1.0 + i % 50 * 0.25, main ? 1.02 : 0.0});
        const double k = 1.0 + i % 7 * 0.1;
        for (const Res& r : kResources)
            d.execute("INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)",
                      {id, r.cjid, r.mc, r.dw, r.dedj, r.dedj * 1.08, r.shl * k, r.cjlb});
    }
    d.execute("INSERT INTO cjphb (phid, cjid, sl) VALUES ('402001', '040101', 0.46), ('402001', '040201', 1.02), "
              "('402001', '020501', 0.3), ('302002', '000102', 1), ('302002', '990101', 12.5)");
    tx.commit();
}

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    Fixture() {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        fillProject(*session.projectdb);
        session.curunit = kUnit;
    }
};

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The floor: the consumptions per sheet and resource in one grouped read.
double floorRun(db::Database& d) {
    const auto t0 = std::chrono::steady_clock::now();
    double total = 0;
    for (db::Recordset rs = d.query("SELECT t.bg, h.cjid, SUM(t.gcl * h.shl * h.xs) FROM tjb t JOIN hlb h ON t.id = h.id "
                                    "WHERE t.glid = ? AND t.gcl <> 0 GROUP BY t.bg, h.cjid",
                                    {kUnit});
         !rs.eof(); rs.moveNext())
        total += rs.field(2).toDouble();
    benchmark::DoNotOptimize(total);
    return seconds(t0);
}

std::vector<double> rebuildRuns, floorRuns, ratios;

void BM_ResourceSummary(benchmark::State& state) {
    static Fixture f;
    db::Database& d = *f.session.projectdb;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        prices::rcj(f.session, 1);
        rebuildRuns.push_back(seconds(t0));
        state.PauseTiming();
        floorRuns.push_back(floorRun(d));
        ratios.push_back(rebuildRuns.back() / floorRuns.back());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResourceSummary)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ResourceSummaryMetrics(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ratios.size());
    std::printf("metric rcj_rebuild_ms %.3f ms\n", median(rebuildRuns) * 1000);
    std::printf("metric rcj_floor_ms %.3f ms\n", median(floorRuns) * 1000);
    std::printf("metric rcj_ratio %.3f x\n", median(ratios));
    std::fflush(stdout);
}
BENCHMARK(BM_ResourceSummaryMetrics)->Iterations(1);

}  // namespace
