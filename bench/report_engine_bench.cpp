// The report engine on a long report: 5,000 bill rows (every seventh with a
// feature text that wraps over three lines) in 25 groups with footer sums,
// under merged column titles. Times the run (events, grouping, wrapping and
// pagination into the display list) and the PDF written from its pages
// (with the CJK font embedded); prints the page count and the PDF's size.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "reports/engine/report.h"

using namespace gj::reports;

namespace {

// Sets both the amount of data fetched and the rows counter. fetchrecord puts 200 rows in each
// division, so 5000 gives 25 groups; another value changes the number of groups, not their size.
constexpr int kRows = 5000;

// Builds the layout both benchmarks load. Controls, the group and the columns refer to fields by
// name, while fetchrecord fills them by position, so the order of t.fields must match the setvalue
// indexes 0 to 6.
ReportTemplate billtemplate() {
    ReportTemplate t;
    t.title = QStringLiteral("分部分项工程量清单与计价表");
    t.fields = {{QStringLiteral("分部"), FieldKind::Text},   {QStringLiteral("编码"), FieldKind::Text},
                {QStringLiteral("名称"), FieldKind::Text},   {QStringLiteral("特征"), FieldKind::Text},
                {QStringLiteral("工程量"), FieldKind::Float}, {QStringLiteral("单价"), FieldKind::Float},
                {QStringLiteral("合价"), FieldKind::Float}};
    Control title;
    title.name = QStringLiteral("标题");
    title.box = {0, 0.1, 17, 1};
    title.align = HAlign::Center;
    title.font.size = 16;
    title.text = t.title;
    t.reportheader = {1.3, true, {title}};
    Control page;
    page.name = QStringLiteral("页码");
    page.box = {0, 0.1, 6, 0.6};
    page.dock = Dock::Center;
    page.align = HAlign::Center;
    page.text = QStringLiteral("第{{page}}页 共{{pages}}页");
    t.pagefooter = {0.8, true, {page}};
    GroupDef g;
    g.field = QStringLiteral("分部");
    Control head;
    head.name = QStringLiteral("分部名");
    head.box = {0.1, 0, 10, 0.6};
    head.text = QStringLiteral("{{分部}}");
    g.header = {0.6, true, {head}};
    Control sum;
    sum.name = QStringLiteral("小计");
    sum.box = {10, 0, 7, 0.6};
    sum.align = HAlign::Right;
    // The text before the braces is literal; inside them, the part after the colon is the number
    // format. The box starts at 10 and is 7 wide, so the right-aligned sum ends at 17, the table's
    // right edge.
    sum.text = QStringLiteral("小计 {{sum(合价):0.00}}");
    g.footer = {0.6, true, {sum}};
    // The group is copied in here, so its header and footer have to be filled in before this line.
    t.groups = {g};
    // The widths add up to 17 (2.6 + 3.0 + 4.4 + 2.2 + 2.2 + 2.6), the same as the title box.
    t.detail.columns = {{QStringLiteral("编码"), QStringLiteral("编码"), QStringLiteral("项目编码"), 2.6, {}, HAlign::Left, true},
                        {QStringLiteral("名称"), QStringLiteral("名称"), QStringLiteral("项目名称"), 3.0, {}, HAlign::Left, true},
                        {QStringLiteral("特征"), QStringLiteral("特征"), QStringLiteral("项目特征"), 4.4, {}, HAlign::Left, true},
                        {QStringLiteral("工程量"), QStringLiteral("工程量"), QStringLiteral("工程量"), 2.2, QStringLiteral("0.000"), HAlign::Right, true},
                        {QStringLiteral("单价"), QStringLiteral("单价"), QStringLiteral("综合单价"), 2.2, QStringLiteral("0.00"), HAlign::Right, true},
                        {QStringLiteral("合价"), QStringLiteral("合价"), QStringLiteral("合价"), 2.6, QStringLiteral("0.00"), HAlign::Right, true}};
    // One merged title spans the columns from 单价 to 合价, found by their names above.
    t.detail.titlecells = {{QStringLiteral("金额"), QStringLiteral("金额(元)"), 0, QStringLiteral("单价"), QStringLiteral("合价"), true}};
    return t;
}

// The run's records: appended by the fetch event, as the program's are.
class Rows : public ReportEvents {
public:
    void fetchrecord(Report& r) override {
        for (int i = 0; i < kRows; ++i) {
            r.append();
            // Integer division keeps a group's rows together: 0 to 199 give 分部1, 200 starts 分部2
            // and 4999 falls in 分部25.
            r.setvalue(0, QStringLiteral("分部%1").arg(i / 200 + 1));
            // Padded to eight digits, so row 42 gets 010100000042.
            r.setvalue(1, QStringLiteral("0101%1").arg(i, 8, 10, QLatin1Char('0')));
            r.setvalue(2, QStringLiteral("清单项目%1").arg(i));
            r.setvalue(3, i % 7 == 0 ? QStringLiteral("1.土壤类别：三类土\n2.挖土深度：2m以内\n3.弃土运距：5km") : QStringLiteral("标准"));
            r.setvalue(4, 10.0 + i % 97 * 0.125);
            r.setvalue(5, 35.0 + i % 53 * 1.37);
            // Repeats the two expressions above so that the amount agrees with its row, stored
            // unrounded: row 100 has 10.375 × 99.39 = 1031.17125.
            r.setvalue(6, (10.0 + i % 97 * 0.125) * (35.0 + i % 53 * 1.37));
            r.post();
        }
    }
};

void BM_RunToPages(benchmark::State& state) {
    Report report;
    report.load(billtemplate());
    Rows rows;
    // The report gets a pointer, so rows must stay alive through every run.
    report.setevents(&rows);
    for (auto _ : state) benchmark::DoNotOptimize(report.run().size());
    state.counters["pages"] = report.pagecount();
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RunToPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PagesToPdf(benchmark::State& state) {
    Report report;
    report.load(billtemplate());
    Rows rows;
    report.setevents(&rows);
    // Runs once outside the loop, so that only the PDF writing is timed.
    report.run();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.pdf"));
    for (auto _ : state) {
        QString error;
        if (!writepdf(report.pages(), file, report.title(), &error)) state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["pages"] = report.pagecount();
    // Read while dir still exists, since its destructor deletes the folder; a missing file counts
    // as 0.
    state.counters["pdf_kb"] = double(QFileInfo(file).size()) / 1024.0;
}
BENCHMARK(BM_PagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
