// Conversions and adjustments priced as their rules say, driven as a cost
// engineer drives them on projects the quick wizard makes, with items typed
// by code: a condition ticked on 子目换算 and 确定换算, the panel used again,
// the figures and the fee summary checked against hand arithmetic from the
// demo library (quota prices = market prices there).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "conversions/batch_conversions.h"
#include "conversions/condition_entries.h"
#include "conversions/conversion_record.h"
#include "conversions/forms/adjustment_dialogs.h"
#include "conversions/forms/frmazgcf.h"
#include "conversions/forms/frmhs.h"
#include "conversions/forms/frmtzzj.h"
#include "conversions/installation_fees.h"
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

// The quota template's fee summary from its 直接工程费, 定额人工费 and the
// items' 企业管理费 and 利润: 措施 and 其他措施 as the bill template's, 价差
// 0 (market prices are the library's), 规费 on the labour, VAT 9 %.
struct QuotaSummary {
    double zjf = 0, csf = 0, glf = 0, lr = 0, gf = 0, sj = 0, zzj = 0;
};
QuotaSummary quotasummary(double zjf, double labour, double glf, double lr) {
    const BillSummary b = billsummary(zjf, 0, labour);
    QuotaSummary q;
    q.zjf = zjf;
    q.csf = b.csf;
    q.glf = glf;
    q.lr = lr;
    q.gf = b.gf;
    q.sj = num::roundHalfAway((q.zjf + q.csf + q.glf + q.lr + q.gf) * 0.09, 2);
    q.zzj = num::roundHalfAway(q.zjf + q.csf + q.glf + q.lr + q.gf + q.sj, 2);
    return q;
}

class ConversionRulesRoad : public RoadFixture {
protected:
    // Sheet 1 of a new project: the top row (插入子项) and quota items under
    // it, each typed by code and quantity. The ids: top row, then the items.
    QList<qint64> typequotas(const QList<std::pair<QString, double>>& quotas) {
        QList<qint64> ids;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEgc"));
        if (sheet1().rowCount() < 3) return ids;
        ids << rowid(sheet1().currentRow());
        for (const auto& [code, quantity] : quotas) {
            select(rowof(ids.last()), 2);
            click(QStringLiteral("miEinsert"));
            const qint64 q = rowid(sheet1().currentRow());
            typeinto(rowof(q), 2, code);
            typeinto(rowof(q), 8, QString::number(quantity));
            ids << q;
        }
        return ids;
    }
    grid::GridData& grid(int n) { return *session()->window.mstj(n); }
    db::Database& db() { return *session()->projectdb; }
    double value(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params).toDouble();
    }
    QString text(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params).toString();
    }
    double field(qint64 id, const char* name) {
        return value(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(name)), {id});
    }
    double line(qint64 id, const QString& code, const char* name) {
        return value(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(QLatin1String(name)),
                     {id, code});
    }
    // Figures of a sheet row to the cent, by field.
    void expectfields(qint64 id, std::initializer_list<std::pair<const char*, double>> figures) {
        for (const auto& [name, expected] : figures) EXPECT_MONEY_EQ(field(id, name), expected) << name;
    }
    double summaryline(const char* layer) {
        return value(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND LayerID = ?"),
                     {*session()->curunit, QString::fromLatin1(layer)});
    }
    // With GUJIA_GALLERY=DIR a window as the user sees it is saved there.
    void picture(QWidget* w, const char* name) {
        if (const QString dir = qEnvironmentVariable("GUJIA_GALLERY"); !dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    QAbstractButton* panelbutton(int index) {
        return window()->findChild<QAbstractButton*>(QStringLiteral("cmdqd(%1)").arg(index));
    }
    QLineEdit* box(int index) {
        return window()->findChild<QLineEdit*>(QStringLiteral("Texhs(%1)").arg(index));
    }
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
    void expectquotasummary(const QuotaSummary& q) {
        EXPECT_MONEY_EQ(summaryline("001"), q.zjf) << "直接工程费";
        EXPECT_MONEY_EQ(summaryline("002"), q.csf) << "措施项目费";
        EXPECT_MONEY_EQ(summaryline("003"), q.glf) << "企业管理费";
        EXPECT_MONEY_EQ(summaryline("004"), q.lr) << "利润";
        EXPECT_MONEY_EQ(summaryline("006"), 0) << "价差";
        EXPECT_MONEY_EQ(summaryline("007"), q.gf) << "规费";
        EXPECT_MONEY_EQ(summaryline("008"), q.sj) << "税金";
        EXPECT_MONEY_EQ(summaryline("009"), q.zzj) << "工程造价";
    }
    // The 单价系数 typed into 子目换算 of an item, and 确定换算.
    void unitpricecoefficient(qint64 id, const QString& k) {
        select(rowof(id), 2);
        lowerpage(QStringLiteral("子目换算"));
        QLineEdit* unit = box(1);
        ASSERT_TRUE(unit && unit->isVisible());
        unit->selectAll();
        QTest::keyClicks(unit, k);
        press(0);
    }
    // On 子目增加费 of an item, the fee of a section picked from the list of
    // its 特征 cell, as the user picks it.
    void pickfee(qint64 id, const QString& section, const QString& rule) {
        select(rowof(id), 2);
        lowerpage(QStringLiteral("子目增加费"));
        grid::GridData& fees = grid(8);
        const int row = fees.findRow(section, fees.fixedRows(), 1);
        ASSERT_GE(row, 0) << section.toStdString();
        grid::GridView* view = window()->mstj(8);
        view->setCurrentIndex(view->cellIndex(row, 2));
        settle();
        view->edit(view->cellIndex(row, 2));
        settle();
        auto* combo = view->viewport()->findChild<QComboBox*>();
        ASSERT_TRUE(combo) << "no list on " << section.toStdString();
        const int i = combo->findText(rule);
        ASSERT_GE(i, 0) << rule.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        settle();
        EXPECT_EQ(fees.text(fees.findRow(section, fees.fixedRows(), 1), 2), rule);
    }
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
    const QList<qint64> ids = typebillwithquotas(
        QStringLiteral("010401001"), 2,
        {{QStringLiteral("A2-1"), 2}, {QStringLiteral("A2-2"), 2}, {QStringLiteral("A2-9"), 2}});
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
    expectfields(a21, {{"dj", 4730.16}, {"hj", num::roundHalfAway(4730.16 * 0.2, 2)}});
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
    expectfields(
        a29,
        {{"rgf", 1480.88}, {"clf", 2868.57}, {"dj", 4746.45}, {"hj", num::roundHalfAway(4746.45 * 0.2, 2)}});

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
    expectfields(a29, {{"clf", 2876.49}, {"rgf", 1410.36}});
}

// The conditions the library gives 人工挖沟槽 (A1-5, 三类土 2 m deep, 100 m3
// under a bill of 100 m3): 人工挖湿土 multiplies the labour by 1.18, 在有挡土
// 板支撑下挖土 by 1.43, each once, and both ticked by 1.18 × 1.43 = 1.6874.
// Per 100 m3 the labour is 40.40 普工 × 92 + 2.02 技工 × 138 = 3995.56 and
// the machine 0.26 × 23.44 = 6.0944; 企业管理费 15 % and 利润 10 % of labour
// + machine. On 子目换算: 人工挖湿土 ticked and 确定换算, 挡土板 ticked too,
// 人工挖湿土 cleared, 挡土板 cleared, each followed by 确定换算.
TEST_F(ConversionRulesRoad, ConditionsScaleTheLabourByTheirFactorsOnce) {
    startwithnewproject(QStringLiteral("人工挖湿土"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101003"), 100, {{QStringLiteral("A1-5"), 100}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 a15 = ids[2];
    ASSERT_DOUBLE_EQ(field(a15, "gcl"), 1);
    expectfields(a15, {{"rgf", 3995.56}, {"jxf", 6.09}, {"dj", 5002.07}});
    select(rowof(a15), 4);
    lowerpage(QStringLiteral("子目换算"));
    ASSERT_EQ(grid(7).text(1, 2), QStringLiteral("人工挖湿土"));
    ASSERT_EQ(grid(7).text(2, 2), QStringLiteral("在有挡土板支撑下挖土"));
    const int djcol = int(value(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'dj'")));

    const struct {
        int row;
        const char* step;
        double factor, rgf, glf, lr, dj;
    } steps[] = {
        // 3995.56 × 1.18 = 4714.7608; of 4720.8552: 708.13 and 472.09.
        {1, "人工挖湿土 ticked", 1.18, 4714.76, 708.13, 472.09, 5901.07},
        // × 1.6874 = 6742.1079; of 6748.2023: 1012.23 and 674.82.
        {2, "挡土板 ticked too", 1.6874, 6742.11, 1012.23, 674.82, 8435.25},
        // × 1.43 = 5713.6508; of 5719.7452: 857.96 and 571.97.
        {1, "人工挖湿土 cleared", 1.43, 5713.65, 857.96, 571.97, 7149.67},
        {2, "挡土板 cleared", 1, 3995.56, 600.25, 400.17, 5002.07},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.step);
        select(rowof(a15), 4);
        lowerpage(QStringLiteral("子目换算"));
        tickcondition(c.row);
        EXPECT_DOUBLE_EQ(box(2)->text().toDouble(), c.factor);
        press(0);
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
        EXPECT_DOUBLE_EQ(line(a15, QStringLiteral("000101"), "xs"), c.factor);
        EXPECT_DOUBLE_EQ(line(a15, QStringLiteral("000102"), "xs"), c.factor);
        expectfields(a15, {{"rgf", c.rgf}, {"jxf", 6.09}, {"glf", c.glf}, {"lr", c.lr}, {"dj", c.dj}});
        EXPECT_MONEY_EQ(num::val(grid(1).text(rowof(a15), djcol)), c.dj) << "as the sheet shows it";
        const auto file = savedfile();
        EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT rgf FROM tjb WHERE id = ?"), {a15}).toDouble(),
                        c.rgf)
            << "as saved";
    }
}

// A condition whose resource the item no longer holds: the mortar changed
// on the mix frame first, then 设计采用水泥砂浆M7.5 ticked. The replacement
// cannot be applied: it is told and recorded as not applied.
TEST_F(ConversionRulesRoad, AnEntryThatCannotBeAppliedIsToldAndNotRecordedAsApplied) {
    startwithnewproject(QStringLiteral("换算条件不成"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010401001"), 2, {{QStringLiteral("A2-1"), 2}});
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
    EXPECT_TRUE(prompts().texts().first().contains(QStringLiteral("402001")))
        << prompts().texts().first().toStdString();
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
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101003"), 200, {{QStringLiteral("A1-4"), 200}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 bill = ids[1], a14 = ids[2];
    const auto coefficient = [&](const QString& k) { unitpricecoefficient(a14, k); };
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
    expectfields(
        a14,
        {{"rgf", 2753.15}, {"jxf", 6.70}, {"glf", 413.98}, {"lr", 275.99}, {"dj", 3449.82}, {"hj", 6899.64}});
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
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010404001"), 12, {{QStringLiteral("A2-13"), 12}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 a213 = ids[2];
    const QString name = text(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {a213});
    ASSERT_FALSE(name.isEmpty());
    QApplication::setActiveWindow(main());
    grid::GridView* sheet = window()->mstj(1);
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {},
                      sheet->visualRect(sheet->cellIndex(rowof(a213), 4)).center());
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
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {},
                      sheet->visualRect(sheet->cellIndex(rowof(ids[1]), 2)).center());
    settle();
    EXPECT_EQ(text(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {a213}), name);
    EXPECT_EQ(grid(1).text(rowof(a213), 4), name);
    EXPECT_DOUBLE_EQ(line(a213, QStringLiteral("020302"), "xs"), 0.9);
}

// 子目增加费 on A1-4 (2 × 100 m3) priced with 单价系数 1.05 in the quota
// budget: 超高增加费 檐高20m以上 (2 %, all labour) and 脚手架搭拆费 (5 %, 25 %
// labour and 75 % material), then 调整. Each generated row holds exactly its
// rate × the labour base, split as the fee page shows it, and the fee
// summary counts each yuan once. The same figures with 工程费计入子目中.
TEST_F(ConversionRulesRoad, AnItemFeeAddsExactlyItsRateSplitByItsShares) {
    startwithnewproject(QStringLiteral("子目增加费"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typequotas({{QStringLiteral("A1-4"), 200}});
    ASSERT_EQ(ids.size(), 2);
    const qint64 top = ids[0], a14 = ids[1];
    unitpricecoefficient(a14, QStringLiteral("1.05"));
    // Labour (25.3 × 92 + 1.27 × 138) × 1.05 = 2628.003 a 100 m3, machine
    // the library's 6.09 (0.26 × 23.44 with A1-4's rounding line) × 1.05 =
    // 6.3945; 企业管理费 15 % and 利润 10 % of 2628.00 + 6.39: 395.1585 and
    // 263.439; direct cost 2634.39 a unit, × 2.
    expectfields(a14, {{"rgf", 2628.00}, {"jxf", 6.39}, {"glf", 395.16}, {"lr", 263.44}, {"hj", 5268.78}});
    recalculate();
    const double labour = 5256.00, glf = 790.32, lr = 526.88;
    expectquotasummary(quotasummary(5268.78, labour, glf, lr));

    pickfee(a14, QStringLiteral("超高增加费"), QStringLiteral("檐高20m以上"));
    pickfee(a14, QStringLiteral("脚手架搭拆费"), QStringLiteral("脚手架搭拆费"));
    // The fee page shows the parts: base 2 × 2628.003 = 5256.006; 脚手架 5 %
    // = 262.8003, of it 65.70 labour and 197.10 material.
    grid::GridData& fees = grid(8);
    const int scaffold = fees.findRow(QStringLiteral("脚手架搭拆费"), fees.fixedRows(), 1);
    ASSERT_GE(scaffold, 0);
    EXPECT_MONEY_EQ(fees.text(scaffold, 9).toDouble(), 65.70);
    EXPECT_MONEY_EQ(fees.text(scaffold, 10).toDouble(), 197.10);
    EXPECT_MONEY_EQ(fees.text(scaffold, 12).toDouble(), 0);
    press(2);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    const auto feerow = [&](const char* name, const char* f) {
        return value(QStringLiteral("SELECT %1 FROM tjb WHERE lb = '费用' AND mc = ?").arg(QLatin1String(f)),
                     {QString::fromUtf8(name)});
    };
    // 超高增加费 2 % of 5256.006 = 105.12012; 脚手架搭拆费 262.80.
    EXPECT_MONEY_EQ(feerow("超高增加费", "rgf"), 105.12);
    EXPECT_MONEY_EQ(feerow("超高增加费", "glf"), 0);
    EXPECT_MONEY_EQ(feerow("超高增加费", "hj"), 105.12);
    EXPECT_MONEY_EQ(feerow("脚手架搭拆费", "rgf"), 65.70);
    EXPECT_MONEY_EQ(feerow("脚手架搭拆费", "clf"), 197.10);
    EXPECT_MONEY_EQ(feerow("脚手架搭拆费", "glf"), 0);
    EXPECT_MONEY_EQ(feerow("脚手架搭拆费", "hj"), 262.80);
    EXPECT_MONEY_EQ(field(top, "hj"), 5268.78 + 105.12 + 262.80);
    recalculate();
    // 直接工程费 takes the fees once; the 管理费 and 利润 stay the item's;
    // 规费 on the labour with the fees' labour parts.
    expectquotasummary(quotasummary(5268.78 + 367.92, labour + 105.12 + 65.70, glf, lr));

    // 工程费计入子目中: the same parts as the item's own pseudo resources,
    // per unit of its quantity (2).
    session()->optionflags[24] = 1;
    select(rowof(a14), 2);
    lowerpage(QStringLiteral("子目增加费"));
    press(2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '费用'")), 0);
    const auto pseudo = [&](const char* like) {
        return value(QStringLiteral("SELECT sum(shl * 2) FROM hlb WHERE id = ? AND cjid LIKE ?"),
                     {a14, QString::fromLatin1(like)});
    };
    EXPECT_MONEY_EQ(pseudo("gcftzrg%"), 105.12 + 65.70);
    EXPECT_MONEY_EQ(pseudo("gcftzcl%"), 197.10);
    EXPECT_MONEY_EQ(pseudo("gcftz%"), 367.92);
    EXPECT_MONEY_EQ(field(a14, "rgf") * 2, 5256.00 + 170.82);
    EXPECT_MONEY_EQ(field(a14, "clf") * 2, 197.10);
    recalculate();
    EXPECT_MONEY_EQ(summaryline("001"), 5268.78 + 367.92) << "直接工程费";
}

// 统一设置安装增加费 from the edit menu, named 统一设置地形增加费 for the
// demo library, which rates its fees by terrain (it has the table AUTO):
// titled as the menu names it, it
// opens with what the items carry (无), OK unchanged adds no fee; a cell's
// list opens by a double-click and by F2, and the rules picked there reach
// the items as the fee page's would, and show again when it reopens.
TEST_F(ConversionRulesRoad, TheUniformInstallationFeesOpenTheirListsAtTheItemsChoices) {
    startwithnewproject(QStringLiteral("统一增加费"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typequotas({{QStringLiteral("A1-4"), 200}});
    ASSERT_EQ(ids.size(), 2);
    const qint64 a14 = ids[1];
    unitpricecoefficient(a14, QStringLiteral("1.05"));
    select(rowof(a14), 2);
    QAction* tool = main()->findChildren<QAction*>(QStringLiteral("miEazgcf")).value(0);
    ASSERT_TRUE(tool);
    const QString caption = ui::withoutaccesskey(tool->text());
    EXPECT_EQ(caption, QStringLiteral("统一设置地形增加费"));
    const auto sections = [](grid::GridData& g) {
        QStringList out;
        for (int c = conversions::kFirstSectionCol; c < g.colCount(); ++c) out << g.text(1, c);
        return out;
    };
    // OK as it opens: every cell at 无, no fee.
    whilemodal([&] { click(QStringLiteral("miEazgcf")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmazgcf*>(w);
                   ASSERT_TRUE(d);
                   EXPECT_EQ(d->windowTitle(), caption);
                   EXPECT_EQ(sections(d->grid()), (QStringList{"无", "无", "无", "无"}));
                   d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
               });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM gcf WHERE xs > 0")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '费用'")), 0);

    // The lists: 脚手架搭拆费 by a double-click, 超高增加费 by F2.
    whilemodal([&] { click(QStringLiteral("miEazgcf")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmazgcf*>(w);
                   ASSERT_TRUE(d);
                   grid::GridData& g = d->grid();
                   auto* view = d->findChild<grid::GridView*>(QStringLiteral("Grid1"));
                   ASSERT_TRUE(view);
                   const auto choose = [&](const QString& section, const QString& rule, bool byf2) {
                       int col = -1;
                       for (int c = conversions::kFirstSectionCol; c < g.colCount(); ++c)
                           if (g.text(0, c) == section) col = c;
                       ASSERT_GE(col, 0) << section.toStdString();
                       const QPoint at = view->visualRect(view->cellIndex(1, col)).center();
                       QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                       settle();
                       if (byf2)
                           QTest::keyClick(view, Qt::Key_F2);
                       else
                           QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                       settle();
                       auto* combo = view->viewport()->findChild<QComboBox*>();
                       ASSERT_TRUE(combo && combo->isVisible()) << "no list on " << section.toStdString();
                       QStringList items;
                       for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
                       ASSERT_GE(combo->findText(rule), 0) << items.join(',').toStdString();
                       if (byf2) {
                           combo->showPopup();
                           settle();
                           picture(d, "v7_uniform_fees_list");
                           combo->hidePopup();
                       }
                       combo->setCurrentIndex(combo->findText(rule));
                       emit combo->activated(combo->findText(rule));
                       settle();
                       EXPECT_EQ(g.text(1, col), rule);
                   };
                   choose(QStringLiteral("脚手架搭拆费"), QStringLiteral("脚手架搭拆费"), false);
                   choose(QStringLiteral("超高增加费"), QStringLiteral("檐高20m以上"), true);
                   d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
               });
    // A library rated by terrain: each chosen rule takes the project's
    // terrain total of the item's class (hzlb1 1: 建筑工程地形增加, 0.51 %)
    // on its base 5256.006, split by the rule's shares: 超高增加费 26.81 all
    // labour, 脚手架搭拆费 6.70 labour and 20.10 material.
    const auto feerow = [&](const char* name, const char* f) {
        return value(QStringLiteral("SELECT %1 FROM tjb WHERE lb = '费用' AND mc = ?").arg(QLatin1String(f)),
                     {QString::fromUtf8(name)});
    };
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM gcf WHERE id = ? AND xs > 0"), {a14}), 2);
    EXPECT_MONEY_EQ(feerow("超高增加费", "rgf"), 26.81);
    EXPECT_MONEY_EQ(feerow("超高增加费", "hj"), 26.81);
    EXPECT_MONEY_EQ(feerow("脚手架搭拆费", "rgf"), 6.70);
    EXPECT_MONEY_EQ(feerow("脚手架搭拆费", "clf"), 20.10);
    EXPECT_MONEY_EQ(feerow("脚手架搭拆费", "hj"), 26.80);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '费用'")), 2);
    whilemodal([&] { click(QStringLiteral("miEazgcf")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmazgcf*>(w);
                   ASSERT_TRUE(d);
                   EXPECT_EQ(sections(d->grid()), (QStringList{"脚手架搭拆费", "檐高20m以上", "无", "无"}));
               });
}

// 统一设置安装增加费 over a chapter whose items carry different choices:
// A1-4 has its own 脚手架搭拆费 at the rule's 5 % (262.80), A1-5 of the
// same chapter none. The dialog shows the first item's choice; OK without
// a change leaves both items as they were: A1-5 gets no fee, A1-4 keeps
// its 262.80 (not re-rated at the terrain's 0.51 %).
TEST_F(ConversionRulesRoad, TheUniformInstallationFeesLeftUnchangedChangeNothing) {
    startwithnewproject(QStringLiteral("统一增加费不变"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typequotas({{QStringLiteral("A1-4"), 200}, {QStringLiteral("A1-5"), 100}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 a14 = ids[1], a15 = ids[2];
    unitpricecoefficient(a14, QStringLiteral("1.05"));
    pickfee(a14, QStringLiteral("脚手架搭拆费"), QStringLiteral("脚手架搭拆费"));
    press(2);
    const auto feerows = [&] {
        return test::rowsof(db(), QStringLiteral("SELECT mc, hj FROM tjb WHERE lb = '费用' ORDER BY mc"));
    };
    const auto lines = [&] {
        return test::rowsof(db(), QStringLiteral("SELECT id, mc, tz, xs FROM gcf ORDER BY id, mc"));
    };
    const QStringList feesbefore = feerows(), linesbefore = lines();
    ASSERT_EQ(feesbefore, QStringList{QStringLiteral("脚手架搭拆费|262.8")});
    const double a14before = field(a14, "hj"), a15before = field(a15, "hj");
    select(rowof(a14), 2);
    QString shown;
    whilemodal([&] { click(QStringLiteral("miEazgcf")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmazgcf*>(w);
                   ASSERT_TRUE(d);
                   grid::GridData& g = d->grid();
                   for (int c = conversions::kFirstSectionCol; c < g.colCount(); ++c)
                       if (g.text(0, c) == QStringLiteral("脚手架搭拆费")) shown = g.text(1, c);
                   d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
               });
    EXPECT_EQ(shown, QStringLiteral("脚手架搭拆费"));
    EXPECT_EQ(feerows(), feesbefore);
    EXPECT_EQ(lines(), linesbefore);
    EXPECT_MONEY_EQ(field(a14, "hj"), a14before);
    EXPECT_MONEY_EQ(field(a15, "hj"), a15before);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM gcf WHERE id = ?"), {a15}), 0);
    // The saved file holds the same.
    click(QStringLiteral("miFSave"));
    db::Database file;
    file.open(session()->projectpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(test::rowsof(file, QStringLiteral("SELECT mc, hj FROM tjb WHERE lb = '费用' ORDER BY mc")), feesbefore);
}

// 统一批量换算 in the quota budget: 020301 typed for 碎石 5~40mm (020302,
// 105) of A2-13 brings the library's 碎石 5~20mm at 110 (name,
// 规格, unit, prices), and a code no list has is refused.
TEST_F(ConversionRulesRoad, AReplacementCodeTypedInTheBatchConversionBringsItsOwnResource) {
    startwithnewproject(QStringLiteral("批量换算"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typequotas({{QStringLiteral("A2-13"), 45}});
    ASSERT_EQ(ids.size(), 2);
    const qint64 a213 = ids[1];
    conversions::installbatchconversiondialogs();
    select(rowof(a213), 2);
    bool seen = false;
    QStringList shown;
    whilemodal([&] { click(QStringLiteral("miEbaths")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmhs*>(w);
                   ASSERT_TRUE(d);
                   seen = true;
                   grid::GridData& g = d->grid();
                   auto* view = d->findChild<grid::GridView*>();
                   ASSERT_TRUE(view);
                   const auto type = [&](int row, const QString& code) {
                       view->setCurrentIndex(view->cellIndex(row, 6));
                       settle();
                       view->edit(view->cellIndex(row, 6));
                       settle();
                       auto* line = view->viewport()->findChild<QLineEdit*>();
                       ASSERT_TRUE(line) << "no editor in row " << row;
                       line->setText(code);
                       QTest::keyClick(line, Qt::Key_Return);
                       settle();
                   };
                   // A code no list has: told, the row's replacement emptied.
                   const int sand = g.findRow(QStringLiteral("020304"), 2, 1);
                   ASSERT_GE(sand, 2);
                   type(sand, QStringLiteral("029999"));
                   EXPECT_EQ(prompts().texts(),
                             QStringList{conversions::unknownreplacement(QStringLiteral("029999"))});
                   EXPECT_TRUE(g.text(sand, 6).isEmpty());
                   EXPECT_TRUE(g.text(sand, 7).isEmpty());
                   const int stone = g.findRow(QStringLiteral("020302"), 2, 1);
                   ASSERT_GE(stone, 2);
                   type(stone, QStringLiteral("020301"));
                   for (int c = 6; c <= 10; ++c) shown << g.text(stone, c);
                   // Its prices are the list's: an edit of them is undone.
                   EXPECT_TRUE(g.editCell(stone, 10, QStringLiteral("99")));
                   EXPECT_EQ(g.text(stone, 10), QStringLiteral("110"));
                   d->button(0)->click();
               });
    ASSERT_TRUE(seen);
    EXPECT_EQ(shown, (QStringList{"020301", "碎石", "m3", "110", "110"}));
    EXPECT_EQ(prompts().texts().size(), 1) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(text(QStringLiteral(
                       "SELECT cjid || '|' || mc || '|' || xhgg || '|' || dw || '|' || dedj || '|' || scdj "
                       "FROM hlb WHERE id = ? AND cjlb = 2 AND shl = 12.12"),
                   {a213}),
              QStringLiteral("020301|碎石|5~20mm|m3|110.0|110.0"));
    EXPECT_EQ(text(QStringLiteral("SELECT mc || '|' || xhgg || '|' || scdj FROM cjb WHERE cjid = '020301'")),
              QStringLiteral("碎石|5~20mm|110.0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = '020302'")), 0);
    // Per 10 m3: labour 4.5 × 92 + 0.5 × 138 = 483, material 12.12 × 110 +
    // 0.8 × 75 = 1393.2, machine 0.8 × 23.44 = 18.752 → 18.75; 1894.95, 4.5
    // of them: 8527.275 → 8527.28 (at 105: 1834.35, 8254.58).
    expectfields(a213, {{"clf", 1393.20}, {"dj", 1894.95}, {"hj", 8527.28}});
    recalculate();
    expectquotasummary(quotasummary(8527.28, 2173.50, field(a213, "glf") * 4.5, field(a213, "lr") * 4.5));
    // 企业管理费 15 % and 利润 10 % of labour and machine, 483 + 18.75.
    EXPECT_MONEY_EQ(summaryline("003"), num::roundHalfAway(4.5 * num::roundHalfAway(501.75 * 0.15, 2), 2));
}

// 工程造价调整 by market prices, 10 % down on the total, over A1-1 (2.5 ×
// 100 m3) and A2-1 (3.5 × 10 m3, 人工系数 1.1 on 子目换算): only market
// prices move, a machine's and a mix's price follows its components', the
// dialog says where the total landed; 还原调价 brings back the prices and
// nothing else (the conversion's 1.1 stays).
TEST_F(ConversionRulesRoad, APriceAdjustmentChangesMarketPricesOnly) {
    startwithnewproject(QStringLiteral("工程造价调整"));
    if (HasFatalFailure()) return;
    conversions::installadjustmentdialogs();
    const QList<qint64> ids = typebillwithquotas(
        QStringLiteral("010101002"), 250, {{QStringLiteral("A1-1"), 250}, {QStringLiteral("A2-1"), 35}});
    ASSERT_EQ(ids.size(), 4);
    const qint64 a11 = ids[2], a21 = ids[3];
    select(rowof(a21), 2);
    lowerpage(QStringLiteral("子目换算"));
    box(2)->setText(QStringLiteral("1.1"));
    emit box(2)->textEdited(box(2)->text());
    press(0);
    recalculate();
    ASSERT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    const auto lines = [&] {
        return rowsof(db(), QStringLiteral("SELECT id, cjid, shl, xs, dedj FROM hlb ORDER BY stid"));
    };
    const auto quotaparts = [&] {
        return rowsof(db(), QStringLiteral("SELECT id, rgf, clf, jxf, glf, lr FROM tjb WHERE lb = '子目' AND "
                                           "coalesce(deh, '') <> '' ORDER BY id"));
    };
    const QStringList linesbefore = lines(), partsbefore = quotaparts();
    const double opening =
        value(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = 'zzj'"), {*session()->curunit});
    ASSERT_GT(opening, 0);

    QString said;
    QStringList rows5;
    whilemodal([&] { click(QStringLiteral("miEtzzj")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmtzzj*>(w);
                   ASSERT_TRUE(d);
                   ASSERT_TRUE(d->byprice()->isChecked());
                   d->percent()->click();
                   d->type(1, 4, QStringLiteral("-10"));
                   d->startbutton()->click();
                   settle();
                   said = d->outcome()->text();
                   for (int r = 0; r <= 8; ++r) rows5 << d->grid()->item(r, 5)->text();
                   picture(d, "v7_target_price_reached");
               });
    const double reached =
        value(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = 'zzj'"), {*session()->curunit});
    // Quantities, coefficients and quota prices as they were; so are the
    // items' parts at quota prices, their 管理费 and 利润.
    EXPECT_EQ(lines(), linesbefore);
    EXPECT_EQ(quotaparts(), partsbefore);
    EXPECT_DOUBLE_EQ(line(a21, QStringLiteral("000101"), "xs"), 1.1);
    // Market prices × 0.9 to the cent: 普工 82.80, 一般技工 and 机上人工 124.20,
    // 电 0.81, 水泥 0.342 → 0.34, the machines' own costs 0.90.
    const auto market = [&](const char* code) {
        return value(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ?"), {QString::fromLatin1(code)});
    };
    EXPECT_DOUBLE_EQ(market("000101"), 82.80);
    EXPECT_DOUBLE_EQ(market("000104"), 124.20);
    EXPECT_DOUBLE_EQ(market("020502"), 0.81);
    EXPECT_DOUBLE_EQ(market("020101"), 0.34);
    EXPECT_DOUBLE_EQ(market("990101"), 0.90);
    // The machines and the mortar follow their components: 电动夯实机
    // (3.5 + 1 + 4) × 0.9 + 16.6 × 0.81 = 21.096; 灰浆搅拌机 19 × 0.9 +
    // 124.20 + 8.6 × 0.81 = 148.266; mortar M5.0 220 × 0.34 + 1.02 × 108 +
    // 0.22 × 4.05 = 185.851.
    EXPECT_DOUBLE_EQ(line(a11, QStringLiteral("301004"), "scdj"), 21.10);
    EXPECT_DOUBLE_EQ(line(a21, QStringLiteral("302002"), "scdj"), 148.27);
    EXPECT_DOUBLE_EQ(line(a21, QStringLiteral("402001"), "scdj"), 185.85);
    // A1-1 a 100 m3: labour 19.6 × 82.80 + 0.98 × 124.20 = 1744.596, machine
    // 0.18 × 21.10 with its rounding line 0.0008 × 0.90 = 3.79872; 管理费 and
    // 利润 on the quota labour and machine 1938.44 + 4.22 as before: 291.40
    // and 194.27; 综合单价 2234.07, × 2.5 = 5585.175.
    expectfields(a11, {{"scrgf", 1744.60}, {"scjxf", 3.80}, {"dj", 2234.07}, {"hj", 5585.18}});
    // The fee summary: the bill, 规费 on the unchanged quota labour.
    const double bill = field(ids[1], "hj");
    EXPECT_MONEY_EQ(bill, num::roundHalfAway(
                              num::roundHalfAway((field(a11, "hj") + field(a21, "hj")) / 250, 2) * 250, 2));
    expectbillsummary(billsummary(bill, 0, num::roundHalfAway(1938.44 * 2.5 + field(a21, "rgf") * 3.5, 2)));
    // The dialog says where the total landed against the target, and each
    // row what its amount did.
    const double target = opening * 0.9;
    EXPECT_EQ(said, QStringLiteral("调价后工程造价%1元，目标%2元，相差%3元。")
                        .arg(num::format(reached, QStringLiteral("0.00")),
                             num::format(target, QStringLiteral("0.00")),
                             num::format(reached - target, QStringLiteral("0.00"))));
    EXPECT_EQ(rows5.value(0), QStringLiteral("实际调整(%)"));
    EXPECT_EQ(rows5.value(1), num::format(100 * (reached - opening) / opening, QStringLiteral("0.000")));
    EXPECT_LT(rows5.value(3).toDouble(), -9.9);

    // 还原调价 with the market prices back to the quota prices.
    whilemodal([&] { click(QStringLiteral("miEtzzj")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmtzzj*>(w);
                   ASSERT_TRUE(d);
                   d->check(2)->setChecked(true);
                   d->findChild<QPushButton*>(QStringLiteral("Command1(2)"))->click();
                   settle();
               });
    EXPECT_EQ(lines(), linesbefore);
    EXPECT_DOUBLE_EQ(line(a21, QStringLiteral("000101"), "xs"), 1.1) << "the conversion's coefficient";
    EXPECT_DOUBLE_EQ(market("020101"), 0.38);
    EXPECT_DOUBLE_EQ(line(a21, QStringLiteral("302002"), "scdj"), 164.74);
    EXPECT_MONEY_EQ(
        value(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = 'zzj'"), {*session()->curunit}),
        opening);
}

// 统一材机价差系数调整 in the quota budget: 10 % on 分部 1 (A1-1, 2.5 × 100
// m3) and 5 % on 分部 2 (A2-1 3.5 × 10 m3, A2-13 1.2 × 10 m3) on material
// and machine at quota prices: A1-1 (0 + 4.22) × 2.5 × 10 % = 1.055, A2-1
// (2849.42 + 64.25) × 3.5 × 5 % = 509.89225, A2-13 (1332.6 + 18.75) × 1.2 ×
// 5 % = 81.081; 592.028 in all, which the fee summary's 价差 line takes.
// The bill template's summary has no line for it: the dialog says so.
class MaterialAdjustmentRoad : public ConversionRulesRoad, public ::testing::WithParamInterface<bool> {};

TEST_P(MaterialAdjustmentRoad, ReachesTheFeeSummaryOrIsSaidNotTo) {
    const bool quota = GetParam();
    {
        startwithnewproject(QStringLiteral("材机调整"),
                            quota ? QStringLiteral("演示定额预算") : QStringLiteral("演示清单计价"));
        if (HasFatalFailure()) return;
        conversions::installadjustmentdialogs();
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEgc"));
        const qint64 top = rowid(sheet1().currentRow());
        select(rowof(top), 2);
        click(QStringLiteral("miEgc"));
        const qint64 single = rowid(sheet1().currentRow());
        QList<qint64> items;
        const std::vector<std::vector<std::pair<const char*, double>>> sections = {
            {{"A1-1", 250}}, {{"A2-1", 35}, {"A2-13", 12}}};
        for (const auto& quotas : sections) {
            select(rowof(single), 2);
            click(QStringLiteral("miEgc"));
            const qint64 section = rowid(sheet1().currentRow());
            ASSERT_EQ(text(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {section}),
                      QStringLiteral("分部"));
            qint64 last = section;
            // The bill template prices its items under bills: its sections
            // stay empty here, what it says is the same.
            if (!quota) continue;
            for (const auto& [code, quantity] : quotas) {
                select(rowof(last), 2);
                click(QStringLiteral("miEinsert"));
                last = rowid(sheet1().currentRow());
                typeinto(rowof(last), 2, QString::fromLatin1(code));
                typeinto(rowof(last), 8, QString::number(quantity));
                items << last;
            }
        }
        recalculate();
        const double opening = summaryline("009");
        if (quota) {
            ASSERT_GT(opening, 0);
        }
        click(QStringLiteral("miEcljs"));
        auto* d = window()->findChild<conversions::Frmjcjs*>();
        if (!d)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<conversions::Frmjcjs*>(w)) d = f;
        ASSERT_TRUE(d && d->isVisible());
        ASSERT_EQ(d->grid()->rowCount(), 2);
        d->grid()->item(0, 2)->setText(QStringLiteral("10"));
        d->grid()->item(1, 2)->setText(QStringLiteral("5"));
        prompts().clear();
        QPushButton* okbutton = d->findChild<QPushButton*>(QStringLiteral("Command1(0)"));
        ASSERT_TRUE(okbutton);
        okbutton->click();
        settle();
        recalculate();
        if (quota) {
            const double adjustment = 1.055 + 509.89225 + 81.081;
            EXPECT_MONEY_EQ(field(items[0], "jctz"), 1.055);
            EXPECT_MONEY_EQ(field(items[1], "jctz"), 509.89225);
            EXPECT_MONEY_EQ(field(items[2], "jctz"), 81.081);
            EXPECT_MONEY_EQ(value(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = 'jjctz'"),
                                  {*session()->curunit}),
                            num::roundHalfEven(adjustment, 2));
            EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
            // 价差 592.03 and its 9 % VAT: the total grows by both.
            EXPECT_MONEY_EQ(summaryline("006"), 592.03) << "价差";
            EXPECT_MONEY_EQ(summaryline("009") - opening, 592.03 + num::roundHalfAway(592.03 * 0.09, 2));
        } else {
            EXPECT_EQ(prompts().texts(),
                      QStringList{conversions::kAdjustmentNotInSummary.arg(QStringLiteral("jjctz"))});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, MaterialAdjustmentRoad, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "QuotaBudget" : "BillOfQuantities";
                         });

}  // namespace
}  // namespace gj::test
