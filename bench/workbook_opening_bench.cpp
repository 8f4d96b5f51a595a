// Opening a bill sheet of 60,000 rows into the import form, as an .xls and
// as an .xlsx workbook, step by step as the form opens a workbook. Prints
// the seconds of each step and of the whole, the better of two openings.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "../tests/support/xls_workbook.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/import_sources.h"
#include "platform/grid/grid_data.h"
#include "reports/engine/report_xlsx.h"

using namespace gj;

namespace {

constexpr int kRows = 60000;

// The bill sheet's cells as the .xlsx writer takes them.
reports::XlsxSheetContent xlsxof(const test::XlsSheet& sheet) {
    reports::XlsxSheetContent c;
    c.name = sheet.name;
    for (int r = 0; r < sheet.rows.size(); ++r)
        for (int col = 0; col < sheet.rows[r].size(); ++col) {
            const QVariant& v = sheet.rows[r][col];
            if (!v.isValid()) continue;
            reports::XlsxCell cell;
            cell.ref = reports::xlsxref(r, col);
            cell.number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double;
            cell.value = v.toString();
            c.cells << cell;
        }
    return c;
}

// The seconds of each step of the form's opening of a workbook: its sheets
// listed, the first sheet read, loaded into the import grid, its columns
// guessed and its rows arranged.
struct Steps {
    double names = -1, read = -1, grid = -1, guess = -1;
    double total() const { return names + read + grid + guess; }
};

Steps opening(const QString& path) {
    Steps s;
    auto t0 = std::chrono::steady_clock::now();
    const auto lap = [&t0] {
        const auto now = std::chrono::steady_clock::now();
        const double d = std::chrono::duration<double>(now - t0).count();
        t0 = now;
        return d;
    };
    auto source = exchange::DataSource::open(path);
    if (!source || source->tables().isEmpty()) return {};
    s.names = lap();
    const auto sheet = source->read(source->tables().first());
    if (!sheet || sheet->rows.size() < kRows - 1) return {};
    s.read = lap();
    grid::GridData g;
    exchange::loadworksheetgrid(g, *sheet);
    s.grid = lap();
    exchange::guesscolumns(g);
    exchange::arrangerows(g, false);
    s.guess = lap();
    return s;
}

Steps better(const Steps& a, const Steps& b) { return a.total() <= b.total() ? a : b; }

void print(const char* kind, const Steps& s) {
    std::printf("metric %s_60k_rows_list_sheets %.3f s\n", kind, s.names);
    std::printf("metric %s_60k_rows_read_sheet %.3f s\n", kind, s.read);
    std::printf("metric %s_60k_rows_load_grid %.3f s\n", kind, s.grid);
    std::printf("metric %s_60k_rows_guess_arrange %.3f s\n", kind, s.guess);
    std::printf("metric %s_60k_rows_open %.3f s\n", kind, s.total());
}

void BM_WorkbookOpening(benchmark::State& state) {
    QTemporaryDir dir;
    const test::XlsSheet sheet = test::billsheet(kRows);
    const QString xls = dir.filePath(QStringLiteral("清单.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("清单.xlsx"));
    QString error;
    if (!test::writexls(xls, {sheet}) || !reports::writexlsxcontent({xlsxof(sheet)}, xlsx, &error)) {
        state.SkipWithError("workbooks not written");
        return;
    }
    Steps a, b;
    for (auto _ : state) {
        a = better(opening(xls), opening(xls));
        b = better(opening(xlsx), opening(xlsx));
    }
    if (a.names < 0 || b.names < 0) {
        state.SkipWithError("sheet not read whole");
        return;
    }
    print("xls", a);
    print("xlsx", b);
    std::fflush(stdout);
}
BENCHMARK(BM_WorkbookOpening)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
