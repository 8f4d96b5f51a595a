// The audit comparer on item sheet 1 of two generated units (bills with a
// quota item under each, every fifth approved quantity changed, a few bills
// only on one side), at 2 × 5,000 and 2 × 10,000 rows: loading both sides,
// then the comparison with its sheet, marks and comparison file. Each run
// is paired with its floor, timed right after it on the same files: both
// sides' rows (the same select list) stepped through bare SQLite into
// grids, the compared fields of both sides read and the approved ones
// matched to the submitted ones by a hash of their codes, and the bytes the
// run wrote (its comparison files and sheet) written again. Prints the
// medians of each size, the median ratio of the pairs and how the time
// grows from 5,000 to 10,000 rows (2 for a cost linear in the size).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "tools/comparer/comparer.h"
#include "bench_clock.h"

namespace {

using namespace gj;
using namespace benchclock;

void makeproject(const QString& path, bool approved, int rows) {
    db::Database d;
    d.open(path, db::OpenMode::Create);
    project::createprojectdatabase(d);
    d.execute(QStringLiteral("INSERT INTO gcgl (stid,mc,dek) VALUES (3,'土建','定额')"));
    const char* fields[] = {"syid", "deh", "lb", "mc", "dw", "fy", "gcl", "dj", "hj"};
    for (int k = 0; k < 9; ++k)
        d.execute(QStringLiteral("INSERT INTO bg (bgid,col,mc,gs,yc,width) VALUES (1,?,?,?,0,1000)"),
                  {k + 1, QString::fromLatin1(fields[k]), QString::fromLatin1(fields[k])});
    db::Transaction t(d);
    for (int i = 0; i < rows; ++i) {
        const bool bill = i % 2 == 0;
        const int n = i / 2;
        // A few bills exist on one side only.
        if (bill && n % 500 == (approved ? 7 : 9)) continue;
        const double qty = (approved && n % 5 == 0) ? 11 : 10;
        d.execute(QStringLiteral("INSERT INTO tjb (id,glid,bg,syid,lbid,lb,delb,deh,mc,dw,gcl,dj,hj) "
                                 "VALUES (?,3,1,?,?,?,?,?,?,'m3',?,?,?)"),
                  {i + 1, i + 1, bill ? 3 : 4, bill ? QStringLiteral("清单") : QStringLiteral("子目"), bill ? 1 : 3,
                   bill ? QStringLiteral("01%1").arg(n, 7, 10, QLatin1Char('0')) : QStringLiteral("1-%1").arg(n),
                   QStringLiteral("项目%1").arg(n), qty, 2.5, qty * 2.5});
    }
    t.commit();
    d.close();
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One side's rows through bare SQLite: each cell's text into a grid.
void sideintogrid(sqlite3* h, const QByteArray& sql, grid::GridData& g) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return;
    const int columns = sqlite3_column_count(st);
    g.setColCount(columns + 1);
    g.setRowCount(3);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int r = g.appendRow();
        for (int c = 0; c < columns; ++c)
            if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                g.setText(r, c + 1, QString::fromUtf8(t, sqlite3_column_bytes(st, c)));
    }
    sqlite3_finalize(st);
}

struct Compared {
    QString deh, lb;
    double gcl = 0, dj = 0, hj = 0;
};

// The compared fields of one side, in stored order.
std::vector<Compared> comparedfields(sqlite3* h) {
    std::vector<Compared> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select deh,lb,gcl,dj,hj from tjb where glid=3 and bg=1 order by rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Compared c;
        c.deh = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        c.lb = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
        c.gcl = sqlite3_column_double(st, 2);
        c.dj = sqlite3_column_double(st, 3);
        c.hj = sqlite3_column_double(st, 4);
        out.push_back(c);
    }
    sqlite3_finalize(st);
    return out;
}

// The floor of one comparison (see the file comment); `written` holds the
// bytes of each file the run wrote, in `out` the floor writes them again.
double floorRun(const QString& left, const QString& right, const QByteArray& select,
                const std::vector<QByteArray>& written, const QString& out) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* sides[2] = {nullptr, nullptr};
    sqlite3_open_v2(QFile::encodeName(left).constData(), &sides[0], SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(right).constData(), &sides[1], SQLITE_OPEN_READONLY, nullptr);
    grid::GridData grids[2];
    for (int i = 0; i < 2; ++i) sideintogrid(sides[i], select, grids[i]);
    const std::vector<Compared> l = comparedfields(sides[0]), r = comparedfields(sides[1]);
    QHash<QString, const Compared*> approved;
    for (const Compared& c : r) approved.insert(c.deh.toLower(), &c);
    int differ = 0;
    for (const Compared& c : l) {
        if (c.lb != QStringLiteral("清单")) continue;
        const auto it = approved.constFind(c.deh.toLower());
        if (it == approved.constEnd() || (*it)->gcl != c.gcl || (*it)->dj != c.dj || (*it)->hj != c.hj) ++differ;
    }
    benchmark::DoNotOptimize(differ);
    for (size_t i = 0; i < written.size(); ++i) {
        QSaveFile f(QDir(out).filePath(QStringLiteral("floor%1").arg(i)));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(written[i]);
            f.commit();
        }
    }
    for (sqlite3* h : sides) sqlite3_close(h);
    return msSince(t0);
}

std::map<int, std::vector<double>> runs, floors, ratios;

void BM_CompareItemSheet(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString left = dir.filePath(QStringLiteral("送审.vxqd"));
    const QString right = dir.filePath(QStringLiteral("审定.vxqd"));
    makeproject(left, false, rows);
    makeproject(right, true, rows);
    const QString backup = dir.filePath(QStringLiteral("备份文件"));
    const QString out = dir.filePath(QStringLiteral("floor"));
    QDir().mkpath(out);
    tools::Comparer c(backup);
    c.inform = [](const QString&) {};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        c.loadfile(0, left);
        c.loadfile(1, right);
        c.comparetab(1);
        runs[rows].push_back(msSince(t0));
        state.PauseTiming();
        // The run wrote its comparison file twice (the loaded right grid,
        // then the compared one) and its sheet; a file counts only when it
        // was written.
        std::vector<QByteArray> written;
        for (const QString& file : {c.comparisonfile(1), c.comparisonfile(1), c.sheetfile(1)}) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) written.push_back(f.readAll());
        }
        QString select = QStringLiteral("select ");
        for (int k = 1; k < c.mstj(0).colCount(); ++k)
            select += (k > 1 ? QStringLiteral(",") : QString()) + c.mstj(0).text(2, k);
        select += QStringLiteral(" from tjb where glid=3 and bg=1 order by syid");
        floors[rows].push_back(floorRun(left, right, select.toUtf8(), written, out));
        ratios[rows].push_back(runs[rows].back() / floors[rows].back());
        state.ResumeTiming();
    }
    state.counters["left_rows"] = c.mstj(0).rowCount();
    state.counters["sheet_rows"] = c.vsgrid1().rowCount();
}
BENCHMARK(BM_CompareItemSheet)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Printed after the others have run (registered last, so it runs last).
void BM_CompareSummary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(runs.size());
    for (const auto& [rows, v] : runs) {
        std::printf("metric comparer_%d_rows_ms %.3f ms\n", rows, median(v));
        std::printf("metric comparer_%d_rows_floor_ms %.3f ms\n", rows, median(floors[rows]));
        std::printf("metric comparer_%d_rows_ratio %.3f x\n", rows, median(ratios[rows]));
    }
    if (runs.count(5000) && runs.count(10000))
        std::printf("metric comparer_growth_5000_to_10000 %.3f x\n", median(runs[10000]) / median(runs[5000]));
    std::fflush(stdout);
}
BENCHMARK(BM_CompareSummary)->Iterations(1);

}  // namespace
