// The takeoff database import (导入算量 of a .qfmd file into the open
// project) at 2,008, 4,008, 10,008 and 20,008 rows of the file
// takeoff_file.h makes. Every row goes through the row engine into the
// power-line demo project.
//
// The floor, timed in the same run: the spreadsheet import (导入EXCEL → 确定)
// of the same sheet-1 rows, which fills its rows through the same row engine
// and rolls the sheet up once at its end. Prints the seconds of both, their
// ratio in wall and in CPU seconds, the import's CPU seconds and its
// milliseconds per 1,000 rows, which stay flat as the rows grow when the
// import is linear; beside the times, the work: SQLite's steps (rows read
// and written, statements) per row the import added, which a cost growing
// faster than the rows would make grow.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "../tests/support/statement_steps.h"
#include "app/app_state.h"
#include "bench_clock.h"
#include "demo_power_line.h"
#include "takeoff_file.h"
#include "calc/load_services.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/import_sources.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "exchange/takeoff/takeoff_database.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"

using namespace gj;
using namespace benchclock;

namespace {

class QuietPrompter : public ui::Prompter {
public:
    ui::Answer prompt(ui::Style, const QString&, const QString&) override { return ui::Answer::Yes; }
};

const QString kData = QStringLiteral(GUJIA_BENCH_DATA_DIR);

using bench::kTakeoffBlock;
using bench::TakeoffRow;

// The floor: the sheet-1 rows of the same blocks through the spreadsheet
// import, each block's division, bills and quota items at their levels; its
// seconds, wall clock and CPU.
std::pair<double, double> floorrun(const QString& copy, int blocks) {
    app::resetappstate();
    project::ProjectSession s(0);
    bench::opendemopowerline(s, copy);
    exchange::DataTable t;
    QList<std::pair<QString, int>> kinds;
    for (int b = 0; b < blocks; ++b)
        for (const TakeoffRow& r : kTakeoffBlock) {
            if (r.bg != 1 || r.lbid == 0) continue;
            const QString code = QString::fromUtf8(r.lbid == 2 ? r.debh : r.lbid == 3 ? r.deh : "");
            t.rows << QStringList{QString(), code, QString::fromUtf8(r.mc), QString::fromUtf8(r.dw ? r.dw : ""),
                                  QString::number(r.gcl)};
            kinds.append({r.lbid == 1 ? QStringLiteral("单项") : r.lbid == 2 ? QStringLiteral("清单") : QStringLiteral("子目"),
                          r.lbid});
        }
    t.colcount = 5;
    grid::GridData g;
    exchange::loadworksheetgrid(g, t);
    exchange::guesscolumns(g);
    const QStringList columns{"序号", "编码", "名称", "单位", "数量"};
    for (int c = 0; c < columns.size(); ++c) g.setText(1, c + 1, columns[c]);
    exchange::arrangerows(g, false);
    for (int k = 0; k < kinds.size(); ++k) {
        g.setText(k + 2, 0, kinds[k].first);
        g.setNode(k + 2, true, kinds[k].second);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuseconds();
    exchange::importrows(s, g, {});
    return {seconds(t0), cpuseconds() - c0};
}

// The line the 20,008-row ratio must stay under. The import and its floor
// grow alike with the rows: at 10,008 and 20,008 rows the import ran at
// 2.5-3.1 times its floor in CPU seconds and 1.8-3.1 times in wall seconds
// (load 13-33; once 4.9 at 10,008 rows, with a test suite running beside),
// and SQLite's steps per added row stay at 3,951-3,965 from 2,008 rows to
// 20,008. A cost that grows with the square of the rows would leave its
// floor behind as the rows grow.
constexpr double kRatioLine = 4.0;

void BM_TakeoffDatabase(benchmark::State& state) {
    const int rows = int(state.range(0));
    const int blocks = rows / bench::kTakeoffBlockRows;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("教学楼.qfmd"));
    bench::writetakeofffile(file, blocks);
    ui::setPrompter(std::make_unique<QuietPrompter>());
    std::vector<double> imports, floors, ratios, cpuratios, cpus;
    int added = 0;
    for (auto _ : state) {
        app::resetappstate();
        project::ProjectSession s(0);
        bench::opendemopowerline(s, dir.filePath(QStringLiteral("送电线路.vxqd")));
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuseconds();
        const exchange::TakeoffImport r = exchange::importtakeoffrows(s, file, 1, kData);
        imports.push_back(seconds(t0));
        const double cpu = cpuseconds() - c0;
        if (!r.ok) {
            state.SkipWithError("the import did not finish");
            return;
        }
        added = r.rows;
        const auto [floorwall, floorcpu] = floorrun(dir.filePath(QStringLiteral("表格导入.vxqd")), blocks);
        floors.push_back(floorwall);
        ratios.push_back(imports.back() / floorwall);
        cpuratios.push_back(cpu / floorcpu);
        cpus.push_back(cpu);
    }
    // The work, counted in one more import, untimed: the count's own cost
    // (a call for every statement) stays out of the times.
    qint64 steps = 0;
    {
        app::resetappstate();
        project::ProjectSession s(0);
        bench::opendemopowerline(s, dir.filePath(QStringLiteral("送电线路.vxqd")));
        const test::StatementSteps counted(*s.projectdb);
        exchange::importtakeoffrows(s, file, 1, kData);
        steps = counted.steps();
    }
    ui::setPrompter(nullptr);
    const QString name = QStringLiteral("takeoff_db_%1_rows").arg(rows);
    std::printf("metric %s_added %d rows\n", qPrintable(name), added);
    printagainstfloor(qPrintable(name), rows, imports, floors, ratios);
    std::printf("metric %s_cpu %.3f s\n", qPrintable(name), median(cpus));
    std::printf("metric %s_cpu_ratio %.2f x\n", qPrintable(name), median(cpuratios));
    std::printf("metric %s_steps_per_added_row %.0f steps\n", qPrintable(name), added ? double(steps) / added : 0.0);
    if (rows == 20008) std::printf("metric %s_ratio_line %.2f x\n", qPrintable(name), kRatioLine);
    std::fflush(stdout);
}
BENCHMARK(BM_TakeoffDatabase)->Arg(2008)->Arg(4008)->Arg(10008)->Arg(20008)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
