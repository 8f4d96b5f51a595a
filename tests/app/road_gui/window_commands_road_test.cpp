// Commands of the main window tried as a new user tries them, offscreen
// through the widgets: every command reaches its window or says why it did
// nothing, and what the window says is true. GUJIA_GALLERY keeps the
// pictures of the screens concerned.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "app/bar_model.h"
#include "app/forms/file_chooser_dialog.h"
#include "app/forms/main_bars.h"
#include "platform/grid/grid_view.h"
#include "app/forms/program_dialogs.h"
#include "libraries/forms/related_dialogs.h"
#include "road_fixture.h"
#include "support/cut_cells.h"
#include "support/modal_dialog.h"
#include "sheet/row_engine_services.h"
#include "tools/forms/frmjdgl.h"

namespace gj::test {
namespace {

class WindowCommandsRoad : public RoadFixture {
protected:
    QString folder;

    void SetUp() override {
        RoadFixture::SetUp();
        folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (folder.isEmpty()) folder = tempDir();
        QDir().mkpath(folder);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<tools::Frmjdgl*>(w)) w->deleteLater();
        settle();
        RoadFixture::TearDown();
    }
    void shoot(QWidget* w, const QString& name) {
        settle();
        EXPECT_TRUE(w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    QString band() {
        auto* label = main()->statusBar()->findChild<QLabel*>(QStringLiteral("text"));
        return label ? label->text() : QStringLiteral("(no band)");
    }
    QString text(const QString& sql, const QVariantList& params = {}) {
        return session()->projectdb->scalar(sql, params).toString();
    }
    // The recent tools of the 工程 menu as the user sees them.
    QStringList recenttools() {
        QStringList out;
        QMenu* file = main()->bars()->menu(QStringLiteral("popFile"));
        if (!file) return {QStringLiteral("(no 工程 menu)")};
        for (QAction* a : file->actions())
            if (a->objectName().startsWith(QLatin1String("file")) && a->isVisible()) out << a->text();
        return out;
    }
};

// 工程进度管理 stands in the 工程 and 编辑 menus and opens 项目进度管理.
TEST_F(WindowCommandsRoad, ProgressManagementOpensFromTheMenus) {
    startwithnewproject(QStringLiteral("进度"));
    if (HasFatalFailure()) return;
    for (const char* tool : {"miFjdgl", "miEjdgl"}) {
        SCOPED_TRACE(tool);
        click(QString::fromLatin1(tool));
        tools::Frmjdgl* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<tools::Frmjdgl*>(w); f && f->isVisible()) progress = f;
        ASSERT_TRUE(progress) << "no progress window";
        EXPECT_EQ(progress->windowTitle(), QStringLiteral("项目进度管理"));
        progress->close();
        settle();
    }
}

// 自动统计工地运输定额 on a building project (no material of a transport
// class) adds nothing and says why.
TEST_F(WindowCommandsRoad, SiteTransportThatAddsNothingSaysWhy) {
    startwithnewproject(QStringLiteral("运输"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}}).size(), 3);
    const QString rows = text(QStringLiteral("SELECT count(*) FROM tjb"));
    prompts().clear();
    click(QStringLiteral("miEysjs"));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("没有生成工地运输定额：本单位工程没有标明运输类别的材料"
                                                            "（材料库中带运输类别和单件重量的主材、设备）。")});
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM tjb")), rows);
}

// Three projects made through the quick wizard in one run, the second still
// unsaved while the third is made (a new project has its file only from its
// first save): each has its row in the recent list, and the 工程 menu shows
// each once it is saved.
TEST_F(WindowCommandsRoad, TheRecentListHoldsEveryProjectMade) {
    startwithnewproject(QStringLiteral("定额工程"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("miFSave"));
    newproject(QStringLiteral("线路工程"), QStringLiteral("演示送电线路"));
    newproject(QStringLiteral("清单工程"), QStringLiteral("演示清单计价"));
    ASSERT_EQ(main()->mdiArea()->subWindowList().size(), 3);
    // The menu names files only: the two unsaved projects have none yet.
    ASSERT_EQ(recenttools().size(), 1) << recenttools().join('\n').toStdString();
    EXPECT_TRUE(recenttools().first().endsWith(QStringLiteral("/定额工程.vxqd"))) << recenttools().first().toStdString();
    for (const char* title : {"线路工程", "清单工程"}) {
        activate(QString::fromUtf8(title));
        if (HasFatalFailure()) return;
        click(QStringLiteral("miFSave"));
        EXPECT_EQ(band(), QStringLiteral("已成功保存[%1]文件").arg(QString::fromUtf8(title)));
    }
    db::Database* sys = app::systemdb();
    ASSERT_TRUE(sys);
    QStringList rows;
    for (db::Recordset rs = sys->query(QStringLiteral("SELECT id, mc FROM filelist ORDER BY id")); !rs.eof(); rs.moveNext())
        rows << rs.text(QStringLiteral("id")) + QLatin1Char('|') + rs.text(QStringLiteral("mc"));
    EXPECT_EQ(rows, (QStringList{"1|定额工程", "2|线路工程", "3|清单工程"}));
    // The menu, newest first: each saved project by its file.
    const QStringList tools = recenttools();
    ASSERT_EQ(tools.size(), 3) << tools.join('\n').toStdString();
    for (int n = 0; n < 3; ++n) {
        const QString title = QStringList{"清单工程", "线路工程", "定额工程"}.at(n);
        EXPECT_TRUE(tools.at(n).startsWith(QStringLiteral("&%1 ").arg(n + 1)) &&
                    tools.at(n).endsWith(title + QStringLiteral(".vxqd")))
            << tools.at(n).toStdString();
    }
    // A fourth, saved as its window closes: the menu shows it first.
    newproject(QStringLiteral("关闭工程"), QStringLiteral("演示清单计价"));
    EXPECT_EQ(recenttools().size(), 3);
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("关闭前是否保存[关闭工程]工程文件？")});
    ASSERT_FALSE(recenttools().isEmpty());
    EXPECT_TRUE(recenttools().first().endsWith(QStringLiteral("/关闭工程.vxqd"))) << recenttools().first().toStdString();
    EXPECT_EQ(recenttools().size(), 4);
    QMenu* file = main()->bars()->menu(QStringLiteral("popFile"));
    file->popup(main()->mapToGlobal(QPoint(10, 10)));
    shoot(file, QStringLiteral("63_recent_projects"));
    file->hide();
}

// 工程 → 打开 shows the program's file dialog: at the size it opens with,
// every column of its file list shows whole, caption and cells, and none
// lies past the list's right edge.
TEST_F(WindowCommandsRoad, TheFileDialogShowsItsColumnsWhole) {
    startwithnewproject(QStringLiteral("列宽"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("miFSave"));  // 列宽.vxqd in the dialog's folder
    const QString saved = session()->projectpath;
    ASSERT_TRUE(QFileInfo::exists(saved));
    common::setFileChooser(std::make_unique<app::FileChooserDialog>());
    const bool seen = whenmodal<QFileDialog>([&] { click(QStringLiteral("miFopenfile")); }, [&](QFileDialog* d) {
        auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view && view->isVisible()) << "the dialog does not list its files in detail";
        const QAbstractItemModel* list = view->model();
        int row = -1;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int r = 0; r < list->rowCount(view->rootIndex()); ++r)
                    if (list->index(r, 0, view->rootIndex()).data().toString().startsWith(QStringLiteral("列宽")))
                        row = r;
                return row >= 0;
            },
            5000));
        settle();
        QHeaderView* header = view->header();
        const QFontMetrics cells(view->font());
        const int room = view->viewport()->width();
        for (int c = 0; c < 4; ++c) {
            const QString caption = list->headerData(c, Qt::Horizontal).toString();
            SCOPED_TRACE(caption.toStdString());
            EXPECT_FALSE(header->isSectionHidden(c));
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), room);
        }
        const QString date = list->index(row, 3, view->rootIndex()).data().toString();
        EXPECT_FALSE(date.isEmpty());
        EXPECT_GT(header->sectionSize(3), cells.horizontalAdvance(date) + 2 * 3) << date.toStdString();
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        shoot(d, QStringLiteral("64_file_dialog_as_it_opens"));
    });
    common::setFileChooser(nullptr);
    EXPECT_TRUE(seen) << "打开 showed no file dialog";
}

// The status band tells of the grid the user sees: after a click, a move of
// the cursor by key, a switch of the upper tab by its caption, and a tab
// without a grid.
TEST_F(WindowCommandsRoad, TheStatusBandTellsOfTheGridShown) {
    startwithnewproject(QStringLiteral("状态"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 30}});
    ASSERT_EQ(ids.size(), 3);
    // The rows a grid shows below its headings.
    const auto rowsof = [&](const grid::GridData& g) {
        grid::GridView* shown = nullptr;
        for (int n = 0; n < 20 && !shown; ++n)
            if (window()->mstj(n) && window()->mstj(n)->grid() == &g) shown = window()->mstj(n);
        int rows = 0;
        for (int r = g.fixedRows(); shown && r < g.rowCount(); ++r)
            if (!shown->isRowHidden(r)) ++rows;
        return QStringLiteral("共%1行,").arg(rows);
    };
    grid::GridView* view = window()->mstj(1);
    const auto clickcell = [&](int row, int col) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->cellIndex(row, col)).center());
        settle();
    };
    clickcell(rowof(ids[1]), 8);
    EXPECT_EQ(band(), rowsof(sheet1()) + QStringLiteral("%1行,8列,合计:50").arg(rowof(ids[1])));
    // Down: the quota's row, its quantity.
    QTest::keyClick(view, Qt::Key_Down);
    settle();
    ASSERT_EQ(sheet1().currentRow(), rowof(ids[2]));
    const QString quota = rowsof(sheet1()) + QStringLiteral("%1行,8列,合计:%2").arg(rowof(ids[2])).arg(sheet1().text(rowof(ids[2]), 8));
    EXPECT_EQ(band(), quota);

    // 措施项目 by its caption: the band tells of the measure sheet.
    QTabBar* tabs = window()->sstab1(0)->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    settle();
    ASSERT_EQ(window()->sstab1(0)->currentIndex(), 2);
    const grid::GridData& measures = *session()->window.mstj(10);
    EXPECT_TRUE(band().startsWith(rowsof(measures) + QStringLiteral("%1行,").arg(measures.currentRow())))
        << band().toStdString();
    EXPECT_NE(rowsof(measures), rowsof(sheet1()));
    // 工程信息 shows the unit's page grid; 报表输出 no grid: no grid's
    // figures stay on the band.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    EXPECT_TRUE(band().startsWith(rowsof(*session()->window.mstj(0)))) << band().toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());
    settle();
    EXPECT_FALSE(band().startsWith(QStringLiteral("共"))) << band().toStdString();
    // Back on 分部分项: sheet 1 again, where its cursor stands.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    settle();
    EXPECT_EQ(band(), quota);
    shoot(main(), QStringLiteral("62_status_band_follows_the_sheet"));
}

// Figures, codes and units are shown whole: the sheet with a five-digit
// price and the bill's guide (清单指引), whose 基价 reach 22,000 (石材楼地面).
TEST_F(WindowCommandsRoad, FiguresAndCodesAreShownWhole) {
    startwithnewproject(QStringLiteral("宽度"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("011102001"), 120, {{QStringLiteral("A6-10"), 1.2}});
    ASSERT_EQ(ids.size(), 3);
    window()->sstab1(1)->setCurrentIndex(0);
    select(rowof(ids[1]), 2);
    grid::GridView& guide = *window()->mstj(2);
    const int stone = guide.grid()->findRow(QStringLiteral("A6-10"), guide.grid()->fixedRows(), 2);
    QStringList listed;
    for (int r = 0; r < guide.grid()->rowCount(); ++r)
        listed << guide.grid()->text(r, 2) + "|" + guide.grid()->text(r, 5);
    ASSERT_GE(stone, 0) << "A6-10 is not in the bill's guide: " << listed.join(' ').toStdString();
    EXPECT_GE(guide.grid()->displayText(stone, 5).toDouble(), 10000);
    EXPECT_EQ(cutcells(guide), QStringList());
    EXPECT_EQ(cutcells(*window()->mstj(1)), QStringList());
    shoot(window(), QStringLiteral("60_guide_figures_whole"));
}

// 自动统计钢筋制作子目 through its menu item says what it added or why it
// added nothing (自动根据主材生成子目, shown only in projects with marked
// materials, is tried on the power-line road).
TEST_F(WindowCommandsRoad, SteelFabricationSaysWhatItAddedOrWhyNothing) {
    startwithnewproject(QStringLiteral("生成"));
    if (HasFatalFailure()) return;
    struct Case {
        const char* tool;
        QString quota;  // typed under a new bill first, when not empty
        QString told;
        int added;      // quota items the run adds
    };
    const QList<Case> cases = {
        // A3-3 consumes no steel of the library's fabrication rules.
        {"miEgjjs", QStringLiteral("A3-3"),
         QStringLiteral("没有生成钢筋制作子目：本表的子目没有消耗钢筋制作规则中的钢筋材料（010101、010103）。"), 0},
        // A3-34 holds 螺纹钢 (010103): its fabrication item A3-21 comes.
        {"miEgjjs", QStringLiteral("A3-34"), QStringLiteral("已生成钢筋制作子目1条，放在[分部分项]表[挖一般土方]之下。"), 1},
        // Run again: the same item is brought up to date, none added.
        {"miEgjjs", QString(), QStringLiteral("已生成钢筋制作子目：新增0条，更新1条，放在[分部分项]表[挖一般土方]之下。"),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quota.toStdString() + " " + c.tool);
        if (!c.quota.isEmpty()) {
            ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 10, {{c.quota, 1}}).size(), 3);
        }
        const int items = text(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '子目'")).toInt();
        prompts().clear();
        click(QString::fromLatin1(c.tool));
        EXPECT_EQ(prompts().texts(), QStringList{c.told});
        EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '子目'")).toInt(), items + c.added);
    }
}

// 关联相关子目 of a cast-in-place column in the bill template: 确定 puts
// its formwork (A10-7) into the measure sheet's formwork heading.
TEST_F(WindowCommandsRoad, RelatedFormworkGoesIntoTheMeasureHeading) {
    startwithnewproject(QStringLiteral("模板"));
    if (HasFatalFailure()) return;
    app::installprogramdialogs();
    session()->rowengine.dialogs = sheet::defaultrowenginedialogs();
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010502001"), 10, {});
    ASSERT_EQ(ids.size(), 2);
    select(rowof(ids[1]), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 column = rowid(sheet1().currentRow());

    bool seen = false;
    QStringList others;  // the windows that came after it
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        auto* dialog = dynamic_cast<libraries::Frmglde*>(modal);
        if (!dialog || seen) {
            // The column's own conversions (子目换算) come after: kept as they are.
            others << modal->objectName();
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject(); else modal->hide();
            return;
        }
        seen = true;
        const std::vector<libraries::RelatedItem> rows = dialog->rows();
        EXPECT_EQ(rows.size(), 1u);
        if (!rows.empty()) {
            EXPECT_EQ(rows.front().code, QStringLiteral("A10-7"));
            EXPECT_TRUE(rows.front().ticked);
        }
        dialog->quantity()->setText(QStringLiteral("10"));
        dialog->okbutton()->click();
        if (dialog->isVisible()) dialog->reject();  // never stay in its loop
    });
    driver.start();
    prompts().clear();
    typeinto(rowof(column), 2, QStringLiteral("A3-5"));
    driver.stop();
    ASSERT_TRUE(seen) << "关联相关子目 did not open";
    EXPECT_FALSE(others.contains(QStringLiteral("Frmglde")));
    EXPECT_EQ(prompts().texts(), QStringList());
    // The formwork under the heading numbered 1, its quantity from the
    // column's: 10 m3 × 10 m2 a m3 in 100m2.
    const QString formwork = text(QStringLiteral("SELECT id FROM tjb WHERE deh = 'A10-7' AND bg = 10"));
    ASSERT_FALSE(formwork.isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT p.mc || '|' || p.zj FROM tjb p JOIN tjb t ON t.dwxs = p.id WHERE t.id = ?"),
                   {formwork}),
              QStringLiteral("混凝土模板及支架|1"));
    EXPECT_EQ(text(QStringLiteral("SELECT tz FROM tjb WHERE id = ?"), {formwork}), QString::number(column));
    EXPECT_DOUBLE_EQ(session()->projectdb->scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {formwork}).toDouble(),
                     1.0);
}

// Closing one project window asks about that project, not about leaving
// the program; after 否 the band no longer says the project was saved.
TEST_F(WindowCommandsRoad, ClosingAWindowAsksAboutItsProjectAndTheBandForgetsTheSave) {
    startwithnewproject(QStringLiteral("关闭"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 3, {{QStringLiteral("A1-1"), 3}});
    ASSERT_EQ(ids.size(), 3);
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(band(), QStringLiteral("已成功保存[关闭]文件"));
    typeinto(rowof(ids[2]), 8, QStringLiteral("4"));
    prompts().clear();
    prompts().answer(ui::Answer::No);
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("关闭前是否保存[关闭]工程文件？")});
    ASSERT_FALSE(session());
    EXPECT_FALSE(band().contains(QStringLiteral("已成功保存"))) << band().toStdString();
    EXPECT_EQ(band(), QStringLiteral("未保存[关闭]工程文件的修改，已备份到备份文件夹"));
}

// The window of a new project: one row of tab captions over the sheet; the
// status band's sum follows an edit of the selected cell at once; the
// bill's guide (清单指引) shows its quotas' 基价 in money.
TEST_F(WindowCommandsRoad, TheNewProjectsWindowSaysWhatIsTrue) {
    startwithnewproject(QStringLiteral("窗口"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 50, {{QStringLiteral("A1-5"), 50}});
    ASSERT_EQ(ids.size(), 3);

    // No band repeats the captions of the upper tabs.
    QTabWidget* upper = window()->sstab1(0);
    QStringList captions;
    for (int i = 0; i < upper->count(); ++i)
        if (upper->isTabVisible(i)) captions << upper->tabText(i);
    ASSERT_TRUE(captions.contains(QStringLiteral("分部分项")));
    EXPECT_TRUE(upper->tabBar()->isVisible());
    QStringList repeated;
    for (QToolBar* bar : window()->findChildren<QToolBar*>())
        if (bar->isVisible())
            for (QAction* a : bar->actions())
                if (a->isVisible() && captions.contains(a->text())) repeated << a->text();
    EXPECT_EQ(repeated, QStringList());

    // 合计 of the bill's quantity, then the quantity typed anew.
    const int bill = rowof(ids[1]);
    select(bill, 8);
    sheet1().userMouseUp(bill, 8, Qt::LeftButton);
    settle();
    EXPECT_TRUE(band().endsWith(QStringLiteral("合计:50"))) << band().toStdString();
    typeinto(bill, 8, QStringLiteral("60"));
    select(bill, 8);
    EXPECT_TRUE(band().endsWith(QStringLiteral("合计:60"))) << band().toStdString();

    // The guide of the selected bill, in the library pane.
    window()->sstab1(1)->setCurrentIndex(0);
    select(bill, 2);
    const grid::GridData& guide = *window()->mstj(2)->grid();
    const int a15 = guide.findRow(QStringLiteral("A1-5"), guide.fixedRows(), 2);
    ASSERT_GE(a15, 0) << "A1-5 is not in the bill's guide";
    EXPECT_EQ(guide.displayText(a15, 5), QStringLiteral("4601.90"));  // 4601.9 in the library
    const QRegularExpression money(QStringLiteral("^[0-9]+\\.[0-9]{2}$"));
    for (int r = guide.fixedRows(); r < guide.rowCount(); ++r)
        if (!guide.text(r, 5).isEmpty()) {
            EXPECT_TRUE(money.match(guide.displayText(r, 5)).hasMatch()) << guide.displayText(r, 5).toStdString();
        }
    shoot(main(), QStringLiteral("53_one_row_of_tabs"));

    // 汇总计算, then 费用汇总: every amount with its cents.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEzjs"));
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    const grid::GridData& summary = *window()->mstj(13)->grid();
    ASSERT_GT(summary.rowCount(), summary.fixedRows());
    for (int r = summary.fixedRows(); r < summary.rowCount(); ++r)
        EXPECT_TRUE(money.match(summary.displayText(r, 6)).hasMatch()) << summary.displayText(r, 6).toStdString();
    shoot(main(), QStringLiteral("54_fee_summary_after_recalculation"));
}

}  // namespace
}  // namespace gj::test
