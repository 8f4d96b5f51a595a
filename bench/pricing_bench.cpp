// Row pricing: 10,000 quota rows of one unit, each with eight resources,
// priced by an eleven-column sub-item fee program (direct cost, management
// fee and profit at rates, tax, total, unit price, adjustment) through the
// pure pricing function (rows already in memory) and through pricerow
// (read, price and write each row), on a project file in a temporary folder.
// The floor, measured in the same run: the same rows and their resources
// read and the same priced columns written back with plain prepared
// statements in one transaction, without any pricing. Every row of the
// unit is repriced in one run (pricerows) and row by row (pricerow). Prints
// the median times, the median ratios to the floor and the peak memory of
// the process.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "calc/fee_program.h"
#include "calc/price_row.h"
#include "calc/row_pricing.h"
#include "calc/tjb_fields.h"
#include "demo_fee_program.h"
#include "platform/db/database.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

constexpr int kRows = 10000;
constexpr qint64 kUnit = 3;

void fillProject(db::Database& d) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    bench::writedemofeeprogram(d, kUnit, true);
    d.execute(
        "INSERT INTO tjb (id, glid, bg, syid, lb, delb, zj, jcxs, dwxs) VALUES (1, ?, 1, 1, '分部', 1, '1', "
        "2, 0)",
        {kUnit});
    for (int i = 0; i < kRows; ++i) {
        const qint64 id = 100 + i;
        d.execute(
            "INSERT INTO tjb (id, glid, bg, syid, lb, delb, gcl, dj, hj, dwxs, zj, check1) "
            "VALUES (?, ?, 1, ?, '子目', 3, ?, 0, 0, 1, '1', ?)",
            {id, kUnit, i + 2, 1.0 + i % 50 * 0.25, i % 3 == 0 ? -1 : 0});
        const double k = 1.0 + i % 7 * 0.1;
        const struct {
            const char* cjid;
            int cjlb;
            double dedj, shl;
            const char* dw;
            const char* mc;
        } res[] = {
            {"00001", 1, 42.0, 0.85 * k, "工日", "综合工日"},
            {"04001", 2, 310.0, 0.12, "t", "水泥"},
            {"04002", 2, 58.0, 0.5 * k, "m3", "中砂"},
            {"04003", 2, 3.2, 1.1, "m3", "水"},
            {"05001", 4, 210.0, 0.2, "m3", "砂浆"},
            {"99001", 3, 520.0, 0.03 * k, "台班", "搅拌机"},
            {"QTF", 2, 0.0, 1.5, "%", "其他费用"},
            {"zc01", 5, 95.0, 1.02, "m2", "面砖"},
        };
        for (const auto& r : res)
            d.execute(
                "INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, note) "
                "VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
                {id, r.cjid, r.mc, r.dw, r.dedj, r.dedj * 1.08, r.shl, r.cjlb,
                 i % 11 == 0 && r.cjlb == 5 ? QVariant("甲供材") : QVariant()});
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
        calc::composefeeformulas(session);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_PriceRowValues(benchmark::State& state) {
    Fixture& f = fixture();
    const auto& fields = f.session.feeformulas.storedFields();
    std::vector<calc::PricingRow> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back(*calc::readpricingrow(*f.session.projectdb, 100 + i, fields));
    const calc::PricingSettings settings = calc::pricingsettings(f.session, 1);
    for (auto _ : state) {
        for (calc::PricingRow& r : rows) {
            calc::PricingResult out =
                calc::priceRowValues(r, f.session.feeformulas, f.session.divisionrates, settings);
            benchmark::DoNotOptimize(out);
        }
    }
    state.counters["rows"] = kRows;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PriceRowValues)->Unit(benchmark::kMillisecond);

// The floor: per row, the row's fields and its resources read and the
// columns pricing writes (and the prices of its percentage resources)
// written back as read, with statements prepared once, in one transaction.
double floorRun(Fixture& f) {
    db::Database& d = *f.session.projectdb;
    const std::vector<int>& fields = f.session.feeformulas.storedFields();
    const QStringList& names = calc::TjbFields::quotednames();
    // The columns pricing writes on these rows, from one priced row.
    std::vector<int> written;
    {
        calc::PricingRow row = *calc::readpricingrow(d, 100, fields);
        const calc::PricingResult r =
            calc::priceRowValues(row, f.session.feeformulas, f.session.divisionrates, calc::pricingsettings(f.session, 1));
        for (int k : fields)
            if (r.changed[size_t(k)]) written.push_back(k);
    }
    QString read = QStringLiteral("SELECT lb, fy, zj");
    for (int k : fields) read += QStringLiteral(", ") + names.at(k);
    read += QStringLiteral(" FROM tjb WHERE id = ?");
    QString write = QStringLiteral("UPDATE tjb SET ");
    for (size_t i = 0; i < written.size(); ++i)
        write += (i ? QStringLiteral(", ") : QString()) + names.at(written[i]) + QStringLiteral(" = ?");
    write += QStringLiteral(" WHERE id = ?");
    const QByteArray sqls[] = {read.toUtf8(),
                               QByteArrayLiteral("SELECT cjid, mc, dw, note, dedj, scdj, shl, xs, cjlb FROM hlb "
                                                 "WHERE id = ? ORDER BY stid"),
                               write.toUtf8(),
                               QByteArrayLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjid = ?")};
    // Where each written column sits in the row read.
    std::vector<int> at;
    for (int k : written) at.push_back(3 + int(std::find(fields.begin(), fields.end(), k) - fields.begin()));

    const auto t0 = std::chrono::steady_clock::now();
    db::Transaction tx(d);
    sqlite3_stmt* st[4] = {};
    for (int i = 0; i < 4; ++i) sqlite3_prepare_v2(d.handle(), sqls[i].constData(), -1, &st[i], nullptr);
    for (int i = 0; i < kRows; ++i) {
        const qint64 id = 100 + i;
        sqlite3_bind_int64(st[0], 1, id);
        sqlite3_step(st[0]);
        const QString lb = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st[0], 0)));
        std::vector<double> values(fields.size() + 3);
        for (size_t k = 3; k < values.size(); ++k) values[k] = sqlite3_column_double(st[0], int(k));
        sqlite3_bind_int64(st[1], 1, id);
        QString percentCode;
        double dedj = 0, scdj = 0;
        while (sqlite3_step(st[1]) == SQLITE_ROW) {
            if (sqlite3_column_bytes(st[1], 2) == 1 && sqlite3_column_text(st[1], 2)[0] == '%') {
                percentCode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st[1], 0)));
                dedj = sqlite3_column_double(st[1], 4);
                scdj = sqlite3_column_double(st[1], 5);
            }
        }
        for (size_t k = 0; k < at.size(); ++k) sqlite3_bind_double(st[2], int(k) + 1, values[size_t(at[k])]);
        sqlite3_bind_int64(st[2], int(at.size()) + 1, id);
        sqlite3_step(st[2]);
        if (!percentCode.isEmpty()) {
            const QByteArray code = percentCode.toUtf8();
            sqlite3_bind_double(st[3], 1, dedj);
            sqlite3_bind_double(st[3], 2, scdj);
            sqlite3_bind_int64(st[3], 3, id);
            sqlite3_bind_text(st[3], 4, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_step(st[3]);
        }
        for (sqlite3_stmt* s : st) sqlite3_reset(s);
        benchmark::DoNotOptimize(lb);
    }
    for (sqlite3_stmt* s : st) sqlite3_finalize(s);
    tx.commit();
    return seconds(t0);
}

std::vector<double> floorRuns, repriceRuns, rowByRowRuns, repriceRatios, rowByRowRatios;

// Each iteration, so that all three meet the same load of a shared
// machine: the floor; every row of the unit repriced in one run
// (pricerows); every row priced row by row as edits price them, inside
// one transaction. The ratios are taken per iteration.
void BM_RepriceAgainstFloor(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<qint64> ids;
    for (int i = 0; i < kRows; ++i) ids.push_back(100 + i);
    for (auto _ : state) {
        floorRuns.push_back(floorRun(f));

        auto t0 = std::chrono::steady_clock::now();
        calc::pricerows(f.session, ids, 1);
        repriceRuns.push_back(seconds(t0));

        t0 = std::chrono::steady_clock::now();
        db::Transaction tx(*f.session.projectdb);
        for (qint64 id : ids) calc::pricerow(f.session, id, 1);
        tx.commit();
        rowByRowRuns.push_back(seconds(t0));

        repriceRatios.push_back(repriceRuns.back() / floorRuns.back());
        rowByRowRatios.push_back(rowByRowRuns.back() / floorRuns.back());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RepriceAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

// One edit: one row priced and committed on its own.
void BM_PricerowOneRowCommitted(benchmark::State& state) {
    Fixture& f = fixture();
    int i = 0;
    for (auto _ : state) {
        calc::pricerow(f.session, 100 + i, 1);
        i = (i + 1) % kRows;
    }
}
BENCHMARK(BM_PricerowOneRowCommitted)->Unit(benchmark::kMicrosecond);

void BM_Composefeeformulas(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) calc::composefeeformulas(f.session);
}
BENCHMARK(BM_Composefeeformulas)->Unit(benchmark::kMicrosecond);

// Printed after the others have run (registered last, so it runs last).
void BM_PricingSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(repriceRuns.size());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("metric pricing_floor_ms %.3f ms\n", median(floorRuns) * 1000);
    std::printf("metric pricing_reprice_unit_ms %.3f ms\n", median(repriceRuns) * 1000);
    std::printf("metric pricing_row_by_row_ms %.3f ms\n", median(rowByRowRuns) * 1000);
    std::printf("metric pricing_ratio %.3f x\n", median(repriceRatios));
    std::printf("metric pricing_row_by_row_ratio %.3f x\n", median(rowByRowRatios));
    std::printf("metric pricing_peak_rss_mb %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
    std::fflush(stdout);
}
BENCHMARK(BM_PricingSummary)->Iterations(1);

}  // namespace
