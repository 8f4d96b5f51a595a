// The audit comparer on item sheet 1 of two generated units of 10,000 rows
// each (bills with a quota item under each, every fifth approved quantity
// changed, a few bills only on one side): loading both sides, then the
// comparison with its sheet, marks and comparison file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "tools/comparer/comparer.h"

namespace {

constexpr int kRows = 10000;

void makeproject(const QString& path, bool approved) {
    gj::db::Database d;
    d.open(path, gj::db::OpenMode::Create);
    gj::project::createprojectdatabase(d);
    d.execute(QStringLiteral("INSERT INTO gcgl (stid,mc,dek) VALUES (3,'土建','定额')"));
    const char* fields[] = {"syid", "deh", "lb", "mc", "dw", "fy", "gcl", "dj", "hj"};
    for (int k = 0; k < 9; ++k)
        d.execute(QStringLiteral("INSERT INTO bg (bgid,col,mc,gs,yc,width) VALUES (1,?,?,?,0,1000)"),
                  {k + 1, QString::fromLatin1(fields[k]), QString::fromLatin1(fields[k])});
    gj::db::Transaction t(d);
    for (int i = 0; i < kRows; ++i) {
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

void BM_CompareItemSheet(benchmark::State& state) {
    QTemporaryDir dir;
    const QString left = dir.filePath(QStringLiteral("送审.vxqd"));
    const QString right = dir.filePath(QStringLiteral("审定.vxqd"));
    makeproject(left, false);
    makeproject(right, true);
    gj::tools::Comparer c(dir.filePath(QStringLiteral("备份文件")));
    c.inform = [](const QString&) {};
    for (auto _ : state) {
        c.loadfile(0, left);
        c.loadfile(1, right);
        c.comparetab(1);
        benchmark::DoNotOptimize(c.vsgrid1().rowCount());
    }
    state.counters["left_rows"] = c.mstj(0).rowCount();
    state.counters["sheet_rows"] = c.vsgrid1().rowCount();
}
BENCHMARK(BM_CompareItemSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
