// The budget sheet with fee-program lines (option 27) of a generated unit of
// about 10,000 rows (divisions of 25 bills × 18 quota items): the sheet's
// query loaded into a row buffer as the record engine loads it, then the
// fee-program lines and the row dressing, called directly and through the
// whole chain of titled builders as a report run reaches them. Each run is paired with its floor, timed
// right after it on the same file: the same query stepped through bare
// SQLite, each cell's text put into a grid. Prints the median time of a
// run of each, of the floor, the median ratio of the pairs (in wall and in
// the process's CPU time) and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "generated_unit.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "reports/builders/budget_builders.h"
#include "reports/builders/build_chain.h"
#include "reports/builders/build_context.h"
#include "reports/engine/report.h"
#include "reports/report_records.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

constexpr int kRows = 10000;

// The budget sheet as the shipped template asks for it.
const char* const kQuery =
    "select id as 序号,deh as 编码,mc as 名称,dw as 单位,lb as 类别,gcl as 工程量,dj as 单价,hj as 合价,"
    "rgf*gcl as 人工合计,clf*gcl as 材料合计,jxf*gcl as 机械合计,zcf*gcl as 主材合计,sbf as 设备购置费,"
    "case when lb='分部' then id when lb in ('子目','主材','设备') then dwxs end as 索引 "
    "from tjb where bg=1 and glid=? order by syid";

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    reports::Report report;
    Fixture() {
        session.projectdb = std::make_unique<db::Database>();
        db::Database& d = *session.projectdb;
        d.open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        bench::fillProject(d, kRows);
        // Coded fee rows, and each division's fee values as a roll-up leaves
        // them (the sums of its items).
        d.execute("UPDATE zjb SET mc1 = 'F' || \"row\", mc = '费用' || \"row\"");
        d.execute("UPDATE tjb SET F1 = (SELECT sum(b.hj) FROM tjb b JOIN tjb i ON i.dwxs = b.id WHERE b.dwxs = tjb.id), "
                  "F5 = hj, F6 = hj * 0.15, F9 = hj * 1.25 WHERE lb = '分部'");
        session.curunit = bench::kUnit;
        session.optionflags[27] = -1;
        reports::ReportTemplate def;
        for (const char* f : {"序号", "编码", "名称", "单位", "类别", "工程量", "单价", "合价", "人工合计", "材料合计",
                              "机械合计", "主材合计", "设备购置费", "索引"}) {
            def.fields.append(reports::FieldDef{QString::fromUtf8(f)});
            def.detail.columns.append(reports::ColumnDef{QString::fromUtf8(f), QString::fromUtf8(f), QString::fromUtf8(f), 2, {}});
        }
        def.title = QStringLiteral("建筑工程预算书(带取费)");
        report.load(def);
    }
};

std::vector<double> runs, chainruns, floors, ratios, chainratios, cpuratios;
double floorcpu = 0;  // of the last floor run
int bufferrows = 0, chainrows = 0, floorrows = 0;

// The floor: the sheet's query through bare SQLite, each cell's text into
// a grid (a header row, then a row a record).
double floorRun(Fixture& f) {
    const double c0 = cpuseconds();
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* h = f.session.projectdb->handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, kQuery, -1, &st, nullptr) != SQLITE_OK) return -1;
    sqlite3_bind_int64(st, 1, bench::kUnit);
    const int columns = sqlite3_column_count(st);
    grid::GridData grid;
    grid.setColCount(columns + 1);
    grid.setRowCount(1);
    for (int c = 0; c < columns; ++c) grid.setText(0, c + 1, QString::fromUtf8(sqlite3_column_name(st, c)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int r = grid.appendRow();
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            if (text) grid.setText(r, c + 1, QString::fromUtf8(text, sqlite3_column_bytes(st, c)));
        }
    }
    sqlite3_finalize(st);
    floorrows = grid.rowCount() - 1;
    const double wall = seconds(t0);
    floorcpu = cpuseconds() - c0;
    return wall;
}

// The sheet's query loaded into a fresh buffer, as the record engine does,
// and the run's context over it.
struct Run {
    grid::GridData buffer;
    std::optional<reports::BuildContext> ctx;
    explicit Run(Fixture& f) {
        reports::loadreportbuffer(*f.session.projectdb, QString::fromUtf8(kQuery), {bench::kUnit}, buffer);
        QStringList columns;
        for (int c = 1; c < buffer.colCount(); ++c) columns.append(buffer.text(0, c));
        ctx.emplace(reports::makebuildcontext(f.session, buffer, f.report, QString::fromUtf8(kQuery), 0,
                                              reports::findfieldpositions(f.report, columns, 0)));
    }
};

// The pages exact: the item lines print the items' stored totals, each to
// the cent, in sheet order, and every division has its 小计 line. False,
// with the first line that differs, otherwise.
bool pagesexact(Fixture& f, const grid::GridData& buffer, QString* why) {
    int name = 0, total = 0, kind = 0;
    for (int c = 1; c < buffer.colCount(); ++c) {
        const QString h = buffer.text(0, c);
        if (h == QStringLiteral("名称")) name = c;
        if (h == QStringLiteral("合价")) total = c;
        if (h == QStringLiteral("类别")) kind = c;
    }
    const auto cents = [](double v) { return std::llround(v * 100); };
    QList<qint64> stored;
    qsizetype divisions = 0;
    for (db::Recordset rs = f.session.projectdb->query(
             QStringLiteral("SELECT lb, hj FROM tjb WHERE bg = 1 AND glid = ? AND lb IN ('分部', '子目') ORDER BY syid"),
             {bench::kUnit});
         !rs.eof(); rs.moveNext()) {
        if (rs.text(QStringLiteral("lb")) == QStringLiteral("分部"))
            ++divisions;
        else
            stored << cents(rs.number(QStringLiteral("hj")));
    }
    qsizetype item = 0, closed = 0;
    for (int r = 1; r < buffer.rowCount(); ++r) {
        if (buffer.text(r, name) == QStringLiteral("小计：")) ++closed;
        if (buffer.text(r, kind) != QStringLiteral("子目")) continue;
        const qint64 printed = cents(buffer.text(r, total).toDouble());
        if (item >= stored.size() || printed != stored[item]) {
            *why = QStringLiteral("item line %1 prints %2 where the item holds %3")
                       .arg(r)
                       .arg(buffer.text(r, total))
                       .arg(item < stored.size() ? double(stored[item]) / 100 : 0.0);
            return false;
        }
        ++item;
    }
    if (item != stored.size() || closed != divisions)
        *why = QStringLiteral("%1 item lines of %2, %3 小计 lines of %4 divisions")
                   .arg(item)
                   .arg(stored.size())
                   .arg(closed)
                   .arg(divisions);
    return item == stored.size() && closed == divisions;
}

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BudgetSheetWithFees(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const double c0 = cpuseconds();
        const auto t0 = std::chrono::steady_clock::now();
        Run run(f);
        reports::budgetwithfees(*run.ctx);
        reports::budgetrowdressing(*run.ctx);
        runs.push_back(seconds(t0));
        const double cpu = cpuseconds() - c0;
        bufferrows = run.buffer.rowCount() - 1;
        if (QString why; runs.size() == 1 && !pagesexact(f, run.buffer, &why)) {
            state.SkipWithError(("the budget sheet does not close: " + why.toStdString()).c_str());
            break;
        }
        floors.push_back(floorRun(f));
        ratios.push_back(runs.back() / floors.back());
        cpuratios.push_back(cpu / floorcpu);
    }
}
BENCHMARK(BM_BudgetSheetWithFees)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same report through the chain: every step's guard is tried, and the
// fee lines (step 6) and the row dressing (step 8) are the ones that run.
void BM_BudgetSheetThroughTheChain(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Run run(f);
        reports::buildchain(*run.ctx);
        chainruns.push_back(seconds(t0));
        chainrows = run.buffer.rowCount() - 1;
        chainratios.push_back(chainruns.back() / floorRun(f));
        if (run.ctx->stepsrun != QList<int>{6, 8}) {
            state.SkipWithError("the chain did not run the fee lines and the row dressing only");
            break;
        }
    }
}
BENCHMARK(BM_BudgetSheetThroughTheChain)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_BudgetSheetMetrics(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(runs.size());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("metric budget_sheet_rows %d rows\n", bufferrows);
    std::printf("metric budget_sheet_ms %.3f ms\n", median(runs) * 1000);
    std::printf("metric budget_sheet_chain_rows %d rows\n", chainrows);
    std::printf("metric budget_sheet_chain_ms %.3f ms\n", median(chainruns) * 1000);
    std::printf("metric budget_sheet_floor_rows %d rows\n", floorrows);
    std::printf("metric budget_sheet_floor_ms %.3f ms\n", median(floors) * 1000);
    std::printf("metric budget_sheet_ratio %.3f x\n", median(ratios));
    std::printf("metric budget_sheet_cpu_ratio %.3f x\n", median(cpuratios));
    std::printf("metric budget_sheet_chain_ratio %.3f x\n", median(chainratios));
    std::printf("metric budget_sheet_peak_rss_mb %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
    std::fflush(stdout);
}
BENCHMARK(BM_BudgetSheetMetrics)->Iterations(1);

}  // namespace
