// The imports as a person runs them, in the program's own window (started
// offscreen as the program starts, a copy of the power-line demo project
// open in its project window), beside the same import's functions on the
// same file in the same project without a window, as the import benches
// run them:
//  - 导入EXCEL电子表格数据: the bill workbook opened, its columns named and
//    arranged in the import form over the project window, then 确定;
//    the functions: importrows on the same arranged rows;
//  - 导入算量软件数据 of a takeoff database (.qfmd), Yes to the question,
//    into the power line and into the bill-of-quantities demo (whose bills
//    are filled from the bill library); the functions: takeofftarget and
//    importtakeoffrows;
//  - 导入算量软件数据 of a takeoff text (.tkq) of 2,000 entries (all a file
//    may bring); the functions: importtakeofftext;
//  - 导入电力造价 of a .BWEPC and of a .prj cost file into the window's
//    project, and of a .BWEPC as a new project (built, opened in a window
//    and priced there; the functions build it, open it without a window and
//    price it); the functions: importbwepc, importprj;
//  - 导入工程数据 (the rows of another project's sheet ticked and 导入) and
//    导入工程项目 (another project's unit ticked and 确定); the functions:
//    importchosen, importunits.
// Each at 5,000, 20,000 and 40,000 rows (the text at its 2,000), timed in
// CPU seconds of the process (the machine may be shared: its other work
// leaves this process's CPU time alone), the functions and the window in
// turn, three times. Prints the middle CPU seconds of each, their ratio
// (`…_ratio`, the window's to the functions') and the window's milliseconds
// per 1,000 rows, which stay flat as the rows grow when the window adds a
// cost per row and not per row already shown; and the dialogs that came up
// while the window imported (each closed at once), which must be none.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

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
#include "bill_sheet_check.h"
#include "demo_power_line.h"
#include "takeoff_file.h"
#include "exchange/foreign/bwepc_import.h"
#include "exchange/foreign/prj_import.h"
#include "exchange/forms/frmdrxm.h"
#include "exchange/forms/frmex.h"
#include "exchange/forms/frmgcl.h"
#include "exchange/project_import.h"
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
#include "project/project_copy.h"
#include "project/project_session.h"
#include "project/project_open.h"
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
// The demo projects the imports go into: the power line (a quota budget)
// and the bill-of-quantities demo.
const QString kPowerLine = QStringLiteral("演示送电线路");
const QString kBills = QStringLiteral("演示清单计价");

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
            // The choices a .prj import asks once, before anything is
            // written, are taken as the file's name presets them.
            if (m->objectName() == QStringLiteral("Frmzhwj")) {
                if (auto* ok = m->findChild<QPushButton*>(QStringLiteral("Cmdsd(0)"))) ok->click();
                return;
            }
            // The form the benchmark works is its own.
            if (m == form) return;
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

    // A fresh copy of a demo project (the power line unless another
    // template is named) opened in a window, sheet 1 shown.
    project::ProjectSession* openproject(const QString& demo = kPowerLine) {
        closewindows();
        const QString copy = m_home.filePath(QStringLiteral("我的工程文件/") + demo + QStringLiteral(".vxqd"));
        QFile::remove(copy);
        QFile::copy(kData + QStringLiteral("/模板文件/") + demo + QStringLiteral(".vxqd"), copy);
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
    // The form the benchmark is working (a dialog it shows and closes).
    QPointer<QWidget> form;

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
    bool open(const QString& demo = kPowerLine) {
        app::resetappstate();
        s.rowengine.dialogs = {};
        const QString copy = program().home() + QStringLiteral("/函数.vxqd");
        if (demo == kPowerLine) return bench::opendemopowerline(s, copy);
        // Another demo opened as the program opens a project.
        QFile::remove(copy);
        QFile::copy(kData + QStringLiteral("/模板文件/") + demo + QStringLiteral(".vxqd"), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        project::OpenContext context;
        context.programfolder = program().home();
        context.userfile = copy;
        if (!project::openfile(s, copy, context).ok()) return false;
        s.projectpath = copy;
        s.rowengine.dialogs = {};
        return true;
    }
};

// The CPU seconds `step` takes.
double cpuof(const std::function<void()>& step) {
    const double c0 = cpuseconds();
    step();
    return cpuseconds() - c0;
}

// One import run its way: its CPU seconds, or nothing when it did not
// import (`why` then says what happened).
using Run = std::function<std::optional<double>(QString& why)>;

// `state`'s iterations of one import run by its functions and then from
// the window, in turn, each on a fresh copy of the project; prints the
// figures of `name` at `rows`.
void againstfunctions(benchmark::State& state, const QString& name, int rows, const Run& functions,
                      const Run& window) {
    Program& p = program();
    std::vector<double> wcpu, fcpu, ratios;
    int dialogs = 0;
    for (auto _ : state) {
        QString why;
        const std::optional<double> f = functions(why);
        if (!f) {
            state.SkipWithError(("the functions did not import: " + why).toStdString().c_str());
            return;
        }
        p.prompts().shown.clear();
        const int before = p.dialogs;
        const std::optional<double> w = window(why);
        dialogs += p.dialogs - before;
        p.closewindows();
        if (!w) {
            state.SkipWithError(("the window did not import: " + why + ' ' + p.prompts().shown.join(' '))
                                    .toStdString()
                                    .c_str());
            return;
        }
        fcpu.push_back(*f);
        wcpu.push_back(*w);
        ratios.push_back(*w / *f);
    }
    const QByteArray n = name.toUtf8();
    std::printf("metric %s_window_cpu %.3f s\n", n.constData(), median(wcpu));
    std::printf("metric %s_functions_cpu %.3f s\n", n.constData(), median(fcpu));
    std::printf("metric %s_ratio %.2f x\n", n.constData(), median(ratios));
    std::printf("metric %s_window_per_1000_rows %.1f ms\n", n.constData(), median(wcpu) * 1e6 / rows);
    std::printf("metric %s_dialogs %d count\n", n.constData(), dialogs);
    std::fflush(stdout);
}

// What an import must have left in the project, checked after it was
// timed: empty when all is as it should be, else what is wrong. `after` is
// the highest row id before the import.
using Check = std::function<QString(project::ProjectSession& s, qint64 after)>;

qint64 lastrowid(project::ProjectSession& s) {
    return s.projectdb->scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM tjb")).toLongLong();
}

// The items the takeoff imports bring, each priced at the quantity it brings.
const Check kItemsPriced = [](project::ProjectSession& s, qint64 after) {
    return bench::importeditemspriced(*s.projectdb, *s.curunit, after);
};

// The functions on the windowless project: `import` timed, false when it
// did not import or `check` finds it wrong.
Run windowless(const std::function<bool(project::ProjectSession&)>& import, const QString& demo = kPowerLine,
               const Check& check = {}) {
    return [import, demo, check](QString& why) -> std::optional<double> {
        Windowless w;
        if (!w.open(demo)) {
            why = QStringLiteral("project not opened");
            return std::nullopt;
        }
        const qint64 after = lastrowid(w.s);
        bool imported = false;
        const double cpu = cpuof([&] { imported = import(w.s); });
        if (!imported) return std::nullopt;
        if (check) why = check(w.s, after);
        if (!why.isEmpty()) return std::nullopt;
        return cpu;
    };
}

// The window's command `tool` on `file` (the file dialog answers it) over
// the project's window: timed, and it must add at least `added` rows and
// leave what `check` looks for.
Run command(const char* tool, const QString& file, int added, const QString& demo = kPowerLine,
            const Check& check = {}) {
    return [tool, file, added, demo, check](QString& why) -> std::optional<double> {
        Program& p = program();
        project::ProjectSession* s = p.openproject(demo);
        if (!s) {
            why = QStringLiteral("project not opened");
            return std::nullopt;
        }
        const auto held = [s] { return s->projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(); };
        const int before = held();
        const qint64 after = lastrowid(*s);
        auto chooser = common::setFileChooser(std::make_unique<test::OneFile>(file));
        const double cpu = cpuof([&] { p.click(tool); });
        common::setFileChooser(std::move(chooser));
        if (held() - before < added) return std::nullopt;
        if (check) why = check(*s, after);
        if (!why.isEmpty()) return std::nullopt;
        return cpu;
    };
}

// ---- the spreadsheet import -------------------------------------------------

// The workbook's rows arranged as the user arranges them in the form: the
// columns the guess missed named, then 排列.
const QStringList kBillColumns{"序号", "编码", "名称", "单位", "数量", "单价"};

void arrangeworkbook(grid::GridData& g, const QString& xls) {
    const auto sheet = project::readworkbook(xls);
    if (!sheet) return;
    exchange::DataTable t;
    t.rows = sheet->rows;
    t.colcount = sheet->colcount;
    exchange::loadworksheetgrid(g, t);
    exchange::guesscolumns(g);
    for (int c = 0; c < kBillColumns.size(); ++c) g.setText(1, c + 1, kBillColumns[c]);
    exchange::arrangerows(g, false);
}

void BM_SpreadsheetImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("清单.xls"));
    const test::XlsSheet workbook = test::billsheet(rows);
    if (!test::writexls(xls, {workbook})) {
        state.SkipWithError("workbook not written");
        return;
    }
    // Each part's bills under its heading and the totals, or why not.
    const auto placed = [&](project::ProjectSession& s, QString& why) {
        why = bench::billsheetplaced(*s.projectdb, *s.curunit, workbook);
        return why.isEmpty();
    };
    const Run functions = [&](QString& why) -> std::optional<double> {
        Windowless w;
        if (!w.open()) {
            why = QStringLiteral("project not opened");
            return std::nullopt;
        }
        grid::GridData g;
        arrangeworkbook(g, xls);
        const double cpu = cpuof([&] { exchange::importrows(w.s, g, {}); });
        if (!placed(w.s, why)) return std::nullopt;
        return cpu;
    };
    // The form over the project window: its file opened, columns named,
    // 排列, then 确定 timed.
    const Run window = [&](QString& why) -> std::optional<double> {
        Program& p = program();
        project::ProjectSession* s = p.openproject();
        if (!s) {
            why = QStringLiteral("project not opened");
            return std::nullopt;
        }
        exchange::Frmex* form = exchange::Frmex::instance(&p.main());
        p.form = form;
        form->show();
        Program::settle();
        auto chooser = common::setFileChooser(std::make_unique<test::OneFile>(xls));
        form->cmdex(3)->click();
        common::setFileChooser(std::move(chooser));
        for (int c = 0; c < kBillColumns.size(); ++c) form->msex().setText(1, c + 1, kBillColumns[c]);
        form->cmdex(0)->click();
        Program::settle();
        const double cpu = cpuof([&] { form->cmdex(1)->click(); });
        if (!p.prompts().shown.contains(exchange::kImported) || !placed(*s, why)) return std::nullopt;
        return cpu;
    };
    againstfunctions(state, QStringLiteral("window_spreadsheet_%1_rows").arg(rows), rows, functions, window);
}

// ---- the takeoff imports ------------------------------------------------------

// Into the power line (a quota budget: the file's bills are left out) and
// into the bill-of-quantities demo (its bills filled from the bill library).
void takeoffdatabase(benchmark::State& state, const QString& name, const QString& demo) {
    const int rows = int(state.range(0));
    Started started;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("教学楼.qfmd"));
    bench::writetakeofffile(file, rows / bench::kTakeoffBlockRows);
    const QString home = program().home();
    againstfunctions(state, name.arg(rows), rows,
                     windowless(
                         [&](project::ProjectSession& s) {
                             return exchange::takeofftarget(&s, file, 1, home, common::systemdb(), {}).go &&
                                    exchange::importtakeoffrows(s, file, 1, home).ok;
                         },
                         demo, kItemsPriced),
                     command("miFsl", file, rows / 2, demo, kItemsPriced));
}
void BM_TakeoffDatabase(benchmark::State& state) {
    takeoffdatabase(state, QStringLiteral("window_takeoff_db_%1_rows"), kPowerLine);
}
void BM_TakeoffDatabaseWithBills(benchmark::State& state) {
    takeoffdatabase(state, QStringLiteral("window_takeoff_db_bills_%1_rows"), kBills);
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
    againstfunctions(
        state, QStringLiteral("window_takeoff_text_%1_entries").arg(entries), entries,
        windowless([&](project::ProjectSession& s) { return exchange::importtakeofftext(s, file).failed.isEmpty(); },
                   kPowerLine, kItemsPriced),
        command("miFsl", file, entries, kPowerLine, kItemsPriced));
}

// ---- the cost files -------------------------------------------------------------

// A cost file made from the SQL text of a test's (tests/fixtures/`fixture`),
// its items (`items` of table `table`) and their resources (`resources`)
// written again and again under its units, to about `rows` items: each copy
// k shifts the columns of `shifted` by k times the step given.
struct Copied {
    QString table;
    QHash<QString, int> shifted;  // column: step
};
void writecostfile(const QString& path, const QString& fixture, int rows, const QList<Copied>& tables) {
    QFile::remove(path);
    db::Database d;
    d.open(path, db::OpenMode::Create);
    QFile sql(QStringLiteral(GUJIA_BENCH_FIXTURES_DIR) + QLatin1Char('/') + fixture);
    sql.open(QIODevice::ReadOnly);
    d.executeScript(QString::fromUtf8(sql.readAll()));
    const QString first = db::quoteIdentifier(tables.value(0).table);
    const int items = d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(first)).toInt();
    db::Transaction tx(d);
    d.execute(QStringLiteral("CREATE TEMP TABLE copies (k INTEGER)"));
    for (int k = 1; k < rows / items; ++k) d.execute(QStringLiteral("INSERT INTO copies VALUES (?)"), {k});
    for (const Copied& t : tables) {
        QStringList columns;
        for (const db::ColumnInfo& c : d.columns(t.table)) {
            const QString name = d.quotedColumn(t.table, c.name);
            columns << (t.shifted.contains(c.name) ? QStringLiteral("%1 + k * %2").arg(name).arg(t.shifted[c.name]) : name);
        }
        d.execute(QStringLiteral("INSERT INTO %1 SELECT %2 FROM %1, copies")
                      .arg(db::quoteIdentifier(t.table), columns.join(QLatin1Char(','))));
    }
    tx.commit();
}

// The substation of the .BWEPC tests.
void writebwepc(const QString& path, int rows) {
    writecostfile(path, QStringLiteral("bwepc/station.sql"), rows,
                  {{QStringLiteral("tbl工程量"), {{QStringLiteral("SortID"), 100}, {QStringLiteral("OnlyID"), 100000}}},
                   {QStringLiteral("tbl人材机"), {{QStringLiteral("QtyID"), 100000}}}});
}

// 导入电力造价 BWEPC文件 into the window's project (Yes to the question),
// against importbwepc into the same project without a window.
void BM_CostFileIntoTheProject(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("变电站.BWEPC"));
    writebwepc(file, rows);
    const QString home = program().home();
    againstfunctions(state, QStringLiteral("window_cost_file_%1_rows").arg(rows), rows,
                     windowless([&](project::ProjectSession& s) {
                         exchange::BwepcRequest req;
                         req.file = file;
                         req.programfolder = home;
                         req.window = &s;
                         return exchange::importbwepc(req).imported;
                     }),
                     command("miFgj", file, rows / 2));
}

// 导入电力造价 Prj文件 (the line of the .prj tests) into the window's project
// (Yes to the question, the choices as the file's name presets them),
// against importprj into the same project without a window.
void BM_PrjIntoTheProject(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("线路.prj"));
    writecostfile(file, QStringLiteral("prj/line.sql"), rows,
                  {{QStringLiteral("WorkList"), {{QStringLiteral("PrintID"), 10}, {QStringLiteral("Number"), 1000}}},
                   {QStringLiteral("MaterialList"), {{QStringLiteral("WorkNo"), 1000}}}});
    const QString home = program().home();
    againstfunctions(state, QStringLiteral("window_prj_file_%1_rows").arg(rows), rows,
                     windowless([&](project::ProjectSession& s) {
                         exchange::PrjRequest req;
                         req.file = file;
                         req.programfolder = home;
                         req.window = &s;
                         req.chooser = [](exchange::PrjChoices&) { return true; };
                         return exchange::importprj(req).imported;
                     }),
                     command("miFhw", file, rows / 2));
}

// The .BWEPC file imported as a new project (no window open): in the window
// the command builds it, opens it in a window and prices it there; the
// functions build it, open it without a window (as the program opens a
// project) and price it there.
void BM_CostFileAsANewProject(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    Program& p = program();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("变电站.BWEPC"));
    writebwepc(file, rows);
    const QString made = p.home() + QStringLiteral("/我的工程文件/变电站.vxqd");
    const Run functions = [&](QString&) -> std::optional<double> {
        p.closewindows();
        app::resetappstate();
        bool opened = false;
        const double cpu = cpuof([&] {
            exchange::BwepcRequest req;
            req.file = file;
            req.programfolder = p.home();
            const exchange::BwepcResult result = exchange::importbwepc(req);
            if (!result.imported) return;
            // Copied and checked as a window's working copy is.
            const QString copy = p.home() + QStringLiteral("/新工程.vxqd");
            QFile::remove(copy);
            try {
                project::copyprojectfile(result.newpath, copy);
            } catch (const project::CopyError&) {
                return;
            }
            project::ProjectSession s(project::WindowSlots::kSlotCount);
            project::OpenContext context;
            context.programfolder = p.home();
            context.userfile = result.newpath;
            opened = project::openfile(s, copy, context).ok();
            if (opened) exchange::finishbwepc(s, result);
            s.closedatabases();
        });
        if (!opened) return std::nullopt;
        return cpu;
    };
    const Run window = [&](QString&) -> std::optional<double> {
        QFile::remove(made);
        auto chooser = common::setFileChooser(std::make_unique<test::OneFile>(file));
        const double cpu = cpuof([&] { p.click("miFgj"); });
        common::setFileChooser(std::move(chooser));
        project::ProjectSession* s = app::windowslots().current();
        if (!s || s->projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt() < rows / 2) return std::nullopt;
        return cpu;
    };
    againstfunctions(state, QStringLiteral("window_cost_file_new_project_%1_rows").arg(rows), rows, functions, window);
}

// ---- the project imports ----------------------------------------------------

// Another project: a copy of the demo whose sheet 1 of unit 3 took the
// bill workbook of `rows` rows.
void writeproject(const QString& path, const QString& xls, int rows) {
    if (!test::writexls(xls, {test::billsheet(rows)})) return;
    app::resetappstate();
    project::ProjectSession s(0);
    s.rowengine.dialogs = {};
    if (!bench::opendemopowerline(s, path)) return;
    grid::GridData g;
    arrangeworkbook(g, xls);
    exchange::importrows(s, g, {});
    s.closedatabases();
}

// 导入工程数据: the rows of the other project's sheet ticked in the import
// dialog over the window, then 导入; they are pasted under the sheet's top
// row. The functions: importchosen with the same rows.
void BM_ProjectRows(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    Program& p = program();
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("另一工程.vxqd"));
    writeproject(other, dir.filePath(QStringLiteral("清单.xls")), rows);
    const Run functions = [&](QString& why) -> std::optional<double> {
        Windowless w;
        if (!w.open() || !exchange::loadgc(other)) {
            why = QStringLiteral("not opened");
            return std::nullopt;
        }
        // The rows the dialog lists, but the first (the sheet's top row,
        // never taken).
        QList<qint64> ids;
        for (const exchange::ImportRow& r : exchange::importrows(exchange::importsource().unit, 1)) ids << r.id;
        w.s.window.mstj(1)->setCurrentCell(2, 2);
        w.s.curgrid = 1;
        std::optional<int> pasted;
        const double cpu = cpuof([&] { pasted = exchange::importchosen(w.s, ids.mid(1), int(ids.size()) + 1); });
        exchange::closegc();
        if (!pasted || *pasted < rows / 2) return std::nullopt;
        return cpu;
    };
    const Run window = [&](QString& why) -> std::optional<double> {
        project::ProjectSession* s = p.openproject();
        if (!s || !exchange::loadgc(other)) {
            why = QStringLiteral("not opened");
            return std::nullopt;
        }
        s->window.mstj(1)->setCurrentCell(2, 2);
        exchange::Frmgcl* form = exchange::Frmgcl::instance(&p.main());
        p.form = form;
        form->showsource(*s);
        form->show();
        Program::settle();
        // Every row ticked, a row picked (导入 waits for one).
        QTreeWidget* list = form->vs1();
        for (QTreeWidgetItemIterator it(list); *it; ++it) (*it)->setCheckState(1, Qt::Checked);
        list->setCurrentItem(list->topLevelItem(0));
        const double cpu = cpuof([&] { form->cmdqd(0)->click(); });
        form->hide();
        exchange::closegc();
        if (!p.prompts().shown.join(QString()).contains(QStringLiteral("共成功导入子目"))) return std::nullopt;
        return cpu;
    };
    againstfunctions(state, QStringLiteral("window_project_rows_%1_rows").arg(rows), rows, functions, window);
}

// 导入工程项目: the other project's unit ticked in its tree, then 确定: the
// unit is added beside the window's, filled from the file. The functions:
// importunits with the same unit.
void BM_ProjectUnit(benchmark::State& state) {
    const int rows = int(state.range(0));
    Started started;
    Program& p = program();
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("另一工程.vxqd"));
    writeproject(other, dir.filePath(QStringLiteral("清单.xls")), rows);
    const QString unit = QStringLiteral("演示送电线路工程");
    const auto units = [](project::ProjectSession& s) {
        return s.projectdb->scalar(QStringLiteral("SELECT count(*) FROM gcgl")).toInt();
    };
    // The other file's tree with its unit (stid 3) ticked.
    const exchange::UnitPick ticked{3, unit, true, {}};
    const exchange::UnitPick group{2, QStringLiteral("演示单项工程"), false, {ticked}};
    const QList<exchange::UnitPick> picks{{1, QStringLiteral("演示工程"), false, {group}}};
    const Run window = [&](QString& why) -> std::optional<double> {
        project::ProjectSession* s = p.openproject();
        if (!s) {
            why = QStringLiteral("not opened");
            return std::nullopt;
        }
        const int before = units(*s);
        auto* form = new exchange::Frmdrxm(*s, &p.main());
        p.form = form;
        form->showfile(other);
        form->show();
        Program::settle();
        for (QTreeWidgetItemIterator it(form->tree2()); *it; ++it)
            if ((*it)->text(0) == unit) (*it)->setCheckState(0, Qt::Checked);
        const double cpu = cpuof([&] { form->cmdex(1)->click(); });
        delete form;
        if (units(*s) <= before) return std::nullopt;
        return cpu;
    };
    againstfunctions(
        state, QStringLiteral("window_project_unit_%1_rows").arg(rows), rows,
        windowless([&](project::ProjectSession& s) { return exchange::importunits(s, other, picks) > 0; }), window);
}

BENCHMARK(BM_SpreadsheetImport)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_TakeoffDatabase)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_TakeoffDatabaseWithBills)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_TakeoffText)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_CostFileIntoTheProject)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_PrjIntoTheProject)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_CostFileAsANewProject)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_ProjectRows)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_ProjectUnit)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
