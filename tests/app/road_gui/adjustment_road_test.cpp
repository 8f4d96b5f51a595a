// A cost engineer's road through the whole-unit adjustments, driven offscreen
// from the main window's menus on a typed bill with quota items: 统一调整工程量
// scales the quantities and the totals follow, and the same factor restores
// them to the cent; 工程造价调整 brings the unit's total to a typed target and
// 还原调价 gives the quota prices back.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <array>

#include "app/forms/open_pages.h"
#include "calc/forms/fee_file_view.h"
#include "conversions/forms/adjustment_dialogs.h"
#include "conversions/forms/frmazgcf.h"
#include "conversions/forms/frmdjft.h"
#include "conversions/forms/frmnewzj.h"
#include "conversions/forms/frmtzzj.h"
#include "conversions/forms/frmzlje.h"
#include "conversions/installation_fees.h"
#include "conversions/provisional_sums.h"
#include "conversions/target_price.h"
#include "conversions/unit_price_split.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"
#include "road_fixture.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class AdjustmentRoad : public RoadFixture {
protected:
    // The program's own start installs these dialogs (main.cpp).
    void SetUp() override {
        RoadFixture::SetUp();
        conversions::installadjustmentdialogs();
    }
    // Runs `act` on the first modal dialog of type D that `open` brings up,
    // then closes it if still shown. Any other modal window fails the test
    // and is closed (never left waiting in its loop).
    template <class D, class Open, class Act>
    bool whiledialog(Open open, Act act) {
        bool seen = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* d = dynamic_cast<D*>(modal);
            if (modal && !d) {
                ADD_FAILURE() << "opened " << modal->metaObject()->className();
                modal->close();
                return;
            }
            if (seen || !d) return;
            seen = true;
            settle();
            act(d);
            if (d->isVisible()) d->reject();
        });
        driver.start();
        open();
        driver.stop();
        settle();
        return seen;
    }
    // The same for a dialog the tool brings up.
    template <class D, class F>
    bool withdialog(const QString& tool, F act) {
        return whiledialog<D>([&] { click(tool); }, act);
    }
    void picture(QWidget* w, const char* name) {
        if (const QString folder = qEnvironmentVariable("GUJIA_GALLERY"); !folder.isEmpty())
            w->grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    double total() {
        return project::readxtbl(*session()->projectdb, *session()->curunit, QStringLiteral("zzj")).value_or(-1);
    }
};

TEST_F(AdjustmentRoad, QuantityFactorAndTargetPriceKeepTheUnitsTotalsRight) {
    startwithnewproject(QStringLiteral("调整道路"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    ASSERT_EQ(ids.size(), 4);
    const QList<qint64> items = ids.mid(1);  // the bill and its quota items
    struct Figures {
        double gcl = 0, hj = 0;
    };
    const auto figures = [&] {
        QList<Figures> out;
        for (qint64 id : items) out << Figures{number(id, "gcl"), number(id, "hj")};
        return out;
    };
    const QList<Figures> before = figures();
    QStringList shownquantities;
    for (qint64 id : items) shownquantities << sheet1().text(rowof(id), 8);
    for (const Figures& f : before) ASSERT_GT(f.hj, 0);

    // 统一调整工程量 by 1.1 over the whole sheet.
    bool shown = withdialog<conversions::Frmtzgcl>(QStringLiteral("miEtzgcl"), [&](conversions::Frmtzgcl* d) {
        picture(d, "40_quantity_factor_from_menu");
        d->factorbox()->setText(QStringLiteral("1.1"));
        d->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
        EXPECT_FALSE(d->isVisible());
    });
    ASSERT_TRUE(shown) << "统一调整工程量 did not come up";
    const QList<Figures> scaled = figures();
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(scaled[i].gcl, before[i].gcl * 1.1, 1e-9);
        // Every cost of an item is proportional to its quantity: the total
        // follows within the rounding of the item's prices (a cent a unit).
        EXPECT_NEAR(scaled[i].hj, before[i].hj * 1.1, 0.01 * scaled[i].gcl + 0.01);
        // The sheet shows the new quantity.
        const int r = rowof(items[i]);
        ASSERT_GE(r, 0);
        EXPECT_FALSE(sheet1().text(r, 7).isEmpty());
        EXPECT_NEAR(sheet1().text(r, 8).toDouble(), shownquantities[i].toDouble() * 1.1, 1e-9)
            << "was " << shownquantities[i].toStdString() << ", shows " << sheet1().text(r, 8).toStdString();
    }
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    // The dialog kept its factor: restoring by it gives the figures back to
    // the cent.
    shown = withdialog<conversions::Frmtzgcl>(QStringLiteral("miEtzgcl"), [&](conversions::Frmtzgcl* d) {
        EXPECT_EQ(d->factorbox()->text(), QStringLiteral("1.1"));
        d->restorebox()->setChecked(true);
        d->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
    });
    ASSERT_TRUE(shown);
    const QList<Figures> restored = figures();
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(restored[i].gcl, before[i].gcl, 1e-9);
        EXPECT_MONEY_EQ(restored[i].hj, before[i].hj);
    }

    // 工程造价调整: a target 8 % below the total, by market prices.
    double opening = 0, target = 0, latest = 0;
    shown = withdialog<conversions::Frmtzzj>(QStringLiteral("miEtzzj"), [&](conversions::Frmtzzj* d) {
        QTableWidget* g = d->grid();
        opening = g->item(1, 1)->text().toDouble();
        EXPECT_EQ(g->item(1, 2)->text(), g->item(1, 1)->text());
        EXPECT_EQ(d->latest()->text(), g->item(1, 2)->text());
        EXPECT_FALSE(d->startbutton()->isEnabled());
        target = num::roundHalfAway(opening * 0.92, 0);
        d->bycoefficient()->click();
        d->type(1, 3, QString::number(target));
        EXPECT_EQ(g->item(1, 4)->text(), num::format(100 * (target - opening) / opening, QStringLiteral("0.000")));
        picture(d, "41_target_price_typed");
        ASSERT_TRUE(d->startbutton()->isEnabled());
        d->startbutton()->click();
        settle();
        latest = d->latest()->text().toDouble();
        EXPECT_EQ(g->item(1, 1)->text().toDouble(), opening) << "the opening amount changed";
        EXPECT_TRUE(g->item(1, 3)->text().isEmpty());
        picture(d, "42_target_price_applied");
        d->findChild<QPushButton*>(QStringLiteral("Command1(3)"))->click();
    });
    ASSERT_TRUE(shown) << "工程造价调整 did not come up";
    ASSERT_GT(opening, 0);
    EXPECT_MONEY_EQ(total(), latest);
    // Each price is rounded to the cent after scaling: the unit reaches the
    // target within a few yuan on a total of thousands.
    EXPECT_NEAR(latest, target, std::max(1.0, target * 0.001)) << "opening " << opening;

    // 还原调价 with the quota prices back: the opening total again.
    shown = withdialog<conversions::Frmtzzj>(QStringLiteral("miEtzzj"), [&](conversions::Frmtzzj* d) {
        d->bycoefficient()->click();
        EXPECT_FALSE(d->check(2)->isEnabled());
        ASSERT_TRUE(d->check(3)->isEnabled());
        d->check(3)->setChecked(true);
        d->findChild<QPushButton*>(QStringLiteral("Command1(2)"))->click();
        settle();
        latest = d->latest()->text().toDouble();
    });
    ASSERT_TRUE(shown);
    EXPECT_MONEY_EQ(latest, opening);
    EXPECT_MONEY_EQ(total(), opening);
    for (int i = 0; i < items.size(); ++i) EXPECT_MONEY_EQ(number(items[i], "hj"), before[i].hj) << i;

    // By market prices, 10 % down: labour and material of sheet 1 reach
    // their own targets (every price rounded to the cent).
    std::array<double, 9> targets{}, reached{};
    shown = withdialog<conversions::Frmtzzj>(QStringLiteral("miEtzzj"), [&](conversions::Frmtzzj* d) {
        ASSERT_TRUE(d->byprice()->isChecked());
        d->percent()->click();
        d->type(1, 4, QStringLiteral("-10"));
        for (int r = 3; r <= 5; ++r) targets[size_t(r)] = d->grid()->item(r, 3)->text().toDouble();
        d->startbutton()->click();
        settle();
        for (int r = 3; r <= 5; ++r) reached[size_t(r)] = d->grid()->item(r, 2)->text().toDouble();
    });
    ASSERT_TRUE(shown);
    for (int r = 3; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_GT(targets[size_t(r)], 0);
        EXPECT_NEAR(reached[size_t(r)], targets[size_t(r)], std::max(0.05, targets[size_t(r)] * 0.001));
    }
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// 工程造价调整 by market prices, 8 % down on the total, with the machine
// shifts priced from their composition (option 13 off, as the template
// has it): labour, material and machines each reach their target to the
// cent after the recalculation; 还原调价 with the market prices back to the
// quota prices gives the machines their opening amount again.
TEST_F(AdjustmentRoad, TargetByMarketPricesReachesMachinesPricedFromTheirComposition) {
    startwithnewproject(QStringLiteral("机械调价"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(
        QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    ASSERT_EQ(ids.size(), 4);
    project::ProjectSession& s = *session();
    ASSERT_EQ(s.optionflags[13], 0);
    ASSERT_GT(s.projectdb
                  ->scalar("SELECT count(*) FROM hlb WHERE cjlb = 3 AND cjid IN (SELECT phid FROM cjphb "
                           "WHERE cjid <> phid)")
                  .toInt(),
              0)
        << "no machine with a composition";
    // Machine prices from their composition, then typed by hand (option 13,
    // 手工修改机械单价, as a foreign cost file leaves it): either way the
    // labour, material and machine sums reach their targets to the cent,
    // and 还原调价 gives them back.
    for (const bool byhand : {false, true}) {
        SCOPED_TRACE(byhand ? "machine prices by hand" : "machine prices from their composition");
        s.optionflags[13] = byhand ? -1 : 0;
        std::array<double, 9> opening{}, targets{}, reached{};
        bool shown = withdialog<conversions::Frmtzzj>(QStringLiteral("miEtzzj"), [&](conversions::Frmtzzj* d) {
            ASSERT_TRUE(d->byprice()->isChecked());
            for (int r = 3; r <= 5; ++r) opening[size_t(r)] = d->grid()->item(r, 2)->text().toDouble();
            d->percent()->click();
            d->type(1, 4, QStringLiteral("-8"));
            for (int r = 3; r <= 5; ++r) targets[size_t(r)] = d->grid()->item(r, 3)->text().toDouble();
            d->startbutton()->click();
            settle();
            for (int r = 3; r <= 5; ++r) reached[size_t(r)] = d->grid()->item(r, 2)->text().toDouble();
        });
        ASSERT_TRUE(shown);
        for (int r = 3; r <= 5; ++r) {
            SCOPED_TRACE(r);
            ASSERT_GT(opening[size_t(r)], 0);
            EXPECT_NEAR(targets[size_t(r)], opening[size_t(r)] * 0.92, 1e-6);
            EXPECT_NEAR(reached[size_t(r)], targets[size_t(r)], 0.01 + 1e-9) << "opening " << opening[size_t(r)];
            // The unit's own variables, not only the dialog's column.
            EXPECT_NEAR(conversions::targetamounts(s)[size_t(r)].toDouble(), targets[size_t(r)], 0.01 + 1e-9);
        }

        shown = withdialog<conversions::Frmtzzj>(QStringLiteral("miEtzzj"), [&](conversions::Frmtzzj* d) {
            ASSERT_TRUE(d->check(2)->isEnabled());
            d->check(2)->setChecked(true);
            d->findChild<QPushButton*>(QStringLiteral("Command1(2)"))->click();
            settle();
            for (int r = 3; r <= 5; ++r) EXPECT_MONEY_EQ(d->grid()->item(r, 2)->text().toDouble(), opening[size_t(r)]) << r;
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE gcl = 1 AND xs <> 1").toInt(), 0);
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    }
}

// 统一设置安装增加费 over a typed bill: the measure fee of the chosen rule
// (综合脚手架费, a 措施费用) is counted once, either in the items or on the
// measures sheet, never in both.
TEST_F(AdjustmentRoad, UniformInstallationFeesCountAMeasureFeeOnce) {
    startwithnewproject(QStringLiteral("安装费道路"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    project::ProjectSession& s = *session();
    for (int option24 : {-1, 0}) {
        SCOPED_TRACE(option24);
        s.optionflags[24] = option24;
        const bool shown = withdialog<conversions::Frmazgcf>(QStringLiteral("miEazgcf"), [&](conversions::Frmazgcf* d) {
            picture(d, "43_uniform_installation_fees_from_menu");
            // The items' choice (none the first time), then the measure
            // fee's rule chosen.
            grid::GridData& g = d->grid();
            for (int c = conversions::kFirstSectionCol; c < g.colCount(); ++c)
                if (g.text(0, c) == QStringLiteral("综合脚手架费")) {
                    EXPECT_EQ(g.text(1, c), option24 == -1 ? QStringLiteral("无") : QStringLiteral("单层建筑综合脚手架"));
                    EXPECT_TRUE(g.editCell(1, c, QStringLiteral("单层建筑综合脚手架")));
                }
            d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
        });
        ASSERT_TRUE(shown) << "统一设置安装工程费 did not come up";
        const double lines = s.projectdb->scalar(QStringLiteral("SELECT coalesce(sum(hj * xs / 100), 0) FROM gcf "
                                                                "WHERE mc = '综合脚手架费' AND lb = '措施费用'")).toDouble();
        ASSERT_GT(lines, 0) << "the default rule wrote no measure fee";
        const double initems = s.projectdb->scalar(QStringLiteral("SELECT coalesce(sum(h.shl * h.scdj * t.gcl), 0) "
                                                                  "FROM hlb h JOIN tjb t ON t.id = h.id WHERE h.cjid LIKE 'gcftz%' "
                                                                  "AND h.mc = '综合脚手架费'")).toDouble();
        const double onsheet10 = s.projectdb->scalar(QStringLiteral("SELECT coalesce(sum(hj), 0) FROM tjb WHERE bg = 10 "
                                                                    "AND lb = '费用' AND mc LIKE '%综合脚手架费%'")).toDouble();
        EXPECT_GT(initems + onsheet10, 0);
        EXPECT_FALSE(initems > 0 && onsheet10 > 0)
            << "in items " << initems << " and on the measures sheet " << onsheet10;
    }
}

// 市场价系数 from the price bar's 系数调整 on the resource summary: every
// market price × 0.9 brings each item's resources to 90 % of their market
// amounts; the same coefficient's inverse gives them back to the cent.
TEST_F(AdjustmentRoad, MarketPriceCoefficientScalesTheItemsMarketAmounts) {
    startwithnewproject(QStringLiteral("市场价道路"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    ASSERT_EQ(ids.size(), 4);
    const QList<qint64> quotas = ids.mid(2);
    const auto amounts = [&] {
        QList<double> out;
        for (qint64 id : quotas)
            for (const char* f : {"scrgf", "scclf", "scjxf"}) out << number(id, f);
        return out;
    };
    const QList<double> before = amounts();
    const auto scaleall = [&](const QString& coefficient) {
        const bool seen = scalemarketprices(coefficient, nullptr, [&](conversions::Frmxs* d) {
            picture(d, "44_market_price_coefficient");
            EXPECT_EQ(d->choice(), 0);
        });
        EXPECT_TRUE(seen) << "市场价系数 did not come up";
        click(QStringLiteral("miEzjs"));  // 汇总计算
    };
    scaleall(QStringLiteral("0.9"));
    const QList<double> scaled = amounts();
    for (int i = 0; i < before.size(); ++i) EXPECT_NEAR(scaled[i], before[i] * 0.9, 0.01) << i;
    scaleall(num::plainText(1 / 0.9));
    const QList<double> restored = amounts();
    for (int i = 0; i < before.size(); ++i) EXPECT_MONEY_EQ(restored[i], before[i]) << i;
    EXPECT_EQ(prompts().texts().count(QStringLiteral("是否对所有工料机的市场价格进行调整？")), 2)
        << prompts().texts().join('\n').toStdString();
}

// 单价分摊: a unit price typed into an item without a quota code opens the
// split; 30 % labour and 70 % material typed. The item then costs exactly the
// typed price a unit, its parts are the split, and the bill above grows by
// exactly quantity × price: the split's pseudo resources are not counted
// again beside the row's parts.
TEST_F(AdjustmentRoad, TypedUnitPriceSplitCostsExactlyThePrice) {
    startwithnewproject(QStringLiteral("单价分摊道路"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 bill = ids[1];
    select(rowof(ids[2]), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 item = rowid(sheet1().currentRow());
    ASSERT_NE(item, ids[2]);
    typeinto(rowof(item), 8, QStringLiteral("4"));
    const double billbefore = number(bill, "hj"), quotabefore = number(ids[2], "hj");

    const auto typeprice = [&] { typeinto(rowof(item), 9, QStringLiteral("100")); };
    const bool seen = whiledialog<conversions::Frmdjft>(typeprice, [&](conversions::Frmdjft* d) {
        EXPECT_EQ(d->box(conversions::Total)->text().toDouble(), 100);
        QLineEdit* labour = d->box(conversions::LabourPct);
        labour->setFocus();
        labour->setText(QStringLiteral("30"));
        QLineEdit* material = d->box(conversions::MaterialPct);
        material->setFocus();
        material->setText(QStringLiteral("70"));
        d->box(conversions::Total)->setFocus();
        settle();
        picture(d, "46_unit_price_split_from_typing");
        d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
    });
    ASSERT_TRUE(seen) << "单价分摊 did not come up";
    EXPECT_MONEY_EQ(number(item, "dj"), 100);
    EXPECT_MONEY_EQ(number(item, "hj"), 400);
    EXPECT_MONEY_EQ(number(item, "rgf"), 30);
    EXPECT_MONEY_EQ(number(item, "clf"), 70);
    // Its resources carry the same parts: together one unit price.
    const QString parts = QStringLiteral("SELECT sum(shl * scdj * xs) FROM hlb WHERE id = ?");
    EXPECT_MONEY_EQ(session()->projectdb->scalar(parts, {item}).toDouble(), 100);
    EXPECT_MONEY_EQ(number(ids[2], "hj"), quotabefore);
    EXPECT_MONEY_EQ(number(bill, "hj"), billbefore + 400);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// 暂列金额 itemised from the other-items fee grid: two detail lines typed in
// the window reach the line, the other-items total and the unit's total
// (with its 9 % tax) once; 另存 keeps them in a detail file, deleting them
// gives the old total back, and 打开 of the file brings the amount back.
TEST_F(AdjustmentRoad, ProvisionalSumDetailsReachTheTotalOnce) {
    startwithnewproject(QStringLiteral("暂列金额道路"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}}).size(), 3);
    project::ProjectSession& s = *session();
    // 汇总计算 on the fee summary's tab, back to the other items.
    const auto summarise = [&] {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        click(QStringLiteral("miEzjs"));
        window()->sstab1(0)->setCurrentIndex(3);
        settle();
    };
    summarise();
    const double before = total();
    ASSERT_GT(before, 0);

    // 其他项目: the tab, then the band's tool of the other-items table.
    window()->sstab1(0)->setCurrentIndex(3);
    settle();
    QAction* othertool = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable3"));
    ASSERT_NE(othertool, nullptr);
    EXPECT_EQ(othertool->text(), QStringLiteral("其他项目"));
    othertool->trigger();
    settle();
    grid::GridData& fees = *s.window.mstj(11);
    const int line = fees.findRow(QStringLiteral("暂列金额"), fees.fixedRows(), 2);
    ASSERT_GE(line, fees.fixedRows()) << "the other-items table is not shown";
    const auto amount = [&](const char* bl) {
        return s.projectdb->scalar(QStringLiteral("SELECT je FROM qtxmf WHERE syid = ? AND bl = ?"),
                                   {*s.curunit, QString::fromLatin1(bl)}).toDouble();
    };
    const double othersbefore = amount("qthj");
    // Without a formula the line's cell button opens its details.
    ASSERT_TRUE(fees.text(line, 5).isEmpty()) << fees.text(line, 5).toStdString();

    const QString file = conversions::detailfolder() + QStringLiteral("/道路暂列金额.vxms");
    QFile::remove(file);
    common::setFileChooser(std::make_unique<OneFile>(file));
    // Runs `act` in the 暂列金额 window the line's cell button opens, then
    // closes it as the user does.
    const auto details = [&](const std::function<void(conversions::Frmzlje*)>& act) {
        const auto press = [&] {
            fees.setCurrentCell(line, 2);
            fees.userCellButton(line, 2);
        };
        EXPECT_TRUE(whiledialog<conversions::Frmzlje>(press, act)) << "暂列金额 did not come up";
    };
    const auto tool = [](conversions::Frmzlje* d, const char* name) {
        QAction* a = d->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    };
    // Two lines: 2 × 30000.25 and 1 × 15000 = 75000.50.
    details([&](conversions::Frmzlje* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("暂列金额"));
        for (const auto& [quantity, price] : {std::pair{"2", "30000.25"}, std::pair{"1", "15000"}}) {
            d->grid().setCurrentCell(d->grid().rowCount() - 1, 2);
            tool(d, "butadd");
            const int r = d->grid().currentRow();
            d->grid().editCell(r, 2, QStringLiteral("专业工程暂列"));
            d->grid().editCell(r, 5, QString::fromLatin1(quantity));
            d->grid().editCell(r, 6, QString::fromLatin1(price));
        }
        picture(d, "47_provisional_sum_details");
        tool(d, "butsave");
    });
    const double sum = 75000.50;
    EXPECT_MONEY_EQ(amount("zlje"), sum);
    EXPECT_MONEY_EQ(amount("qthj"), othersbefore + sum);
    EXPECT_EQ(fees.text(line, 4), QStringLiteral("明细"));
    summarise();
    // The other items carry the 9 % tax once and nothing else.
    EXPECT_NEAR(total(), before + sum * 1.09, 0.011) << "before " << before;
    ASSERT_TRUE(QFile::exists(file));

    // Both lines deleted: the old total again.
    details([&](conversions::Frmzlje* d) {
        while (d->grid().rowCount() > 2) {
            d->grid().setCurrentCell(2, 2);
            tool(d, "butdel");
        }
    });
    EXPECT_MONEY_EQ(amount("zlje"), 0);
    summarise();
    EXPECT_MONEY_EQ(total(), before);

    // 打开 of the saved details brings the amount back.
    details([&](conversions::Frmzlje* d) { tool(d, "butopen"); });
    EXPECT_MONEY_EQ(amount("zlje"), sum);
    summarise();
    EXPECT_NEAR(total(), before + sum * 1.09, 0.011);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    common::setFileChooser(nullptr);
    QFile::remove(file);
}

// 子目组价 from the fee-program tab's 新建: a named general fee file gets the
// next free number, becomes the current fee file and stands in the tab's
// list; the same name again adds nothing and selects that entry.
TEST_F(AdjustmentRoad, NewFeeFileFromTheFeeProgramTabStandsInItsList) {
    startwithnewproject(QStringLiteral("子目组价道路"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    project::ProjectSession& s = *session();
    // The lower tab of the fee programs, on the quota item's row.
    select(rowof(ids[2]), 2);
    auto* panel = window()->findChild<calc::FeeProgramPanel*>();
    ASSERT_NE(panel, nullptr);
    QTabWidget* lower = window()->sstab1(1);
    const int tab = lower->indexOf(panel->parentWidget());
    ASSERT_GE(tab, 0);
    EXPECT_TRUE(lower->isTabVisible(tab) && lower->isTabEnabled(tab)) << lower->tabText(tab).toStdString();
    lower->setCurrentIndex(tab);
    settle();
    QPushButton* newbutton = nullptr;
    for (QPushButton* b : window()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("新建(&N)") && b->isVisible()) newbutton = b;
    ASSERT_NE(newbutton, nullptr) << "no 新建 on the fee-program tab";
    const auto listed = [&] {
        QStringList out;
        for (int i = 0; i < panel->list()->count(); ++i)
            out << panel->list()->item(i)->data(Qt::UserRole).toString() + QLatin1Char('=') +
                       panel->list()->item(i)->text();
        return out;
    };
    const QStringList before = listed();
    const auto create = [&](const QString& name) {
        const bool seen = whiledialog<conversions::Frmnewzj>([&] { newbutton->click(); },
                                                             [&](conversions::Frmnewzj* d) {
            d->findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->setText(name);
            picture(d, "48_new_fee_file");
            d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
            EXPECT_FALSE(d->isVisible()) << prompts().texts().join('\n').toStdString();
        });
        settle();
        EXPECT_TRUE(seen) << "子目组价 did not come up";
    };
    create(QStringLiteral("土方子目取费"));
    const int id = s.projectdb->scalar(QStringLiteral("SELECT id FROM fylist WHERE mc = ? AND glid = ?"),
                                       {QStringLiteral("土方子目取费"), *s.curunit}).toInt();
    EXPECT_EQ(id, 3) << "files 1, 2, 10 and 30 are taken";
    EXPECT_EQ(s.curfeefile, id);
    QStringList after = listed();
    EXPECT_EQ(after.size(), before.size() + 1) << after.join(' ').toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("土方子目取费")).size() == 1) << after.join(' ').toStdString();

    s.curfeefile = 1;
    create(QStringLiteral("土方子目取费"));
    EXPECT_EQ(listed(), after);
    EXPECT_EQ(s.curfeefile, id);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// 工程造价调整 in a saved project, then the other projects the user opens or
// makes (打开, the recent list of the menu and of the quick wizard, 新建)
// and the window's close: every road
// that makes the adjusted window go asks the save question first, and 是
// writes the adjusted figures to the file; a road that leaves the window
// keeps it with its adjustment, and asks nothing.
TEST_F(AdjustmentRoad, AnUnsavedTargetPriceIsAskedAboutOnEveryRoadThatClosesItsWindow) {
    // Another project, saved and closed: the one opened later.
    startwithnewproject(QStringLiteral("另一工程"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("miFSave"));
    const QString another = session()->projectpath;
    ASSERT_TRUE(QFileInfo::exists(another));
    newproject(QStringLiteral("造价调整"), QStringLiteral("演示清单计价"));
    ASSERT_TRUE(session() && session()->projectpath.endsWith(QStringLiteral("造价调整.vxqd")));
    activate(QStringLiteral("另一工程"));
    prompts().clear();
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    ASSERT_EQ(main()->mdiArea()->subWindowList().size(), 1) << prompts().texts().join('\n').toStdString();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    click(QStringLiteral("miFSave"));
    project::ProjectSession* adjusted = session();
    const QString file = adjusted->projectpath;
    const qint64 unit = *adjusted->curunit;
    const double opening = total();
    ASSERT_GT(opening, 0);
    const double target = num::roundHalfAway(opening * 0.9, 0);
    bool shown = withdialog<conversions::Frmtzzj>(QStringLiteral("miEtzzj"), [&](conversions::Frmtzzj* d) {
        d->type(1, 3, QString::number(target));
        ASSERT_TRUE(d->startbutton()->isEnabled());
        d->startbutton()->click();
        settle();
        d->findChild<QPushButton*>(QStringLiteral("Command1(3)"))->click();
    });
    ASSERT_TRUE(shown) << "工程造价调整 did not come up";
    const double reached = total();
    ASSERT_LT(reached, opening - 1) << "the adjustment changed nothing";
    const double itemhj = number(ids[2], "hj");
    const auto savedtotal = [&] {
        db::Database d;
        d.open(file, db::OpenMode::ReadOnly);
        return project::readxtbl(d, unit, QStringLiteral("zzj")).value_or(-1);
    };
    ASSERT_NEAR(savedtotal(), opening, 0.005);
    const auto windows = [&] { return main()->mdiArea()->subWindowList().size(); };
    const auto stillthere = [&] {
        // The adjusted window is still open with its figures.
        bool found = false;
        for (int n = 0; n < project::WindowSlots::kSlotCount; ++n)
            found = found || app::windowslots().session(n) == adjusted;
        EXPECT_TRUE(found) << "the adjusted window went";
        if (found) {
            EXPECT_MONEY_EQ(
                adjusted->projectdb->scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {ids[2]})
                    .toDouble(),
                itemhj);
        }
    };
    // Another project's window opened beside it: `count` windows, the
    // adjusted one still there, nothing asked.
    const auto openedbeside = [&](int count) {
        EXPECT_EQ(windows(), count);
        stillthere();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    };
    // The window just opened closed again, 否 to its question if it asks.
    const auto closeopened = [&] {
        prompts().answer(ui::Answer::No);
        main()->mdiArea()->activeSubWindow()->close();
        settle();
        prompts().dropanswers();
    };

    // 打开 the other project: a window of its own; the adjusted one stays
    // and nothing is asked. Then its window closes again.
    prompts().clear();
    common::setFileChooser(std::make_unique<OneFile>(another));
    click(QStringLiteral("miFopenfile"));
    common::setFileChooser(nullptr);
    ASSERT_TRUE(session() && session()->projectpath.endsWith(QStringLiteral("另一工程.vxqd")));
    openedbeside(2);
    closeopened();
    ASSERT_EQ(windows(), 1);

    // The same from the recent list.
    prompts().clear();
    QString entry;
    for (const char* tool : {"file1", "file2", "file3"})
        if (const app::ToolInstance* recent = app::mainbars().tool(QString::fromLatin1(tool));
            recent && entry.isEmpty() &&
            QFileInfo(recent->path).canonicalFilePath() == QFileInfo(another).canonicalFilePath())
            entry = QString::fromLatin1(tool);
    ASSERT_FALSE(entry.isEmpty()) << "另一工程 is not in the recent list";
    click(entry);
    openedbeside(2);
    closeopened();
    ASSERT_EQ(windows(), 1);

    // The same from the quick wizard that the toolbar's 打开 shows: its list
    // of recent projects, the entry clicked, then 确定.
    prompts().clear();
    bool listed = false;
    QTimer driver;
    onwizard(driver, [&](app::Frmxd* w) {
        w->sstab1()->setCurrentIndex(2);
        settle();
        QTreeWidget* list = w->recentpage()->list();
        for (int i = 0; i < list->topLevelItemCount() && !listed; ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            for (int c = 0; c < item->columnCount() && !listed; ++c)
                if (item->text(c).contains(QStringLiteral("另一工程"))) {
                    list->setCurrentItem(item);
                    emit list->itemClicked(item, 0);
                    listed = true;
                }
        }
        if (listed)
            w->cmdsd(0)->click();
        else
            w->hide();
    });
    click(QStringLiteral("miFopen"));
    settle();
    EXPECT_TRUE(listed) << "另一工程 is not in the wizard's recent list";
    openedbeside(2);

    // 新建 a third project: a window of its own again.
    newproject(QStringLiteral("第三工程"), QStringLiteral("演示清单计价"));
    openedbeside(3);

    // The adjusted window closed (×): the question, and Cancel keeps it.
    activate(QStringLiteral("造价调整"));
    if (HasFatalFailure()) return;
    const QString question = QStringLiteral("关闭前是否保存[造价调整]工程文件？");
    prompts().clear();
    prompts().answer(ui::Answer::Cancel);
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    EXPECT_EQ(prompts().texts(), QStringList{question});
    stillthere();
    EXPECT_MONEY_EQ(savedtotal(), opening);

    // The program's close: each window is asked, the adjusted one as the
    // program ends; 是 on it writes the adjustment, the others kept.
    prompts().clear();
    prompts().answer(ui::Answer::Cancel);  // 第三工程
    prompts().answer(ui::Answer::Yes);     // 造价调整
    prompts().answer(ui::Answer::Cancel);  // 另一工程, if asked
    main()->close();
    settle();
    prompts().dropanswers();
    EXPECT_TRUE(prompts().texts().contains(QStringLiteral("退出本系统，请保存[造价调整]工程文件！")))
        << prompts().texts().join('\n').toStdString();
    EXPECT_MONEY_EQ(savedtotal(), reached);
    {
        db::Database d;
        d.open(file, db::OpenMode::ReadOnly);
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {ids[2]}).toDouble(),
                        itemhj);
    }
}

}  // namespace
}  // namespace gj::test
