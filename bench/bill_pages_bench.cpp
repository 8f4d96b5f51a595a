// A report paged by bill over a generated unit of 5,000 and of 60,000 rows:
// the shipped 工程量清单综合单价分析表 run bill by bill as the report bar's
// PDF export runs it (each bill's run painted into the file). Prints the
// run's time per page at each size (flat when each page costs the same
// whatever the unit's size) and the whole export against its floor,
// measured in the same run on the same pages: a plain QPdfWriter drawing
// each page's texts, lines and frames.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "generated_unit.h"
#include "project/project_session.h"
#include "reports/bill_printing.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_pages.h"
#include "reports/report_events.h"
#include "reports/report_services.h"
#include "bench_clock.h"

using namespace gj;
using namespace benchclock;

namespace {

struct Fixture {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    reports::ProjectReport report;
    explicit Fixture(int rows) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        bench::fillProject(*session.projectdb, rows);
        session.curunit = bench::kUnit;
        reports::TemplateError error;
        report.loadfromfile(QStringLiteral(GUJIA_BENCH_DATA_DIR "/报表文件/工程量清单综合单价分析表.vxbb"), &error);
        auto events = std::make_unique<reports::ProjectReportEvents>();
        events->session = &session;
        report.handlers = std::move(events);
        report.viewertag = QStringLiteral("1");
        report.setevents(report.handlers.get());
        reports::reportstate() = {};
        report.run();
    }
};

// The floor: the same pages drawn with a bare QPdfWriter in 0.01 mm (the
// unit the report's fonts are sized in), each text in the report's font,
// each line and frame as it lies.
double floorRun(const reports::Pages& pages, const QString& file) {
    const auto t0 = std::chrono::steady_clock::now();
    QPdfWriter writer(file);
    writer.setResolution(1200);
    QPainter painter;
    const auto hundredths = [](const QRectF& r) {
        return QRectF(r.x() * 100, r.y() * 100, r.width() * 100, r.height() * 100);
    };
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const reports::Page& page = pages[i];
        const bool landscape = page.size.width() > page.size.height();
        writer.setPageLayout(QPageLayout(QPageSize(landscape ? page.size.transposed() : page.size, QPageSize::Millimeter),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        if (i == 0)
            painter.begin(&writer);
        else
            writer.newPage();
        painter.resetTransform();
        painter.scale(writer.logicalDpiX() / 2540.0, writer.logicalDpiY() / 2540.0);
        for (const reports::PageItem& item : page.items) {
            switch (item.kind) {
            case reports::PageItem::Kind::Text:
                painter.setPen(Qt::black);
                painter.setFont(reports::reportfont(item.font));
                painter.drawText(hundredths(item.rect), Qt::AlignVCenter | Qt::AlignLeft, item.text);
                break;
            case reports::PageItem::Kind::Line:
                painter.setPen(QPen(Qt::black, item.pen * 100));
                painter.drawLine(hundredths(item.rect).topLeft(), hundredths(item.rect).bottomRight());
                break;
            case reports::PageItem::Kind::Frame:
                painter.setPen(QPen(Qt::black, item.pen * 100));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(hundredths(item.rect));
                break;
            default:
                break;
            }
        }
    }
    if (painter.isActive()) painter.end();
    return seconds(t0);
}

struct Figures {
    int rows = 0, pages = 0;
    double runperpage = 0, export_ = 0, floor = 0, ratio = 0, cpuratio = 0;
};
std::vector<Figures> figures;

void BM_BillPagedAnalysis(benchmark::State& state) {
    const int rows = int(state.range(0));
    Fixture f(rows);
    std::vector<double> runs, exports, floors, ratios, cpuratios;
    int pages = 0;
    for (auto _ : state) {
        // The runs alone, per page, and the pages the floor draws.
        auto t0 = std::chrono::steady_clock::now();
        const reports::Pages all = reports::wholereport(f.report);
        pages = int(all.size());
        runs.push_back(seconds(t0) / std::max(1, pages));
        // The export as the report bar makes it: each bill run and painted.
        QString error;
        double c0 = cpuseconds();
        t0 = std::chrono::steady_clock::now();
        if (!reports::writewholepdf(f.report, f.dir.filePath(QStringLiteral("report.pdf")), f.report.title(), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        exports.push_back(seconds(t0));
        const double exportcpu = cpuseconds() - c0;
        c0 = cpuseconds();
        floors.push_back(floorRun(all, f.dir.filePath(QStringLiteral("floor.pdf"))));
        cpuratios.push_back(exportcpu / (cpuseconds() - c0));
        ratios.push_back(exports.back() / floors.back());
    }
    figures.push_back({rows, pages, median(runs), median(exports), median(floors), median(ratios), median(cpuratios)});
}
BENCHMARK(BM_BillPagedAnalysis)->Arg(5000)->Arg(60000)->Unit(benchmark::kSecond)->Iterations(3);

void BM_BillPagedMetrics(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(figures.size());
    for (const Figures& x : figures) {
        std::printf("metric bill_pages_%d_pages %d pages\n", x.rows, x.pages);
        std::printf("metric bill_pages_%d_run_per_page_ms %.3f ms\n", x.rows, x.runperpage * 1000);
        std::printf("metric bill_pages_%d_pdf_s %.3f s\n", x.rows, x.export_);
        std::printf("metric bill_pages_%d_floor_s %.3f s\n", x.rows, x.floor);
        std::printf("metric bill_pages_%d_pdf_ratio %.3f x\n", x.rows, x.ratio);
        std::printf("metric bill_pages_%d_pdf_cpu_ratio %.3f x\n", x.rows, x.cpuratio);
    }
    if (figures.size() == 2 && figures[0].runperpage > 0)
        std::printf("metric bill_pages_run_per_page_growth %.3f x\n", figures[1].runperpage / figures[0].runperpage);
    std::fflush(stdout);
}
BENCHMARK(BM_BillPagedMetrics)->Iterations(1);

}  // namespace
