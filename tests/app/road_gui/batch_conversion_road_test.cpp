// 统一批量换算 driven through the main window offscreen: the dialog lists the
// unit's resources, the "..." button of a row opens the material picker on
// the window's library over the dialog, the material chosen there fills the
// row's replacement, and OK puts it into the item.
#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <functional>

#include "app/forms/library_windows.h"
#include "app/forms/program_dialogs.h"
#include "conversions/command_hooks.h"
#include "conversions/batch_conversions.h"
#include "conversions/conversion_record.h"
#include "conversions/forms/frmcgjs.h"
#include "conversions/forms/frmhs.h"
#include "conversions/forms/frmjl.h"
#include "project/settings_tables.h"
#include "prices/resource_summary.h"
#include "prices/forms/frmjg.h"
#include "road_fixture.h"
#include "sheet/row_engine_services.h"

using namespace gj;

namespace {

class BatchConversionRoad : public test::RoadFixture {
protected:
    // The program's dialogs installed by a test must not answer for the
    // next one: a quota typed there would open 子目换算 with nobody to close it.
    void TearDown() override {
        RoadFixture::TearDown();
        sheet::defaultrowenginedialogs() = {};
    }

    // Opens a modal dialog of type D from the menu tool and lets `drive`
    // answer it; returns whether it came up.
    template <class D>
    bool drivedialog(const QString& tool, const std::function<void(D*)>& drive) {
        bool seen = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || seen) return;
            seen = true;
            driver.stop();
            drive(d);
            if (d->isVisible()) d->reject();
        });
        driver.start();
        click(tool);
        settle();
        return seen;
    }

    // Opens 统一批量换算 from the menu, picks for the row of `from` the
    // first listed material `choose` accepts and confirms (no `choose`:
    // Cancel). Returns the code picked (empty when the run did not get
    // that far).
    QString replacethroughpicker(const QString& from, const std::function<bool(const QString&)>& choose) {
        QString chosen;
        drivedialog<conversions::Frmhs>(QStringLiteral("miEbaths"), [&](conversions::Frmhs* d) {
            if (!choose) return;  // Cancel: the dialog only rebuilds the summary.
            grid::GridData& g = d->grid();
            const int row = g.findRow(from, 2, 1);
            ASSERT_GE(row, 2) << from.toStdString() << " is not listed";
            g.userCellButton(row, 6);
            prices::Frmjg* picker = app::librarywindows::frmjg(main());
            grid::GridData& list = picker->picker().list();
            int other = -1;
            for (int r = list.fixedRows(); r < list.rowCount() && other < 0; ++r)
                if (choose(picker->picker().picked(r).cjid)) other = r;
            ASSERT_GE(other, list.fixedRows()) << "nothing to choose for " << from.toStdString();
            list.setCurrentCell(other, 1);
            picker->tool(QStringLiteral("butcr"))->trigger();
            picker->close();
            chosen = g.text(row, 6);
            d->button(0)->click();
        });
        return chosen;
    }

    QStringList rowsofitem(qint64 id) {
        return test::rowsof(*session()->projectdb,
                            QStringLiteral("SELECT cjid, mc, dw, shl, dedj, scdj FROM hlb WHERE id = ? ORDER BY cjid"),
                            {id});
    }
};

TEST_F(BatchConversionRoad, TheMaterialPickedForARowReplacesTheResourceInTheItem) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 item = ids.last();
    const QString old =
        s.projectdb->scalar("SELECT cjid FROM hlb WHERE id = ? AND cjlb = 3 ORDER BY cjid LIMIT 1", {item}).toString();
    ASSERT_FALSE(old.isEmpty()) << "A1-1 shows no machine";

    // The dialogs the program installs at its start.
    app::installprogramdialogs();
    const auto uninstalled = qScopeGuard([] { conversions::resetcommandhooks(); });
    QString chosen;
    bool ran = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        conversions::Frmhs* d = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<conversions::Frmhs*>(w); f && f->isVisible()) d = f;
        if (!d) return;
        driver.stop();
        const auto closed = qScopeGuard([d] {
            if (d->isVisible()) d->reject();
        });
        grid::GridData& g = d->grid();
        const int row = g.findRow(old, 2, 1);
        ASSERT_GE(row, 2) << old.toStdString() << " is not listed";
        g.userCellButton(row, 6);
        prices::Frmjg* picker = app::librarywindows::frmjg(main());
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("替换材料"));
        EXPECT_EQ(picker->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(app::appstate().pickertarget, 8);
        grid::GridData& list = picker->picker().list();
        int other = -1;
        for (int r = list.fixedRows(); r < list.rowCount() && other < 0; ++r)
            if (picker->picker().picked(r).cjid != old) other = r;
        ASSERT_GE(other, list.fixedRows()) << "nothing else listed beside " << old.toStdString();
        chosen = picker->picker().picked(other).cjid;
        list.setCurrentCell(other, 1);
        picker->tool(QStringLiteral("butcr"))->trigger();
        EXPECT_EQ(g.text(row, 6), chosen);
        picker->close();
        EXPECT_EQ(picker->windowModality(), Qt::NonModal);
        d->button(0)->click();
        ran = true;
    });
    driver.start();
    click(QStringLiteral("miEbaths"));
    settle();
    ASSERT_TRUE(ran);
    EXPECT_EQ(app::appstate().pickertarget, 0);
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?", {item, old}).toInt(), 0);
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?", {item, chosen}).toInt(), 1);
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM cjb WHERE cjid = ?", {chosen}).toInt(), 1);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// Replacing a machine through the picker and then picking the original
// back gives the item its own resources again, at their own prices, and
// leaves the price list as it was.
TEST_F(BatchConversionRoad, ReplacingAndRestoringLeavesTheItemAndPriceListAsTheyWere) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 item = ids.last();
    db::Database& d = *s.projectdb;
    const QString old = d.scalar("SELECT cjid FROM hlb WHERE id = ? AND cjlb = 3 ORDER BY cjid LIMIT 1", {item}).toString();
    ASSERT_FALSE(old.isEmpty());
    app::installprogramdialogs();
    const auto uninstalled = qScopeGuard([] { conversions::resetcommandhooks(); });
    // The price list as the summary of the unit gives it.
    EXPECT_TRUE(replacethroughpicker(old, nullptr).isEmpty());
    const QStringList items = rowsofitem(item);
    const QString pricelist = QStringLiteral("SELECT cjid, mc, dw, dedj, scdj FROM cjb ORDER BY cjid");
    const QStringList listed = test::rowsof(d, pricelist);
    const double total = number(item, "hj");
    const QString chosen = replacethroughpicker(old, [&](const QString& code) {
        return code != old && !d.scalar("SELECT 1 FROM cjb WHERE cjid = ?", {code}).isValid();
    });
    ASSERT_FALSE(chosen.isEmpty());
    ASSERT_EQ(d.scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?", {item, chosen}).toInt(), 1);
    EXPECT_EQ(replacethroughpicker(chosen, [&](const QString& code) { return code == old; }), old);

    EXPECT_EQ(rowsofitem(item), items);
    // The price list keeps what it knew, as after deleting an item: the
    // components the passing machine brought may stay, nothing else is new
    // or changed, and the passing code has no row.
    QStringList now = test::rowsof(d, pricelist);
    for (const QString& component :
         test::rowsof(d, QStringLiteral("SELECT cjid FROM cjphb WHERE phid = ? AND cjid NOT IN (SELECT cjid FROM hlb)"),
                      {chosen}))
        now.removeIf([&](const QString& row) {
            return row.startsWith(component + QLatin1Char('|')) && !listed.contains(row);
        });
    EXPECT_EQ(now, listed);
    EXPECT_FALSE(d.scalar("SELECT 1 FROM cjb WHERE cjid = ?", {chosen}).isValid());
    EXPECT_NEAR(number(item, "hj"), total, 0.005);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// 统一配合比换算 碎石 → 卵石 on the demo mixes and back: the concrete
// item takes the pebble concrete at the same amount and its price, the
// direct cost moves by exactly amount × the price difference, the mortar
// (no pebble variant) stays; the way back restores the item as it was.
TEST_F(BatchConversionRoad, AggregateSwapAndBackMovesTheConcreteItemByItsPriceDifference) {
    startwithnewproject(QStringLiteral("演示防水工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010501001"), 20, {{QStringLiteral("A3-2"), 2}, {QStringLiteral("A2-2"), 3}});
    ASSERT_EQ(ids.size(), 4);
    const qint64 concrete = ids[2], mortar = ids[3];
    db::Database& d = *s.projectdb;
    const auto direct = [&](qint64 id) { return number(id, "scrgf") + number(id, "scclf") + number(id, "scjxf"); };
    const auto amountof = [&](qint64 id, const QString& code) {
        return d.scalar(QStringLiteral("SELECT sum(shl) FROM hlb WHERE id = ? AND cjid = ?"), {id, code}).toDouble();
    };
    const auto priceof = [&](qint64 id, const QString& code) {
        return d.scalar(QStringLiteral("SELECT scdj FROM hlb WHERE id = ? AND cjid = ?"), {id, code}).toDouble();
    };
    ASSERT_GT(amountof(concrete, QStringLiteral("401002")), 0);
    const QStringList concreterows = rowsofitem(concrete), mortarrows = rowsofitem(mortar);
    const double before = direct(concrete), mortarcost = direct(mortar), amount = amountof(concrete, "401002"),
                 crushed = priceof(concrete, "401002");
    const double unittotal = d.scalar(QStringLiteral("SELECT sum(hj) FROM tjb WHERE id IN (?, ?)"), {concrete, mortar})
                                 .toDouble();

    app::installprogramdialogs();
    const auto uninstalled = qScopeGuard([] { conversions::resetcommandhooks(); });
    const auto swap = [&](int from, int to) {
        return drivedialog<conversions::Frmjl>(QStringLiteral("miEjl"), [&](conversions::Frmjl* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("统一配合比换算"));
            f->box(0)->setCurrentIndex(from);
            f->box(1)->setCurrentIndex(to);
            test::prompts().answer(ui::Answer::Yes);
            f->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
        });
    };
    ASSERT_TRUE(swap(0, 1));
    EXPECT_EQ(amountof(concrete, "401002"), 0);
    EXPECT_NEAR(amountof(concrete, "401202"), amount, 1e-9);
    const double pebble = priceof(concrete, "401202");
    EXPECT_NEAR(pebble, d.scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = '401202'")).toDouble(), 1e-9);
    EXPECT_NE(pebble, crushed);
    EXPECT_NEAR(direct(concrete) - before, amount * (pebble - crushed), 0.01);
    EXPECT_EQ(rowsofitem(mortar), mortarrows);
    EXPECT_NEAR(direct(mortar), mortarcost, 1e-9);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM (SELECT cjid FROM cjb GROUP BY cjid HAVING count(*) > 1)"))
                  .toInt(),
              0);
    EXPECT_TRUE(conversions::conversionrecord(d, concrete, 1).value_or(QString()).startsWith(QStringLiteral("401202\\")));

    // The unit's summary, taken down to what mixes and machines are made
    // of, is worth what the items are: the pebble concrete's composition
    // came with it.
    prices::rcj(s, 1);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT shl FROM rcj WHERE cjid = '020305'")).toDouble(), 0) << "no 卵石 in the summary";
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT sum(shl * scdj) FROM rcj WHERE cjlb < 5 AND cjlb <> 8 AND cjid NOT IN "
                                        "(SELECT phid FROM cjphb)"))
                    .toDouble(),
                d.scalar(QStringLiteral("SELECT sum((scrgf + scclf + scjxf) * gcl) FROM tjb WHERE id IN (?, ?)"),
                         {concrete, mortar})
                    .toDouble(),
                0.05);
    ASSERT_TRUE(swap(1, 0));
    EXPECT_EQ(rowsofitem(concrete), concreterows);
    EXPECT_NEAR(direct(concrete), before, 0.005);
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT sum(hj) FROM tjb WHERE id IN (?, ?)"), {concrete, mortar}).toDouble(),
                unittotal, 0.005);
    EXPECT_EQ(project::readxtxx(d, conversions::kAggregateKey).value_or(QString()), QStringLiteral("碎石"));
    QStringList told = test::prompts().texts();
    told.removeAll(conversions::kAskAggregates);
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

// A ticked resource leaves every item of the sheet: the item's direct cost
// falls by exactly its amount × price and the unit's other items keep theirs.
// 统一设置超高降效高度 then gives the selected item a category by name and
// leaves the other one alone.
TEST_F(BatchConversionRoad, TickedResourceLeavesTheItemsAndHeightGoesToTheSelectedItem) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-2"), 20}});
    ASSERT_EQ(ids.size(), 4);
    const qint64 item = ids[2], other = ids[3];
    db::Database& d = *s.projectdb;
    const QString machine =
        d.scalar("SELECT cjid FROM hlb WHERE id = ? AND cjlb = 3 AND cjid NOT LIKE '%tz' ORDER BY cjid LIMIT 1", {item})
            .toString();
    ASSERT_FALSE(machine.isEmpty());
    const auto direct = [&](qint64 id) { return number(id, "scrgf") + number(id, "scclf") + number(id, "scjxf"); };
    const double cost = direct(item),
                 worth = d.scalar("SELECT sum(shl * scdj) FROM hlb WHERE id = ? AND cjid = ?", {item, machine}).toDouble();
    ASSERT_GT(worth, 0);
    const bool othershares = d.scalar("SELECT 1 FROM hlb WHERE id = ? AND cjid = ?", {other, machine}).isValid();
    const double othercost = direct(other),
                 otherworth = d.scalar("SELECT coalesce(sum(shl * scdj), 0) FROM hlb WHERE id = ? AND cjid = ?", {other, machine})
                                  .toDouble();

    app::installprogramdialogs();
    const auto uninstalled = qScopeGuard([] { conversions::resetcommandhooks(); });
    ASSERT_TRUE(drivedialog<conversions::Frmhs>(QStringLiteral("miEbaths"), [&](conversions::Frmhs* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("批量换算"));
        grid::GridData& g = f->grid();
        const int row = g.findRow(machine, 2, 1);
        ASSERT_GE(row, 2);
        g.setText(row, 0, QStringLiteral("-1"));
        f->button(0)->click();
    }));
    EXPECT_FALSE(d.scalar("SELECT 1 FROM hlb WHERE cjid = ?", {machine}).isValid());
    EXPECT_NEAR(direct(item), cost - worth, 0.01);
    EXPECT_NEAR(direct(other), othercost - (othershares ? otherworth : 0), 0.01);

    select(rowof(other), 2);
    const QVariant before = d.scalar("SELECT hzlb1 FROM tjb WHERE id = ?", {item});
    ASSERT_TRUE(drivedialog<conversions::Frmcgjs>(QStringLiteral("miEcgjs"), [&](conversions::Frmcgjs* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("统一设置超高降效高度"));
        EXPECT_TRUE(f->option(1)->isChecked()) << "选中子目 is not the starting choice";
        const auto found = f->list()->findItems(QStringLiteral("土方"), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        f->list()->setCurrentItem(found.front());
        f->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
    }));
    EXPECT_EQ(d.scalar("SELECT hzlb1 FROM tjb WHERE id = ?", {other}).toInt(), 90);
    EXPECT_EQ(d.scalar("SELECT hzlb1 FROM tjb WHERE id = ?", {item}), before);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

}  // namespace
