// Prices as a project shares them, met on the main window: a market price
// changed on one unit's 工料机汇总 (typed, or from a price file) reaches
// every unit that uses the resource when 汇总计算 is pressed, before any
// save; a machine that arrives after 电风水 is priced as the machines
// already there; a price file's 0 for a resource it does not price, 系数调整
// and 另存材价 keep to the prices the summary shows; and 汇总计算 on the
// 工料机汇总 tab shows what it rebuilt.
#include <QAbstractButton>
#include <QDialog>
#include <QTabBar>

#include "conversions/forms/adjustment_dialogs.h"
#include "demo_estimate.h"
#include "platform/common/shared_procedures.h"
#include "prices/forms/frmjgwj.h"
#include "prices/forms/frmnewjg.h"
#include "prices/forms/price_file_windows.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class SharedPricesRoad : public DemoEstimate {
protected:
    db::Database& d() { return *session()->projectdb; }
    double zj(qint64 stid) { return number(QStringLiteral("SELECT zj FROM gcgl WHERE stid = %1").arg(stid)); }

    // The unit tree's menu opened on the node of `stid` and `act` done
    // while it is up.
    void onnodemenu(qint64 stid, const std::function<void()>& act) {
        QTreeWidget* tree = window()->tree2();
        QTreeWidgetItem* node = unitnode(stid);
        ASSERT_TRUE(node) << stid;
        tree->scrollToItem(node);
        emit tree->customContextMenuRequested(tree->visualItemRect(node).center());
        settle();
        QMenu* menu = main()->bars()->menu(QStringLiteral("popgcgl"));
        ASSERT_TRUE(menu && menu->isVisible());
        menu->hide();
        act();
        settle();
    }
    qint64 lastnode() { return qint64(number(QStringLiteral("SELECT max(stid) FROM gcgl"))); }
    // 新建下级项目 on the project's top node: the new 单项.
    qint64 newsingleproject(qint64 root) {
        const qint64 last = lastnode();
        onnodemenu(root, [&] { main()->bars()->action(QStringLiteral("Toolnew1"))->trigger(); });
        EXPECT_GT(lastnode(), last);
        EXPECT_EQ(text(QStringLiteral("SELECT length(syid) FROM gcgl WHERE stid = %1").arg(lastnode())), QStringLiteral("6"));
        return lastnode();
    }
    // 新建单位工程 → `caption` on the node of `stid`: the new unit, loaded.
    qint64 newunit(qint64 stid, const QString& caption) {
        onnodemenu(stid, [&] {
            QMenu* templates = main()->findChild<QMenu*>(QStringLiteral("popgc"));
            ASSERT_TRUE(templates);
            QAction* chosen = nullptr;
            for (QAction* a : templates->actions())
                if (ui::withoutaccesskey(a->text()) == caption) chosen = a;
            ASSERT_TRUE(chosen) << caption.toStdString();
            chosen->trigger();
        });
        EXPECT_EQ(session()->curunit.value_or(0), lastnode());
        return session()->curunit.value_or(0);
    }
    // The project's top node clicked (the units under it keep the window's
    // current unit), then 汇总计算.
    qint64 stidofroot() { return qint64(number(QStringLiteral("SELECT stid FROM gcgl WHERE length(syid) = 3"))); }
    void recalculateonroot() {
        QTreeWidget* tree = window()->tree2();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        tree->scrollToItem(root);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
        settle();
        const project::UnitTree& model = session()->window.unittree;
        ASSERT_EQ(model.stid(model.selected()).value_or(0), stidofroot());
        recalculate();
    }
    // 电风水 from the price bar of 工料机汇总: 电网电价 typed on 电价, the
    // dialog closed.
    void gridpriceofelectricity(const QString& typed) {
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        QAbstractButton* button = window()->findChild<QAbstractButton*>(QStringLiteral("Command1(32)"));
        ASSERT_TRUE(button && button->isVisible()) << "no 电风水 on the price bar";
        whilemodal([&] { button->click(); },
                   [&](QWidget* d) {
                       EXPECT_EQ(d->windowTitle(), QStringLiteral("电风水价格计算"));
                       auto* view = d->findChild<grid::GridView*>(QStringLiteral("mstj(0)"));
                       ASSERT_TRUE(view);
                       grid::GridData& g = *view->grid();
                       const int row = g.findRow(QStringLiteral("电网电价"), g.fixedRows(), 2);
                       ASSERT_GE(row, 0);
                       typeintoview(view, row, 4, typed);
                   });
    }
    // A line of the unit's fee summary by its name.
    double feeline(const char* name) {
        return number(QStringLiteral("SELECT je FROM hzb WHERE glid = %1 AND syid = 0 AND mc = '%2'")
                          .arg(unit)
                          .arg(QString::fromUtf8(name)));
    }
    // What the resource summary totals at market prices.
    double summarytotal() {
        return number(QStringLiteral("SELECT round(sum(scdj * shl * xs), 2) FROM rcj WHERE nz(sc, 0) <> 0"));
    }
    // Every node's total, by stid.
    QMap<qint64, double> totals(db::Database& file) {
        QMap<qint64, double> out;
        for (db::Recordset rs = file.query(QStringLiteral("SELECT stid, zj FROM gcgl")); !rs.eof(); rs.moveNext())
            out.insert(rs.field(0).toLongLong(), rs.number(QStringLiteral("zj")));
        return out;
    }
};

// Three 单项 and four units: the wizard's bill unit (010101002 50 m3 by
// A1-1), a quota budget (A1-1 50 m3) and the power line 演示送电线路 (its
// template's rows, 16.344125 工日 of 普工) under the second, another quota
// budget (A1-1 30 m3) under the third; each priced by 汇总计算. The first
// quarter's price file chosen on the bill unit's 工料机汇总 (普工 92 →
// 132), then 普工 typed 150 on the quota budget's: each time 汇总计算 on
// the project's top node brings every unit to the figures a save gives,
// before the save; the power line alone costs 16.344125 × 18 = 294.19 of
// 价差 more with 普工 at 150, 320.67 with its 9 % VAT.
TEST_F(SharedPricesRoad, APriceTheUnitsShareReachesEveryUnitAtTheRecalculationBeforeAnySave) {
    startwithnewproject(QStringLiteral("共用价格"));
    if (HasFatalFailure()) return;
    const qint64 billunit = *session()->curunit;
    typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    recalculate();
    const qint64 root = stidofroot();
    const qint64 second = newsingleproject(root);
    const qint64 quotaunit = newunit(second, QStringLiteral("演示定额预算"));
    ASSERT_NE(quotaunit, billunit);
    typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    recalculate();
    const qint64 line = newunit(second, QStringLiteral("演示送电线路"));
    ASSERT_NE(line, quotaunit);
    recalculate();
    const qint64 third = newsingleproject(root);
    const qint64 fourth = newunit(third, QStringLiteral("演示定额预算"));
    ASSERT_NE(fourth, line);
    typebillwithquotas(QStringLiteral("010101002"), 30, {{QStringLiteral("A1-1"), 30}});
    recalculate();
    ASSERT_EQ(number(QStringLiteral("SELECT count(*) FROM gcgl WHERE length(syid) = 6")), 3);
    ASSERT_EQ(number(QStringLiteral("SELECT count(*) FROM gcgl WHERE trim(coalesce(lb, '')) <> ''")), 4);
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT sum(h.shl * t.gcl) FROM hlb h JOIN tjb t ON t.id = h.id "
                                          "WHERE h.cjid = '000101' AND t.glid = %1")
                               .arg(line)),
                    16.344125);
    savedfile();  // every unit as a save leaves it
    prompts().clear();

    const auto roads = std::vector<std::pair<const char*, std::function<void()>>>{
        {"price file", [&] {
             pickunit(billunit);
             window()->sstab1(0)->setCurrentIndex(4);
             settle();
             auto* combo = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
             ASSERT_TRUE(combo && combo->isVisible());
             const int first = combo->findText(QStringLiteral("2026年第一季度信息价"));
             ASSERT_GE(first, 0);
             pickincombo(combo, combo->itemText(first));
             EXPECT_MONEY_EQ(price("000101", "scdj"), 132);
         }},
        {"typed price", [&] {
             pickunit(quotaunit);
             changemarketprice(QStringLiteral("000101"), 150);
         }},
    };
    for (const auto& [road, change] : roads) {
        SCOPED_TRACE(road);
        const QMap<qint64, double> before = totals(d());
        change();
        if (HasFatalFailure()) return;
        recalculateonroot();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
        const QMap<qint64, double> shown = totals(d());
        // The tree's line of the top node tells its total.
        const QString tip = window()->tree2()->toolTip();
        EXPECT_MONEY_EQ(num::val(tip.section(QStringLiteral("工程造价:"), 1).section(QLatin1Char(' '), 0, 0)), shown[root])
            << tip.toStdString();
        for (qint64 u : {billunit, quotaunit, line, fourth}) EXPECT_NE(shown[u], before[u]) << "unit " << u;
        // 工程项目汇总表 as it prints before the save.
        QString printed;
        if (road == std::string("typed price")) {
            EXPECT_MONEY_EQ(shown[line] - before[line], 320.67);
            ASSERT_TRUE(showreport(QStringLiteral("工程项目汇总表")));
            printed = shownpages();
        }
        // The save finds nothing left to work out.
        std::unique_ptr<db::Database> file = savedfile();
        const QMap<qint64, double> saved = totals(*file);
        for (auto it = saved.begin(); it != saved.end(); ++it)
            EXPECT_MONEY_EQ(shown[it.key()], it.value()) << "node " << it.key();
        EXPECT_MONEY_EQ(shown[root], shown[billunit] + shown[quotaunit] + shown[line] + shown[fourth]);
        if (!printed.isEmpty()) {
            EXPECT_TRUE(printed.contains(QLatin1Char('"') + num::format(saved[root], QStringLiteral("0.00")) + QLatin1Char('"')))
                << "工程项目汇总表 before the save: " << printed.toStdString();
        }
    }
}


// 电风水 on the quota template: 电网电价 0.85 → 1.05 makes 电 1.08 (its
// quota price and, through the template's formula, its market price) and
// reprices the mortar mixer A2-1 holds. A1-5 typed afterwards brings the
// rammer 301004 (3.5 + 1 + 4 + 16.6 kW·h of 电), which costs what it costs
// in a project where A1-5 came before 电风水: 26.43 at quota and at market
// price (not the library's 23.44 with 电 at 0.90), so A1-5's 机械费 is
// 0.26 × 26.43 = 6.87 either way, and the resource summary totals 直接工程费
// + 价差 of the fee summary to the cent.
TEST_F(SharedPricesRoad, AMachineArrivingAfterTheUtilityPricesIsPricedAsTheMachinesAlreadyThere) {
    struct Priced {
        double quota, market, machines, total;
    };
    const auto estimate = [&](bool machinefirst) -> Priced {
        const qint64 a21 = quota(1, top, "A2-1", 10);
        if (machinefirst) quota(1, a21, "A1-5", 100);
        recalculate();
        gridpriceofelectricity(QStringLiteral("1.05"));
        EXPECT_MONEY_EQ(price("020502", "dedj"), 1.08);
        EXPECT_MONEY_EQ(price("020502", "scdj"), 1.08);
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        if (!machinefirst) quota(1, a21, "A1-5", 100);
        recalculate();
        const qint64 a15 = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'A1-5'").arg(unit)));
        EXPECT_MONEY_EQ(summarytotal(), feeline("直接工程费") + feeline("价差"));
        return {price("301004", "dedj"), price("301004", "scdj"), field(a15, "jxf"), total()};
    };
    quotabudget(QStringLiteral("电风水在先"));
    if (HasFatalFailure()) return;
    const Priced after = estimate(false);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    newproject(QStringLiteral("机械在先"), QStringLiteral("演示定额预算"));
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    top = idat(1, data(1).currentRow());
    const Priced before = estimate(true);
    EXPECT_MONEY_EQ(before.quota, 26.43);
    EXPECT_MONEY_EQ(before.market, 26.43);
    EXPECT_MONEY_EQ(after.quota, before.quota);
    EXPECT_MONEY_EQ(after.market, before.market);
    EXPECT_MONEY_EQ(before.machines, 6.87);
    EXPECT_MONEY_EQ(after.machines, before.machines);
    EXPECT_MONEY_EQ(after.total, before.total);
}

// A quota budget with a steel fire door (A4-2 12.6 m2, the door 510002 a
// main material the library leaves at 0.00, bought at 336.00: 4,233.60),
// white cement (A4-9, 020103 at 0.75 a kg) and earthwork (A1-1). A price
// file made from the library by the 价格文件 wizard holds 0.00 for the door:
// chosen for the project it leaves the door at 336.00. 系数调整 材料 × 1.1
// makes the cement 0.825, which 工料机汇总 shows as such beside its market
// amount. 另存材价 then writes the changed prices, resources only: none of
// the adjustment and fee lines an item carries (rgtz, cltz, jxtz, glf).
TEST_F(SharedPricesRoad, PriceFilesAndCoefficientsKeepToThePricesTheSummaryShows) {
    quotabudget(QStringLiteral("价格文件"));
    if (HasFatalFailure()) return;
    const qint64 door = quota(1, top, "A4-2", 12.6);
    quota(1, quota(1, door, "A4-9", 100), "A1-1", 100);
    recalculate();
    changemarketprice(QStringLiteral("主材"), QStringLiteral("510002"), 336);
    if (HasFatalFailure()) return;
    recalculate();
    const auto doormoney = [&] {
        return number(QStringLiteral("SELECT hj FROM tjb WHERE glid = %1 AND lb = '主材' AND deh = '510002'").arg(unit));
    };
    EXPECT_MONEY_EQ(doormoney(), 4233.60);
    const double priced = total();

    // 价格文件向导: a file of the library's prices, then chosen for the project.
    const QString made = programFolder() + QStringLiteral("/价格文件/库价格.vxjg");
    bool madeit = false;
    whilemodal([&] { click(QStringLiteral("midjgwj")); },
               [&](QWidget* w) {
                   auto* wizard = qobject_cast<prices::Frmnewjg*>(w);
                   ASSERT_TRUE(wizard) << w->windowTitle().toStdString();
                   wizard->namebox()->setText(QStringLiteral("库价格"));
                   wizard->librarybox()->setCurrentText(QStringLiteral("演示建筑装饰定额"));
                   wizard->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
                   madeit = true;
               });
    ASSERT_TRUE(madeit);
    // The price-file window the wizard opened is closed; the project's
    // window is in front again.
    ASSERT_TRUE(prices::pricefilewindow());
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(prices::pricefilewindow()->parentWidget()))
        sub->close();
    else
        prices::pricefilewindow()->close();
    settle();
    activate(QStringLiteral("价格文件"));
    if (HasFatalFailure()) return;
    {
        db::Database file;
        file.open(made, db::OpenMode::ReadOnly);
        ASSERT_EQ(file.scalar(QStringLiteral("SELECT scdj FROM jgk WHERE cjid = '510002'")).toDouble(), 0.0);
    }
    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    // The price bar's "..." (选择价格文件), the file chosen in its dialog.
    common::setFileChooser(std::make_unique<OneFile>(made));
    prompts().clear();
    QAbstractButton* choose = window()->findChild<QAbstractButton*>(QStringLiteral("Command1(7)"));
    ASSERT_TRUE(choose && choose->isVisible());
    choose->click();
    settle();
    common::setFileChooser(nullptr);
    EXPECT_EQ(window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"))->currentText(), QStringLiteral("库价格"));
    EXPECT_MONEY_EQ(price("510002", "scdj"), 336);
    recalculate();
    EXPECT_MONEY_EQ(doormoney(), 4233.60);
    EXPECT_MONEY_EQ(total(), priced);

    // 系数调整: 材料 × 1.1.
    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    ASSERT_TRUE(scalemarketprices(QStringLiteral("1.1"))) << "市场价系数 did not come up";
    EXPECT_DOUBLE_EQ(price("020103", "scdj"), 0.75 * 1.1);
    // The cement as 工料机汇总 shows it (全部): its price in the places it is
    // held, and its market amount that price times its quantity.
    QTreeWidget* tree = window()->tree1(5);
    tree->setCurrentItem(tree->topLevelItem(0));
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    settle();
    grid::GridView* view = window()->mstj(12);
    grid::GridData& g = data(12);
    const int cement = g.findRow(QStringLiteral("020103"), g.fixedRows(), 1);
    ASSERT_GE(cement, 0);
    const auto shown = [&](int col) { return view->model()->index(cement, col).data(Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(7), QStringLiteral("0.825"));
    EXPECT_MONEY_EQ(num::val(shown(10)), num::roundHalfAway(num::val(shown(7)) * num::val(shown(5)), 2))
        << shown(7).toStdString() << " × " << shown(5).toStdString() << " shown beside " << shown(10).toStdString();

    // 另存材价.
    ASSERT_GT(number(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid IN ('glf', 'rgtz', 'cltz', 'jxtz', 'phbtz') "
                                    "AND dedj <> scdj")),
              0)
        << "no adjustment line at a price of its own";
    const QString target = programFolder() + QStringLiteral("/价格文件/另存的材价.vxjg");
    common::setFileChooser(std::make_unique<OneFile>(target));
    prompts().clear();
    QAbstractButton* saveas = window()->findChild<QAbstractButton*>(QStringLiteral("Command1(25)"));
    ASSERT_TRUE(saveas && saveas->isVisible());
    saveas->click();
    settle();
    common::setFileChooser(nullptr);
    ASSERT_TRUE(QFile::exists(target)) << prompts().texts().join('\n').toStdString();
    db::Database written;
    written.open(target, db::OpenMode::ReadOnly);
    EXPECT_EQ(rowsof(written, QStringLiteral("SELECT cjid FROM jgk WHERE cjid IN ('glf', 'rgtz', 'cltz', 'jxtz', 'phbtz')")),
              QStringList());
    EXPECT_EQ(rowsof(written, QStringLiteral("SELECT cjid, round(scdj, 6) FROM jgk WHERE cjid IN ('020103', '510002') ORDER BY cjid")),
              (QStringList{QStringLiteral("020103|0.825"), QStringLiteral("510002|336")}));
}

}  // namespace
}  // namespace gj::test
