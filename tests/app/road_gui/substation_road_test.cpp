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
#include <QTimer>
#include <QTreeWidget>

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
    // A new substation made by the quick wizard: the power library clicked
    // in its list, its template 变电预算模板 and the capacity chosen, the
    // name typed, OK.
    void newsubstation(const QString& name, const QString& capacity) {
        bool seen = false;
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            seen = true;
            QTreeWidget* libraries = w->listv1(1);
            const QList<QTreeWidgetItem*> power =
                libraries->findItems(QStringLiteral("电力预算 建筑工程(2001)"), Qt::MatchExactly);
            ASSERT_EQ(power.size(), 1);
            libraries->setCurrentItem(power.first());
            emit libraries->itemClicked(power.first(), 0);
            settle();
            QComboBox* capacities = w->combo1(2);
            ASSERT_TRUE(capacities->isVisible());
            ASSERT_GE(capacities->findText(capacity), 0) << capacity.toStdString();
            capacities->setCurrentIndex(capacities->findText(capacity));
            makeinwizard(w, name, QStringLiteral("变电预算模板"), false);
        });
        startprogram({QStringLiteral("gujia")});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(seen);
        ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        ASSERT_EQ(session()->libraries.quotalibname, QStringLiteral("电力预算 建筑工程(2001)"));
        showatroadsize();
        unit = *session()->curunit;
    }
    // The share of a terrain typed on 工程信息 → 综合地形增加系数.
    void typeterrain(const QList<std::pair<const char*, const char*>>& shares) {
        infopage(QStringLiteral("综合地形增加系数"));
        if (HasFatalFailure()) return;
        grid::GridData& page = data(0);
        const int row = page.findRow(conversions::kTerrainRule, page.fixedRows(), 0);
        ASSERT_GE(row, 0);
        for (const auto& [caption, share] : shares) {
            int col = -1;
            for (int c = 0; c < page.colCount(); ++c)
                if (page.text(0, c) == QString::fromUtf8(caption)) col = c;
            ASSERT_GE(col, 0) << caption;
            typeat(0, row, col, QString::fromUtf8(share));
            if (HasFatalFailure()) return;
        }
    }
    // 统一设置地形增加费 from the edit menu: 按地形综合系数 chosen in every
    // cell of the chapters' rows; `shown` gets each cell's list.
    void terrainforall(QStringList* shown) {
        whilemodal([&] { click(QStringLiteral("miEazgcf")); },
                   [&](QWidget* w) {
                       auto* d = qobject_cast<conversions::Frmazgcf*>(w);
                       ASSERT_TRUE(d);
                       grid::GridData& g = d->grid();
                       auto* view = d->findChild<grid::GridView*>(QStringLiteral("Grid1"));
                       ASSERT_TRUE(view);
                       for (int row = 1; row < g.rowCount(); ++row)
                           for (int col = conversions::kFirstSectionCol; col < g.colCount(); ++col) {
                               const QPoint at = view->visualRect(view->cellIndex(row, col)).center();
                               QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                               settle();
                               QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                               settle();
                               auto* combo = view->viewport()->findChild<QComboBox*>();
                               ASSERT_TRUE(combo && combo->isVisible()) << "no list in " << row << "," << col;
                               const int rule = combo->findText(conversions::kTerrainRule);
                               ASSERT_GE(rule, 0);
                               if (shown) *shown << conversions::uniformfeelist(*session(), g, row, col);
                               combo->setCurrentIndex(rule);
                               emit combo->activated(rule);
                               settle();
                               EXPECT_EQ(g.text(row, col), conversions::kTerrainRule);
                           }
                       d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
                   });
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

    // 费用预算表 prints the terrain increase in a line named for it (190.98
    // of the 3,421.30 the sheet totals), apart from the line of the
    // rounding, which holds a cent: the lines above 合计 add up to it.
    ASSERT_TRUE(showreport(QStringLiteral("费用预算表")));
    const QList<QMap<QString, QString>> lines = printedlines();
    const auto line = [&](const QString& name) -> QMap<QString, QString> {
        for (const auto& l : lines)
            if (l.value(QStringLiteral("名称")) == name) return l;
        return {};
    };
    EXPECT_EQ(line(QStringLiteral("人工地形增加费、机械地形增加费")).value(QStringLiteral("合计")), QStringLiteral("190.98"));
    const QString tail = line(QStringLiteral("尾差")).value(QStringLiteral("合计"));
    EXPECT_LE(std::abs(num::val(tail)), 0.015) << "a 尾差 of more than the rounding of the sheet's 3 items: "
                                               << tail.toStdString();
    qint64 cents = 0;
    QString total;
    for (const auto& l : lines) {
        if (l.value(QStringLiteral("名称")) == QStringLiteral("合计")) {
            total = l.value(QStringLiteral("合计"));
            break;
        }
        // The lines no other line sums: those of the program's outline's
        // first level (numbered without a point) and those of no row.
        const QString name = l.value(QStringLiteral("名称"));
        if (QStringList{QStringLiteral("直接费"), QStringLiteral("间接费"), QStringLiteral("利润"), QStringLiteral("税金"),
                        QStringLiteral("人工地形增加费、机械地形增加费"), QStringLiteral("尾差")}
                .contains(name))
            cents += std::llround(num::val(l.value(QStringLiteral("合计"))) * 100);
    }
    EXPECT_EQ(total, QStringLiteral("3421.30"));
    EXPECT_EQ(cents, 342130) << "the lines above 合计";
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

// A new substation from the wizard, its building works typed: 人工挖沟槽
// 800 m3, 人工回填土 300 m3, 现浇混凝土基础 150 m3, 钢结构构支架 8.5 t
// (labour 15,776.00 + 2,703.00 + 6,426.00 + 1,791.80 = 26,696.80; machines
// 480.00 + 803.25 + 795.60 = 2,078.85). The terrain typed first on 工程信息
// → 综合地形增加系数, 丘陵 30 %, 一般山地 20 %, 平地 50 %: 10 × 30 / 100 +
// 25 × 20 / 100 = 8. Then 统一设置地形增加费, whose lists say "人工费+机械费的
// (8%)", with 按地形综合系数 in all six cells writes rate 8 on every terrain
// line, and 地形系数 keeps it: the fees are 26,696.80 × 8 % = 2,135.74 and
// 2,078.85 × 8 % = 166.31, together 2,302.05. Shares over 100 % are told
// (the template's row starts all flat, 平地 100 %: the hills typed first
// are not told while flat ground, the rest of the site, waits its turn).
TEST_F(SubstationRoad, TheTerrainTypedBeforeTheUniformFeesRatesTheLinesTheyWrite) {
    newsubstation(QStringLiteral("地形先录"), QStringLiteral("110kV"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 works = buildingworks();
    ASSERT_GT(works, 0);
    QList<qint64> items;
    for (const auto& [code, quantity] : {std::pair{"YT1-1", 800.0}, std::pair{"YT1-2", 300.0},
                                         std::pair{"YT2-1", 150.0}, std::pair{"YT3-1", 8.5}})
        items << quota(1, works, code, quantity);
    const auto sum = [&](const char* cost) {
        double total = 0;
        for (qint64 id : items)
            total += number(QStringLiteral("SELECT %1 * gcl FROM tjb WHERE id = %2").arg(QLatin1String(cost)).arg(id));
        return total;
    };
    const double labour = sum("rgf"), machines = sum("jxf");
    EXPECT_MONEY_EQ(labour, 26696.80);
    EXPECT_MONEY_EQ(machines, 2078.85);

    typeterrain({{"丘陵比例", "30"}, {"一般山地比例", "20"}, {"平地比例", "50"}});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    selectat(1, rowat(1, items.first()), 2);
    QStringList lists;
    terrainforall(&lists);
    if (HasFatalFailure()) return;
    EXPECT_EQ(lists.size(), 6);
    for (const QString& l : lists) EXPECT_EQ(l, QStringLiteral("无|按地形综合系数\t人工费+机械费的(8%)"));
    EXPECT_EQ(rowsof(*session()->projectdb, QStringLiteral("SELECT DISTINCT xs FROM gcf WHERE tz = '按地形综合系数'")),
              QStringList{"8"});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM gcf WHERE tz = '按地形综合系数'")), 2 * items.size());

    // 地形系数 on the fee page of an item, then 汇总计算.
    selectat(1, rowat(1, items.first()), 2);
    lowerpage(QStringLiteral("子目增加费"));
    ASSERT_TRUE(feebutton(10) && feebutton(10)->isVisible());
    feebutton(10)->click();
    settle();
    EXPECT_EQ(rowsof(*session()->projectdb, QStringLiteral("SELECT DISTINCT xs FROM gcf WHERE tz = '按地形综合系数'")),
              QStringList{"8"});
    recalculate();
    // The fees: as fee rows of the sheet, or as the items' own costs a unit.
    const auto fee = [&](const char* cost, double before) {
        return number(QStringLiteral("SELECT coalesce(sum(%1), 0) FROM tjb WHERE glid = %2 AND bg = 1 AND lb = '费用'")
                          .arg(QLatin1String(cost))
                          .arg(unit)) +
               sum(cost) - before;
    };
    EXPECT_MONEY_EQ(fee("rgf", labour), 2135.74);
    EXPECT_MONEY_EQ(fee("jxf", machines), 166.31);
    EXPECT_MONEY_EQ(fee("rgf", labour) + fee("jxf", machines), 2302.05);

    // Shares that make more than the whole site are told: flat ground,
    // the rest of the site, when it is typed; the others when they alone
    // exceed it.
    for (const auto& [caption, share, total] : {std::tuple{"平地比例", "60", "110"}, std::tuple{"平地比例", "50", ""},
                                                std::tuple{"丘陵比例", "90", "160"}}) {
        prompts().clear();
        typeterrain({{caption, share}});
        const QString told = QStringLiteral("[按地形综合系数]各地形的比例合计为%1%，超过100%，请检查！")
                                 .arg(QString::fromUtf8(total));
        EXPECT_EQ(prompts().texts(), *total ? QStringList{told} : QStringList{}) << caption << " " << share;
    }
}

// 勘察及设计费计算 opened on a new substation whose building works were
// just typed (the four items of the terrain road), before any 汇总计算:
// the window works from the works as they stand, 建筑工程合计 113,007.23,
// so 工程设计收费基准价 6,000.69, the figures it shows after 汇总计算 too
// (it had shown 0.00 until then).
TEST_F(SubstationRoad, TheDesignFeeWindowOpenedBeforeRecalculationWorksFromTheWorksAsTyped) {
    newsubstation(QStringLiteral("设计费先算"), QStringLiteral("110kV"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 works = buildingworks();
    ASSERT_GT(works, 0);
    for (const auto& [code, quantity] : {std::pair{"YT1-1", 800.0}, std::pair{"YT1-2", 300.0},
                                         std::pair{"YT2-1", 150.0}, std::pair{"YT3-1", 8.5}})
        quota(1, works, code, quantity);
    struct Shown {
        QString parts, design;
        bool operator==(const Shown&) const = default;
    };
    const auto open = [&] {
        Shown shown;
        prompts().answer(ui::Answer::No);
        EXPECT_TRUE(withdesignfeewindow([&] { click(QStringLiteral("mifsjf")); },
                                        [&](tools::Frmsjf* w) {
                                            shown.parts = w->sheet().designparts;
                                            shown.design = w->sheet().text[DesignFeeSheet::DesignTotal];
                                        }));
        prompts().dropanswers();
        return shown;
    };
    const Shown before = open();
    EXPECT_EQ(before.parts, QStringLiteral("113007.23+0+0+0"));
    EXPECT_EQ(before.design, QStringLiteral("6000.69"));
    EXPECT_EQ(window()->sstab1(0)->currentIndex(), 1);
    click(QStringLiteral("miEzjs"));
    EXPECT_MONEY_EQ(project::readxtbl(*session()->projectdb, unit, QStringLiteral("zjf")).value_or(0), 113007.23);
    const Shown after = open();
    EXPECT_EQ(after.parts, before.parts);
    EXPECT_EQ(after.design, before.design);
}

// A substation made by the wizard at 220kV: the template's 单项
// 演示110kV变电站 is named for the capacity chosen, and 勘察及设计费计算
// starts on it: 2-变电, one substation for each design stage, every factor
// at grade I, no coefficient: 220kV's base price 88,000 a stage, 176,000,
// with 220kV's preparation of 12 %: 197,120.00 (110kV would give 56,000 a
// stage and 15 %: 128,800.00).
TEST_F(SubstationRoad, TheCapacityChosenInTheWizardNamesTheSubstationAndRatesItsSurvey) {
    newsubstation(QStringLiteral("二二零变电"), QStringLiteral("220kV"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(text(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 2")), QStringLiteral("演示220kV变电站"));
    EXPECT_EQ(window()->tree2()->findItems(QStringLiteral("演示220kV变电站"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    EXPECT_TRUE(window()->tree2()->findItems(QStringLiteral("演示110kV变电站"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    QString type, capacity, baseprice, survey;
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(withdesignfeewindow([&] { click(QStringLiteral("mifsjf")); },
                                    [&](tools::Frmsjf* w) {
                                        type = w->combo1()->currentText();
                                        for (int box : {int(DesignFeeSheet::Q1), int(DesignFeeSheet::Q2)}) {
                                            w->text1(box)->setText(QStringLiteral("1"));
                                            QMetaObject::invokeMethod(w->text1(box), "editingFinished");
                                        }
                                        w->tabs()->setCurrentIndex(2);
                                        w->check1(0)->setChecked(true);
                                        settle();
                                        capacity = w->findChild<QComboBox*>(QStringLiteral("Combo2"))->currentText();
                                        baseprice = w->valuetext(DesignFeeSheet::P0);
                                        survey = w->valuetext(DesignFeeSheet::P8);
                                    }));
    EXPECT_EQ(type, QStringLiteral("2-变电"));
    EXPECT_EQ(capacity, QStringLiteral("220kV"));
    EXPECT_EQ(baseprice, QStringLiteral("88000.00"));
    EXPECT_EQ(survey, QStringLiteral("197120.00"));
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT je FROM xtbl WHERE glid = %1 AND bl = 'KCF'").arg(unit)), 197120.00);
}

}  // namespace
}  // namespace gj::test
