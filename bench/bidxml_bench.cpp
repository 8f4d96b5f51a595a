// The bid-evaluation export of a generated unit of about 10,000 rows (bills
// of 18 quota items with eight resources each) on disk: the three documents
// made one by one and written to a file as the export writes them, then the
// whole export with its files synced and put in place.
// Prints the median times and, as the floor, one read of every row of the
// unit with its resource rows.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "exchange/bidxml/bid_document.h"
#include "exchange/bidxml/bid_export.h"
#include "exchange/bidxml/bid_values.h"
#include "exchange/bidxml/price_analysis.h"
#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"

using namespace gj;

namespace {

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    Fixture() {
        session.projectdb = std::make_unique<db::Database>();
        db::Database& d = *session.projectdb;
        d.open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        bench::fillProject(d, 10000);
        d.execute("INSERT INTO gcgl (stid, syid, mc, lb, zj) VALUES (1, '001', '项目', NULL, 1), (2, '001001', '单项', NULL, 1), "
                  "(?, '001001001', '单位', '工程量清单计价', 1)",
                  {bench::kUnit});
        d.execute("INSERT INTO rcj1 (glid, cjid, shl) SELECT ?, h.cjid, sum(t.gcl * h.shl) FROM tjb t JOIN hlb h "
                  "ON h.id = t.id GROUP BY h.cjid",
                  {bench::kUnit});
        session.projectpath = dir.filePath(QStringLiteral("演示.vxqd"));
        session.curunit = bench::kUnit;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Writes a document to a file of the fixture's folder; its size in bytes.
qint64 written(Fixture& f, const exchange::XmlElement& document) {
    QFile file(f.dir.filePath(QStringLiteral("document.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !exchange::writexml(document, file)) return -1;
    file.close();
    return file.size();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<double> mainRuns, itemRuns, normRuns, exportRuns, floorRuns;

void BM_BidDocuments(benchmark::State& state) {
    Fixture& f = fixture();
    db::Database& d = *f.session.projectdb;
    const exchange::AnalysisSettings settings{QStringLiteral("一类"), QStringLiteral("0.00")};
    for (auto _ : state) {
        db::Transaction reading(d);
        const exchange::BidResources res(d);
        const exchange::BidTree tree = exchange::readbidtree(d);
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(written(f, exchange::biddocument(d, res, tree)));
        mainRuns.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(written(f, exchange::itemanalysis(d, res, tree, settings)));
        itemRuns.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(written(f, exchange::normanalysis(d, res, tree, settings)));
        normRuns.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        double total = 0;
        for (db::Recordset rs = d.query("SELECT t.id, t.mc, t.gcl, t.dj, t.hj, h.cjid, h.shl * h.xs FROM tjb t "
                                        "LEFT JOIN hlb h ON h.id = t.id WHERE t.glid = ? ORDER BY t.syid",
                                        {bench::kUnit});
             !rs.eof(); rs.moveNext())
            total += rs.field(2).toDouble();
        benchmark::DoNotOptimize(total);
        floorRuns.push_back(seconds(t0));
        reading.rollback();
    }
}
BENCHMARK(BM_BidDocuments)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BidExport(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const exchange::BidExportResult r = exchange::exportbidfiles(f.session, f.dir.path());
        exportRuns.push_back(seconds(t0));
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
    }
}
BENCHMARK(BM_BidExport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BidMetrics(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(exportRuns.size());
    std::printf("metric bidxml_main_ms %.3f ms\n", median(mainRuns) * 1000);
    std::printf("metric bidxml_items_ms %.3f ms\n", median(itemRuns) * 1000);
    std::printf("metric bidxml_rows_ms %.3f ms\n", median(normRuns) * 1000);
    std::printf("metric bidxml_export_ms %.3f ms\n", median(exportRuns) * 1000);
    std::printf("metric bidxml_floor_ms %.3f ms\n", median(floorRuns) * 1000);
    std::printf("metric bidxml_ratio %.3f x\n", median(exportRuns) / median(floorRuns));
    std::fflush(stdout);
}
BENCHMARK(BM_BidMetrics)->Iterations(1);

}  // namespace
