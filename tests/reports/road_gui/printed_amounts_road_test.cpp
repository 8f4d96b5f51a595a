// A printed money column holds amounts: 表-08 (分部分项工程量清单计价表)
// prints under 金额 each bill's 合价 and its 其中:暂估价, the provisional
// materials the bill holds times its quantity, and its totals add what the
// lines print.
#include <QComboBox>
#include <QMap>

#include "../report_tab.h"
#include "platform/numbers/numbers.h"

namespace gj::test {
namespace {

class PrintedAmounts : public ReportTabEstimate {
protected:
    // The report shown: each detail line's printed cells by column, keyed by
    // the line's 项目编码; and the boxes of the other bands by name.
    QHash<QString, QHash<QString, QString>> printedbills() {
        QMap<int, QHash<QString, QString>> lines;
        for (const reports::Page& p : shownpages())
            for (const reports::PageItem& item : p.items)
                if (item.band == QLatin1String("detail") && item.record >= 0 && item.kind == reports::PageItem::Kind::Text)
                    lines[item.record].insert(item.name, QString(item.text).remove(QLatin1Char('\n')).trimmed());
        QHash<QString, QHash<QString, QString>> out;
        for (const auto& l : std::as_const(lines)) out.insert(l.value(QStringLiteral("项目编码")), l);
        return out;
    }
    QString printedbox(const QString& name) {
        QString found;
        for (const reports::Page& p : shownpages())
            for (const reports::PageItem& item : p.items)
                if (item.band != QLatin1String("detail") && item.name == name && item.kind == reports::PageItem::Kind::Text)
                    found = QString(item.text).remove(QLatin1Char('\n')).trimmed();
        return found;
    }
};

// The bill template's priced estimate with two materials marked 暂定材料 in
// 工料机汇总: 地砖 (050101, 65.00 a m2) of A6-8 and 050114 (22.00 a kg) of
// A9-5. 011102003001 (120 m2) holds A6-8's 102 m2 a 100 m2 × 1.2 = 122.4
// m2 of tiles, 7956.00 (66.30 a m2 of the bill); 011407001001 (300 m2)
// A9-5's 28.3 × 3 = 84.9 kg, 1867.80 (6.226 a m2). The 暂估价 column prints
// those amounts, 0.00 for the excavation, and its total 9823.80; the 合价
// column's total is the bills' 10095.00 + 16424.40 + 16176.00.
TEST_F(PrintedAmounts, TheBillSheetsProvisionalColumnPrintsEachBillsAmountAndTheirSum) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    for (const char* code : {"050101", "050114"}) {
        supplyof(QString::fromLatin1(code), QStringLiteral("暂定材料"));
        if (HasFatalFailure()) return;
    }
    recalculate();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    openreporttab();
    ASSERT_TRUE(showreport(QStringLiteral("分部分项工程量清单计价表")));
    const auto bills = printedbills();
    const struct {
        const char* code;
        const char* total;
        const char* provisional;
    } expected[] = {{"010101003001", "10095.00", "0.00"},
                    {"011102003001", "16424.40", "7956.00"},
                    {"011407001001", "16176.00", "1867.80"}};
    double provisional = 0;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.code);
        ASSERT_TRUE(bills.contains(QString::fromLatin1(e.code)));
        const auto& line = bills[QString::fromLatin1(e.code)];
        EXPECT_EQ(line.value(QStringLiteral("合价")), QString::fromLatin1(e.total));
        EXPECT_EQ(line.value(QStringLiteral("暂估价")), QString::fromLatin1(e.provisional));
        provisional += num::val(line.value(QStringLiteral("暂估价")));
    }
    EXPECT_EQ(printedbox(QStringLiteral("暂估价合计")), QStringLiteral("9823.80"));
    EXPECT_MONEY_EQ(num::val(printedbox(QStringLiteral("暂估价合计"))), provisional);
    EXPECT_EQ(printedbox(QStringLiteral("合价合计")), QStringLiteral("42695.40"));
}

}  // namespace
}  // namespace gj::test
