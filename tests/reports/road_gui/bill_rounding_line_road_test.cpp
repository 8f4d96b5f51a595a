// 清单合价分析表's closing line (综合单价尾差) as the page prints it: the
// bill's 综合合价 less its parts, each part taken at the cents it prints.
// Parts whose cents are no exact binary fraction (11.66 is stored as
// 11.6599999…) must count at the cents printed, not a cent below.
#include <QMap>
#include <cmath>

#include "app/road_gui/demo_estimate.h"
#include "platform/numbers/numbers.h"
#include "reports/forms/report_viewer.h"

using namespace gj;

namespace {

class BillRoundingLine : public test::DemoEstimate {
protected:
    // Each detail line of the pages shown: its 名称 and the amount it prints.
    QList<std::pair<QString, QString>> printedlines() {
        QList<std::pair<QString, QString>> out;
        for (const reports::Page& page : window()->grprintviewer1()->pages()) {
            QMap<int, std::pair<QString, QString>> byrecord;
            for (const reports::PageItem& item : page.items) {
                if (item.band != QLatin1String("detail") || item.kind != reports::PageItem::Kind::Text) continue;
                if (item.name == QStringLiteral("名称")) byrecord[item.record].first = item.text;
                if (item.name == QStringLiteral("市场合价")) byrecord[item.record].second = item.text;
            }
            for (const auto& line : byrecord) out << line;
        }
        return out;
    }
};

// 010101002 挖一般土方 11 m3 with A1-1 人工挖一般土方 11 m3, priced (汇总计算):
// its 综合单价 is 24.28 (2428.33 a 100 m3, to the cent), its 综合合价
// 24.28 × 11 = 267.08. Its parts per unit (24.2833 together) times 11 stand
// 0.04 off that, more than their rounding, so the analysis of whole bills
// prints its fee program's amounts: 直接工程费 213.69, 企业管理费 32.05 and
// 利润 21.37 (267.11 together), then the closing line 综合单价尾差 −0.03:
// the lines printed add up to the 267.08 printed under them, to the cent.
// (At 4 m3 the parts per unit times 4 make its 97.12 but for their
// rounding: they are printed so, with no closing line.)
TEST_F(BillRoundingLine, ItsCentsAreThoseOfThePartsAsPrintedSoTheLinesAddUpToTheBillsAmount) {
    startwithnewproject(QStringLiteral("尾差"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 11, {{QStringLiteral("A1-1"), 11}});
    ASSERT_EQ(ids.size(), 3);
    click(QStringLiteral("miEzjs"));
    ASSERT_TRUE(showreport(QStringLiteral("清单合价分析表")));
    const QList<std::pair<QString, QString>> lines = printedlines();
    QMap<QString, QString> printed;
    for (const auto& [name, amount] : lines) printed.insert(name, amount);
    EXPECT_EQ(printed.value(QStringLiteral("直接工程费")), QStringLiteral("213.69"));
    EXPECT_EQ(printed.value(QStringLiteral("企业管理费")), QStringLiteral("32.05"));
    EXPECT_EQ(printed.value(QStringLiteral("利润")), QStringLiteral("21.37"));
    EXPECT_EQ(printed.value(QStringLiteral("综合单价尾差")), QStringLiteral("-0.03"));
    EXPECT_EQ(printed.value(QStringLiteral("综合合价")), QStringLiteral("267.08"));
    // The sum in whole cents, as read off the page.
    const auto cents = [&](const char* name) {
        return std::llround(num::val(printed.value(QString::fromUtf8(name))) * 100);
    };
    EXPECT_EQ(cents("直接工程费") + cents("企业管理费") + cents("利润") + cents("综合单价尾差"), cents("综合合价"));
    EXPECT_EQ(cents("综合合价"), 2428 * 11);
    // A part whose cents a cut of its hundredfold would lose: the case the
    // closing line must count at its printed cents.
    bool inexact = false;
    for (const char* part : {"直接工程费", "企业管理费", "利润"}) {
        const double v = num::val(printed.value(QString::fromUtf8(part)));
        inexact = inexact || qint64(v * 100) != std::llround(v * 100);
    }
    EXPECT_TRUE(inexact) << "no part of the bill prints cents stored inexactly";
}

}  // namespace
