// Importing a bill sheet from an .xls workbook into sheet 1 of the power-line
// demo project, as the import form does: the worksheet read, loaded into the
// import grid, its columns guessed and rows arranged, then written through
// the row engine (each quota filled from the demo library). Workbooks of
// 10,000 and 40,000 rows; the cost per row must not grow with the sheet.
// Prints the time of reading and of writing per size and the time per
// thousand rows.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "../tests/support/xls_workbook.h"
#include "app/app_state.h"
#include "calc/load_services.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/import_sources.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/price_workbook.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"

using namespace gj;

namespace {

// Messages are answered Yes and counted; only the import's closing
// message is expected.
class CountingPrompter : public ui::Prompter {
public:
    QStringList shown;
    ui::Answer prompt(ui::Style, const QString& text, const QString&) override {
        shown << text;
        return ui::Answer::Yes;
    }
};

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_XlsImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("清单.xls"));
    if (!test::writexls(xls, {test::billsheet(rows)})) {
        state.SkipWithError("workbook not written");
        return;
    }
    auto* prompter = new CountingPrompter;
    ui::setPrompter(std::unique_ptr<ui::Prompter>(prompter));
    const QString data = QStringLiteral(GUJIA_BENCH_DATA_DIR);
    double readtime = 0, writetime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app::resetappstate();
        const QString copy = dir.filePath(QStringLiteral("送电线路.vxqd"));
        QFile::remove(copy);
        QFile::copy(data + QStringLiteral("/模板文件/演示送电线路.vxqd"), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        project::ProjectSession s(0);
        s.projectdb = std::make_unique<db::Database>();
        s.projectdb->open(copy, db::OpenMode::ReadWrite);
        s.projectpath = copy;
        s.curunit = 3;
        s.loadsettings();
        s.pricingmode =
            project::readxtxx(*s.projectdb, QStringLiteral("计价方式")).value_or(QStringLiteral("4")).toInt();
        s.quotalibname = QStringLiteral("演示建筑装饰定额");
        libraries::OpenDekContext ctx;
        ctx.project = s.projectdb.get();
        ctx.curunit = 3;
        ctx.pricingmode = s.pricingmode;
        if (!libraries::opendek(s.libraries, data + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), ctx,
                                QStringLiteral("演示建筑装饰定额"))) {
            state.SkipWithError("quota library not opened");
            return;
        }
        sheet::loadunitsheets(s);
        s.cursheet = 1;
        calc::loadjs(s, 1, 1);
        prompter->shown.clear();
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        grid::GridData g;
        const auto sheet = project::readworkbook(xls);
        if (!sheet) {
            state.SkipWithError("workbook not read");
            return;
        }
        exchange::DataTable t;
        t.rows = sheet->rows;
        t.colcount = sheet->colcount;
        exchange::loadworksheetgrid(g, t);
        exchange::guesscolumns(g);
        // The user names the columns the guess missed, then arranges.
        const QStringList kinds{"序号", "编码", "名称", "单位", "数量", "单价"};
        for (int c = 0; c < kinds.size(); ++c) g.setText(1, c + 1, kinds[c]);
        exchange::arrangerows(g, false);
        readtime = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        const exchange::SheetImportResult r = exchange::importrows(s, g, {});
        writetime = seconds(t0);
        if (r.end != exchange::SheetImportEnd::Imported || r.written < rows / 2) {
            state.SkipWithError(("import did not finish: " + QString::number(r.written) + " " + prompter->shown.join('\n')).toStdString().c_str());
            return;
        }
    }
    const QString name = QStringLiteral("xls_import_%1_rows").arg(rows);
    std::printf("metric %s_read %.3f s\n", qPrintable(name), readtime);
    std::printf("metric %s_write %.3f s\n", qPrintable(name), writetime);
    std::printf("metric %s_total %.3f s\n", qPrintable(name), readtime + writetime);
    std::printf("metric %s_per_1000_rows %.1f ms\n", qPrintable(name), (readtime + writetime) * 1e6 / rows);
    std::fflush(stdout);
    ui::setPrompter(nullptr);
}
BENCHMARK(BM_XlsImport)->Arg(2000)->Arg(10000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
