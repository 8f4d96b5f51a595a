// "汇总计算" of a unit: the command as the window runs it (the links
// repaired, the full recalculation loadjs, in one transaction) on a
// generated unit of about 10,000 quota items with eight resources each, on
// a copy of the shipped bill-of-quantities template (its fee programs,
// measure and other-item tables, fee summaries and variables) kept as a
// window keeps its working copy (commits in a write-ahead log), every row
// of the project marked for repricing (option 31). Each run is paired with
// the floor on the same file in the same run: one aggregate of the
// resources by item and class, read to the end. Prints the median time of
// the whole and, from a run of loadjs alone, of each of its steps; the
// median ratio of the pairs; the commits and disk syncs (fsync, fdatasync)
// of one command; and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sqlite3.h>

#include "app/sheet_commands.h"
#include "calc/load_services.h"
#include "disk_syncs.h"
#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/write_ahead_log.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

// 23 divisions of 25 bills of 18 items: 10,350 quota items.
constexpr int kRows = 23 * 25 * 19;
constexpr qint64 kTop = 1000000;

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    bool ok = false;
    Fixture() {
        const QString copy = dir.filePath(QStringLiteral("bench.vxqd"));
        const QString from = QStringLiteral(GUJIA_BENCH_DATA_DIR) + QStringLiteral("/模板文件/演示清单计价.vxqd");
        if (!QFile::copy(from, copy)) {
            std::fprintf(stderr, "template not found: %s\n", from.toLocal8Bit().constData());
            return;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(copy, db::OpenMode::ReadWrite);
        {
            // The generated divisions under the unit's top row, whose totals
            // the fee tables read.
            db::Database& d = *session.projectdb;
            db::Transaction tx(d);
            bench::fillRowsUnderTop(d, kRows, kTop);
            tx.commit();
            db::usewriteaheadlog(d);
        }
        session.curunit = bench::kUnit;
        session.window.uppertab = 1;
        session.cursheet = 1;
        session.optionflags[31] = -1;  // every row repriced
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = *session.window.mstj(1);
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
        ok = true;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double floorRun(db::Database& d) {
    const auto t0 = std::chrono::steady_clock::now();
    double total = 0;
    for (db::Recordset rs = d.query("SELECT h.id, h.cjlb, SUM(h.dedj*h.shl*h.xs), SUM(h.scdj*h.shl*h.xs) "
                                    "FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.glid = ? AND t.bg = 1 "
                                    "GROUP BY h.id, h.cjlb",
                                    {bench::kUnit});
         !rs.eof(); rs.moveNext())
        total += rs.field(2).toDouble() + rs.field(3).toDouble();
    benchmark::DoNotOptimize(total);
    return seconds(t0);
}

std::vector<double> fullRuns, floorRuns, ratios, syncRuns, commitRuns;
QHash<QString, std::vector<double>> stepRuns;
QStringList stepOrder, failures;
int items = 0;
double total = 0;

int countcommit(void* n) {
    ++*static_cast<int*>(n);
    return 0;
}

void BM_Recalculation(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no template");
        return;
    }
    db::Database& d = *f.session.projectdb;
    items = d.scalar("SELECT count(*) FROM tjb WHERE lb = '子目' AND glid = ?", {bench::kUnit}).toInt();
    int commits = 0;
    for (auto _ : state) {
        commits = 0;
        sqlite3_commit_hook(d.handle(), countcommit, &commits);
        const long syncs0 = bench::disksyncs().total;
        const auto t0 = std::chrono::steady_clock::now();
        app::runsheettool(f.session, QStringLiteral("miEzjs"), {});
        fullRuns.push_back(seconds(t0));
        state.PauseTiming();
        syncRuns.push_back(double(bench::disksyncs().total - syncs0));
        sqlite3_commit_hook(d.handle(), nullptr, nullptr);
        commitRuns.push_back(commits);
        floorRuns.push_back(floorRun(d));
        ratios.push_back(fullRuns.back() / floorRuns.back());
        total = d.scalar("SELECT zj FROM gcgl WHERE stid = ?", {bench::kUnit}).toDouble();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Recalculation)->Unit(benchmark::kMillisecond)->Iterations(5);

// The steps of the recalculation, from loadjs run alone.
void BM_RecalculationSteps(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no template");
        return;
    }
    for (auto _ : state) {
        const calc::RecalcReport r = calc::loadjs(f.session, 1, 0);
        for (const calc::RecalcReport::Step& st : r.steps) {
            if (!stepRuns.contains(st.name)) stepOrder << st.name;
            stepRuns[st.name].push_back(st.seconds);
        }
        failures << r.failed;
    }
}
BENCHMARK(BM_RecalculationSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// The grid's redraw at the end of the roll-up alone: the shown rows of the
// sheet written again from the recalculated values.
std::vector<double> redrawRuns;
void BM_Redraw(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no template");
        return;
    }
    grid::GridData& g = *f.session.window.mstj(1);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sheet::loadsheet(f.session, g, 1, 2);
        redrawRuns.push_back(seconds(t0));
    }
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->Iterations(7);

// Printed after the run above (registered last, so it runs last).
void BM_RecalculationSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ratios.size());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    for (const QString& name : stepOrder) {
        QString metric = name;
        metric.replace(QLatin1Char(' '), QLatin1Char('_'));
        std::printf("metric recalc_step_%s_ms %.3f ms\n", metric.toUtf8().constData(), median(stepRuns[name]) * 1000);
    }
    std::printf("metric recalc_items %d count\n", items);
    std::printf("metric recalc_full_ms %.3f ms\n", median(fullRuns) * 1000);
    std::printf("metric recalc_floor_ms %.3f ms\n", median(floorRuns) * 1000);
    std::printf("metric recalc_ratio %.3f x\n", median(ratios));
    std::printf("metric recalc_ratio_line 3.000 x\n");
    std::printf("metric recalc_commits %.0f count\n", median(commitRuns));
    std::printf("metric recalc_disk_syncs %.0f count\n", median(syncRuns));
    if (!redrawRuns.empty()) std::printf("metric recalc_redraw_ms %.3f ms\n", median(redrawRuns) * 1000);
    std::printf("metric recalc_peak_rss_mb %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
    std::printf("metric recalc_failed_steps %lld count\n", static_cast<long long>(failures.size()));
    std::printf("metric recalc_unit_total %.2f yuan\n", total);
    for (const QString& f : failures) std::fprintf(stderr, "failed: %s\n", f.toUtf8().constData());
    std::fflush(stdout);
}
BENCHMARK(BM_RecalculationSummary)->Iterations(1);

}  // namespace
