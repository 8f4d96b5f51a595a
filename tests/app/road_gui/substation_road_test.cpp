// A substation budget made from the shipped power template (a copy of
// 变电预算模板 opened with 打开) on its library 电力预算 建筑工程(2001),
// through the program's own commands: the terrain increase of the library
// chosen by 统一设置地形增加费, rated by the terrain typed on the project
// information's page and applied by the fee page's 地形系数; and the survey
// fee of 勘察及设计费计算 printed by the power catalogue's two survey sheets.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "conversions/forms/frmazgcf.h"
#include "conversions/installation_fees.h"
#include "demo_estimate.h"
#include "design_fee_window.h"
#include "platform/numbers/numbers.h"
#include "tools/designfees/design_fees.h"

namespace gj::test {
namespace {

using tools::DesignFeeSheet;

class SubstationRoad : public DemoEstimate {
protected:
    // The substation opened in the window from a copy of the template.
    void opensubstation() {
        startwithoutproject();
        if (HasFatalFailure()) return;
        opentemplatecopy(QStringLiteral("变电预算模板"), tempDir() + QStringLiteral("/演示变电站.vxqd"));
        if (HasFatalFailure()) return;
        showatroadsize();
    }
    // The top row (工程) of the building works, sheet 1.
    // The first heading of the building works (一、主要生产工程), where the
    // template's items go.
    qint64 buildingworks() {
        return qint64(
            number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND lb = '分部' ORDER BY syid").arg(unit)));
    }
    QAbstractButton* feebutton(int index) {
        return window()->findChild<QAbstractButton*>(QStringLiteral("cmdqd(%1)").arg(index));
    }
    // The page of the project information's tree clicked, by its name.
    void infopage(const QString& name) {
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        QTreeWidget* pages = window()->tree1(0);
        const QList<QTreeWidgetItem*> found = pages->findItems(name, Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        pages->setCurrentItem(found.first());
        emit pages->itemClicked(found.first(), 0);
        settle();
    }
    // The detail lines of the report shown, as printed: each record's
    // boxes by name.
    QList<QMap<QString, QString>> printedlines() {
        QMap<int, QMap<QString, QString>> byrecord;
        for (const reports::Page& page : window()->grprintviewer1()->pages())
            for (const reports::PageItem& item : page.items)
                if (item.band == QLatin1String("detail") && item.record >= 0 &&
                    item.kind == reports::PageItem::Kind::Text)
                    byrecord[item.record].insert(item.name, item.text);
        return byrecord.values();
    }
};

// 人工回填土 夯填 (YT1-2) typed as 200 m3 (2 × 100 m3: labour 26.5 工日 at the
// quota's 34.00 = 901.00, machine 8 台班 at 20.00 = 160.00 a 100 m3) on the
// building works. The library rates its fees by terrain: the edit menu
// offers 统一设置地形增加费 and the fee page 地形系数. In the dialog the
// chapter 1 土石方工程 takes 按地形综合系数 for 人工地形增加费 and
// 机械地形增加费 (the site still flat: rate 0); then the terrain typed on
// 综合地形增加系数 — 40 % flat, 40 % hills (+10 %), 20 % mountains (+25 %) —
// makes the composite rate 10 × 40 / 100 + 25 × 20 / 100 = 9 %, and
// 地形系数 applies it: labour 9 % of 2 × 901.00 = 162.18, machines 9 % of
// 2 × 160.00 = 28.80, each to its own cost.
TEST_F(SubstationRoad, TheTerrainTypedOnTheProjectRatesTheLibrarysTerrainIncrease) {
    opensubstation();
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 works = buildingworks();
    ASSERT_GT(works, 0);
    const qint64 fill = quota(1, works, "YT1-2", 200);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT gcl FROM tjb WHERE id = %1").arg(fill)), 2);
    const double labour = number(QStringLiteral("SELECT rgf FROM tjb WHERE id = %1").arg(fill));
    const double machine = number(QStringLiteral("SELECT jxf FROM tjb WHERE id = %1").arg(fill));

    QAction* tool = main()->findChildren<QAction*>(QStringLiteral("miEazgcf")).value(0);
    ASSERT_TRUE(tool);
    EXPECT_EQ(ui::withoutaccesskey(tool->text()), QStringLiteral("统一设置地形增加费"));
    EXPECT_TRUE(tool->isVisible());
    ASSERT_TRUE(feebutton(10));
    EXPECT_EQ(feebutton(10)->text(), QStringLiteral("地形系数"));

    selectat(1, rowat(1, fill), 2);
    whilemodal([&] { click(QStringLiteral("miEazgcf")); },
               [&](QWidget* w) {
                   auto* d = qobject_cast<conversions::Frmazgcf*>(w);
                   ASSERT_TRUE(d);
                   EXPECT_EQ(d->windowTitle(), QStringLiteral("统一设置地形增加费"));
                   grid::GridData& g = d->grid();
                   QStringList rows, sections;
                   for (int r = 1; r < g.rowCount(); ++r) rows << g.text(r, 0) + QLatin1Char(' ') + g.text(r, 1);
                   for (int c = conversions::kFirstSectionCol; c < g.colCount(); ++c) sections << g.text(0, c);
                   EXPECT_EQ(rows, (QStringList{"1 土石方工程", "2 基础工程", "3 构支架工程"}));
                   EXPECT_EQ(sections, (QStringList{"人工地形增加费", "机械地形增加费"}));
                   // The chapter of the typed item is marked; the list says
                   // the rate the site's terrain gives now.
                   EXPECT_TRUE(g.backColor(1, conversions::kFirstSectionCol).isValid());
                   EXPECT_EQ(conversions::uniformfeelist(*session(), g, 1, conversions::kFirstSectionCol),
                             QStringLiteral("无|按地形综合系数\t人工费+机械费的(0%)"));
                   auto* view = d->findChild<grid::GridView*>(QStringLiteral("Grid1"));
                   ASSERT_TRUE(view);
                   for (int col = conversions::kFirstSectionCol; col < g.colCount(); ++col) {
                       const QPoint at = view->visualRect(view->cellIndex(1, col)).center();
                       QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                       settle();
                       QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                       settle();
                       auto* combo = view->viewport()->findChild<QComboBox*>();
                       ASSERT_TRUE(combo && combo->isVisible()) << "no list in column " << col;
                       const int rule = combo->findText(conversions::kTerrainRule);
                       ASSERT_GE(rule, 0);
                       combo->setCurrentIndex(rule);
                       emit combo->activated(rule);
                       settle();
                       EXPECT_EQ(g.text(1, col), conversions::kTerrainRule);
                   }
                   d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
               });
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM gcf WHERE id = %1 AND tz = '按地形综合系数' AND xs = 0").arg(fill)),
              2);

    // The terrain of the site, typed on the project information's page.
    infopage(QStringLiteral("综合地形增加系数"));
    if (HasFatalFailure()) return;
    grid::GridData& page = data(0);
    const int row = page.findRow(conversions::kTerrainRule, page.fixedRows(), 0);
    ASSERT_GE(row, 0);
    const auto column = [&](const QString& caption) {
        for (int c = 0; c < page.colCount(); ++c)
            if (page.text(0, c) == caption) return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return -1;
    };
    for (const auto& [caption, share] : {std::pair{"平地比例", "40"}, std::pair{"丘陵比例", "40"}, std::pair{"一般山地比例", "20"}}) {
        typeat(0, row, column(QString::fromUtf8(caption)), QString::fromUtf8(share));
        if (HasFatalFailure()) return;
    }
    EXPECT_DOUBLE_EQ(num::val(page.text(row, column(QStringLiteral("合计")))), 9);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM gcf WHERE id = %1 AND xs = 9").arg(fill)), 2);

    // 地形系数 on the fee page of the item.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    selectat(1, rowat(1, fill), 2);
    lowerpage(QStringLiteral("子目增加费"));
    ASSERT_TRUE(feebutton(10) && feebutton(10)->isVisible());
    feebutton(10)->click();
    settle();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    recalculate();
    // The fees reach the works: as fee rows of the sheet (each its amount),
    // or as the item's own costs a unit, by the project's option.
    const auto fee = [&](const char* cost, double before) {
        return number(QStringLiteral("SELECT coalesce(sum(%1), 0) FROM tjb WHERE glid = %2 AND bg = 1 AND lb = '费用'")
                          .arg(QLatin1String(cost))
                          .arg(unit)) +
               (number(QStringLiteral("SELECT %1 FROM tjb WHERE id = %2").arg(QLatin1String(cost)).arg(fill)) - before) * 2;
    };
    const double labourfee = fee("rgf", labour), machinefee = fee("jxf", machine);
    EXPECT_MONEY_EQ(labourfee, 162.18);
    EXPECT_MONEY_EQ(machinefee, 28.80);
}

// 勘察及设计费计算 on the substation: 2-变电, every complexity factor at
// grade I (5 points each, 20 in all: 110kV grade I, 56,000), one substation
// for each design stage, 城区变电站 (1.2) chosen for both: each stage
// 56000 × 1 × 1.2 = 67,200, together 134,400; the preparation of 110kV 15 %
// = 20,160; the survey fee 154,560. The power catalogue's 工程勘察系数表
// prints the chosen coefficient and that calculation, each figure the
// window's; 工程勘察复杂程度赋值表 the four factors with their grades and
// points and the two base prices.
TEST_F(SubstationRoad, TheSurveySheetsPrintWhatTheSurveyAndDesignFeeWindowWorkedOut) {
    opensubstation();
    if (HasFatalFailure()) return;
    std::array<QString, 9> shown;
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(withdesignfeewindow([&] { click(QStringLiteral("mifsjf")); },
                              [&](tools::Frmsjf* w) {
                                  const int type = w->combo1()->findText(QStringLiteral("2-变电"));
                                  ASSERT_GE(type, 0);
                                  w->combo1()->setCurrentIndex(type);
                                  QMetaObject::invokeMethod(w->combo1(), "activated", Q_ARG(int, type));
                                  settle();
                                  for (int box : {int(DesignFeeSheet::Q1), int(DesignFeeSheet::Q2)}) {
                                      w->text1(box)->setText(QStringLiteral("1"));
                                      QMetaObject::invokeMethod(w->text1(box), "editingFinished");
                                  }
                                  w->tabs()->setCurrentIndex(1);
                                  settle();
                                  grid::GridData& c = w->sheet().coefficients;
                                  const int urban = c.findRow(QStringLiteral("城区变电站"), 1, DesignFeeSheet::kWork);
                                  ASSERT_GE(urban, 1);
                                  // Its box ticked, as a click on it ticks it.
                                  grid::GridView* view = w->grid1(2);
                                  ASSERT_TRUE(view->model()->setData(view->cellIndex(urban, DesignFeeSheet::kChosen),
                                                                     Qt::Checked, Qt::CheckStateRole));
                                  settle();
                                  w->tabs()->setCurrentIndex(2);
                                  w->check1(0)->setChecked(true);
                                  settle();
                                  for (int box = 0; box < 9; ++box) shown[size_t(box)] = w->valuetext(box);
                              }));
    EXPECT_EQ(shown[DesignFeeSheet::P0], QStringLiteral("56000.00"));
    EXPECT_EQ(shown[DesignFeeSheet::P4], QStringLiteral("67200.00"));
    EXPECT_EQ(shown[DesignFeeSheet::P8], QStringLiteral("154560.00"));
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT je FROM xtbl WHERE glid = %1 AND bl = 'KCF'").arg(unit)), 154560.00);

    ASSERT_TRUE(showreport(QStringLiteral("工程勘察系数表")));
    QList<QMap<QString, QString>> lines = printedlines();
    const auto line = [&](const QString& label) {
        for (const auto& l : lines)
            if (l.value(QStringLiteral("工作内容")).startsWith(label)) return l;
        ADD_FAILURE() << "no line " << label.toStdString();
        return QMap<QString, QString>{};
    };
    const auto amount = [&](const QString& label) { return num::val(line(label).value(QStringLiteral("系数"))); };
    EXPECT_EQ(line(QStringLiteral("城区变电站")).value(QStringLiteral("系数")), QStringLiteral("1.20"));
    EXPECT_EQ(line(QStringLiteral("城区变电站")).value(QStringLiteral("初步设计")), QStringLiteral("1"));
    EXPECT_EQ(line(QStringLiteral("城区变电站")).value(QStringLiteral("施工图设计")), QStringLiteral("1"));
    // The block: each amount the window's, and the lines add up.
    const double prelim = amount(QStringLiteral("  初步设计阶段收费基价")), base = amount(QStringLiteral("  工程勘察收费基准价"));
    const double preparation = amount(QStringLiteral("  工程勘察作业准备费")), total = amount(QStringLiteral("五.工程勘察收费合计"));
    EXPECT_MONEY_EQ(prelim, 56000.00);
    EXPECT_EQ(line(QStringLiteral("  工程勘察作业准备费")).value(QStringLiteral("工作内容")),
              QStringLiteral("  工程勘察作业准备费(元):110kV"));
    QList<double> stages;
    for (const auto& l : lines)
        if (!l.value(QStringLiteral("计算式")).isEmpty() && l.value(QStringLiteral("工作内容")).contains(QStringLiteral("阶段收费基价")))
            stages << num::val(l.value(QStringLiteral("系数")));
    ASSERT_EQ(stages.size(), 2);
    EXPECT_MONEY_EQ(stages[0], num::val(shown[DesignFeeSheet::P4]));
    EXPECT_MONEY_EQ(stages[1], num::val(shown[DesignFeeSheet::P5]));
    EXPECT_MONEY_EQ(base, stages[0] + stages[1]);
    EXPECT_MONEY_EQ(preparation, base * 15 / 100);
    EXPECT_MONEY_EQ(total, base + preparation);
    EXPECT_MONEY_EQ(total, 154560.00);

    ASSERT_TRUE(showreport(QStringLiteral("工程勘察复杂程度赋值表")));
    lines = printedlines();
    QStringList factors;
    double points = 0;
    for (const auto& l : lines)
        if (l.value(QStringLiteral("复杂程度")) == QStringLiteral("I")) {
            factors << l.value(QStringLiteral("影响因素"));
            points += num::val(l.value(QStringLiteral("分值")));
        }
    EXPECT_EQ(factors.size(), 4) << factors.join(',').toStdString();
    EXPECT_DOUBLE_EQ(points, 20);
    QList<double> prices;
    for (const auto& l : lines)
        if (l.value(QStringLiteral("因素分类")).contains(QStringLiteral("阶段收费基价")))
            prices << num::val(l.value(QStringLiteral("复杂程度")));
    EXPECT_EQ(prices, (QList<double>{56000, 56000}));
}

}  // namespace
}  // namespace gj::test
