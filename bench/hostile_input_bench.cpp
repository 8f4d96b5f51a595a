// Small files made to cost much, through the readers that meet them: each
// must be refused or read within a second.
//  - an 8 KB SQLite file whose table has a column computed as zeroblob(400 MB)
//    for each of its rows, opened as another program's database;
//  - a query typed over a 60-row table that joins it with itself four times;
//  - a Jet database of 274 KB whose catalogue holds a property blob with a
//    record stating no length (the Jet library walked it for ever), opened
//    as the spreadsheet import opens a database and every table read;
//  - a workbook of 154 KB whose two sheets unpack to 50 MB of blanks each,
//    every sheet read as the spreadsheet import reads it;
//  - four workbooks through the import form's road (the first sheet read,
//    and loaded into the import grid, guessed and arranged when it reads):
//    one of 1 KB naming a cell A999999999, one of 295 KB naming a cell in
//    column ZZZ on each of 60,000 rows, one of 1 KB naming one cell at
//    XFD1048576, and one of 154 KB whose sheet parts break partway through
//    unpacking. Each is timed against a floor in the same run, in turn with
//    it: a sound workbook of its packed size through the same road (three
//    cells for the two of 1 KB; 60,000 rows of one cell in column A; a sheet
//    of real rows packed to 154 KB), read whole; and, inside the grid's
//    limits, a sheet of three cells whose last is P1048576 against a text
//    file of as many one-field lines.
// Prints each reader's time (ms) as a metric line, for the Jet file and the
// workbooks the peak memory while it reads (MB), and for the four workbooks
// the middle ratio to their floor and the line it must stay under.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "../tests/support/xlsx_cells_workbook.h"
#include "bench_clock.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/import_sources.h"
#include "platform/db/table_source.h"
#include "platform/grid/grid_data.h"
#include "reports/engine/xlsx_cells.h"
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

// A workbook's sheets through the import form's road, each as picking it
// takes it: read, and when it reads, loaded into the import grid, its
// columns guessed and its rows arranged. Whether a sheet was refused (with
// a message).
bool importroad(const QString& path) {
    QString error;
    const std::unique_ptr<exchange::DataSource> source = exchange::DataSource::open(path, &error);
    if (!source) return true;
    bool refused = false;
    for (const QString& name : source->tables()) {
        const auto table = source->read(name, &error);
        if (!table) {
            refused = true;
            continue;
        }
        grid::GridData g;
        exchange::loadworksheetgrid(g, *table);
        exchange::guesscolumns(g);
        exchange::arrangerows(g, false);
    }
    return refused;
}

// A sound workbook of the cells given, written by the program's writer.
QString soundworkbook(const QString& name, const QList<std::pair<QString, QString>>& cells) {
    const QString path = folder().filePath(name);
    test::writecells(path, QStringLiteral("S0"), cells);
    return path;
}

// A sound workbook of rows of real cells (a code, a name, a unit, a
// quantity) whose file is about `bytes` long.
QString soundrows(const QString& name, qint64 bytes) {
    QList<std::pair<QString, QString>> cells;
    QString path;
    for (int rows = 2000;; rows += rows / 2) {
        cells.clear();
        for (int r = 0; r < rows; ++r) {
            cells.append({reports::xlsxref(r, 0), QStringLiteral("A%1-%2").arg(r % 97 + 1).arg(r % 13 + 1)});
            cells.append({reports::xlsxref(r, 1), QStringLiteral("项目%1").arg(r * 7919 % 100003)});
            cells.append({reports::xlsxref(r, 2), QStringLiteral("m3")});
            cells.append({reports::xlsxref(r, 3), QString::number(r * 37 % 1009 + 0.25)});
        }
        path = soundworkbook(name, cells);
        if (QFileInfo(path).size() >= bytes) return path;
    }
}

// The hostile workbook against its floor, in turn: seconds of each run, the
// peak over the process's memory before the hostile runs (MB), whether it
// was refused; then the lines.
void againstfloor(benchmark::State& state, const char* fixture, const QString& floor, const char* metric,
                  double line) {
    const QString path = folder().filePath(QString::fromLatin1(fixture));
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(GUJIA_BENCH_FIXTURES_DIR "/workbook/") + QLatin1String(fixture), path)) {
        state.SkipWithError("fixture missing");
        return;
    }
    std::vector<double> runs, floors, ratios;
    long peak = 0;
    bool refused = false;
    for (auto _ : state) {
        const long before = benchmemory::residentkb("VmRSS:");
        benchmemory::resetpeak();
        auto t0 = std::chrono::steady_clock::now();
        refused = importroad(path);
        runs.push_back(benchclock::seconds(t0));
        peak = std::max(peak, benchmemory::residentkb("VmHWM:") - before);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(importroad(floor));
        floors.push_back(benchclock::seconds(t0));
        ratios.push_back(runs.back() / floors.back());
    }
    std::printf("metric %s_ms %.1f ms\n", metric, benchclock::median(runs) * 1000);
    std::printf("metric %s_floor_ms %.1f ms\n", metric, benchclock::median(floors) * 1000);
    std::printf("metric %s_peak_mb %.1f MB\n", metric, double(peak) / 1024);
    std::printf("metric %s_refused %d\n", metric, refused ? 1 : 0);
    std::printf("metric %s_ratio %.2f x\n", metric, benchclock::median(ratios));
    std::printf("metric %s_ratio_line %.2f x\n", metric, line);
    std::fflush(stdout);
}

const QString& threecells() {
    static const QString path = soundworkbook(
        QStringLiteral("三格.xlsx"), {{QStringLiteral("A1"), QStringLiteral("编码")}, {QStringLiteral("B1"), QStringLiteral("2.5")},
                                     {QStringLiteral("A2"), QStringLiteral("1")}});
    return path;
}

void BM_WorkbookNamingACellPastTheLastRow(benchmark::State& state) {
    againstfloor(state, "xlsx_cell_past_last_row.xlsx", threecells(), "xlsx_cell_past_last_row", 3);
}
BENCHMARK(BM_WorkbookNamingACellPastTheLastRow)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_WorkbookNamingAFarColumnOnEveryRow(benchmark::State& state) {
    static const QString floor = [] {
        QList<std::pair<QString, QString>> cells;
        for (int r = 0; r < 60000; ++r) cells.append({reports::xlsxref(r, 0), QStringLiteral("1")});
        return soundworkbook(QStringLiteral("六万行.xlsx"), cells);
    }();
    againstfloor(state, "xlsx_far_column_on_every_row.xlsx", floor, "xlsx_far_column_on_every_row", 1);
}
BENCHMARK(BM_WorkbookNamingAFarColumnOnEveryRow)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_WorkbookOfOneCellAtTheLastRowAndColumn(benchmark::State& state) {
    againstfloor(state, "xlsx_one_cell_at_last_row_and_column.xlsx", threecells(),
                 "xlsx_one_cell_at_last_row_and_column", 3);
}
BENCHMARK(BM_WorkbookOfOneCellAtTheLastRowAndColumn)->Unit(benchmark::kMillisecond)->Iterations(7);

// Inside the grid's limits, a sheet of three cells whose last is P1048576
// (a million rows of 16 columns, all but one empty) against a text file of
// 1,048,576 lines of one field: the rows the grid sets out are the same,
// the cells the sheet holds far fewer.
void BM_SparseWorkbookInsideTheGrid(benchmark::State& state) {
    static const QString sparse = soundworkbook(
        QStringLiteral("稀疏.xlsx"), {{QStringLiteral("A1"), QStringLiteral("编码")}, {QStringLiteral("B1"), QStringLiteral("2.5")},
                                     {QStringLiteral("P1048576"), QStringLiteral("1")}});
    static const QString lines = [] {
        const QString path = folder().filePath(QStringLiteral("百万行.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("编码\n" + QByteArray("1\n").repeated(1048576));
        return path;
    }();
    std::vector<double> runs, floors, ratios;
    long peak = 0;
    for (auto _ : state) {
        const long before = benchmemory::residentkb("VmRSS:");
        benchmemory::resetpeak();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(importroad(sparse));
        runs.push_back(benchclock::seconds(t0));
        peak = std::max(peak, benchmemory::residentkb("VmHWM:") - before);
        t0 = std::chrono::steady_clock::now();
        {
            QString error;
            const auto source = exchange::DataSource::open(lines, &error);
            const auto table = source->read(source->tables().first(), &error);
            grid::GridData g;
            exchange::loadtablegrid(g, *table);
            exchange::guesscolumns(g);
            exchange::arrangerows(g, false);
        }
        floors.push_back(benchclock::seconds(t0));
        ratios.push_back(runs.back() / floors.back());
    }
    std::printf("metric xlsx_sparse_p1048576_ms %.1f ms\n", benchclock::median(runs) * 1000);
    std::printf("metric xlsx_sparse_p1048576_floor_ms %.1f ms\n", benchclock::median(floors) * 1000);
    std::printf("metric xlsx_sparse_p1048576_peak_mb %.1f MB\n", double(peak) / 1024);
    std::printf("metric xlsx_sparse_p1048576_ratio %.2f x\n", benchclock::median(ratios));
    std::printf("metric xlsx_sparse_p1048576_ratio_line %.2f x\n", 2.0);
    std::fflush(stdout);
}
BENCHMARK(BM_SparseWorkbookInsideTheGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WorkbookWhosePartsBreakMidway(benchmark::State& state) {
    static const QString floor = soundrows(QStringLiteral("实行.xlsx"), 153775);
    againstfloor(state, "xlsx_parts_broken_midway.xlsx", floor, "xlsx_parts_broken_midway", 1);
}
BENCHMARK(BM_WorkbookWhosePartsBreakMidway)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
