// Resource summary of a unit: 10,000 quota items (7,000 on sheet 1, 3,000
// on sheet 10, every tenth item a main-material row with its loss) with
// eight resources each, among them a mix and a machine shift made of
// other resources. Times rcj(1) end to end (the attribute fill, composite
// pricing, price-list upkeep, snapshot and price-difference variables
// included) and, right after each rebuild on the same file, the floor: one
// grouped aggregate of the same consumptions, read to the end, and its rows
// written as the unit's summary (its rcj1 rows replaced, one transaction,
// one prepared insert a row). The rows the rebuild writes, by table, are
// counted once beforehand and printed beside the floor's. Prints the
// median times and the median ratio of the pairs.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "prices/resource_summary.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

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

// The floor: the consumptions per sheet and resource in one grouped read,
// written as the unit's summary rows (sheet 1 as part 1, sheet 10 as 2).
int floorRowsWritten = 0;
double floorRun(db::Database& d) {
    const auto t0 = std::chrono::steady_clock::now();
    struct Line {
        QString cjid;
        int part;
        double shl;
    };
    std::vector<Line> lines;
    {
        db::Query q(d, "SELECT t.bg, h.cjid, SUM(t.gcl * h.shl * h.xs) FROM tjb t JOIN hlb h ON t.id = h.id "
                       "WHERE t.glid = ? AND t.gcl <> 0 GROUP BY t.bg, h.cjid");
        q.bind({kUnit});
        while (q.next())
            lines.push_back({q.text(1), q.integer(0).value_or(0) == 1 ? 1 : 2, q.number(2).value_or(0)});
    }
    db::Transaction tx(d);
    d.execute("DELETE FROM rcj1 WHERE glid = ?", {kUnit});
    db::Query insert(d, "INSERT INTO rcj1 (cjid, lb, shl, glid) VALUES (?, ?, ?, ?)");
    floorRowsWritten = 0;
    for (const Line& l : lines) floorRowsWritten += insert.run({l.cjid, l.part, l.shl, kUnit});
    tx.commit();
    return seconds(t0);
}

// The rows one rebuild writes, by table, counted by SQLite as it changes
// them (work tables included).
std::map<std::string, int> rebuildRowsWritten;
void countRebuildWrites(Fixture& f) {
    db::Database& d = *f.session.projectdb;
    sqlite3_update_hook(
        d.handle(),
        [](void* counts, int, const char*, const char* table, sqlite3_int64) {
            ++(*static_cast<std::map<std::string, int>*>(counts))[table];
        },
        &rebuildRowsWritten);
    prices::rcj(f.session, 1);
    sqlite3_update_hook(d.handle(), nullptr, nullptr);
}

std::vector<double> rebuildRuns, floorRuns, ratios;

void BM_ResourceSummary(benchmark::State& state) {
    static Fixture f;
    db::Database& d = *f.session.projectdb;
    if (rebuildRowsWritten.empty()) countRebuildWrites(f);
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
    for (const auto& [table, rows] : rebuildRowsWritten)
        std::printf("metric rcj_rows_written_%s %d rows\n", table.c_str(), rows);
    std::printf("metric rcj_floor_rows_written %d rows\n", floorRowsWritten);
    std::fflush(stdout);
}
BENCHMARK(BM_ResourceSummaryMetrics)->Iterations(1);

}  // namespace
