// The program on a laptop's screen (1366×768, the commonest), the main
// window filling it and every pane at its opening size: what the project
// window shows reads whole, the tools of the main road stay on the bar, and
// the quick wizard comes up at one size each time.
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include "app/bar_model.h"
#include "road_fixture.h"
#include "support/drawn_texts.h"

using namespace gj;

namespace {

class LaptopScreen : public test::RoadFixture {
protected:
    // The main window as large as the laptop's screen, whatever size the
    // road runs at.
    void onlaptop() {
        main()->showNormal();
        main()->resize(1366, 768);
        settle();
    }
    // A bill with two quota items typed into a new project, priced.
    QList<qint64> pricedbill() {
        const QList<qint64> ids = typebillwithquotas(
            QStringLiteral("010101002"), 1200, {{QStringLiteral("A1-1"), 1200}, {QStringLiteral("A1-21"), 1200}});
        click(QStringLiteral("miEzjs"));
        return ids;
    }
    QString tabtext(QTabWidget* tabs) const { return tabs->tabText(tabs->currentIndex()); }
    // The picture of the window, kept where GUJIA_GALLERY names a folder.
    void shoot(const QString& name) {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(main()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }
};

// Every grid of the project window, on every tab, with a quota item and
// with a bill current on the sheet: each figure shows whole. A column the
// grid's edge runs through shows its figures whole in what the edge leaves
// of it (or "…" where it has no room), and 子目取费及费用设置 shows all its columns, 金额 last,
// inside the pane.
TEST_F(LaptopScreen, NoFigureOfTheProjectWindowsGridsIsCut) {
    startwithnewproject(QStringLiteral("笔记本上的工程"));
    if (HasFatalFailure()) return;
    onlaptop();
    const QList<qint64> ids = pricedbill();
    ASSERT_EQ(ids.size(), 4);
    QTabWidget* upper = window()->sstab1(0);
    QTabWidget* lower = window()->sstab1(1);
    QStringList cut;
    const auto look = [&](const QString& where) {
        for (const QString& c : test::cutfigures(main())) cut << where + QStringLiteral(": ") + c;
    };
    for (int tab = 0; tab < upper->count(); ++tab) {
        if (!upper->isTabVisible(tab)) continue;
        upper->setCurrentIndex(tab);
        settle();
        if (tab != 1) {
            look(tabtext(upper));
            continue;
        }
        for (qint64 id : {ids[2], ids[1]}) {
            select(rowof(id), 2);
            for (int detail = 0; detail < lower->count(); ++detail) {
                if (!lower->isTabVisible(detail)) continue;
                lower->setCurrentIndex(detail);
                settle();
                look(tabtext(upper) + QLatin1Char('/') + sheet1().text(rowof(id), 3) + QLatin1Char('/') +
                     tabtext(lower));
            }
        }
    }
    EXPECT_EQ(cut, QStringList());

    // The quota item's fee program: its last column, 金额, lies inside the
    // grid with the figures of the item's fees.
    upper->setCurrentIndex(1);
    settle();
    select(rowof(ids[2]), 2);
    lower->setCurrentIndex(5);
    settle();
    ASSERT_EQ(tabtext(lower), QStringLiteral("子目取费及费用设置"));
    grid::GridView* program = window()->mstj(6);
    int amount = -1;
    for (int c = 0; c < program->grid()->colCount() && amount < 0; ++c)
        if (program->grid()->text(0, c) == QStringLiteral("金额")) amount = c;
    ASSERT_GT(amount, 0);
    const int left = program->viewport()->mapTo(program, QPoint(program->columnViewportPosition(amount), 0)).x();
    const int right = left + program->columnWidth(amount);
    EXPECT_LE(right, program->viewport()->mapTo(program, QPoint(program->viewport()->width(), 0)).x());
    int figures = 0;
    for (const test::DrawnText& d : test::drawntexts(program))
        if (test::readasfigure(d.text) && d.at.left() >= left && d.at.right() <= right) {
            ++figures;
            EXPECT_TRUE(d.whole()) << d.text.toStdString();
        }
    EXPECT_GT(figures, 5) << "the amounts of the item's fees are not shown";
    shoot(QStringLiteral("90_laptop_fee_program"));
}

// 报表输出 on the laptop: the catalogue pane is as wide as its longest name
// asks, so every report reads whole beside the preview.
TEST_F(LaptopScreen, EveryReportNameReadsWholeInTheCatalogue) {
    startwithnewproject(QStringLiteral("笔记本上的报表"));
    if (HasFatalFailure()) return;
    onlaptop();
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    QTreeWidget* catalogue = window()->tree1(6);
    ASSERT_TRUE(catalogue && catalogue->isVisible());
    QStringList names, cut;
    for (QTreeWidgetItemIterator it(catalogue); *it; ++it) {
        const QString name = (*it)->text(0);
        names << name;
        catalogue->scrollToItem(*it);
        settle();
        bool whole = false;
        for (const test::DrawnText& d : test::drawntexts(catalogue))
            if (d.text == name && d.whole()) whole = true;
        if (!whole) cut << name;
    }
    EXPECT_GT(names.size(), 20);
    EXPECT_EQ(cut, QStringList());
    // The preview keeps the larger part of the tab, with every tool of its
    // bar shown (none behind the bar's "»").
    auto* pic = window()->findChild<QWidget*>(QStringLiteral("Pic1"));
    ASSERT_TRUE(pic);
    EXPECT_GT(pic->width(), catalogue->width());
    auto* viewerbar = pic->findChild<QToolBar*>(QStringLiteral("viewertools"));
    ASSERT_TRUE(viewerbar);
    for (QAction* a : viewerbar->actions())
        if (a->isVisible() && !a->isSeparator()) {
            EXPECT_TRUE(viewerbar->widgetForAction(a)->isVisible()) << a->text().toStdString() << " behind the »";
        }
    shoot(QStringLiteral("91_laptop_reports"));
}

// The bar on the sheet tabs in each of the four looks 设置界面样式 offers,
// over the bill template and the power line: code entry (插入清单, 插入,
// 删除), 汇总计算, 保存 and 预览 are on the bar itself, never behind its "»";
// every other tool a sheet offers is on the bar or behind the "»", and the
// tab 报表输出 shows in the tab strip.
TEST_F(LaptopScreen, TheMainRoadsToolsStayOnTheBarInEveryLook) {
    for (const QString& templatename : {QStringLiteral("演示清单计价"), QStringLiteral("演示送电线路")}) {
        SCOPED_TRACE(templatename.toStdString());
        if (!main()) {
            startwithnewproject(QStringLiteral("笔记本上的工具"), templatename);
            if (HasFatalFailure()) return;
        } else {
            newproject(QStringLiteral("笔记本上的线路"), templatename);
        }
        onlaptop();
        QToolBar* bar = main()->findChild<QToolBar*>(QStringLiteral("barTable"));
        ASSERT_TRUE(bar);
        QTabWidget* upper = window()->sstab1(0);
        for (const char* look : {"Toolxp1", "Toolxp2", "Toolxp3", "Toolxp4"}) {
            main()->findChild<QAction*>(QString::fromLatin1(look))->trigger();
            settle();
            for (int tab : {1, 2, 8}) {
                if (!upper->isTabVisible(tab)) continue;
                upper->setCurrentIndex(tab);
                settle();
                SCOPED_TRACE(std::string(look) + " " + upper->tabText(tab).toStdString());
                // Each tool the bar holds and shows, with its button.
                QHash<QString, QWidget*> buttons;
                for (QAction* a : bar->actions()) {
                    if (!a->isVisible() || a->isSeparator()) continue;
                    QWidget* b = bar->widgetForAction(a);
                    const QString tool = b && !b->property("tool").toString().isEmpty() ? b->property("tool").toString()
                                                                                       : a->objectName();
                    if (!tool.isEmpty()) buttons.insert(tool, b);
                }
                QWidget* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
                const bool overflow = more && more->isVisible();
                for (const char* road : {"miFSave", "miFview", "miEqd", "miEinsert", "miEDelete", "miEzjs"}) {
                    const QString tool = QString::fromLatin1(road);
                    if (!buttons.contains(tool)) {
                        EXPECT_TRUE(tool == QLatin1String("miEqd")) << road << " not on the bar";
                        continue;
                    }
                    QWidget* b = buttons.value(tool);
                    EXPECT_TRUE(b && b->isVisible()) << road << " behind the »";
                    if (b && more && overflow) {
                        EXPECT_LE(b->geometry().right(), more->geometry().left()) << road;
                    }
                }
                for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
                    EXPECT_TRUE((it.value() && it.value()->isVisible()) || overflow)
                        << it.key().toStdString() << " neither on the bar nor behind the »";
                const QRect reports = upper->tabBar()->tabRect(6);
                EXPECT_TRUE(upper->tabBar()->rect().contains(reports)) << "报表输出 not in the strip";
            }
        }
    }
}

// The quick wizard, shown by 新建 again and again, the user choosing a
// library and a project list in it each time, before and after it made a
// project: it comes up at one size each time.
TEST_F(LaptopScreen, TheQuickWizardOpensAtOneSizeEachTimeItIsShown) {
    startwithnewproject(QStringLiteral("笔记本上的向导"));
    if (HasFatalFailure()) return;
    onlaptop();
    QList<QSize> sizes;
    const auto clickfirst = [&](QTreeWidget* list) {
        if (!list || !list->isVisible() || list->topLevelItemCount() == 0) return;
        QTreeWidgetItem* item = list->topLevelItem(0);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        settle();
    };
    const auto show = [&] {
        whilemodal([&] { click(QStringLiteral("miFnew")); },
                   [&](QWidget* w) {
                       sizes << w->size();
                       auto* wizard = qobject_cast<app::Frmxd*>(w);
                       ASSERT_TRUE(wizard);
                       clickfirst(wizard->listv1(1));
                       clickfirst(wizard->listv1(3));
                   });
    };
    show();
    show();
    newproject(QStringLiteral("第二个工程"));
    show();
    show();
    ASSERT_EQ(sizes.size(), 4);
    for (const QSize& s : sizes) EXPECT_EQ(s, sizes.first()) << s.width() << "x" << s.height();
}

}  // namespace
