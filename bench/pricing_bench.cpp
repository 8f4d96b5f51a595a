// Row pricing: 10,000 quota rows of one unit, each with eight resources,
// priced by an eleven-column sub-item fee program (direct cost, management
// fee and profit at rates, tax, total, unit price, adjustment) through the
// pure pricing function (rows already in memory) and through pricerow
// (read, price and write each row), on a project file in a temporary folder.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "calc/fee_program.h"
#include "calc/price_row.h"
#include "calc/row_pricing.h"
#include "demo_fee_program.h"
#include "platform/db/database.h"
#include "project/project_schema.h"
#include "project/project_session.h"

using namespace gj;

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

// As the roll-up runs it: every row of the sheet inside one transaction.
void BM_PricerowInOneTransaction(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        db::Transaction tx(*f.session.projectdb);
        for (int i = 0; i < kRows; ++i) calc::pricerow(f.session, 100 + i, 1);
        tx.commit();
    }
    state.counters["rows"] = kRows;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PricerowInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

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

}  // namespace
