// Loading an item sheet into its grid: generated priced units of 1,000,
// 10,000 and 50,000 rows (divisions, bills, quota items, a main-material
// row under every sixth item) shown through the demo template's 35-column
// select list. Times loadsheet's rebuild (mode 0) per size and, on the
// 10,000-row unit, the in-place refresh (mode 2) and the floor: the same
// rows read with one prepared query in sheet order and their cells written
// into a GridData, nothing else; and one row redrawn at a time (refreshrow)
// per row. Prints the medians, the ratio of the rebuild to the floor and
// the peak memory of the process.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_select.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

constexpr qint64 kUnit = 3;
const char* const kSelect =
    "syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,glf,lr,zcf,rgf*gcl,clf*gcl,jxf*gcl,zcf*gcl,xhgg,zc,sh,sbf,"
    "note,glf*gcl,lr*gcl,zl,zlhj,jcxs,jctz,grs,zj,id1,id";

// A priced unit of exactly `rows` rows of sheet 1, in sheet order by syid.
void fillUnit(db::Database& d, int rows) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    qint64 id = 1;
    int made = 0;
    auto add = [&](const char* lb, int delb, int lbid, qint64 parent, double gcl, double dj, const QString& code,
                   const char* name, const char* unit) {
        const qint64 me = id++;
        const double k = 1.0 + double(me % 13) * 0.07;
        d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, dj, hj, rgf, clf, "
                                 "jxf, glf, lr, zcf, zc, sbf, fy, deh, mc, dw, zj, zjid, jsgs) "
                                 "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '1', ?, ?, ?, '1', "
                                 "1, ?)"),
                  {me, kUnit, me, lbid, parent, QString::fromUtf8(lb), delb, gcl, dj, gcl * dj, 35.7 * k, 120.25 * k,
                   8.4 * k, 6.6 * k, 4.4 * k, lbid == 3 ? 95.0 * k : 0.0, lbid == 3 ? 95.0 : 0.0, code,
                   QString::fromUtf8(name), QString::fromUtf8(unit),
                   lbid == 2 ? QVariant(QStringLiteral("%1*1").arg(gcl)) : QVariant()});
        ++made;
        return me;
    };
    for (int dv = 0; made < rows; ++dv) {
        const qint64 division = add("分部", 1, 0, 0, 1, 0, QString(), "分部工程", "");
        for (int b = 0; b < 25 && made < rows; ++b) {
            const qint64 bill =
                add("清单", 2, 1, division, 10 + b % 9, 310.55, QStringLiteral("0101010%1").arg(b, 2, 10, QLatin1Char('0')),
                    "挖一般土方", "m3");
            for (int i = 0; i < 18 && made < rows; ++i) {
                const qint64 item = add("子目", 3, 2, bill, 1.0 + i % 50 * 0.25, 188.31 + i,
                                        QStringLiteral("A1-%1").arg(i + 1), "人工挖土方", "100m3");
                if (i % 6 == 0 && made < rows) add("主材", 4, 3, item, 1.02, 95, QStringLiteral("zc01"), "面砖", "m2");
            }
        }
    }
    tx.commit();
}

struct Unit {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    explicit Unit(int rows) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        fillUnit(*session.projectdb, rows);
        session.curunit = kUnit;
        session.cursheet = 1;
        session.sheetfieldlists[0] = QString::fromLatin1(kSelect);
        // The money columns a heading row shows empty: dj, hj, rgf, clf, jxf, glf, lr, zcf.
        session.sheetfieldmap[0] = {9, 10, 11, 12, 13, 14, 15, 16};
        // Main-material and equipment rows in plain colours: the system
        // colours of the defaults need a GUI application's palette.
        app::appstate().rowcolours[6] = 0x0000C0;
        app::appstate().rowcolours[7] = 0x008000;
    }
};

Unit& unit(int rows) {
    static std::map<int, std::unique_ptr<Unit>> units;
    auto& u = units[rows];
    if (!u) u = std::make_unique<Unit>(rows);
    return *u;
}

double millisecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::map<std::string, std::vector<double>> samples;
std::vector<double> ratios;

QString plainCell(sqlite3_stmt* st, int k) {
    switch (sqlite3_column_type(st, k)) {
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(st, k));
        case SQLITE_FLOAT:
            return num::plainText(sqlite3_column_double(st, k));
        case SQLITE_NULL:
            return {};
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k)),
                                     sqlite3_column_bytes(st, k));
    }
}

// The floor: one prepared query over the unit's sheet in sheet order, each
// row's cells written into a GridData as text. Returns milliseconds.
double floorRun(Unit& u, int rows) {
    db::Database& d = *u.session.projectdb;
    const sheet::SheetSelect select = sheet::compileselect(d, QString::fromLatin1(kSelect));
    const QByteArray sql = (QStringLiteral("SELECT ") + select.sql.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM tjb WHERE glid = ? AND bg = 1 ORDER BY syid"))
                               .toUtf8();
    grid::GridData g;
    const double ms = millisecondsOf([&] {
        g.setRowCount(2);
        g.setFixedRows(2);
        g.setColCount(select.size() + 1);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.handle(), sql.constData(), int(sql.size()), &st, nullptr);
        sqlite3_bind_int64(st, 1, kUnit);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int row = g.appendRow();
            for (int k = 0; k < n; ++k) g.setText(row, k + 1, plainCell(st, k));
        }
        sqlite3_finalize(st);
    });
    return g.rowCount() == rows + 2 ? ms : -1;
}

// Each iteration loads the sheet; on the 10,000-row unit the floor runs
// right after, so that both meet the same load of a shared machine, and
// the ratio is taken per pair.
void BM_LoadSheet(benchmark::State& state) {
    const int rows = int(state.range(0));
    Unit& u = unit(rows);
    for (auto _ : state) {
        grid::GridData g;
        const double ms = millisecondsOf([&] { sheet::loadsheet(u.session, g, 1, 0); });
        if (g.rowCount() != rows + 2) state.SkipWithError("the sheet did not load every row");
        samples["loadsheet_" + std::to_string(rows)].push_back(ms);
        if (rows != 10000) continue;
        state.PauseTiming();
        const double floor = floorRun(u, rows);
        if (floor <= 0) state.SkipWithError("the floor did not read every row");
        samples["loadsheet_floor_10000"].push_back(floor);
        ratios.push_back(ms / floor);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LoadSheet)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(7);

// The in-place refresh the roll-up ends with, on a loaded sheet.
void BM_RefreshSheet(benchmark::State& state) {
    Unit& u = unit(10000);
    grid::GridData g;
    sheet::loadsheet(u.session, g, 1, 0);
    for (auto _ : state)
        samples["loadsheet_refresh_10000"].push_back(millisecondsOf([&] { sheet::loadsheet(u.session, g, 1, 2); }));
}
BENCHMARK(BM_RefreshSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

// One row redrawn after an edit (refreshrow), 2,000 rows of a loaded sheet
// one after another as an import or typed entries redraw them; each
// iteration's figure is the time per row in microseconds.
void BM_RefreshRow(benchmark::State& state) {
    Unit& u = unit(10000);
    grid::GridData g;
    sheet::loadsheet(u.session, g, 1, 0);
    constexpr int kRedrawn = 2000;
    for (auto _ : state) {
        const double ms = millisecondsOf([&] {
            for (int r = 2; r < 2 + kRedrawn; ++r) {
                int at = r;
                sheet::refreshrow(u.session, g, at, g.text(r, g.colCount() - 1).toLongLong());
            }
        });
        samples["refreshrow_per_row_us"].push_back(ms * 1000.0 / kRedrawn);
    }
}
BENCHMARK(BM_RefreshRow)->Unit(benchmark::kMillisecond)->Iterations(9);

// Printed after the others have run (registered last, so it runs last).
void BM_LoadSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(samples.size());
    for (const auto& [name, v] : samples) {
        if (name.ends_with("_us"))
            std::printf("metric %s %.3f us\n", name.c_str(), median(v));
        else
            std::printf("metric %s_ms %.3f ms\n", name.c_str(), median(v));
    }
    std::printf("metric loadsheet_ratio %.3f x\n", median(ratios));
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("metric loadsheet_peak_rss_mb %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
    std::fflush(stdout);
}
BENCHMARK(BM_LoadSummary)->Iterations(1);

}  // namespace
