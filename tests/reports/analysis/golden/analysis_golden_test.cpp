// The shipped unit-price analyses over the demo unit as a cost engineer
// enters it (two bills, their quota items from the demo library, the
// bricks bought above the quota price, "汇总计算"): each template runs
// through the report events of a project window and its pages are
// compared with a reviewed reference; the figures agree with the sheet's.
#include "../../../calc/demo_costing/demo_unit.h"
#include "../../rendered_report.h"
#include "support/golden.h"

namespace gj::test {
namespace {

class AnalysisReports : public WithReportState<DemoUnit> {
protected:
    RenderedReport rendered;

    void makeunit() {
        build(true);
        // The second bill is bill 8 of the sheet, with its quota item.
        d().execute(QStringLiteral("UPDATE tjb SET id1 = 8 WHERE id IN (?, ?)"), {kBill2, kItem2});
    }

    QString render(const QString& file) { return rendered.render(*s, file); }
};

// The texts of the pages whose boxes overlap, each pair as "a | b": a
// caption and the value beside it print over each other.
QStringList overlappingtexts(const reports::Pages& pages) {
    QStringList out;
    for (const reports::Page& page : pages)
        for (qsizetype i = 0; i < page.items.size(); ++i)
            for (qsizetype j = i + 1; j < page.items.size(); ++j) {
                const reports::PageItem &a = page.items[i], &b = page.items[j];
                if (a.kind != reports::PageItem::Kind::Text || b.kind != reports::PageItem::Kind::Text) continue;
                const QRectF both = a.rect.intersected(b.rect);
                if (both.width() > 0.05 && both.height() > 0.05) out << a.text + QStringLiteral(" | ") + b.text;
            }
    return out;
}

TEST_F(AnalysisReports, ShippedTemplatesRenderAsReviewed) {
    makeunit();
    if (HasFatalFailure()) return;
    for (const char* file : {"清单综合单价分析表", "清单工料机分析表", "工程量清单综合单价分析表(材料明细)",
                             "分部分项工程量清单综合单价分析表", "综合单价分析表(格式一)", "清单合价分析表",
                             "工料机汇总表(按来源)"}) {
        SCOPED_TRACE(file);
        const QString dump = render(QString::fromUtf8(file));
        EXPECT_TRUE(matchesgolden(dump.toUtf8(), QStringLiteral("reports/analysis/") + QString::fromUtf8(file) +
                                                     QStringLiteral(".txt")));
        EXPECT_EQ(overlappingtexts(rendered.report.pages()), QStringList());
    }
}

}  // namespace
}  // namespace gj::test
