// The bid-evaluation export of a generated unit of about 60,000 rows (bills
// of 18 quota items with eight resources each) on disk: the whole export,
// its three files written as they are read, synced and put in place.
// Prints the median time of the export (wall and CPU), the peak memory of the process
// while it runs, and its floor measured in the same run: the unit's rows
// joined with their resource rows read once for each of the three files,
// stepped through bare SQLite, every value written as an attribute by a
// bare QXmlStreamWriter, as many bytes as the export writes, each file
// synced.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/bidxml/bid_export.h"
#include "generated_unit.h"
#include "platform/db/database.h"
#include "platform/files/durable_files.h"
#include "project/project_session.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

constexpr int kRows = 60000;

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    Fixture() {
        session.projectdb = std::make_unique<db::Database>();
        db::Database& d = *session.projectdb;
        d.open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        bench::fillProject(d, kRows);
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

// The process's peak resident memory (kB) since the last reset.
long peakkb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
void resetpeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

qint64 exportbytes(const QString& folder) {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) n += f.size();
    return n;
}

std::vector<double> exportRuns, floorRuns, exportCpu, floorCpu;
double peakmb = 0;
qint64 bytes = 0, floorbytes = 0;

// A cell's text: numbers in their shortest form, texts as stored.
QString celltext(sqlite3_stmt* st, int c) {
    char buffer[32];
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_int64(st, c));
        return QString::fromLatin1(buffer, r.ptr - buffer);
    }
    case SQLITE_FLOAT: {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(st, c));
        return QString::fromLatin1(buffer, r.ptr - buffer);
    }
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    }
}

// The floor: per file, the join stepped through bare SQLite and written
// element by element, each value's text an attribute, until the file holds
// a third of what the export wrote (the join read again when it ends).
double floorRun(Fixture& f, qint64 target) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* h = f.session.projectdb->handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h,
                           "SELECT t.id, t.deh, t.mc, t.dw, t.gcl, t.dj, t.hj, t.rgf, t.clf, t.jxf, t.glf, t.lr, h.cjid, "
                           "h.shl, h.xs FROM tjb t LEFT JOIN hlb h ON h.id = t.id WHERE t.glid = ? ORDER BY t.bg, t.syid",
                           -1, &st, nullptr) != SQLITE_OK)
        return -1;
    const int n = sqlite3_column_count(st);
    QStringList names;
    for (int c = 0; c < n; ++c) names << QStringLiteral("A%1").arg(c);
    floorbytes = 0;
    for (int file = 0; file < 3; ++file) {
        const QString path = f.dir.filePath(QStringLiteral("floor%1.xml").arg(file));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
        QXmlStreamWriter w(&out);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("ConstructProject"));
        const qint64 share = target / 3;
        while (out.pos() < share) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, bench::kUnit);
            while (out.pos() < share && sqlite3_step(st) == SQLITE_ROW) {
                w.writeStartElement(QStringLiteral("Row"));
                for (int c = 0; c < n; ++c) w.writeAttribute(names[c], celltext(st, c));
                w.writeEndElement();
            }
        }
        w.writeEndDocument();
        out.close();
        floorbytes += out.size();
        files::syncfile(path);
    }
    sqlite3_finalize(st);
    return seconds(t0);
}

void BM_BidExport(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        resetpeak();
        double c0 = cpuseconds();
        const auto t0 = std::chrono::steady_clock::now();
        const exchange::BidExportResult r = exchange::exportbidfiles(f.session, f.dir.path());
        exportRuns.push_back(seconds(t0));
        exportCpu.push_back(cpuseconds() - c0);
        peakmb = std::max(peakmb, double(peakkb()) / 1024.0);
        if (!r.ok) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
        bytes = exportbytes(r.folder);
        c0 = cpuseconds();
        floorRuns.push_back(floorRun(f, bytes));
        floorCpu.push_back(cpuseconds() - c0);
    }
}
BENCHMARK(BM_BidExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BidMetrics(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(exportRuns.size());
    std::printf("metric bidxml_rows %d rows\n", kRows);
    std::printf("metric bidxml_export_ms %.3f ms\n", median(exportRuns) * 1000);
    std::printf("metric bidxml_export_peak_mb %.1f MB\n", peakmb);
    std::printf("metric bidxml_export_bytes %lld bytes\n", qlonglong(bytes));
    std::printf("metric bidxml_floor_ms %.3f ms\n", median(floorRuns) * 1000);
    std::printf("metric bidxml_floor_bytes %lld bytes\n", qlonglong(floorbytes));
    std::printf("metric bidxml_ratio %.3f x\n", median(exportRuns) / median(floorRuns));
    std::printf("metric bidxml_export_cpu_ms %.3f ms\n", median(exportCpu) * 1000);
    std::printf("metric bidxml_floor_cpu_ms %.3f ms\n", median(floorCpu) * 1000);
    std::printf("metric bidxml_cpu_ratio %.3f x\n", median(exportCpu) / median(floorCpu));
    std::fflush(stdout);
}
BENCHMARK(BM_BidMetrics)->Iterations(1);

}  // namespace
