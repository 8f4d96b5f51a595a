// Roll-up of an item sheet: 10,000 quota items with eight resources each
// (classes 1 to 5, one in percent) under 500 bills and 20 divisions, priced
// by a ten-column sub-item fee program, every item marked for repricing.
// Times rollupsheet(1) end to end, the in-place grid refresh included, and
// on the same file, right after each roll-up, the floor: one aggregate of
// the resources by item and class, read to the end, then the rows the
// roll-up writes written as plainly as they can be (one transaction, one
// prepared update a row: each repriced item marked priced, the only value
// of its row that changes when its prices come out as stored). The rows
// each writes are counted once beforehand and printed. Prints the median
// times, the median ratio of the pairs and the peak memory of the process.
// Then one quantity typed into a quota row of the loaded sheet at a time
// (stored, the row repriced, the short roll-up of its bill and division):
// prints the median time of an edit.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calc/fee_program.h"
#include "calc/rollup.h"
#include "demo_fee_program.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_loader.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

constexpr qint64 kUnit = 3;
constexpr int kDivisions = 20, kBillsPerDivision = 25, kItemsPerBill = 20;

void fillProject(db::Database& d) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    bench::writedemofeeprogram(d, kUnit);
    qint64 id = 1;
    int syid = 1;
    for (int dv = 0; dv < kDivisions; ++dv) {
        const qint64 division = id++;
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, zj, fy) "
                  "VALUES (?, ?, 1, ?, 0, '分部', 1, 1, 0, '1', '1')",
                  {division, kUnit, syid++});
        for (int b = 0; b < kBillsPerDivision; ++b) {
            const qint64 bill = id++;
            d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, fy, deh) "
                      "VALUES (?, ?, 1, ?, 1, '清单', 2, ?, ?, '1', ?)",
                      {bill, kUnit, syid++, 1.0 + b % 9, division, QStringLiteral("0101010010%1").arg(b, 2, 10, QLatin1Char('0'))});
            for (int i = 0; i < kItemsPerBill; ++i) {
                const qint64 item = id++;
                d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dj, hj, dwxs, zj, zjid, fy) "
                          "VALUES (?, ?, 1, ?, 2, '子目', 3, ?, 0, 0, ?, '1', 0, '1')",
                          {item, kUnit, syid++, 1.0 + i % 50 * 0.25, bill});
                const double k = 1.0 + i % 7 * 0.1;
                const struct {
                    const char* cjid;
                    int cjlb;
                    double dedj, shl;
                    const char* dw;
                    const char* mc;
                } res[] = {
                    {"00001", 1, 42.0, 0.85 * k, "工日", "综合工日"}, {"04001", 2, 310.0, 0.12, "t", "水泥"},
                    {"04002", 2, 58.0, 0.5 * k, "m3", "中砂"},         {"04003", 2, 3.2, 1.1, "m3", "水"},
                    {"05001", 4, 210.0, 0.2, "m3", "砂浆"},            {"99001", 3, 520.0, 0.03 * k, "台班", "搅拌机"},
                    {"QTF", 2, 0.0, 1.5, "%", "其他费用"},             {"zc01", 5, 95.0, 1.02, "m2", "面砖"},
                };
                for (const auto& r : res)
                    d.execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                              "VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1, ?)",
                              {item, r.cjid, r.mc, r.dw, r.dedj, r.dedj * 1.08, r.shl, r.cjlb});
            }
        }
    }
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
        session.cursheet = 1;
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = *session.window.mstj(1);
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// CPU time of the process, which a loaded machine does not stretch.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The floor: one aggregate of the resources by item and class, read to
// the end, then each item of the sheet marked priced, committed.
double floorCpu = 0;
int floorRowsWritten = 0;
double floorRun(db::Database& d) {
    const double c0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    double total = 0;
    std::vector<qint64> items;
    {
        db::Query q(d, "SELECT h.id, h.cjlb, SUM(h.dedj*h.shl*h.xs), SUM(h.scdj*h.shl*h.xs) "
                       "FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.glid = ? AND t.bg = 1 AND t.lb = '子目' "
                       "GROUP BY h.id, h.cjlb");
        q.bind({kUnit});
        while (q.next()) {
            total += q.number(2).value_or(0) + q.number(3).value_or(0);
            const qint64 id = q.integer(0).value_or(0);
            if (items.empty() || items.back() != id) items.push_back(id);
        }
    }
    benchmark::DoNotOptimize(total);
    db::Transaction tx(d);
    db::Query mark(d, "UPDATE tjb SET zjid = 1 WHERE id = ?");
    floorRowsWritten = 0;
    for (qint64 id : items) floorRowsWritten += mark.run({id});
    tx.commit();
    floorCpu = cpuSeconds() - c0;
    return seconds(t0);
}

// The rows one roll-up of the marked sheet writes, by table, counted by
// SQLite as it changes them; the statements that write them on stderr. As
// in the timed runs, the sheet was rolled up before (the first roll-up of
// the generated file prices every row for the first time).
std::map<std::string, int> rollupRowsWritten;
void countRollupWrites(Fixture& f) {
    db::Database& d = *f.session.projectdb;
    d.execute("UPDATE tjb SET zjid = 0 WHERE lb = '子目'");
    f.session.cursheet = 1;
    calc::rollupsheet(f.session, 1);
    d.execute("UPDATE tjb SET zjid = 0 WHERE lb = '子目'");
    std::set<std::string> statements;
    sqlite3_update_hook(
        d.handle(),
        [](void* counts, int, const char*, const char* table, sqlite3_int64) {
            ++(*static_cast<std::map<std::string, int>*>(counts))[table];
        },
        &rollupRowsWritten);
    sqlite3_trace_v2(
        d.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* seen, void* stmt, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (sql && !sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(stmt)))
                static_cast<std::set<std::string>*>(seen)->insert(sql);
            return 0;
        },
        &statements);
    f.session.cursheet = 1;
    calc::rollupsheet(f.session, 1);
    sqlite3_update_hook(d.handle(), nullptr, nullptr);
    sqlite3_trace_v2(d.handle(), 0, nullptr, nullptr);
    for (const std::string& sql : statements) std::fprintf(stderr, "roll-up writes with: %s\n", sql.c_str());
}

std::vector<double> rollupRuns, floorRuns, ratios, cpuRatios;

// Each iteration: every item marked, the full roll-up timed, then the
// floor timed on the same file, so that both meet the same load of a
// shared machine; the ratio is taken per pair.
void BM_RollupSheet(benchmark::State& state) {
    Fixture& f = fixture();
    db::Database& d = *f.session.projectdb;
    if (rollupRowsWritten.empty()) countRollupWrites(f);
    for (auto _ : state) {
        state.PauseTiming();
        d.execute("UPDATE tjb SET zjid = 0 WHERE lb = '子目'");
        f.session.cursheet = 1;
        state.ResumeTiming();
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        calc::rollupsheet(f.session, 1);
        rollupRuns.push_back(seconds(t0));
        const double rollupCpu = cpuSeconds() - c0;
        state.PauseTiming();
        floorRuns.push_back(floorRun(d));
        ratios.push_back(rollupRuns.back() / floorRuns.back());
        cpuRatios.push_back(rollupCpu / floorCpu);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RollupSheet)->Unit(benchmark::kMillisecond)->Iterations(7);

double editMedianMs = 0;

// One quantity typed into a quota row: a different row each time, spread
// over the sheet.
void BM_EditQuantity(benchmark::State& state) {
    Fixture& f = fixture();
    grid::GridData& g = *f.session.window.mstj(1);
    std::vector<int> items;
    for (int r = 2; r < g.rowCount(); ++r)
        if (g.text(r, 3) == QStringLiteral("子目")) items.push_back(r);
    std::vector<double> ms;
    size_t next = 0;
    for (auto _ : state) {
        const int row = items[next];
        next = (next + 997) % items.size();
        f.session.cursheet = 1;
        g.setCurrentCell(row, 8);
        const QString text = QString::number(1.5 + double(next % 40) * 0.25);
        const auto t0 = std::chrono::steady_clock::now();
        sheet::setrowquantity(f.session, g, text, 8);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    editMedianMs = ms.empty() ? 0 : ms[ms.size() / 2];
}
BENCHMARK(BM_EditQuantity)->Unit(benchmark::kMillisecond)->Iterations(41);

// Printed after the others have run (registered last, so it runs last).
void BM_RollupSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ratios.size());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("metric rollup_full_ms %.3f ms\n", median(rollupRuns) * 1000);
    std::printf("metric rollup_floor_ms %.3f ms\n", median(floorRuns) * 1000);
    std::printf("metric rollup_ratio %.3f x\n", median(ratios));
    std::printf("metric rollup_cpu_ratio %.3f x\n", median(cpuRatios));
    for (const auto& [table, rows] : rollupRowsWritten)
        std::printf("metric rollup_rows_written_%s %d rows\n", table.c_str(), rows);
    std::printf("metric rollup_floor_rows_written %d rows\n", floorRowsWritten);
    std::printf("metric rollup_peak_rss_mb %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
    std::printf("metric edit_reprice_median_ms %.3f ms\n", editMedianMs);
    std::fflush(stdout);
}
BENCHMARK(BM_RollupSummary)->Iterations(1);

}  // namespace
