// Inserting a quota row under a bill in the middle of sheet 1, on sheets of
// about 1,000 and 10,000 rows (divisions, bills, quota items), the sheet
// loaded in its grid. One iteration is one insertrow: the reference row
// read, the checks, the record written in its transaction and the grid row
// shown. The cost must not grow with the sheet. Prints the median and the
// 95th percentile per size.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"

using namespace gj;

namespace {

constexpr qint64 kUnit = 3;

// Every message box is a failure of the benchmark's set-up: count them.
class CountingPrompter : public ui::Prompter {
public:
    int shown = 0;
    ui::Answer prompt(ui::Style, const QString&, const QString&) override {
        ++shown;
        return ui::Answer::No;
    }
};

struct Sheet {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    qint64 midbill = 0;

    explicit Sheet(int divisions) {
        session.projectdb = std::make_unique<db::Database>();
        db::Database& d = *session.projectdb;
        d.open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        project::createprojectdatabase(d);
        db::Transaction tx(d);
        qint64 id = 1;
        int syid = 1;
        const qint64 top = id++;
        d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, dwxs) "
                                 "VALUES (?, ?, 1, ?, 0, '工程', 0, 0)"),
                  {top, kUnit, syid++});
        int bills = 0;
        for (int dv = 0; dv < divisions; ++dv) {
            const qint64 division = id++;
            d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, dwxs, zj) "
                                     "VALUES (?, ?, 1, ?, 1, '分部', 0, ?, ?)"),
                      {division, kUnit, syid++, top, QString::number(dv + 1)});
            for (int b = 0; b < 24; ++b) {
                const qint64 bill = id++;
                ++bills;
                d.execute(QStringLiteral(
                              "INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, dwxs, id1, fy, deh, mc) "
                              "VALUES (?, ?, 1, ?, 2, '清单', 2, ?, ?, '1', ?, '清单项目')"),
                          {bill, kUnit, syid++, division, bills,
                           QStringLiteral("010101001%1").arg(b + 1, 3, 10, QLatin1Char('0'))});
                if (dv == divisions / 2 && b == 12) midbill = bill;
                for (int i = 0; i < 16; ++i)
                    d.execute(
                        QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, dwxs, id1, fy, "
                                       "deh, mc, gcl) VALUES (?, ?, 1, ?, 3, '子目', 3, ?, ?, '1', ?, "
                                       "'定额子目', 1)"),
                        {id++, kUnit, syid++, bill, bills, QStringLiteral("1-%1").arg(i + 1)});
            }
        }
        tx.commit();
        session.curunit = kUnit;
        session.cursheet = 1;
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = *session.window.mstj(1);
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
    }

    int rows() const { return session.window.mstj(1)->rowCount() - 2; }
};

std::map<int, std::vector<double>> timings;  // sheet rows -> milliseconds
int refusals = 0;

void BM_InsertQuotaRow(benchmark::State& state) {
    auto prompter = std::make_unique<CountingPrompter>();
    CountingPrompter* counter = prompter.get();
    auto previous = ui::setPrompter(std::move(prompter));
    Sheet sheet(int(state.range(0)));
    grid::GridData& g = *sheet.session.window.mstj(1);
    const int size = sheet.rows();
    std::vector<double>& ms = timings[size];
    for (auto _ : state) {
        state.PauseTiming();
        // The cursor on the bill, as the row change leaves it.
        const int billrow = g.findRow(QString::number(sheet.midbill), 2, g.colCount() - 1);
        g.setCurrentCell(billrow, 1);
        sheet.session.currowid = sheet.midbill;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int row = sheet::insertrow(sheet.session, sheet::kKindQuota, 1);
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // Code entry would fill it; give it a code and a name so the next
        // insertion follows it.
        if (row > 0) {
            g.setText(row, 2, QStringLiteral("1-1"));
            g.setText(row, 4, QStringLiteral("定额子目"));
        }
        state.ResumeTiming();
    }
    refusals += counter->shown;
    ui::setPrompter(std::move(previous));
    state.counters["rows"] = size;
}
BENCHMARK(BM_InsertQuotaRow)->Arg(3)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(200);

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_InsertSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(refusals);
    for (const auto& [rows, ms] : timings) {
        std::printf("metric insertrow_median_ms_%d_rows %.3f ms\n", rows, percentile(ms, 0.5));
        std::printf("metric insertrow_p95_ms_%d_rows %.3f ms\n", rows, percentile(ms, 0.95));
    }
    std::printf("metric insertrow_refusals %d count\n", refusals);
    std::fflush(stdout);
}
BENCHMARK(BM_InsertSummary)->Iterations(1);

}  // namespace
