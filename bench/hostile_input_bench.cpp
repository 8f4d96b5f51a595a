// Small files made to cost much, through the readers that meet them: each
// must be refused or read within a second.
//  - an 8 KB SQLite file whose table has a column computed as zeroblob(400 MB)
//    for each of its rows, opened as another program's database;
//  - a query typed over a 60-row table that joins it with itself four times.
// Prints each reader's time (ms) as a metric line.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "exchange/spreadsheet/import_sources.h"
#include "platform/db/table_source.h"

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

}  // namespace
