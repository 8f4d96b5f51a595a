#pragma once
// A cost engineer's small estimate typed into a shipped demo template
// through the program's own widgets (插入子项, 插入清单, 插入子目, codes and
// quantities typed into the sheets' cells), one market price changed in
// 工料机汇总 and 汇总计算 pressed: the priced project that tests of what the
// program hands out (reports, workbooks, bid files) start from.
//
// The estimate (quantities typed in m3 / m2, the quotas' units 100m3,
// 1000m3, 100m2):
//   010101003 挖沟槽土方 150 m3:   A1-5 150, A1-21 150
//   011102003 块料楼地面 120 m2:   A6-8 120, A6-1 120, A6-2*2 120 (30 mm screed)
//   011407001 墙面喷刷涂料 300 m2: A9-4 300, A9-5 300
//   措施项目 › 脚手架工程:          A10-1 500 m2
// (the quota budget takes the same quotas straight under its top row); then
// 普工 (000101) bought at 110.00 a 工日 where the library prices it 92.00.
// Priced so, the bill-of-quantities project (演示清单计价) totals 69856.49
// and the quota budget (演示定额预算) 69426.03; demo_estimate_road_test.cpp
// works every figure by hand.
//
// A test derives its fixture from DemoEstimate and calls pricedestimate()
// (or the steps one by one); from another test folder include
// "app/road_gui/demo_estimate.h".
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <utility>
#include <vector>

#include "../../exchange/bidxml/bid_fixture.h"
#include "app/forms/main_bars.h"
#include "exchange/forms/frmdcgdbs.h"
#include "prices/transport_costs.h"
#include "reports/engine/report_pages.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"
#include "road_fixture.h"
#include "support/folder_opener.h"
#include "support/modal_dialog.h"

namespace gj::test {

class DemoEstimate : public RoadFixture {
protected:
    // 运杂费计算 for the material `code`: one delivery place taking it all,
    // one route of 30 km at 0.822 a km (24.66 a unit); the calculator closed,
    // which writes it.
    void freight30km(const QString& code) {
        prices::FreightCalculator f(*session());
        f.load();
        const auto type = [&](int k, int col, const QString& text) {
            grid::GridData& g = f.grid(k);
            const int r = g.currentRow();
            const QString old = g.text(r, col);
            g.setText(r, col, text);
            f.afteredit(k, r, col, old);
        };
        f.addfreightrow(0);
        type(0, 1, code);
        f.addfreightrow(1);
        type(1, 4, QStringLiteral("100"));
        f.addfreightrow(2);
        type(2, 4, QStringLiteral("0.822"));
        type(2, 3, QStringLiteral("30"));
        f.close();
    }
    // The unit the estimate is typed into, and the top row of its sheet 1.
    qint64 unit = 0;
    qint64 top = 0;

    grid::GridData& data(int gridindex) { return *session()->window.mstj(gridindex); }
    qint64 idat(int gridindex, int row) {
        grid::GridData& g = data(gridindex);
        return g.text(row, g.colCount() - 1).toLongLong();
    }
    int rowat(int gridindex, qint64 id) {
        grid::GridData& g = data(gridindex);
        return g.findRow(QString::number(id), g.fixedRows(), g.colCount() - 1);
    }
    // The column of a fee grid that shows `field`, named in its last fixed
    // row; -1 when none does.
    int fieldcolumn(int gridindex, const char* field) {
        grid::GridData& g = data(gridindex);
        for (int c = 0; c < g.colCount(); ++c)
            if (g.text(g.fixedRows() - 1, c) == QLatin1String(field)) return c;
        ADD_FAILURE() << "no column " << field << " in grid " << gridindex;
        return -1;
    }
    void selectat(int gridindex, int row, int col) {
        grid::GridView* view = window()->mstj(gridindex);
        view->setCurrentIndex(view->cellIndex(row, col));
        settle();
    }
    // A click of the left button on a cell of grid n, where the user sees it.
    void clickcell(int n, int row, int col) {
        grid::GridView* view = window()->mstj(n);
        ASSERT_TRUE(view && view->isVisible()) << "grid " << n << " is not shown";
        const QModelIndex at = view->cellIndex(row, col);
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        settle();
    }
    // The list of a cell of grid n opened, and the entry whose first column
    // reads `entry` clicked with the mouse.
    void pickfromlist(int n, int row, int col, const QString& entry) {
        clickcell(n, row, col);
        grid::GridView* view = window()->mstj(n);
        view->edit(view->cellIndex(row, col));
        settle();
        auto* combo = view->viewport()->findChild<QComboBox*>();
        ASSERT_TRUE(combo) << "no list in grid " << n << " row " << row << " column " << col;
        pickincombo(combo, entry);
    }
    // A combo's list opened and its entry `entry` clicked with the mouse.
    void pickincombo(QComboBox* combo, const QString& entry) {
        combo->showPopup();
        settle();
        QAbstractItemView* popup = combo->view();
        const int at = combo->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        const QModelIndex item = popup->model()->index(at, 0);
        popup->scrollTo(item);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(item).center());
        settle();
    }
    // Opens the cell editor of a grid of the project window, types and
    // presses Enter, as the user does.
    void typeat(int gridindex, int row, int col, const QString& text) {
        grid::GridView* view = window()->mstj(gridindex);
        view->setCurrentIndex(view->cellIndex(row, col));
        settle();
        view->edit(view->cellIndex(row, col));
        settle();
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no editor in grid " << gridindex << " row " << row << " column "
                                   << col;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    // A tool pressed with the cursor on a row of a sheet; the new row's id.
    qint64 newrow(int gridindex, qint64 at, const char* tool) {
        selectat(gridindex, rowat(gridindex, at), 2);
        click(QString::fromLatin1(tool));
        return idat(gridindex, data(gridindex).currentRow());
    }
    QString text(const QString& sql) { return session()->projectdb->scalar(sql).toString(); }
    double number(const QString& sql) { return session()->projectdb->scalar(sql).toDouble(); }

    // A quota typed by code and quantity after `at`: into the empty quota row
    // that Enter on the last quantity opened (a quota row without a code, not
    // a heading the cursor moved on to), else into a new row (插入子目).
    qint64 quota(int gridindex, qint64 at, const char* code, double quantity) {
        grid::GridData& g = data(gridindex);
        qint64 id = idat(gridindex, g.currentRow());
        if (id == at || text(QStringLiteral("SELECT lb = '子目' AND coalesce(deh, '') = '' FROM tjb WHERE id = %1")
                                 .arg(id)) != QLatin1String("1"))
            id = newrow(gridindex, at, "miEinsert");
        EXPECT_NE(id, at) << code;
        typeat(gridindex, rowat(gridindex, id), 2, QString::fromLatin1(code));
        typeat(gridindex, rowat(gridindex, id), 8, QString::number(quantity));
        EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(id)),
                  QString::fromLatin1(code));
        return id;
    }
    // A quota budget made by the wizard from 演示定额预算, its sheet 1 shown
    // with its top row (插入子项) in `top`.
    void quotabudget(const QString& name) {
        startwithnewproject(name, QStringLiteral("演示定额预算"));
        if (HasFatalFailure()) return;
        unit = *session()->curunit;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEgc"));
        top = idat(1, data(1).currentRow());
    }
    // A figure of a sheet row, and of the price list, by field.
    double field(qint64 id, const char* name) {
        return number(QStringLiteral("SELECT %1 FROM tjb WHERE id = %2").arg(QLatin1String(name)).arg(id));
    }
    double price(const char* code, const char* fieldname) {
        return number(QStringLiteral("SELECT %1 FROM cjb WHERE cjid = '%2'")
                          .arg(QLatin1String(fieldname), QLatin1String(code)));
    }
    // A bill typed by code and quantity as a new row after `at` (插入清单),
    // on sheet 1 or on the measures sheet (grid 10).
    qint64 bill(qint64 at, const char* code, double quantity) { return bill(1, at, code, quantity); }
    qint64 bill(int gridindex, qint64 at, const char* code, double quantity) {
        const qint64 id = newrow(gridindex, at, "miEqd");
        typeat(gridindex, rowat(gridindex, id), 2, QString::fromLatin1(code));
        typeat(gridindex, rowat(gridindex, id), 8, QString::number(quantity));
        EXPECT_TRUE(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(id))
                        .startsWith(QString::fromLatin1(code)))
            << code;
        return id;
    }

    // A bill of an estimate: its code and quantity, its quotas' codes and
    // quantities, as typed.
    struct TypedBill {
        const char* code;
        double quantity;
        std::vector<std::pair<const char*, double>> quotas;
    };
    // Sheet 1 from its top row (插入子项), with the bills and their quotas,
    // or the quotas alone in a quota budget.
    void typebills(const std::vector<TypedBill>& estimate, bool bills) {
        unit = *session()->curunit;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEgc"));
        ASSERT_GE(data(1).rowCount(), 3) << test::prompts().texts().join('\n').toStdString();
        top = idat(1, data(1).currentRow());
        qint64 last = top, previousbill = 0;
        for (const TypedBill& b : estimate) {
            if (bills) {
                last = previousbill = bill(previousbill ? previousbill : top, b.code, b.quantity);
                if (HasFailure()) return;
            }
            for (const auto& [code, quantity] : b.quotas) last = quota(1, last, code, quantity);
        }
    }

    // The estimate of the header: sheet 1's bills and quotas (typebills);
    // the scaffold under the measures sheet's 脚手架工程 row.
    void typeestimate(bool bills) {
        typebills({{"010101003", 150, {{"A1-5", 150}, {"A1-21", 150}}},
                   {"011102003", 120, {{"A6-8", 120}, {"A6-1", 120}, {"A6-2*2", 120}}},
                   {"011407001", 300, {{"A9-4", 300}, {"A9-5", 300}}}},
                  bills);
        if (HasFatalFailure() || HasFailure()) return;
        // The measures sheet: the template's 脚手架工程 row.
        window()->sstab1(0)->setCurrentIndex(2);
        settle();
        const qint64 scaffolding = number(
            QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 10 AND mc = '脚手架工程'").arg(unit));
        ASSERT_GT(scaffolding, 0);
        quota(10, scaffolding, "A10-1", 500);
        EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    }

    // A new project from the bill template with the estimate typed and a
    // bill on the measures sheet too (外脚手架 011701002, 300 m2, under its
    // 脚手架工程 heading, priced by A10-3): the measures bill's id.
    qint64 estimatewithmeasuresbill() {
        startwithnewproject(QStringLiteral("演示综合楼"));
        if (HasFatalFailure()) return 0;
        typeestimate(true);
        if (HasFatalFailure()) return 0;
        window()->sstab1(0)->setCurrentIndex(2);
        settle();
        const qint64 heading = qint64(number(
            QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 10 AND mc = '脚手架工程'").arg(unit)));
        const qint64 measurebill = bill(10, heading, "011701002", 300);
        if (HasFailure()) return 0;
        quota(10, measurebill, "A10-3", 300);
        return measurebill;
    }

    // 工料机汇总: the category 人工 of 全部 clicked, the market price typed
    // into the resource's row.
    void changemarketprice(const QString& code, double price) { changemarketprice(QStringLiteral("人工"), code, price); }
    // The same with another category of 全部 (材料, 主材 ...).
    void changemarketprice(const QString& category, const QString& code, double price) {
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        QTreeWidget* tree = window()->tree1(5);
        ASSERT_TRUE(tree && tree->topLevelItem(0) && tree->topLevelItem(0)->childCount() > 0);
        QTreeWidgetItem* node = nullptr;
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            if (tree->topLevelItem(0)->child(i)->text(0) == category) node = tree->topLevelItem(0)->child(i);
        ASSERT_TRUE(node) << category.toStdString();
        tree->setCurrentItem(node);
        emit tree->itemClicked(node, 0);
        settle();
        grid::GridData& g = data(12);
        const int row = g.findRow(code, g.fixedRows(), 1);
        ASSERT_GE(row, 0) << code.toStdString();
        int market = -1;
        for (int c = 0; c < g.colCount(); ++c)
            if (g.text(g.fixedRows() - 1, c) == QStringLiteral("scdj")) market = c;
        ASSERT_GE(market, 0);
        // Typed to its last digit, as a price calculator leaves it (1/3).
        typeat(12, row, market, QString::number(price, 'g', QLocale::FloatingPointShortest));
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = '%1'").arg(code)), price);
    }

    // 导出广东省电子评标文件(XML) pressed: `look` sees the bid information
    // dialog first; the fields the template leaves open (bidder, manager,
    // surety) are then filled where still empty and 生成标书 pressed. The
    // main file read back; `folder` the folder the program asked the
    // desktop to open.
    exchange::XmlElement exportbidfiles(const std::function<void(exchange::Frmdcgdbs&)>& look = {},
                                        QList<QUrl>* folder = nullptr) {
        const FolderOpener opener;
        const bool seen = test::whenmodal<exchange::Frmdcgdbs>([&] { click(QStringLiteral("miFdcbs")); },
                                                               [&](exchange::Frmdcgdbs* w) {
            if (look) look(*w);
            if (w->text1(10)->text().isEmpty()) w->text1(10)->setText(QStringLiteral("张工"));
            if (w->text1(11)->text().isEmpty()) w->text1(11)->setText(QStringLiteral("演示建设集团有限公司"));
            if (w->combo1(1)->currentText().isEmpty()) w->combo1(1)->setCurrentText(QStringLiteral("支票"));
            w->command1()->click();
            w->command2()->click();
        });
        EXPECT_TRUE(seen) << "the bid information dialog did not open";
        if (folder) *folder = opener.opened;
        return test::readxml(test::readbytes(test::programFolder() + QStringLiteral("/导出格式/演示综合楼.xml")));
    }

    // The program started in a folder that holds the waterway region's file:
    // the quick wizard offers that region's library and template and makes
    // 进港航道疏浚 from it; its sheet gets a heading (插入子项), whose id is
    // returned (0 where the project did not open).
    qint64 startwaterwayproject() {
        bool seen = false;
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            seen = true;
            EXPECT_EQ(w->combo1(4)->currentText(), QStringLiteral("演示水运工程"));
            makeinwizard(w, QStringLiteral("进港航道疏浚"), QStringLiteral("演示水运工程"), false);
        });
        startprogram({QStringLiteral("gujia")});
        if (HasFatalFailure()) return 0;
        EXPECT_TRUE(seen) << "no quick wizard";
        EXPECT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        if (!seen || !session()) return 0;
        EXPECT_EQ(app::appstate().region.regioncode, QStringLiteral("5"));
        showatroadsize();
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEgc"));
        return idat(1, data(1).currentRow());
    }

    // 汇总计算, then the fee summary and the project summary tabs.
    void recalculate() {
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEzjs"));
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        window()->sstab1(0)->setCurrentIndex(7);
        settle();
    }

    double total() { return number(QStringLiteral("SELECT zj FROM gcgl WHERE stid = %1").arg(unit)); }

    // The node of unit `stid` in the unit tree.
    QTreeWidgetItem* unitnode(qint64 stid) {
        for (QTreeWidgetItemIterator it(window()->tree2()); *it; ++it)
            if (session()->window.unittree.stid((*it)->data(0, Qt::UserRole).toInt()) == stid) return *it;
        return nullptr;
    }
    // A click on a unit of the unit tree.
    void pickunit(qint64 stid) {
        QTreeWidget* tree = window()->tree2();
        QTreeWidgetItem* item = unitnode(stid);
        ASSERT_TRUE(item) << stid;
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
        settle();
        ASSERT_EQ(*session()->curunit, stid);
    }
    // 复制工程 then 粘贴工程 from the unit tree's menu on unit `stid`: the
    // new unit's id (the unit its quota items went to).
    qint64 copyunit(qint64 stid) {
        QTreeWidget* tree = window()->tree2();
        QMenu* menu = main()->bars()->menu(QStringLiteral("popgcgl"));
        EXPECT_TRUE(menu);
        if (!menu) return 0;
        for (const char* tool : {"Toolcopy", "Toolpase"}) {
            QTreeWidgetItem* at = unitnode(stid);
            EXPECT_TRUE(at);
            if (!at) return 0;
            tree->scrollToItem(at);
            emit tree->customContextMenuRequested(tree->visualItemRect(at).center());
            settle();
            menu->hide();
            QAction* action = main()->findChildren<QAction*>(QString::fromLatin1(tool)).value(0);
            EXPECT_TRUE(action && action->isEnabled()) << tool;
            if (!action) return 0;
            action->trigger();
            settle();
        }
        const qint64 copy = qint64(number(QStringLiteral("SELECT max(glid) FROM tjb WHERE lb = '子目'")));
        EXPECT_NE(copy, stid) << "no unit came with quota items";
        return copy;
    }

    // A copy of the shipped template `templatename` (变电预算模板 …), written
    // to `path`, opened (打开) as the window's project; `unit` its unit.
    void opentemplatecopy(const QString& templatename, const QString& path) {
        ASSERT_TRUE(QFile::copy(programFolder() + QStringLiteral("/模板文件/") + templatename + QStringLiteral(".vxqd"),
                                path));
        const app::OpenGcResult opened = app::opengcfile(path);
        ASSERT_TRUE(opened.ok()) << test::prompts().texts().join('\n').toStdString();
        settle();
        ASSERT_EQ(session(), app::windowslots().session(opened.slot));
        unit = *session()->curunit;
    }

    // 管理类别 of the settings row on 工程信息 set to `cls`, its question
    // answered 是: the texts of the boxes shown.
    QStringList choosemanagementclass(const QString& cls) {
        auto* combo = window()->findChild<QComboBox*>(QStringLiteral("Combo1(0)"));
        const int index = combo ? combo->findText(cls) : -1;
        EXPECT_GE(index, 0) << cls.toStdString();
        if (index < 0) return {};
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Yes);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle();
        return test::prompts().texts();
    }

    // 普工 bought at 110.00, then 汇总计算; nothing told on the way.
    void buylabourdearer() {
        changemarketprice(QStringLiteral("000101"), 110);
        recalculate();
        EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    }

    // The project named 演示综合楼 made by the wizard from the bill template
    // (bills) or the quota-budget template, the estimate typed, 普工 bought
    // dearer and 汇总计算 pressed: the priced project, its window open.
    void pricedestimate(bool bills) {
        startwithnewproject(QStringLiteral("演示综合楼"),
                            bills ? QStringLiteral("演示清单计价") : QStringLiteral("演示定额预算"));
        if (HasFatalFailure()) return;
        typeestimate(bills);
        if (HasFatalFailure()) return;
        buylabourdearer();
    }

    // The power line named 演示送电线路一期 made by the wizard from its
    // template (a quota budget: its line unit with the foundations' steel
    // and the substation's doors), an excavation typed under the
    // foundations and a division of its own (插入子项, "1 基坑开挖") with
    // its items, 普工 bought dearer and 汇总计算. Returns the division's id.
    qint64 pricedline() {
        startwithnewproject(QStringLiteral("演示送电线路一期"), QStringLiteral("演示送电线路"));
        if (HasFatalFailure()) return 0;
        unit = *session()->curunit;
        EXPECT_EQ(session()->pricingmode, 4);
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        quota(1, 2003, "A1-5", 30);
        if (HasFatalFailure()) return 0;
        const qint64 pits = newrow(1, 2002, "miEgc");
        const int name = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'mc'")));
        EXPECT_GT(name, 0);
        if (name <= 0) return 0;
        typeat(1, rowat(1, pits), name, QStringLiteral("1 基坑开挖"));
        quota(1, quota(1, pits, "A1-5", 20), "A1-21", 20);
        if (HasFatalFailure()) return 0;
        buylabourdearer();
        return pits;
    }

    // The report tab (报表输出) with the report of that name clicked in its
    // catalogue and shown in the tab's viewer; false when the catalogue has
    // no report of that name.
    bool showreport(const QString& name) {
        window()->sstab1(0)->setCurrentIndex(6);
        settle();
        QTreeWidget* tree = window()->tree1(6);
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) return false;
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        settle();
        return true;
    }
    // A tool of the report bar pressed (butnext, butup ...).
    void reportbar(const char* tool) {
        QAction* action = window()->abar1(3)->findChild<QAction*>(QString::fromLatin1(tool));
        ASSERT_TRUE(action) << tool;
        action->trigger();
        settle();
    }
    // The report shown, its records and pages as the tab's viewer has them.
    reports::ProjectReport& shownreport() { return window()->report(); }
    QString shownpages() { return reports::dumppages(window()->grprintviewer1()->pages()); }

    // 保存: the priced project written to its file (in the program folder's
    // project files); its path.
    QString saveestimate() {
        click(QStringLiteral("miFSave"));
        return session()->projectpath;
    }
};

}  // namespace gj::test
