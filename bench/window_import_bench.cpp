// The imports as a person runs them, in the program's own window (started
// offscreen as the program starts, the power-line demo project open in its
// project window), beside the same import's functions on the same file in
// a project without a window, as the import benches run them:
//  - 导入EXCEL电子表格数据: the bill workbook opened, its columns named and
//    arranged in the import form over the project window, then 确定
//    pressed; the functions: importrows on the same arranged rows;
//  - 导入算量软件数据 of a takeoff database (.qfmd), Yes to the question;
//    the functions: takeofftarget and importtakeoffrows on the same file;
//  - 导入算量软件数据 of a takeoff text (.tkq) of 2,000 entries (all a file
//    may bring); the functions: importtakeofftext.
// Each at 5,000, 20,000 and 40,000 rows (the text at its 2,000), each run
// timed in CPU seconds of the process (the machine may be shared: its
// other work leaves this process's CPU time alone), the window and the
// functions in turn, several times. Prints the middle CPU seconds of each,
// their ratio (`…_ratio`, the window's to the functions') and the window's
// milliseconds per 1,000 rows, which stay flat as the rows grow when the
// window adds a cost per row and not per row already shown; and the
// dialogs that came up while the window imported (each closed at once),
// which must be none.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "../tests/support/one_file.h"
#include "../tests/support/xls_workbook.h"
#include "app/app_state.h"
#include "app/forms/fortb.h"
#include "app/forms/frmxd.h"
#include "app/forms/main_window.h"
#include "app/forms/program_dialogs.h"
#include "app/forms/startup_controller.h"
#include "app/command_hooks.h"
#include "app/open_project.h"
#include "app/region_database.h"
#include "app/startup_hooks.h"
#include "bench_clock.h"
#include "demo_power_line.h"
#include "exchange/foreign/bwepc_import.h"
#include "exchange/forms/frmex.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "exchange/takeoff/takeoff_database.h"
#include "exchange/takeoff/takeoff_text.h"
#include "platform/common/region_database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/price_workbook.h"
#include "project/project_session.h"
#include "project/project_save.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
#include "project/window_slots.h"
#include "sheet/sheet_loader.h"
#include "sheet/row_engine_services.h"

using namespace gj;
using namespace benchclock;

namespace {

const QString kData = QStringLiteral(GUJIA_BENCH_DATA_DIR);

// Every question answered Yes; what was told is kept.
class YesPrompter : public ui::Prompter {
public:
    QStringList shown;
    ui::Answer prompt(ui::Style, const QString& text, const QString&) override {
        shown << text;
        return ui::Answer::Yes;
    }
};

// The program, started once for the benchmark as it starts for a person
// (its dialogs installed), in a program folder of its own.
class Program {
public:
    Program() {
        app::resetappstate();
        app::resetstartuphooks();
        files::ProgramFolder::setHome(m_home.path());
        files::ProgramFolder::install(kData);
        m_prompter = new YesPrompter;
        ui::setPrompter(std::unique_ptr<ui::Prompter>(m_prompter));
        app::installprogramdialogs();
        m_controller = std::make_unique<app::StartupController>(m_home.path(), QStringList{QStringLiteral("gujia")});
        m_controller->setSplashInterval(10);
        m_controller->setEndProgram([] {});
        // The quick wizard the start shows is closed unused.
        QTimer wizard;
        wizard.setInterval(20);
        QObject::connect(&wizard, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) m->hide();
        });
        wizard.start();
        m_controller->start();
        while (!m_controller->ticked() || QApplication::activeModalWidget()) QApplication::processEvents();
        wizard.stop();
        m_controller->mainWindow()->resize(1600, 1000);
        // A dialog that comes up during an import is counted and closed.
        m_dialogs.setInterval(5);
        QObject::connect(&m_dialogs, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible()) return;
            ++dialogs;
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->hide();
        });
        m_dialogs.start();
    }
    // The program goes as a test ends it: its windows, then every hook
    // it put in place, so that the next benchmark starts it afresh.
    ~Program() {
        m_dialogs.stop();
        closewindows();
        app::removequickwizard();
        m_controller.reset();
        app::releaseallworkingcopies();
        app::closesystemdb();
        app::resetstartuphooks();
        app::resetcommandhooks();
        app::openprojecthooks() = {};
        project::windowhooks() = {};
        project::unitloadhooks() = {};
        project::savehooks() = {};
        sheet::defaultrowenginedialogs() = {};
        sheet::loadprogress() = {};
        app::resetappstate();
        ui::setPrompter(nullptr);
        Program::settle();
    }

    QString home() const { return m_home.path(); }
    YesPrompter& prompts() { return *m_prompter; }
    app::MainWindow& main() { return *m_controller->mainWindow(); }

    // A fresh copy of the demo project opened in a window, sheet 1 shown.
    project::ProjectSession* openproject() {
        closewindows();
        const QString copy = m_home.filePath(QStringLiteral("我的工程文件/送电线路.vxqd"));
        QFile::remove(copy);
        QFile::copy(kData + QStringLiteral("/模板文件/演示送电线路.vxqd"), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        const app::OpenGcResult opened = app::opengcfile(copy);
        if (!opened.ok()) return nullptr;
        project::ProjectSession* s = app::windowslots().session(opened.slot);
        if (auto* w = qobject_cast<app::Fortb*>(project::ProjectWindow::windowof(s))) w->sstab1(0)->setCurrentIndex(1);
        settle();
        return s;
    }
    void closewindows() {
        exchange::Frmex::unload();
        for (QMdiSubWindow* sub : main().mdiArea()->subWindowList()) delete sub;
        for (int slot = 0; slot < project::WindowSlots::kSlotCount; ++slot)
            if (app::windowslots().taken(slot)) app::windowslots().releaseslot(slot);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A tool of the main window, as its menu entry is chosen.
    void click(const char* tool) {
        if (QAction* a = main().findChild<QAction*>(QString::fromLatin1(tool))) a->trigger();
    }

    int dialogs = 0;

private:
    QTemporaryDir m_home;
    YesPrompter* m_prompter = nullptr;
    std::unique_ptr<app::StartupController> m_controller;
    QTimer m_dialogs;
};

// The program of the benchmark running.
Program* g_program = nullptr;
Program& program() { return *g_program; }
struct Started {
    Program p;
    Started() { g_program = &p; }
    ~Started() { g_program = nullptr; }
};

// A project as the import benches open it, without a window and without
// the window's dialogs.
struct Windowless {
    project::ProjectSession s{0};
    bool open() {
        app::resetappstate();
        s.rowengine.dialogs = {};
        return bench::opendemopowerline(s, program().home() + QStringLiteral("/函数.vxqd"));
    }
};

struct Figures {
    std::vector<double> window, functions, ratios;
    int dialogs = 0;
    QString told;
};

void print(const QString& name, int rows, const Figures& f) {
    const QByteArray n = name.toUtf8();
    std::printf("metric %s_window_cpu %.3f s\n", n.constData(), median(f.window));
    std::printf("metric %s_functions_cpu %.3f s\n", n.constData(), median(f.functions));
    std::printf("metric %s_ratio %.2f x\n", n.constData(), median(f.ratios));
    std::printf("metric %s_window_per_1000_rows %.1f ms\n", n.constData(), median(f.window) * 1e6 / rows);
    std::printf("metric %s_dialogs %d count\n", n.constData(), f.dialogs);
    std::fflush(stdout);
}

// ---- the spreadsheet import -------------------------------------------------

// The workbook's rows arranged as the user arranges them in the form: the
// columns the guess missed named, then 排列.
const QStringList kBillColumns{"序号", "编码", "名称", "单位", "数量", "单价"};

void BM_SpreadsheetImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    Program& p = program();
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("清单.xls"));
    if (!test::writexls(xls, {test::billsheet(rows)})) {
        state.SkipWithError("workbook not written");
        return;
    }
    Figures f;
    for (auto _ : state) {
        // The functions.
        double functions = 0;
        {
            Windowless w;
            if (!w.open()) {
                state.SkipWithError("quota library not opened");
                return;
            }
            grid::GridData g;
            const auto sheet = project::readworkbook(xls);
            exchange::DataTable t;
            t.rows = sheet->rows;
            t.colcount = sheet->colcount;
            exchange::loadworksheetgrid(g, t);
            exchange::guesscolumns(g);
            for (int c = 0; c < kBillColumns.size(); ++c) g.setText(1, c + 1, kBillColumns[c]);
            exchange::arrangerows(g, false);
            const double c0 = cpuseconds();
            exchange::importrows(w.s, g, {});
            functions = cpuseconds() - c0;
        }
        // The window: the form over the project window, its file opened,
        // columns named, 排列, then 确定.
        project::ProjectSession* s = p.openproject();
        if (!s) {
            state.SkipWithError("project not opened");
            return;
        }
        exchange::Frmex* form = exchange::Frmex::instance(&p.main());
        form->show();
        Program::settle();
        {
            auto chooser = common::setFileChooser(std::make_unique<test::OneFile>(xls));
            form->cmdex(3)->click();
            common::setFileChooser(std::move(chooser));
        }
        grid::GridData& g = form->msex();
        for (int c = 0; c < kBillColumns.size(); ++c) g.setText(1, c + 1, kBillColumns[c]);
        form->cmdex(0)->click();
        Program::settle();
        p.prompts().shown.clear();
        const int dialogs = p.dialogs;
        const double c0 = cpuseconds();
        form->cmdex(1)->click();
        const double window = cpuseconds() - c0;
        f.dialogs += p.dialogs - dialogs;
        if (!p.prompts().shown.contains(exchange::kImported)) {
            state.SkipWithError(("not imported: " + p.prompts().shown.join('\n')).toStdString().c_str());
            return;
        }
        f.window.push_back(window);
        f.functions.push_back(functions);
        f.ratios.push_back(window / functions);
        p.closewindows();
    }
    print(QStringLiteral("window_spreadsheet_%1_rows").arg(rows), rows, f);
}

// ---- the takeoff database ---------------------------------------------------

// One block of the takeoff file: bg, lbid, zj, syid, debh, deh, deid, mc,
// dw, gcl; A6-8 has a mix conversion in the library.
struct TakeoffRow {
    int bg, lbid;
    const char *zj, *syid, *debh, *deh, *deid, *mc, *dw;
    double gcl;
};
const TakeoffRow kBlock[] = {
    {1, 1, "01", "001", nullptr, nullptr, nullptr, "土石方工程", nullptr, 0},
    {1, 2, "01", "001001", "010101003001", nullptr, nullptr, "挖沟槽土方(算量)", "m3", 150},
    {1, 3, "01", "001001001", "010101003001", "A1-5", "1", "人工挖沟槽", "100m3", 1.5},
    {1, 2, "11", "002001", "011102003001", nullptr, nullptr, "块料楼地面", "m2", 120},
    {1, 3, "11", "002001001", "011102003001", "A6-8", nullptr, "地砖楼地面", "100m2", 1.2},
    {1, 0, nullptr, "", nullptr, nullptr, nullptr, "教学楼", nullptr, 0},
    {2, 1, "10", "001", nullptr, nullptr, nullptr, "脚手架工程", nullptr, 0},
    {2, 3, "10", "001001", "S1", "A10-1", "1", "综合脚手架", "100m2", 5},
};

void writetakeoff(const QString& path, int blocks) {
    QFile::remove(path);
    db::Database t;
    t.open(path, db::OpenMode::Create);
    t.executeScript(QStringLiteral(
        "CREATE TABLE \"定额信息\" (\"编号\" Long Integer, \"定额库\" Text(100));"
        "INSERT INTO \"定额信息\" VALUES (1, '演示建筑装饰定额');"
        "CREATE TABLE \"分部分项\" (bg Long Integer, lbid Long Integer, zj Text(20), syid Text(30), debh Text(20), "
        "deh Text(20), deid Text(10), mc Text(100), dw Text(20), gcl Double);"));
    const auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
    db::Transaction tx(t);
    for (int b = 0; b < blocks; ++b)
        for (const TakeoffRow& r : kBlock)
            t.execute(QStringLiteral("INSERT INTO \"分部分项\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {r.bg, r.lbid, text(r.zj), text(r.syid), text(r.debh), text(r.deh), text(r.deid), text(r.mc),
                       text(r.dw), r.gcl});
    tx.commit();
}

// The command `tool` on `file` (the file dialog answers it) in the window,
// which must add at least `added` rows to the project, against `functions`
// (the same import without a window), `state`'s iterations.
Figures commandagainstfunctions(benchmark::State& state, const char* tool, const QString& file, int added,
                                const std::function<bool(project::ProjectSession&)>& functions) {
    Program& p = program();
    Figures f;
    for (auto _ : state) {
        double fcpu = 0;
        {
            Windowless w;
            if (!w.open()) {
                state.SkipWithError("quota library not opened");
                return f;
            }
            const double c0 = cpuseconds();
            if (!functions(w.s)) {
                state.SkipWithError("the functions did not import");
                return f;
            }
            fcpu = cpuseconds() - c0;
        }
        project::ProjectSession* s = p.openproject();
        if (!s) {
            state.SkipWithError("project not opened");
            return f;
        }
        const auto rowsheld = [s] { return s->projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(); };
        const int before = rowsheld();
        p.prompts().shown.clear();
        const int dialogs = p.dialogs;
        auto chooser = common::setFileChooser(std::make_unique<test::OneFile>(file));
        const double c0 = cpuseconds();
        p.click(tool);
        const double window = cpuseconds() - c0;
        common::setFileChooser(std::move(chooser));
        f.dialogs += p.dialogs - dialogs;
        f.told = p.prompts().shown.join(QLatin1Char('\n'));
        if (rowsheld() - before < added) {
            state.SkipWithError(("the window did not import: " + f.told).toStdString().c_str());
            return f;
        }
        f.window.push_back(window);
        f.functions.push_back(fcpu);
        f.ratios.push_back(window / fcpu);
        p.closewindows();
    }
    return f;
}

void BM_TakeoffDatabase(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("教学楼.qfmd"));
    writetakeoff(file, rows / int(std::size(kBlock)));
    const QString home = program().home();
    const Figures f = commandagainstfunctions(state, "miFsl", file, rows / 2, [&](project::ProjectSession& s) {
        const exchange::TakeoffTarget target = exchange::takeofftarget(&s, file, 1, home, common::systemdb(), {});
        return target.go && exchange::importtakeoffrows(s, file, 1, home).ok;
    });
    if (!f.window.empty()) print(QStringLiteral("window_takeoff_db_%1_rows").arg(rows), rows, f);
}

void BM_TakeoffText(benchmark::State& state) {
    const int entries = int(state.range(0));
    Started started;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("钢筋.tkq"));
    {
        // A quarter of the entries a quota with a mix conversion.
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        for (int k = 0; k < entries; ++k)
            out.write(k % 4 == 3 ? "A6-8|" + QByteArray::number(10 + k % 50) + "|\r\n"
                                 : "A1-" + QByteArray::number(1 + k % 28) + "|" + QByteArray::number(10 + k % 90) + "|\r\n");
    }
    const Figures f = commandagainstfunctions(state, "miFsl", file, entries, [&](project::ProjectSession& s) {
        return exchange::importtakeofftext(s, file).failed.isEmpty();
    });
    if (!f.window.empty()) print(QStringLiteral("window_takeoff_text_%1_entries").arg(entries), entries, f);
}

// ---- the cost file (.BWEPC) -------------------------------------------------

// A cost file of format A: the substation the tests import, its items (and
// their resources) written again and again under its divisions, to about
// `rows` items.
void writebwepc(const QString& path, int rows) {
    QFile::remove(path);
    db::Database d;
    d.open(path, db::OpenMode::Create);
    QFile sql(QStringLiteral(GUJIA_BENCH_FIXTURES_DIR) + QStringLiteral("/bwepc/station.sql"));
    sql.open(QIODevice::ReadOnly);
    d.executeScript(QString::fromUtf8(sql.readAll()));
    const int items = d.scalar(QStringLiteral("SELECT count(*) FROM \"tbl工程量\"")).toInt();
    const auto columns = [&d](const QString& table, const QHash<QString, QString>& moved) {
        QStringList out;
        for (const db::ColumnInfo& c : d.columns(table)) out << moved.value(c.name, d.quotedColumn(table, c.name));
        return out.join(QLatin1Char(','));
    };
    db::Transaction tx(d);
    d.execute(QStringLiteral("CREATE TEMP TABLE copies (k INTEGER)"));
    for (int k = 1; k < rows / items; ++k) d.execute(QStringLiteral("INSERT INTO copies VALUES (?)"), {k});
    d.execute(QStringLiteral("INSERT INTO \"tbl工程量\" SELECT %1 FROM \"tbl工程量\", copies")
                  .arg(columns(QStringLiteral("tbl工程量"), {{QStringLiteral("SortID"), QStringLiteral("SortID + k * 100")},
                                                           {QStringLiteral("OnlyID"), QStringLiteral("OnlyID + k * 100000")}})));
    d.execute(QStringLiteral("INSERT INTO \"tbl人材机\" SELECT %1 FROM \"tbl人材机\", copies")
                  .arg(columns(QStringLiteral("tbl人材机"), {{QStringLiteral("QtyID"), QStringLiteral("QtyID + k * 100000")}})));
    tx.commit();
}

// 导入电力造价 BWEPC文件 into the window's project (current-project mode,
// Yes to the question), against importbwepc into the same project without
// a window.
void BM_CostFileIntoTheProject(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("变电站.BWEPC"));
    writebwepc(file, rows);
    const QString home = program().home();
    const Figures f = commandagainstfunctions(state, "miFgj", file, rows / 2, [&](project::ProjectSession& s) {
        exchange::BwepcRequest req;
        req.file = file;
        req.programfolder = home;
        req.window = &s;
        return exchange::importbwepc(req).imported;
    });
    if (!f.window.empty()) print(QStringLiteral("window_cost_file_%1_rows").arg(rows), rows, f);
}

BENCHMARK(BM_SpreadsheetImport)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_TakeoffDatabase)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_TakeoffText)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_CostFileIntoTheProject)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
