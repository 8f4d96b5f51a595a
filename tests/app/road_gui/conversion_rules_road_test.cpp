// Conversions and adjustments priced as their rules say, driven as a cost
// engineer drives them on projects the quick wizard makes, with items typed
// by code: a condition ticked on 子目换算 and 确定换算, the panel used again,
// the figures and the fee summary checked against hand arithmetic from the
// demo library (quota prices = market prices there).
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

#include "conversions/condition_entries.h"
#include "conversions/conversion_record.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"
#include "road_fixture.h"

namespace gj::test {
namespace {

// The bill template's fee summary from the unit's 分部分项 (the bills),
// 单价措施 and 定额人工费: 措施 3 % + 0.5 % + 0.3 % and 其他措施 0.2 % +
// 0.1 % of 分部分项 + 单价措施, 规费 20 % + 8 % of the labour, VAT 9 %.
struct BillSummary {
    double fbfx = 0, csf = 0, gf = 0, sj = 0, zzj = 0;
};
BillSummary billsummary(double fbfx, double jzjf, double labour) {
    const double base = fbfx + jzjf;
    auto cents = [](double v) { return num::roundHalfAway(v, 2); };
    BillSummary b;
    b.fbfx = fbfx;
    b.csf = jzjf + cents(base * 0.03) + cents(base * 0.005) + cents(base * 0.003) + cents(base * 0.002) +
            cents(base * 0.001);
    b.gf = cents(labour * 0.20) + cents(labour * 0.08);
    b.sj = cents((b.fbfx + b.csf + b.gf) * 0.09);
    b.zzj = cents(b.fbfx + b.csf + b.gf + b.sj);
    return b;
}

class ConversionRulesRoad : public RoadFixture {
protected:
    grid::GridData& grid(int n) { return *session()->window.mstj(n); }
    db::Database& db() { return *session()->projectdb; }
    double value(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toDouble(); }
    QString text(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toString(); }
    double field(qint64 id, const char* name) {
        return value(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(name)), {id});
    }
    double line(qint64 id, const QString& code, const char* name) {
        return value(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(QLatin1String(name)), {id, code});
    }
    double summaryline(const char* layer) {
        return value(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND LayerID = ?"),
                     {*session()->curunit, QString::fromLatin1(layer)});
    }
    // A lower page of the item, by its caption.
    void lowerpage(const QString& caption) {
        QTabWidget* tabs = window()->sstab1(1);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption && tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                settle();
                return;
            }
        ADD_FAILURE() << "no page " << caption.toStdString();
    }
    QAbstractButton* panelbutton(int index) {
        return window()->findChild<QAbstractButton*>(QStringLiteral("cmdqd(%1)").arg(index));
    }
    QLineEdit* box(int index) { return window()->findChild<QLineEdit*>(QStringLiteral("Texhs(%1)").arg(index)); }
    // The box of the condition on row `row` of 工程调整, clicked.
    void tickcondition(int row) {
        grid::GridView* view = window()->mstj(7);
        ASSERT_TRUE(view && view->isVisible());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->cellIndex(row, 0)).center());
        settle();
    }
    void press(int index) {
        QAbstractButton* b = panelbutton(index);
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << "cmdqd(" << index << ")";
        b->click();
        settle();
    }
    // 汇总计算 on the sheet: the resource summary, the sheets and the fees.
    void recalculate() { click(QStringLiteral("miEzjs")); }
    void expectbillsummary(const BillSummary& b) {
        EXPECT_MONEY_EQ(summaryline("001"), b.fbfx) << "分部分项工程费";
        EXPECT_MONEY_EQ(summaryline("002"), b.csf) << "措施项目费";
        EXPECT_MONEY_EQ(summaryline("004"), b.gf) << "规费";
        EXPECT_MONEY_EQ(summaryline("005"), b.sj) << "税金";
        EXPECT_MONEY_EQ(summaryline("006"), b.zzj) << "工程造价";
    }
};

// 设计采用水泥砂浆M7.5 on A2-1 (rule djxs=1.00 / 402001>402002), ticked and
// 确定换算: the mortar M5.0 is replaced by M7.5 and the item is priced as
// A2-2 typed beside it; 墙厚150mm on A2-9 (rgxs=1.05 / 020403=9.690) sets the
// block's consumption as well as the labour. Taken back by clearing the
// tick and 确定换算 again.
TEST_F(ConversionRulesRoad, ATickedConditionAppliesItsWholeRule) {
    startwithnewproject(QStringLiteral("换算条件"));
    if (HasFatalFailure()) return;
    // 2 m3 of each, in quotas of 10 m3: quantity 0.2.
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010401001"), 2,
                                                 {{QStringLiteral("A2-1"), 2}, {QStringLiteral("A2-2"), 2},
                                                  {QStringLiteral("A2-9"), 2}});
    ASSERT_EQ(ids.size(), 5);
    const qint64 a21 = ids[2], a22 = ids[3], a29 = ids[4];

    select(rowof(a21), 4);
    lowerpage(QStringLiteral("子目换算"));
    ASSERT_EQ(grid(7).text(1, 2), QStringLiteral("设计采用水泥砂浆M7.5"));
    tickcondition(1);
    press(0);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(line(a21, QStringLiteral("402001"), "shl"), 0) << "the M5.0 mortar stayed";
    EXPECT_DOUBLE_EQ(line(a21, QStringLiteral("402002"), "shl"), 2.36);
    EXPECT_EQ(text(QStringLiteral("SELECT note FROM hlb WHERE id = ? AND cjid = '402002'"), {a21}),
              QStringLiteral("替换:402001"));
    // Per 10 m3, each class to the cent: materials 5.236 × 450 + 1.05 × 4.5
    // with A2-1's own rounding line cltz −0.0014 = 2360.9236, mixes 2.36 ×
    // 224.09 = 528.8524: 2360.92 + 528.85 = 2889.77 (A2-2's own rounding
    // line gives it 2889.78). Labour, machine, 管理费 and 利润 as A2-2's.
    EXPECT_MONEY_EQ(field(a21, "clf"), 2889.77);
    EXPECT_MONEY_EQ(field(a22, "clf"), 2889.78);
    for (const char* f : {"rgf", "jxf", "glf", "lr"}) EXPECT_MONEY_EQ(field(a21, f), field(a22, f)) << f;
    // 1408.06 + 2889.77 + 64.25 + 220.85 + 147.23.
    EXPECT_MONEY_EQ(field(a21, "dj"), 4730.16);
    EXPECT_MONEY_EQ(field(a21, "hj"), num::roundHalfAway(4730.16 * 0.2, 2));
    EXPECT_EQ(conversions::conversionrecord(db(), a21, 3).value_or(QString()), QStringLiteral("1\\"));
    EXPECT_EQ(conversions::conversionrecord(db(), a21, 4).value_or(QString()),
              QStringLiteral("1替换:402001>402002|"));

    // 墙厚150mm on A2-9: labour × 1.05 and the block at 9.69 a 10 m3.
    select(rowof(a29), 4);
    lowerpage(QStringLiteral("子目换算"));
    ASSERT_EQ(grid(7).text(1, 2), QStringLiteral("墙厚150mm"));
    tickcondition(1);
    EXPECT_EQ(box(2)->text(), QStringLiteral("1.05"));
    press(0);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(line(a29, QStringLiteral("020403"), "shl"), 9.69);
    // Labour (4.05 × 92 + 7.52 × 138) × 1.05 = 1480.878; material 9.69 ×
    // 260 + 0.8 × 222.6 + 0.276 × 450 + 4.5 = 2826.18, with 其他材料 1.5 %
    // 2868.57; machine 0.13 × 164.74 = 21.42; 管理费 15 % and 利润 10 % of
    // labour + machine: 225.35 and 150.23; 综合单价 4746.45.
    EXPECT_MONEY_EQ(field(a29, "rgf"), 1480.88);
    EXPECT_MONEY_EQ(field(a29, "clf"), 2868.57);
    EXPECT_MONEY_EQ(field(a29, "dj"), 4746.45);
    EXPECT_MONEY_EQ(field(a29, "hj"), num::roundHalfAway(4746.45 * 0.2, 2));

    // The fee summary: the bill is the three items; 定额人工费 A2-1 and
    // A2-2 (4.37 × 92 + 7.29 × 138 = 1408.06) and A2-9, a 0.2 each.
    recalculate();
    const double items = field(a21, "hj") + field(a22, "hj") + field(a29, "hj");
    const double bill = num::roundHalfAway(num::roundHalfAway(items / 2, 2) * 2, 2);
    EXPECT_MONEY_EQ(field(ids[1], "hj"), bill);
    expectbillsummary(billsummary(bill, 0, num::roundHalfAway(2 * 1408.06 * 0.2 + 1480.88 * 0.2, 2)));

    // The tick cleared and 确定换算: the rule is taken back whole.
    select(rowof(a29), 4);
    lowerpage(QStringLiteral("子目换算"));
    tickcondition(1);
    EXPECT_EQ(box(2)->text(), QStringLiteral("1"));
    press(0);
    EXPECT_DOUBLE_EQ(line(a29, QStringLiteral("020403"), "shl"), 9.72);
    // 9.72 × 260 = 2527.2: the material 7.8 × 1.015 dearer, the labour 1410.36.
    EXPECT_MONEY_EQ(field(a29, "clf"), 2876.49);
    EXPECT_MONEY_EQ(field(a29, "rgf"), 1410.36);
}

// A condition whose resource the item no longer holds: the mortar changed
// on the mix frame first, then 设计采用水泥砂浆M7.5 ticked. The replacement
// cannot be applied: it is told and recorded as not applied.
TEST_F(ConversionRulesRoad, AnEntryThatCannotBeAppliedIsToldAndNotRecordedAsApplied) {
    startwithnewproject(QStringLiteral("换算条件不成"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010401001"), 2, {{QStringLiteral("A2-1"), 2}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 a21 = ids[2];
    select(rowof(a21), 4);
    lowerpage(QStringLiteral("子目换算"));
    // 混合砂浆M5.0 double-clicked on 配合比换算, then 确定换算.
    grid::GridView* mixes = window()->mstj(14);
    ASSERT_TRUE(mixes && mixes->isVisible());
    const int mix = grid(14).findRow(QStringLiteral("402003"), 1, 0);
    ASSERT_GE(mix, 1);
    mixes->scrollTo(mixes->cellIndex(mix, 1));
    const QPoint at = mixes->visualRect(mixes->cellIndex(mix, 1)).center();
    QTest::mouseClick(mixes->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(mixes->viewport(), Qt::LeftButton, {}, at);
    settle();
    press(0);
    ASSERT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    ASSERT_DOUBLE_EQ(line(a21, QStringLiteral("402003"), "shl"), 2.36);
    select(rowof(a21), 4);
    lowerpage(QStringLiteral("子目换算"));
    tickcondition(1);
    press(0);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts().first().startsWith(conversions::kEntriesNotApplied));
    EXPECT_TRUE(prompts().texts().first().contains(QStringLiteral("402001"))) << prompts().texts().first().toStdString();
    EXPECT_EQ(conversions::conversionrecord(db(), a21, 4).value_or(QString()),
              QStringLiteral("0替换:402001>402002|"));
    EXPECT_EQ(line(a21, QStringLiteral("402002"), "shl"), 0);
    EXPECT_DOUBLE_EQ(line(a21, QStringLiteral("402003"), "shl"), 2.36);
    // The library's six lines and its three rounding lines, none more.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {a21}), 9);
}

// A1-4 with 单价系数 1.05 and 确定换算; the cursor goes to the bill and back:
// the boxes the record leaves empty show 1, and the panel applies again
// (1.1 in place of 1.05, not on top of it).
TEST_F(ConversionRulesRoad, ThePanelAppliesAgainAfterAConversion) {
    startwithnewproject(QStringLiteral("换算再用"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 200, {{QStringLiteral("A1-4"), 200}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 bill = ids[1], a14 = ids[2];
    const auto coefficient = [&](const QString& k) {
        select(rowof(a14), 2);
        lowerpage(QStringLiteral("子目换算"));
        QLineEdit* unit = box(1);
        ASSERT_TRUE(unit && unit->isVisible());
        unit->selectAll();
        QTest::keyClicks(unit, k);
        press(0);
    };
    coefficient(QStringLiteral("1.05"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(conversions::conversionrecord(db(), a14, 0).value_or(QString()), QStringLiteral("1.05\\"));
    select(rowof(bill), 2);
    select(rowof(a14), 2);
    lowerpage(QStringLiteral("子目换算"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("1.05"));
    for (int i : {2, 3, 4}) EXPECT_EQ(box(i)->text(), QStringLiteral("1")) << "box " << i;
    coefficient(QStringLiteral("1.1"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(line(a14, QStringLiteral("000101"), "xs"), 1.1);
    EXPECT_DOUBLE_EQ(line(a14, QStringLiteral("301004"), "xs"), 1.1);
    // Per 100 m3 × 1.1: labour (25.3 × 92 + 1.27 × 138) × 1.1 = 2753.146,
    // machine 0.26 × 23.44 × 1.1 = 6.70384; 管理费 15 % and 利润 10 % of
    // 2753.15 + 6.70 = 2759.85: 413.98 and 275.99; 综合单价 3449.82; 2 of
    // them.
    EXPECT_MONEY_EQ(field(a14, "rgf"), 2753.15);
    EXPECT_MONEY_EQ(field(a14, "jxf"), 6.70);
    EXPECT_MONEY_EQ(field(a14, "glf"), 413.98);
    EXPECT_MONEY_EQ(field(a14, "lr"), 275.99);
    EXPECT_MONEY_EQ(field(a14, "dj"), 3449.82);
    EXPECT_MONEY_EQ(field(a14, "hj"), 6899.64);
    // The fee summary: the bill 6899.64 (34.50 a m3 × 200); 定额人工费
    // 2753.15 × 2.
    recalculate();
    EXPECT_MONEY_EQ(field(bill, "hj"), 6900.00);
    expectbillsummary(billsummary(6900.00, 0, 5506.30));
}

// The name cell of A2-13 clicked, 子目换算 opened and 0.9 typed into
// 单价系数 where the user clicked: the keys reach the box, never the sheet's
// current cell, and 确定换算 prices the item with its name as it was.
TEST_F(ConversionRulesRoad, WhatIsTypedIntoAPanelBoxStaysOutOfTheSheet) {
    startwithnewproject(QStringLiteral("换算框"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010404001"), 12, {{QStringLiteral("A2-13"), 12}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 a213 = ids[2];
    const QString name = text(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {a213});
    ASSERT_FALSE(name.isEmpty());
    QApplication::setActiveWindow(main());
    grid::GridView* sheet = window()->mstj(1);
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, sheet->visualRect(sheet->cellIndex(rowof(a213), 4)).center());
    settle();
    QTabWidget* tabs = window()->sstab1(1);
    int page = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("子目换算")) page = i;
    ASSERT_GE(page, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
    settle();
    QLineEdit* unit = box(1);
    ASSERT_TRUE(unit && unit->isVisible());
    // The keys go where the keyboard is.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClicks(focus, QStringLiteral("0.9"));
    settle();
    EXPECT_EQ(focus, unit) << "the keys went to " << focus->metaObject()->className();
    EXPECT_EQ(unit->text(), QStringLiteral("0.9"));
    QTest::mouseClick(panelbutton(0), Qt::LeftButton);
    settle();
    // And on: a click elsewhere in the sheet.
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, sheet->visualRect(sheet->cellIndex(rowof(ids[1]), 2)).center());
    settle();
    EXPECT_EQ(text(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {a213}), name);
    EXPECT_EQ(grid(1).text(rowof(a213), 4), name);
    EXPECT_DOUBLE_EQ(line(a213, QStringLiteral("020302"), "xs"), 0.9);
}

}  // namespace
}  // namespace gj::test
