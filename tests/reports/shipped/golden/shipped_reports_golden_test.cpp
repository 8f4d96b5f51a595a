// Every report a template ships, over the priced demo estimate typed into a
// project made from that template (app/road_gui/demo_estimate.h): each is
// clicked in the catalogue of the report tab and what the tab's viewer
// shows is compared with a reviewed reference (tests/fixtures/reports/
// shipped/<template>/<title>.txt; they change only through the
// update_golden target). The figures a cost engineer checks first are
// compared with the sheet's and the fee summary's as the window holds them.
#include <QHash>

#include "../../report_tab.h"
#include "support/golden.h"

namespace gj::test {
namespace {

class ShippedReports : public ReportTabEstimate {
protected:
    // Clicks every report of the catalogue in its order and compares what
    // the viewer shows with its reference in `folder`; nothing is told on
    // the way. The titles in tree order.
    QStringList rendereach(const QString& folder) {
        openreporttab();
        QStringList titles;
        for (QTreeWidgetItem* item : reportnodes()) {
            const QString title = item->text(0);
            SCOPED_TRACE(title.toStdString());
            EXPECT_FALSE(titles.contains(title)) << "two reports of one title";
            titles << title;
            click(item);
            EXPECT_EQ(report().name, title);
            EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
            prompts().clear();
            EXPECT_TRUE(matchesgolden(reports::dumppages(shownpages()).toUtf8(),
                                      QStringLiteral("reports/shipped/%1/%2.txt").arg(folder, title)));
            // What the pages look like, under GUJIA_GALLERY.
            if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
                reports::writepdf(shownpages(), QStringLiteral("%1/%2_%3.pdf").arg(gallery, folder, title), title, nullptr);
        }
        return titles;
    }
    // The report shown after a click on it; its records.
    void show(const char* title) {
        ASSERT_TRUE(showreport(QString::fromUtf8(title))) << title;
        ASSERT_EQ(report().name, QString::fromUtf8(title));
        ASSERT_FALSE(shownpages().isEmpty()) << title;
    }
    // The amounts of the unit's fee summary, in its order.
    QList<double> feesummary() {
        QList<double> out;
        for (db::Recordset rs = session()->projectdb->query(
                 QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 ORDER BY LayerID"), {unit});
             !rs.eof(); rs.moveNext())
            out << rs.number(QStringLiteral("je"));
        return out;
    }
    double field(const QString& column, const QString& code) {
        return number(QStringLiteral("SELECT %1 FROM tjb WHERE glid = %2 AND deh = '%3'").arg(column).arg(unit).arg(code));
    }
    static QList<double> numbers(const QStringList& texts) {
        QList<double> out;
        for (const QString& t : texts) out << num::val(t);
        return out;
    }
};

using Kind = reports::PageItem::Kind;

bool inside(const QRectF& inner, const QRectF& outer) { return outer.adjusted(-0.05, -0.05, 0.05, 0.05).contains(inner); }

// The frame of the page's band items that holds `item`; null when none.
const reports::PageItem* frameof(const reports::Page& page, const reports::PageItem& item) {
    for (const reports::PageItem& f : page.items)
        if (f.kind == Kind::Frame && f.band == item.band && inside(item.rect, f.rect)) return &f;
    return nullptr;
}

const reports::PageItem* itemnamed(const reports::Page& page, const QString& band, Kind kind, const QString& name) {
    for (const reports::PageItem& i : page.items)
        if (i.band == band && i.kind == kind && i.name == name) return &i;
    return nullptr;
}

// Each text of a band stands in a cell of its own: a frame holds it, and no
// other text of the band.
void expectcells(const reports::Page& page, const QString& band) {
    QHash<const reports::PageItem*, QString> held;
    for (const reports::PageItem& t : page.items) {
        if (t.band != band || t.kind != Kind::Text) continue;
        const reports::PageItem* f = frameof(page, t);
        EXPECT_NE(f, nullptr) << t.text.toStdString() << " outside a cell";
        if (!f) continue;
        EXPECT_FALSE(held.contains(f)) << t.text.toStdString() << " shares a cell with " << held.value(f).toStdString();
        held.insert(f, t.text);
    }
    EXPECT_FALSE(held.isEmpty()) << band.toStdString();
}

void expectmoney(const QList<double>& shown, const QList<double>& sheet, const char* what) {
    ASSERT_EQ(shown.size(), sheet.size()) << what;
    for (qsizetype i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], sheet[i], 0.005) << what << " " << i;
}

TEST_F(ShippedReports, BillTemplateReportsPrintTheEstimate) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    ASSERT_NEAR(total(), 69856.49, 0.005);
    const QStringList titles = rendereach(QStringLiteral("演示清单计价"));
    EXPECT_GE(titles.size(), 30);

    const QStringList bills{"010101003001", "011102003001", "011407001001"};
    QList<double> prices, totals;
    for (const QString& b : bills) {
        prices << field(QStringLiteral("dj"), b);
        totals << field(QStringLiteral("hj"), b);
    }
    {
        SCOPED_TRACE("分部分项工程量清单计价表");
        show("分部分项工程量清单计价表");
        EXPECT_EQ(values("项目编码"), bills);
        expectmoney(numbers(values("综合单价")), prices, "综合单价");
        expectmoney(numbers(values("合价")), totals, "合价");
        // The totals line is a row of the grid: "合    计" and the sum of the
        // bills (the fee summary's 分部分项工程费) each in a cell inside the
        // grid's frame, the sum under the 合价 column.
        const reports::Page& last = shownpages().last();
        const reports::PageItem* grid = itemnamed(last, QStringLiteral("grid"), Kind::Frame, QString());
        ASSERT_NE(grid, nullptr);
        expectcells(last, QStringLiteral("group1footer"));
        const reports::PageItem* caption = itemnamed(last, QStringLiteral("group1footer"), Kind::Text, QStringLiteral("合计"));
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(inside(caption->rect, grid->rect));
        const reports::PageItem* sum = itemnamed(last, QStringLiteral("group1footer"), Kind::Text, QStringLiteral("合价合计"));
        ASSERT_NE(sum, nullptr);
        EXPECT_NEAR(num::val(sum->text), feesummary().value(0), 0.005);
        EXPECT_NEAR(num::val(sum->text), totals[0] + totals[1] + totals[2], 0.005);
        const reports::PageItem* column = nullptr;
        for (const reports::Page& p : shownpages())
            if (!column) column = itemnamed(p, QStringLiteral("columnheader"), Kind::Frame, QStringLiteral("合价"));
        ASSERT_NE(column, nullptr);
        const reports::PageItem* cell = frameof(last, *sum);
        ASSERT_NE(cell, nullptr);
        EXPECT_NEAR(cell->rect.left(), column->rect.left(), 0.05);
        EXPECT_NEAR(cell->rect.right(), column->rect.right(), 0.05);
        EXPECT_TRUE(inside(cell->rect, grid->rect));
    }
    {
        SCOPED_TRACE("综合单价分析表(格式一)");
        show("综合单价分析表(格式一)");
        // On the landscape page the grid runs from margin to margin, the title
        // centred over it; each bill's line is a row of cells, its 综合单价
        // and 合价 the bill's.
        const reports::Page& page = shownpages().first();
        const reports::PageItem* grid = itemnamed(page, QStringLiteral("grid"), Kind::Frame, QString());
        ASSERT_NE(grid, nullptr);
        EXPECT_NEAR(page.size.width(), 297, 0.05);
        EXPECT_NEAR(grid->rect.left(), 20, 0.05);
        EXPECT_NEAR(grid->rect.right(), 297 - 15, 0.05);
        const reports::PageItem* title = itemnamed(page, QStringLiteral("reportheader"), Kind::Text, QStringLiteral("标题"));
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR(title->rect.center().x(), grid->rect.center().x(), 0.05);
        expectcells(page, QStringLiteral("group1header"));
        QList<double> headerprices, headertotals;
        for (const reports::Page& p : shownpages())
            for (const reports::PageItem& i : p.items) {
                if (i.band != QLatin1String("group1header") || i.kind != Kind::Text) continue;
                if (i.name == QStringLiteral("清单单价")) headerprices << num::val(i.text);
                if (i.name == QStringLiteral("清单小计")) headertotals << num::val(i.text);
            }
        expectmoney(headerprices, prices, "综合单价");
        expectmoney(headertotals, totals, "合价");
    }
    {
        SCOPED_TRACE("单位工程费用汇总表");
        show("单位工程费用汇总表");
        expectmoney(numbers(values("金额")), feesummary(), "金额");
    }
    {
        SCOPED_TRACE("清单项目定额组成表");
        show("清单项目定额组成表");
        expectmoney(numbers(values("单价")), prices, "单价");
    }
}

TEST_F(ShippedReports, QuotaTemplateReportsPrintTheEstimate) {
    pricedestimate(false);
    if (HasFatalFailure()) return;
    ASSERT_NEAR(total(), 69426.03, 0.005);
    const QStringList titles = rendereach(QStringLiteral("演示定额预算"));
    EXPECT_GE(titles.size(), 20);
    {
        SCOPED_TRACE("建筑工程预算书");
        show("建筑工程预算书");
        const QStringList codes = values("定额编号"), amounts = values("合价");
        EXPECT_EQ(codes, (QStringList{"A1-5", "A1-21", "A6-8", "A6-1", "A6-2*2", "A9-4", "A9-5"}));
        for (qsizetype i = 0; i < codes.size() && i < amounts.size(); ++i)
            EXPECT_NEAR(num::val(amounts[i]), field(QStringLiteral("hj"), codes[i]), 0.005) << codes[i].toStdString();
    }
    {
        SCOPED_TRACE("单位工程费用汇总表");
        show("单位工程费用汇总表");
        expectmoney(numbers(values("金额")), feesummary(), "金额");
    }
}

// The priced power line (pricedline): its catalogue is the power budget's
// with the line's site transport sheets, and the transport quantities the
// sheets work out are those the site-transport items take.
TEST_F(ShippedReports, PowerLineTemplateReportsPrintTheLine) {
    const qint64 pits = pricedline();
    if (HasFatalFailure() || HasFailure()) return;
    const QStringList titles = rendereach(QStringLiteral("演示送电线路"));
    for (const char* title : {"建筑工程预算书", "单位工程费用汇总表", "费用预算表", "编制年价差计算表",
                              "送电工程工地运输重量计算表", "送电工程工地运输工程量计算表"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
    EXPECT_FALSE(titles.contains(QStringLiteral("分部分项工程量清单计价表")));

    // The fee budget: the first column is the division the new pits stand
    // in (一、基础工程, right under the works' top row), its fee-program
    // lines: its direct cost its total, then its overhead and profit, and
    // the 合计 of the three.
    show("费用预算表");
    const qint64 division = qint64(number(QStringLiteral("SELECT dwxs FROM tjb WHERE id = %1").arg(pits)));
    EXPECT_EQ(number(QStringLiteral("SELECT lbid FROM tjb WHERE id = %1").arg(division)), 1);
    const QStringList lines = values("名称"), first = values("费用1");
    const qsizetype direct = lines.indexOf(QStringLiteral("直接工程费"));
    const qsizetype sum = lines.indexOf(QStringLiteral("合计"));
    ASSERT_GE(direct, 0) << lines.join(" | ").toStdString();
    ASSERT_GE(sum, 0) << lines.join(" | ").toStdString();
    EXPECT_NEAR(num::val(first[direct]), number(QStringLiteral("SELECT hj FROM tjb WHERE id = %1").arg(division)), 0.005)
        << first.join(" | ").toStdString();
    EXPECT_GT(num::val(first[direct]), number(QStringLiteral("SELECT hj FROM tjb WHERE id = %1").arg(pits)));
    EXPECT_NEAR(num::val(first[sum]),
                num::val(first[direct]) + num::val(first[lines.indexOf(QStringLiteral("企业管理费"))]) +
                    num::val(first[lines.indexOf(QStringLiteral("利润"))]),
                1e-6)
        << first.join(" | ").toStdString();

    // The price differences of the compilation year are the fee tables'.
    show("编制年价差计算表");
    QList<double> differences;
    for (db::Recordset rs = session()->projectdb->query(
             QStringLiteral("SELECT je FROM jzjc WHERE syid = ? ORDER BY LayerID"), {unit});
         !rs.eof(); rs.moveNext())
        differences << rs.number(QStringLiteral("je"));
    ASSERT_FALSE(differences.isEmpty());
    EXPECT_GT(differences.first(), 0);
    expectmoney(numbers(values("金额")), differences, "价差");

    // The weights: the foundations' main materials by class, t.
    const auto weight = [&](const char* range) {
        return number(QStringLiteral("SELECT sum(zlhj) FROM tjb WHERE glid = %1 AND lb = '主材' AND SUBTYPE = '钢材' "
                                     "AND dwxs = 2002 AND %2")
                          .arg(unit)
                          .arg(QLatin1String(range))) /
               1000;
    };
    show("送电工程工地运输重量计算表");
    EXPECT_EQ(values("材料类型").mid(0, 2), (QStringList{"1000kg以内", "1000kg以上"}));
    expectmoney(numbers(values("总重")).mid(0, 2), {weight("zl <= 1000"), weight("zl > 1000")}, "总重");

    // The quantities by carrier; the trucks' as 自动统计工地运输定额 puts
    // them on the site-transport items (A10-93, t·km).
    show("送电工程工地运输工程量计算表");
    const QStringList carriers = values("运输类型"), classes = values("材料类型"), amounts = values("数量");
    QList<double> trucks;
    for (qsizetype i = 0; i < carriers.size(); ++i)
        if (carriers[i] == QStringLiteral("汽车运输") && classes[i].contains(QStringLiteral("kg")))
            trucks << num::val(amounts[i]);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    DemoEstimate::click(QStringLiteral("miEysjs"));
    QList<double> items;
    for (db::Recordset rs = session()->projectdb->query(
             QStringLiteral("SELECT gcl FROM tjb WHERE glid = ? AND deh = 'A10-93' ORDER BY syid"), {unit});
         !rs.eof(); rs.moveNext())
        items << rs.number(QStringLiteral("gcl"));
    ASSERT_GE(items.size(), 2);
    expectmoney(trucks, items.mid(0, 2), "汽车运输");
}

}  // namespace
}  // namespace gj::test
