// Small files made to cost much, through the readers that meet them: each
// must be refused or read within a second.
//  - an 8 KB SQLite file whose table has a column computed as zeroblob(400 MB)
//    for each of its rows, opened as another program's database;
//  - a query typed over a 60-row table that joins it with itself four times;
//  - a Jet database of 274 KB whose catalogue holds a property blob with a
//    record stating no length (the Jet library walked it for ever), opened
//    as the spreadsheet import opens a database and every table read;
//  - a workbook of 154 KB whose two sheets unpack to 50 MB of blanks each,
//    every sheet read as the spreadsheet import reads it.
// Prints each reader's time (ms) as a metric line, and for the last two the
// peak memory while it reads (MB).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "exchange/spreadsheet/import_sources.h"
#include "platform/db/table_source.h"
#include "resident_memory.h"

using namespace gj;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString written(const QString& name, const QByteArray& bytes) {
    const QString path = folder().filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

const QString& computedcolumnfile() {
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("计算列.mdb"));
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(p).constData(), &h);
        sqlite3_exec(h,
                     "CREATE TABLE DEB (bh TEXT, mc TEXT, big BLOB GENERATED ALWAYS AS (zeroblob(400000000)) VIRTUAL);"
                     "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40) "
                     "INSERT INTO DEB (bh, mc) SELECT 'A1-' || k, 'item' FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(h);
        return p;
    }();
    return path;
}

void BM_ComputedColumnDatabase(benchmark::State& state) {
    for (auto _ : state) {
        try {
            auto source = db::TableSource::open(computedcolumnfile());
            benchmark::DoNotOptimize(source->read(QStringLiteral("DEB")).rowCount());
        } catch (const db::DbError&) {
        }
    }
}
BENCHMARK(BM_ComputedColumnDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypedQueryJoiningATableFourTimes(benchmark::State& state) {
    static const QString csv = [] {
        QByteArray text = "code,name\n";
        for (int k = 1; k <= 60; ++k) text += "A" + QByteArray::number(k) + ",item\n";
        return written(QStringLiteral("items.csv"), text);
    }();
    auto source = exchange::DataSource::open(csv);
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(
            source->run(QStringLiteral("SELECT * FROM items a, items b, items c, items d"), &error).has_value());
    }
}
BENCHMARK(BM_TypedQueryJoiningATableFourTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reads every table of a fixture the way the spreadsheet import does
// (a database through opendb, a workbook through its source), on a copy;
// prints its time and peak memory.
void readallof(benchmark::State& state, const QString& fixture, const char* metric) {
    const QString path = folder().filePath(QFileInfo(fixture).fileName());
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(GUJIA_BENCH_FIXTURES_DIR "/") + fixture, path)) {
        state.SkipWithError("fixture missing");
        return;
    }
    double ms = 0;
    long peak = 0;
    for (auto _ : state) {
        const long before = benchmemory::residentkb("VmRSS:");
        benchmemory::resetpeak();
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<exchange::DataSource> source =
            path.endsWith(QLatin1String(".mdb")) ? exchange::opendb(path, {}).source : exchange::DataSource::open(path);
        if (source)
            for (const QString& t : source->tables()) benchmark::DoNotOptimize(source->read(t).has_value());
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        peak = benchmemory::residentkb("VmHWM:") - before;
    }
    std::printf("metric %s_ms %.1f ms\n", metric, ms);
    std::printf("metric %s_peak_mb %.1f MB\n", metric, double(peak) / 1024);
    std::fflush(stdout);
}

void BM_JetCatalogueWithAnEndlessPropertyBlob(benchmark::State& state) {
    readallof(state, QStringLiteral("jet/catalogue_properties_unbounded.mdb"), "jet_endless_property_blob");
}
BENCHMARK(BM_JetCatalogueWithAnEndlessPropertyBlob)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WorkbookPackedAThousandToOne(benchmark::State& state) {
    readallof(state, QStringLiteral("workbook/parts_packed_a_thousand_to_one.xlsx"), "xlsx_packed_a_thousand_to_one");
}
BENCHMARK(BM_WorkbookPackedAThousandToOne)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
