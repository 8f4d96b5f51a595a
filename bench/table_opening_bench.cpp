// Opening a text table of 1,000,000 lines for the import form: read and
// parsed whole, as the form reads it, without a watch and with the stoppable
// run the form gives it (progress and Esc a few times a second). Prints the
// time of each and what the watch adds, so the stop costs the read little.
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "exchange/spreadsheet/import_sources.h"
#include "platform/ui/progress_bar.h"

using namespace gj;

namespace {

constexpr int kLines = 1000000;

const QString& csvfile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("百万行.csv"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("编码,名称,单位,数量\n");
        QByteArray chunk;
        for (int r = 1; r <= kLines; ++r) {
            chunk += "A" + QByteArray::number(r) + ",项目,m3," + QByteArray::number(r % 97) + "\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
        return p;
    }();
    return path;
}

double readseconds(bool watched) {
    auto source = exchange::DataSource::open(csvfile());
    const auto t0 = std::chrono::steady_clock::now();
    std::optional<exchange::DataTable> t;
    if (watched) {
        ui::StoppableRun run({});
        t = source->read(QStringLiteral("百万行"), nullptr, [&run](qint64 done, qint64 total) { return run(done, total); });
    } else {
        t = source->read(QStringLiteral("百万行"));
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!t || t->rows.size() != kLines) return -1;
    return s;
}

void BM_CsvOpening(benchmark::State& state) {
    double plain = 0, watched = 0;
    // The file in the page cache and the allocator warmed; each read timed
    // after one of the other kind, the better of two kept.
    readseconds(false);
    for (auto _ : state) {
        watched = readseconds(true);
        plain = readseconds(false);
        watched = std::min(watched, readseconds(true));
        plain = std::min(plain, readseconds(false));
    }
    if (plain < 0 || watched < 0) {
        state.SkipWithError("table not read whole");
        return;
    }
    std::printf("metric csv_1m_lines_read %.3f s\n", plain);
    std::printf("metric csv_1m_lines_read_watched %.3f s\n", watched);
    std::printf("metric csv_1m_lines_watch_share %.1f %%\n", (watched - plain) * 100 / plain);
    std::fflush(stdout);
}
BENCHMARK(BM_CsvOpening)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
