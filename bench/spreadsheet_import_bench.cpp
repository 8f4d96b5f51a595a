// The spreadsheet import's two halves at sizes where a cost that grows
// faster than the rows shows:
//  - opening a comma-separated file of 100,000 and 1,000,000 lines as the
//    import form opens it (read, loaded into the import grid, columns
//    guessed, rows arranged), with the memory it keeps and its peak;
//  - importing a bill sheet from an .xls workbook into sheet 1 of the
//    power-line demo project, as the form's OK does: the worksheet read and
//    arranged, then every row written through the row engine (each quota
//    filled from the demo library and priced), at 2,000, 10,000 and 40,000
//    rows;
//  - importing a comma-separated list of quota rows without any bill into
//    the same sheet, at 5,000, 10,000 and 20,000 rows.
// Prints the seconds of each and, for the import, the milliseconds per
// thousand rows, which must stay flat as the sheet grows.
//
// The import is timed against a floor in the same run, in turn with it:
// the work any import of that sheet must do, and nothing more. The floor
// reads the same file (the same reader) and writes, into a fresh copy
// of the same project, the very rows and resource records the import
// added (every field as the import left it), with one prepared INSERT per
// table in one transaction, into the same tables and indexes. No library
// read, pricing, roll-up or grid. The line is the import's ratio to it.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "../tests/support/statement_steps.h"
#include "../tests/support/xls_workbook.h"
#include "app/app_state.h"
#include "calc/load_services.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/import_sources.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/price_workbook.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "bench_clock.h"
#include "bill_sheet_check.h"
#include "demo_power_line.h"
#include "resident_memory.h"

using namespace gj;
using namespace benchclock;
using namespace benchmemory;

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

// Records of one table, every field, as an INSERT takes them.
struct Records {
    QString insert;
    std::vector<QVariantList> rows;
};

Records recordsof(db::Database& d, const QString& table, const QString& where, const QVariantList& params) {
    Records r;
    db::Query q(d, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where));
    q.bind(params);
    while (q.next()) {
        if (r.insert.isEmpty()) {
            QStringList names, marks;
            for (int c = 0; c < q.columnCount(); ++c) {
                names << d.quotedColumn(table, q.columnName(c));
                marks << QStringLiteral("?");
            }
            r.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        QVariantList row;
        for (int c = 0; c < q.columnCount(); ++c) row << q.value(c);
        r.rows.push_back(std::move(row));
    }
    return r;
}

// The floor: the file read (`read`, the import's own reader), then the rows
// and resource records written into a fresh copy of the project in one
// transaction; its seconds, wall clock and CPU. Never inlined, so that a
// profiler counts its instructions apart from the import's
// (callgrind --toggle-collect='*floorrun*').
[[gnu::noinline]] std::pair<double, double> floorrun(const QString& copy, const std::function<qsizetype()>& read,
                                                     const Records& rows, const Records& resources) {
    const QString data = QStringLiteral(GUJIA_BENCH_DATA_DIR);
    QFile::remove(copy);
    QFile::copy(data + QStringLiteral("/模板文件/演示送电线路.vxqd"), copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    db::Database d;
    d.open(copy, db::OpenMode::ReadWrite);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuseconds();
    benchmark::DoNotOptimize(read());
    db::Transaction tx(d);
    for (const Records* r : {&rows, &resources}) {
        if (r->rows.empty()) continue;
        db::Query q(d, r->insert);
        for (const QVariantList& row : r->rows) q.run(row);
    }
    tx.commit();
    return {seconds(t0), cpuseconds() - c0};
}

constexpr double kRatioLine = 4.75;
// The line the 20,000-row ratio of quota rows without bills must stay
// under. Their import runs at 3.0-4.6 times its floor at 5,000, 10,000 and
// 20,000 rows alike (and 4.1 at 125,000; load 24-34), as a cost that grows
// with the rows does; one that grew with their square ran at 16 times at
// 5,000 rows and 44 times at 20,000. Six times leaves room for a loaded
// machine's noise and none for such a cost.
constexpr double kQuotaRowsRatioLine = 6.0;

// One import of a file into the demo project as the form's OK makes it,
// against the floor, `state`'s iterations. `read` reads the file with the
// import's reader and gives its row count; `arrange` reads it into the
// import grid and arranges it as the user would. With `shown`, the rows of
// the unit are numbered by their bills first, as a window does when it
// shows the unit. `placed`, when given, says what is wrong with the rows
// each import left in the sheet (empty when nothing is): a wrong sheet
// ends the benchmark. Gives the last import's seconds of reading and
// writing, the middle figures of all of them, and SQLite's steps in one
// more import.
struct ImportFigures {
    double read = 0, write = 0;
    std::vector<double> imports, floors, ratios, cpuratios, cpus;
    qint64 steps = 0;  // SQLite's steps in one import
};
std::optional<ImportFigures> importagainstfloor(benchmark::State& state, QTemporaryDir& dir, int rows,
                                                const std::function<qsizetype()>& read,
                                                const std::function<bool(grid::GridData&)>& arrange,
                                                bool shown = false,
                                                const std::function<QString(project::ProjectSession&)>& placed = {}) {
    auto* prompter = new CountingPrompter;
    ui::setPrompter(std::unique_ptr<ui::Prompter>(prompter));
    ImportFigures f;
    for (auto _ : state) {
        state.PauseTiming();
        app::resetappstate();
        project::ProjectSession s(0);
        if (!bench::opendemopowerline(s, dir.filePath(QStringLiteral("送电线路.vxqd")))) {
            state.SkipWithError("quota library not opened");
            return std::nullopt;
        }
        if (shown) sheet::relinkquotas(s);
        const qint64 lastid = s.projectdb->scalar(QStringLiteral("SELECT max(id) FROM tjb")).toLongLong();
        prompter->shown.clear();
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuseconds();
        grid::GridData g;
        if (!arrange(g)) {
            state.SkipWithError("file not read");
            return std::nullopt;
        }
        f.read = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        const exchange::SheetImportResult r = exchange::importrows(s, g, {});
        f.write = seconds(t0);
        const double cpu = cpuseconds() - c0;
        if (r.end != exchange::SheetImportEnd::Imported || r.written < rows / 2) {
            state.SkipWithError(("import did not finish: " + QString::number(r.written) + " " + prompter->shown.join('\n')).toStdString().c_str());
            return std::nullopt;
        }
        state.PauseTiming();
        if (const QString wrong = placed ? placed(s) : QString(); !wrong.isEmpty()) {
            state.SkipWithError(("the sheet is not the workbook's: " + wrong).toStdString().c_str());
            return std::nullopt;
        }
        f.imports.push_back(f.read + f.write);
        const QString added = QStringLiteral("id > ?");
        const Records tjbrows = recordsof(*s.projectdb, QStringLiteral("tjb"), added, {lastid});
        const Records resources = recordsof(*s.projectdb, QStringLiteral("hlb"), added, {lastid});
        const auto [floorwall, floorcpu] = floorrun(dir.filePath(QStringLiteral("下限.vxqd")), read, tjbrows, resources);
        f.floors.push_back(floorwall);
        f.ratios.push_back(f.imports.back() / floorwall);
        f.cpuratios.push_back(cpu / floorcpu);
        f.cpus.push_back(cpu);
        state.ResumeTiming();
    }
    // The work, counted in one more import, untimed: the count's own cost
    // (a call for every statement) stays out of the times.
    {
        app::resetappstate();
        project::ProjectSession s(0);
        bench::opendemopowerline(s, dir.filePath(QStringLiteral("送电线路.vxqd")));
        if (shown) sheet::relinkquotas(s);
        grid::GridData g;
        arrange(g);
        const test::StatementSteps counted(*s.projectdb);
        exchange::importrows(s, g, {});
        f.steps = counted.steps();
    }
    ui::setPrompter(nullptr);
    return f;
}

// The figures of an import against its floor, its CPU seconds and the
// same ratio in CPU seconds (which waits on a busy disk leave out), the
// work (SQLite's steps per row of the file, flat as the rows grow when the
// import is linear) and the line its ratio must stay under, when it has one.
void printimport(const QString& name, int rows, const ImportFigures& f, std::optional<double> line) {
    std::printf("metric %s_read %.3f s\n", qPrintable(name), f.read);
    std::printf("metric %s_write %.3f s\n", qPrintable(name), f.write);
    std::printf("metric %s_total %.3f s\n", qPrintable(name), f.read + f.write);
    printagainstfloor(qPrintable(name), rows, f.imports, f.floors, f.ratios);
    std::printf("metric %s_cpu %.3f s\n", qPrintable(name), median(f.cpus));
    std::printf("metric %s_cpu_ratio %.2f x\n", qPrintable(name), median(f.cpuratios));
    std::printf("metric %s_steps_per_row %.0f steps\n", qPrintable(name), double(f.steps) / rows);
    if (line) std::printf("metric %s_ratio_line %.2f x\n", qPrintable(name), *line);
    std::fflush(stdout);
}

void BM_XlsImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("清单.xls"));
    const test::XlsSheet workbook = test::billsheet(rows);
    if (!test::writexls(xls, {workbook})) {
        state.SkipWithError("workbook not written");
        return;
    }
    const auto f = importagainstfloor(
        state, dir, rows, [&] { return project::readworkbook(xls)->rows.size(); },
        [&](grid::GridData& g) {
            const auto sheet = project::readworkbook(xls);
            if (!sheet) return false;
            exchange::DataTable t;
            t.rows = sheet->rows;
            t.colcount = sheet->colcount;
            exchange::loadworksheetgrid(g, t);
            exchange::guesscolumns(g);
            // The user names the columns the guess missed, then arranges.
            const QStringList kinds{"序号", "编码", "名称", "单位", "数量", "单价"};
            for (int c = 0; c < kinds.size(); ++c) g.setText(1, c + 1, kinds[c]);
            exchange::arrangerows(g, false);
            return true;
        },
        false,
        // Each part's bills under its heading, and the totals.
        [&](project::ProjectSession& s) { return bench::billsheetplaced(*s.projectdb, *s.curunit, workbook); });
    // The line the 40,000-row ratio must stay under: the import in 4 s (5 s
    // less a fifth for margin) when the floor runs as fast as it runs on this
    // machine at rest: 0.80-0.84 s in seven of ten runs at load under 4.5
    // (the other three 0.92-1.20 s); 4 / 0.84 = 4.76, taken down to 4.75.
    if (f)
        printimport(QStringLiteral("xls_import_%1_rows").arg(rows), rows, *f,
                    rows == 40000 ? std::optional<double>(kRatioLine) : std::nullopt);
}

// A comma-separated list of quota rows without any bill, one code on every
// row (序号, 项目编码, 项目名称, 计量单位, 工程量), opened and arranged as the
// form does it and imported into sheet 1 of the unit a window shows: every
// row a quota item under the sheet's top row. Such a list once cost the
// square of its rows (20,000 in 74 s): each item's bill look-up read every
// item before it.
void BM_QuotaRowsWithoutBills(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("子目.csv"));
    {
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        QByteArray text = "序号,项目编码,项目名称,计量单位,工程量\n";
        for (int k = 0; k < rows; ++k)
            text += QByteArray::number(k) + ",A1-1,项目" + QByteArray::number(k) + ",m3," + QByteArray::number(k + 1) + "\n";
        file.write(text);
    }
    const auto readtable = [&] {
        auto source = exchange::DataSource::open(csv);
        return source ? source->read(source->tables().value(0)) : std::nullopt;
    };
    const auto f = importagainstfloor(
        state, dir, rows, [&] { return readtable().value_or(exchange::DataTable{}).rows.size(); },
        [&](grid::GridData& g) {
            const auto t = readtable();
            if (!t) return false;
            exchange::loadtablegrid(g, *t);
            exchange::guesscolumns(g);
            // The user names the columns, then arranges.
            const QStringList kinds{"序号", "编码", "名称", "单位", "数量"};
            for (int c = 0; c < kinds.size(); ++c) g.setText(1, c + 1, kinds[c]);
            exchange::arrangerows(g, false);
            return g.rowCount() > 2 && g.text(2, 0) == QStringLiteral("子目");
        },
        true);
    if (f)
        printimport(QStringLiteral("quota_rows_without_bills_%1_rows").arg(rows), rows, *f,
                    rows == 20000 ? std::optional<double>(kQuotaRowsRatioLine) : std::nullopt);
}

// A comma-separated file of `rows` lines opened as the form opens it: read,
// loaded into the import grid, columns guessed and rows arranged, the read
// table then let go. Two kinds of line: short bill and quota lines (six
// columns, most cells a few characters), and bill lines as a priced bill
// exports them (twelve columns, a code, a name and a feature text of three
// lines each of its own). Prints the seconds, and per row the characters'
// bytes (UTF-16, what the text needs in memory), the memory the grid keeps
// once the table is let go, and the peak while it opens.
void csvopen(benchmark::State& state, const char* shape, bool billlines) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("清单.csv"));
    qint64 characters = 0;
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QByteArray text = billlines ? "序号,项目编码,项目名称,项目特征,计量单位,工程量,综合单价,合价,人工费,机械费,暂估价,备注\n"
                                    : "序号,编码,名称,单位,数量,单价\n";
        for (int r = 0; r < rows; ++r) {
            const QByteArray n = QByteArray::number(r + 1);
            if (billlines)
                text += n + ",0101010" + QByteArray::number(10000 + r % 90000) + ",挖一般土方" + n +
                        ",\"1.土壤类别：三类土\n2.挖土深度：" + QByteArray::number(r % 9) + "m以内\n3.弃土运距：" + n +
                        "km\",m3," + QByteArray::number(r % 977) + ".5,35.2" + QByteArray::number(r % 10) + "," +
                        QByteArray::number(qint64(r) * 3) + ".00,12.3" + QByteArray::number(r % 7) + ",4.5,,第" + n + "项\n";
            else
                text += r % 5 == 0 ? "," + QByteArray::number(r) + "01010100100" + QByteArray::number(r % 10) +
                                         ",清单项目,m3," + QByteArray::number(10 + r % 90) + ",\n"
                                   : ",A1-" + QByteArray::number(1 + r % 28) + ",挖土方,100m3," +
                                         QByteArray::number(r % 90) + ",\n";
            if (text.size() > (1 << 20)) {
                characters += QString::fromUtf8(text).size();
                f.write(text);
                text.clear();
            }
        }
        characters += QString::fromUtf8(text).size();
        f.write(text);
    }
    double seconds = 0;
    long before = 0, kept = 0, peak = 0;
    for (auto _ : state) {
        before = residentkb("VmRSS:");
        resetpeak();
        const auto t0 = std::chrono::steady_clock::now();
        QString error;
        grid::GridData g;
        {
            auto source = exchange::DataSource::open(csv, &error);
            auto t = source ? source->read(source->tables().value(0), &error) : std::nullopt;
            if (!t) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            exchange::loadtablegrid(g, *t);
            exchange::guesscolumns(g);
            exchange::arrangerows(g, false);
        }
        seconds = ::seconds(t0);
        kept = residentkb("VmRSS:") - before;
        peak = residentkb("VmHWM:") - before;
        benchmark::DoNotOptimize(g.rowCount());
    }
    const QString name = QStringLiteral("csv_open_%1_%2_rows").arg(QLatin1String(shape)).arg(rows);
    std::printf("metric %s %.3f s\n", qPrintable(name), seconds);
    std::printf("metric %s_text_per_row %.0f B\n", qPrintable(name), double(characters) * 2 / rows);
    std::printf("metric %s_kept_per_row %.0f B\n", qPrintable(name), double(kept) * 1024 / rows);
    std::printf("metric %s_peak_per_row %.0f B\n", qPrintable(name), double(peak) * 1024 / rows);
    std::fflush(stdout);
}
void BM_CsvOpen(benchmark::State& state) { csvopen(state, "short", false); }
void BM_CsvOpenBillLines(benchmark::State& state) { csvopen(state, "bill", true); }
BENCHMARK(BM_CsvOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CsvOpenBillLines)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK(BM_XlsImport)->Arg(2000)->Arg(10000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_QuotaRowsWithoutBills)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
