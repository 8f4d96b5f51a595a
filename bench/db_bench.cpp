// Database layer: 10,000 rows of a bill-of-quantities table (tjb-like)
// written in one transaction and one by one, read back by field name
// through a Recordset, and compacted. Files live in a temporary folder on
// disk, with the layer's default settings, as the program uses them.
#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace gj::db;

namespace {

// Shared by the single-transaction, read and compact cases, so their figures describe the same
// table; the autocommit case takes its row count from its registration instead.
constexpr int kRows = 10000;

// Built on the first call and kept, so later calls hand out a reference to the same list. The
// names here must match those in kInsert.
const QList<ColumnDef>& tjbColumns() {
    static const QList<ColumnDef> cols = {
        {"id", ColumnKind::Long},      {"lb", ColumnKind::Text, 10},  {"bh", ColumnKind::Text, 50},
        {"mc", ColumnKind::Memo},      {"dw", ColumnKind::Text, 20},  {"gcl", ColumnKind::Double},
        {"dj", ColumnKind::Double},    {"hj", ColumnKind::Double},    {"glid", ColumnKind::Long},
        {"bg", ColumnKind::Integer},   {"xz", ColumnKind::YesNo},
    };
    return cols;
}

// The placeholders are bound by position, so rowValues must list its eleven values in exactly this
// column order.
const QString kInsert = QStringLiteral(
    "INSERT INTO tjb (id, lb, bh, mc, dw, gcl, dj, hj, glid, bg, xz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

QVariantList rowValues(int i) {
    const double gcl = 10.0 + i % 97 * 0.125;
    const double dj = 35.5 + i % 13;
    return {i, QStringLiteral("清单"), QStringLiteral("0101010%1").arg(i, 5, 10, QLatin1Char('0')),
            QStringLiteral("挖一般土方 三类土 深度2m以内 第%1项").arg(i), QStringLiteral("m3"), gcl, dj, gcl * dj,
            i / 10, i % 3, i % 2 == 0};
}

void makeTable(Database& db) { db.createTable("tjb", tjbColumns()); }

// Ids run from 1 to `rows`. The commit happens in here, so a caller that times this function also
// times the commit.
void fillTable(Database& db, int rows) {
    Transaction tx(db);
    for (int i = 1; i <= rows; ++i) db.execute(kInsert, rowValues(i));
    tx.commit();
}

void BM_InsertOneTransaction(benchmark::State& state) {
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        // Creating the file and its table stays off the clock. Each pass gets a fresh file name,
        // so it starts from an empty table.
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("one_tx_%1.vxqd").arg(n++));
        Database db;
        db.open(path, OpenMode::Create);
        makeTable(db);
        state.ResumeTiming();
        fillTable(db, kRows);
        state.PauseTiming();
        db.close();
        QFile::remove(path);
        // The timer has to be running again here, because the next pass begins by pausing it.
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Every row commits on its own (each waits for the disk), so one iteration
// writes 1,000 rows instead of 10,000; the rate (wall clock, like all
// figures here) is comparable with the transaction case.
void BM_InsertAutocommitEach(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("each_%1.vxqd").arg(n++));
        Database db;
        db.open(path, OpenMode::Create);
        makeTable(db);
        state.ResumeTiming();
        // No Transaction surrounds this loop, unlike fillTable; that is the whole difference being
        // measured.
        for (int i = 1; i <= rows; ++i) db.execute(kInsert, rowValues(i));
        state.PauseTiming();
        db.close();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadByFieldName(benchmark::State& state) {
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(QStringLiteral("read.vxqd")), OpenMode::Create);
    makeTable(db);
    fillTable(db, kRows);
    double total = 0;
    for (auto _ : state) {
        // Opened inside the timed loop, so each pass pays for the query as well as for walking the
        // rows.
        Recordset rs = db.table(QStringLiteral("tjb"));
        for (; !rs.eof(); rs.moveNext()) {
            // HJ is in capitals although the column is declared hj, so the lookup has to ignore
            // case.
            total += rs.number(QStringLiteral("HJ")) + rs.number(QStringLiteral("gcl")) +
                     rs.field(QStringLiteral("glid")).toInt() + rs.field(QStringLiteral("xz")).toInt();
            benchmark::DoNotOptimize(rs.text(QStringLiteral("bh")));
            benchmark::DoNotOptimize(rs.text(QStringLiteral("mc")));
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["rows"] = kRows;
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Compact(benchmark::State& state) {
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(QStringLiteral("work.vxqd")), OpenMode::Create);
    makeTable(db);
    fillTable(db, kRows);
    // Leaves the odd ids, 5,000 of the 10,000 rows, which is why the rows counter below is halved.
    db.execute(QStringLiteral("DELETE FROM tjb WHERE id % 2 = 0"));  // something to reclaim
    const QString target = dir.filePath(QStringLiteral("saved.vxqd"));
    // Every pass writes to the same target, so from the second pass on the file already exists.
    for (auto _ : state) db.compact(target);
    state.counters["rows"] = kRows / 2;
    state.counters["file_bytes"] = double(QFile(target).size());
}

}  // namespace

// With UseRealTime the rate counters divide by elapsed time; by default they would divide by CPU
// time and miss the waits for the disk.
BENCHMARK(BM_InsertOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
// The argument is what state.range(0) reads as the row count.
BENCHMARK(BM_InsertAutocommitEach)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadByFieldName)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->UseRealTime();
