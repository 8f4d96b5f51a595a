// Merging repeated quota rows and the chapter sort of a generated unit of
// about 10,000 rows (10 divisions of 50 bills with 19 quota items each,
// every item with four resources, a conversion and a quantity line). The
// items repeat five names, each with its own code, all through the unit,
// so most items are absorbed (a row takes up to 21 rows of its name); the
// bills' library codes spread over 17 chapters. Each figure is one command on a freshly made unit, roll-up,
// grid and reload included.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include "calc/rollup.h"
#include "demo_fee_program.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/row_order.h"
#include "sheet/sheet_loader.h"

using namespace gj;

namespace {

constexpr qint64 kUnit = 3;
constexpr int kBillsPerDivision = 50, kItemsPerBill = 19;

// Every question is answered Yes.
class YesPrompter : public ui::Prompter {
public:
    ui::Answer prompt(ui::Style, const QString&, const QString&) override { return ui::Answer::Yes; }
};

void fillProject(db::Database& d, int divisions) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    bench::writedemofeeprogram(d, kUnit);
    for (const char* code : {"00001", "04001", "99001", "zc01"})
        d.execute("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES (?, ?, 10, 10, 1)", {code, code});
    qint64 id = 1;
    int syid = 1;
    const qint64 top = id++;
    d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs) VALUES (?, ?, 1, ?, 0, '工程', 0, 1, 0)",
              {top, kUnit, syid++});
    for (int dv = 0; dv < divisions; ++dv) {
        const qint64 division = id++;
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, zj, fy) "
                  "VALUES (?, ?, 1, ?, 1, '分部', 1, 1, ?, '1', '1')",
                  {division, kUnit, syid++, top});
        for (int b = 0; b < kBillsPerDivision; ++b) {
            const qint64 bill = id++;
            d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, fy, deh, debh) "
                      "VALUES (?, ?, 1, ?, 2, '清单', 2, ?, ?, '1', ?, ?)",
                      {bill, kUnit, syid++, 1.0 + b % 9, division,
                       QStringLiteral("010101001%1").arg(dv * kBillsPerDivision + b + 1, 3, 10, QLatin1Char('0')),
                       QStringLiteral("01%1").arg(1 + (dv * 7 + b) % 17, 2, 10, QLatin1Char('0')) + QStringLiteral("01001")});
            for (int i = 0; i < kItemsPerBill; ++i) {
                const qint64 item = id++;
                d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dj, hj, dwxs, zj, zjid, fy, mc, deh, dw) "
                          "VALUES (?, ?, 1, ?, 3, '子目', 3, ?, 0, 0, ?, '1', 0, '1', ?, ?, 'm3')",
                          {item, kUnit, syid++, 1.0 + i % 50 * 0.25, bill, QStringLiteral("子目%1").arg(i % 5),
                           QStringLiteral("A1-%1").arg(i % 5)});
                const struct {
                    const char* cjid;
                    int cjlb;
                    double price, shl;
                } res[] = {{"00001", 1, 42.0, 0.85}, {"04001", 2, 310.0, 0.12}, {"99001", 3, 520.0, 0.03}, {"zc01", 5, 95.0, 1.02}};
                for (const auto& r : res)
                    d.execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                              "VALUES (?, 1, ?, ?, 'm3', ?, ?, ?, 1, ?)",
                              {item, r.cjid, r.cjid, r.price, r.price * 1.08, r.shl, r.cjlb});
                d.execute("INSERT INTO hsb (id, lb, nr) VALUES (?, 0, '1.1')", {item});
                d.execute("INSERT INTO gcl (id, row, gs, gcl) VALUES (?, 1, '2', 2)", {item});
            }
        }
    }
    tx.commit();
}

struct Unit {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    explicit Unit(int divisions) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        fillProject(*session.projectdb, divisions);
        session.curunit = kUnit;
        session.cursheet = 1;
        session.curgrid = 1;
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = grid();
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
        calc::rollupsheet(session, 1);
    }
    grid::GridData& grid() { return *session.window.mstj(1); }
    int rowof(qint64 id) { return grid().findRow(QString::number(id), 2, grid().colCount() - 1); }
    // Division k (0-based): its row id, and the last row id of its block.
    static qint64 division(int k) { return 2 + qint64(k) * (1 + kBillsPerDivision * (1 + kItemsPerBill)); }
    static qint64 blockend(int k) { return division(k) + kBillsPerDivision * (1 + kItemsPerBill); }
};

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Merge10000(benchmark::State& state) {
    auto previous = ui::setPrompter(std::make_unique<YesPrompter>());
    for (auto _ : state) {
        Unit u(10);
        const int before = u.grid().rowCount();
        const auto t0 = std::chrono::steady_clock::now();
        const int absorbed = sheet::mergequotarows(u.session);
        state.SetIterationTime(seconds(t0));
        state.counters["rows"] = before;
        state.counters["absorbed"] = absorbed;
    }
    ui::setPrompter(std::move(previous));
}

void BM_SortByChapter10000(benchmark::State& state) {
    auto previous = ui::setPrompter(std::make_unique<YesPrompter>());
    for (auto _ : state) {
        Unit u(10);
        const auto t0 = std::chrono::steady_clock::now();
        sheet::sortbychapter(u.session);
        state.SetIterationTime(seconds(t0));
        state.counters["divisions"] =
            u.session.projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '分部'")).toInt();
    }
    ui::setPrompter(std::move(previous));
}

BENCHMARK(BM_Merge10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByChapter10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
