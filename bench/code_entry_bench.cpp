// Entering a quota code into a new row in the middle of a large sheet: a
// generated unit of priced rows (divisions, bills, quota items of eight
// resources each) on disk, the sheet loaded in its grid. One iteration puts
// the cursor on a bill in the middle of the sheet, inserts a quota row under
// it and enters a demo quota code through the calls the sheet makes:
// insertion, fill, composition, pricing, short roll-up of the parents and
// the refresh of the changed grid rows. Run on 10,000 and 1,000 rows; the
// median of each is printed. The cost should not grow with the sheet.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "demo_fee_program.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/code_entry.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"

using namespace gj;

namespace {

constexpr qint64 kUnit = 3;
constexpr int kItemsPerBill = 18, kBillsPerDivision = 25;

struct Res {
    const char* cjid;
    int cjlb;
    double dedj, shl;
    const char* dw;
    const char* mc;
};
// The demo quota's composition (演示 data), also used by the generated items.
const Res kResources[] = {
    {"000101", 1, 92.0, 0.85, "工日", "普工"},     {"000102", 1, 138.0, 0.12, "工日", "一般技工"},
    {"040101", 2, 310.0, 0.12, "t", "水泥"},       {"040201", 2, 58.0, 0.5, "m3", "中砂"},
    {"020501", 2, 4.5, 1.1, "m3", "水"},           {"402001", 4, 206.99, 0.2, "m3", "水泥砂浆"},
    {"302002", 3, 164.74, 0.03, "台班", "灰浆搅拌机"}, {"070101", 2, 0.0, 1.5, "%", "其他材料"},
};

void fillProject(db::Database& d, int rows) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    bench::writedemofeeprogram(d, kUnit);
    d.execute("INSERT INTO fylist (id, lb, mc, zj, glid) VALUES (1, 1, '分部分项工程', 'jzzj', ?)", {kUnit});
    for (const Res& r : kResources)
        d.execute("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb) VALUES (?, ?, ?, ?, ?, ?)",
                  {r.cjid, r.mc, r.dw, r.dedj, r.dedj * 1.08, r.cjlb});
    const int divisions = std::max(1, rows / (kBillsPerDivision * (kItemsPerBill + 1)));
    qint64 id = 1;
    int syid = 1, bills = 0;
    for (int dv = 0; dv < divisions; ++dv) {
        const qint64 division = id++;
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, zj, fy, zjid) "
                  "VALUES (?, ?, 1, ?, 0, '分部', 1, 1, 0, '1', '1', 1)",
                  {division, kUnit, syid++});
        for (int b = 0; b < kBillsPerDivision; ++b) {
            const qint64 bill = id++;
            ++bills;
            d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dw, dwxs, fy, deh, id1, zjid, mc) "
                      "VALUES (?, ?, 1, ?, 1, '清单', 2, ?, 'm3', ?, '1', ?, ?, 1, '清单项目')",
                      {bill, kUnit, syid++, 1.0 + b % 9, division,
                       QStringLiteral("010101%1").arg(bills, 6, 10, QLatin1Char('0')), bills});
            for (int i = 0; i < kItemsPerBill; ++i) {
                const qint64 item = id++;
                const double gcl = 1.0 + i % 50 * 0.25;
                d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dj, hj, dwxs, zj, zjid, fy, deh, "
                          "debh, mc, dw, id1) VALUES (?, ?, 1, ?, 2, '子目', 3, ?, 100, ?, ?, '1', 1, '1', 'A1-1', "
                          "'A1-1', '演示子目', '10m3', ?)",
                          {item, kUnit, syid++, gcl, 100 * gcl, bill, bills});
                for (const Res& r : kResources)
                    d.execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                              "VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1, ?)",
                              {item, r.cjid, r.mc, r.dw, r.dedj, r.dedj * 1.08, r.shl, r.cjlb});
            }
        }
    }
    tx.commit();
}

// A demo quota library of one chapter: the quota 演示 A1-1 and its parts.
void fillLibrary(db::Database& lib) {
    lib.executeScript(
        "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100), dw Text(20), dergf Double, declf Double, "
        "dejxf Double, ylglf Double, elglf Double, slglf Double, zj Text(20));"
        "CREATE TABLE decjb (id INTEGER PRIMARY KEY AUTOINCREMENT, deh Text(20), cjid Text(20), sl Double, flag Integer);"
        "CREATE TABLE cjb (cjid Text(20), mc Text(100), xhgg Text(100), dw Text(20), dedj Double, scdj Double, "
        "sc YesNo Integer, cjlb Short Integer);"
        "CREATE TABLE cjphb (id INTEGER PRIMARY KEY AUTOINCREMENT, phid Text(20), cjid Text(20), sl Double);"
        "CREATE TABLE hsxx (id Long Integer, zmid Long Integer, hslb Integer, tsxx Text(100), hsnr Memo);"
        "INSERT INTO deb VALUES (1, 'A1-1', '演示 砖基础 水泥砂浆M5.0', '10m3', 100, 260, 5, 30, 25, 20, 'Ajzzj');");
    for (const Res& r : kResources) {
        lib.execute("INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('A1-1', ?, ?, 0)", {r.cjid, r.shl});
        lib.execute("INSERT INTO cjb VALUES (?, ?, '', ?, ?, ?, 0, ?)", {r.cjid, r.mc, r.dw, r.dedj, r.dedj, r.cjlb});
    }
    lib.execute("INSERT INTO cjphb (phid, cjid, sl) VALUES ('402001', '040101', 0.3)");
    lib.execute("INSERT INTO cjphb (phid, cjid, sl) VALUES ('402001', '040201', 1.1)");
}

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    std::vector<qint64> billrows;  // tjb ids of the bills, in sheet order
    explicit Fixture(int rows) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        fillProject(*session.projectdb, rows);
        auto lib = std::make_unique<db::Database>();
        lib->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::Create);
        fillLibrary(*lib);
        lib->close();
        session.libraries.quotalibdb = std::make_unique<db::Database>();
        session.libraries.quotalibdb->open(dir.filePath(QStringLiteral("演示.dde")), db::OpenMode::ReadOnly);
        session.libraries.quotalibpath = dir.filePath(QStringLiteral("演示.dde"));
        session.libraries.quotalibname = QStringLiteral("演示");
        session.curunit = kUnit;
        session.cursheet = 1;
        session.optionflags[36] = -1;
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = *session.window.mstj(1);
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
        for (db::Recordset r = session.projectdb->query("SELECT id FROM tjb WHERE lb = '清单' ORDER BY syid"); !r.eof();
             r.moveNext())
            billrows.push_back(r.field(0).toLongLong());
    }
    // One entry; returns milliseconds, or a negative value when it failed.
    double enter(int n) {
        grid::GridData& g = *session.window.mstj(1);
        const qint64 bill = billrows[billrows.size() / 2 + size_t(n) % 7];
        const int row = g.findRow(QString::number(bill), 2, g.colCount() - 1);
        g.setCurrentCell(row, 2);
        const auto t0 = std::chrono::steady_clock::now();
        const int newrow = sheet::insertrow(session, sheet::kKindQuota, 1);
        if (newrow <= 0) return -1;
        QString code = QStringLiteral("A1-1");
        const sheet::CodeEntryResult r = sheet::fillrowfromcode(session, 3, 1, code, false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return r.outcome == sheet::CodeEntryOutcome::Filled ? ms : -1;
    }
};

std::map<int, double> medians;

void BM_CodeEntry(benchmark::State& state) {
    const int rows = int(state.range(0));
    Fixture f(rows);
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const double ms = f.enter(n++);
        if (ms < 0) {
            state.SkipWithError("the entry did not fill the row");
            return;
        }
        samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    medians[rows] = samples.empty() ? 0 : samples[samples.size() / 2];
    state.counters["median_ms"] = medians[rows];
}
BENCHMARK(BM_CodeEntry)->Arg(1000)->Arg(10000)->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_CodeEntrySummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(medians.size());
    for (const auto& [rows, ms] : medians) std::printf("metric code_entry_median_%d_rows_ms %.3f ms\n", rows, ms);
    std::fflush(stdout);
}
BENCHMARK(BM_CodeEntrySummary)->Iterations(1);

}  // namespace
