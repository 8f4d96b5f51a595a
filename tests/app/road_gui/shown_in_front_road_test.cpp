// Every command comes to the front and shows what it made, on projects the
// quick wizard makes: the period project of 进度管理 › 工期修改 in front of
// the progress window, priced as the project prices its items; a project
// opened again brought forward.
#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QXYSeries>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTreeWidget>

#include "demo_estimate.h"
#include "libraries/forms/fee_dialogs.h"
#include "libraries/forms/frmqdk.h"
#include "libraries/bill_library_window.h"
#include "libraries/forms/maintenance_windows.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "tools/forms/frmjdgl.h"

namespace gj::test {
namespace {

class ShownInFrontRoad : public DemoEstimate {
protected:
    void TearDown() override {
        common::setFileChooser(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<tools::Frmjdgl*>(w)) delete w;
        DemoEstimate::TearDown();
    }
    tools::Frmjdgl* progresswindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<tools::Frmjdgl*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    // The road to a plan: a bill of 200 m3 (010103001) with A1-25 and A1-27
    // under it, 汇总计算 and 保存; 进度管理 makes a progress file of two
    // months for it, the first holding the bill's 100 and A1-27's 1 (100
    // m3) and nothing of A1-25.
    qint64 bill = 0, a125 = 0, a127 = 0;
    QString project;
    void plannedestimate() {
        startwithnewproject(QStringLiteral("进度工程"));
        if (HasFatalFailure()) return;
        const QList<qint64> ids = typebillwithquotas(QStringLiteral("010103001"), 200,
                                                     {{QStringLiteral("A1-25"), 200}, {QStringLiteral("A1-27"), 200}});
        ASSERT_EQ(ids.size(), 4);
        bill = ids[1];
        a125 = ids[2];
        a127 = ids[3];
        click(QStringLiteral("miEzjs"));
        (void)savedfile();
        project = session()->projectpath;

        click(QStringLiteral("miFjdgl"));
        tools::Frmjdgl* w = progresswindow();
        ASSERT_TRUE(w) << "no progress window";
        common::setFileChooser(std::make_unique<OneFile>(project));
        ASSERT_TRUE(whenmodal<tools::Frmnewjd>([&] { w->button(QStringLiteral("新建进度管理(&N)"))->click(); },
                                               [](tools::Frmnewjd* d) {
                                                   d->count()->setText(QStringLiteral("2"));
                                                   d->date()->setText(QStringLiteral("2025年3月1日"));
                                                   d->accept();
                                               }));
        w->selectnode(w->tree()->topLevelItem(0)->child(0));
        w->option(1)->click();
        const int col = 12;
        for (const auto& [id, typed] : {std::pair{bill, "100"}, std::pair{a127, "1"}}) {
            const int r = w->grid().findRow(QString::number(id), 1, 3);
            ASSERT_GT(r, 0) << id;
            w->grid().setCurrentCell(r, col);
            ASSERT_TRUE(w->grid().editCell(r, col, QString::fromLatin1(typed))) << id;
        }
    }
    // The row of sheet 1 of the project window in front, by its code.
    int coderow(const QString& code) { return sheet1().findRow(code, sheet1().fixedRows(), 2); }
};

// On the plan (plannedestimate), 工期修改 on the first month opens its
// project in front of the progress window, and there A1-25 at 0
// keeps the unit price the project gives it (管理费 and 利润 included), its
// 计算式 empty beside its 0; A1-27 shows its 1.
TEST_F(ShownInFrontRoad, APeriodsProjectComesToTheFrontPricedAsTheProjectPricesItsItems) {
    plannedestimate();
    if (HasFatalFailure()) return;
    tools::Frmjdgl* w = progresswindow();
    QTreeWidgetItem* month = w->tree()->topLevelItem(0)->child(0);
    const double price125 = field(a125, "dj"), price127 = field(a127, "dj");
    const double fee125 = field(a125, "glf"), profit125 = field(a125, "lr");
    ASSERT_GT(fee125, 0);
    ASSERT_GT(profit125, 0);
    ASSERT_FALSE(text(QStringLiteral("SELECT jsgs FROM tjb WHERE id = %1").arg(a125)).isEmpty());
    w->selectnode(month);
    ASSERT_TRUE(w->isMaximized());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    prompts().clear();
    w->button(QStringLiteral("工期修改"))->click();
    settle();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    // The period's project is the window in front.
    const QString periodfile = QFileInfo(project).absolutePath() + QLatin1Char('/') + month->text(0) + QStringLiteral(".vxqd");
    ASSERT_TRUE(session() && session()->projectpath == periodfile) << (session() ? session()->projectpath.toStdString() : "");
    EXPECT_EQ(QApplication::activeWindow(), main()) << "the progress window stays in front";
    EXPECT_TRUE(w->isMinimized());
    QMdiSubWindow* front = main()->mdiArea()->activeSubWindow();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->windowTitle(), periodfile);

    // Its sheet as the window shows it.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    grid::GridData& g = sheet1();
    const int r125 = coderow(QStringLiteral("A1-25")), r127 = coderow(QStringLiteral("A1-27"));
    ASSERT_GT(r125, 0);
    ASSERT_GT(r127, 0);
    const int djcol = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'dj'")));
    EXPECT_EQ(num::val(g.text(r125, 8)), 0);
    EXPECT_EQ(g.text(r125, 7), QString()) << "计算式 beside 0";
    EXPECT_EQ(num::val(g.text(r125, djcol)), price125) << "综合单价 of A1-25 at 0";
    EXPECT_DOUBLE_EQ(field(a125, "glf"), fee125);
    EXPECT_DOUBLE_EQ(field(a125, "lr"), profit125);
    EXPECT_DOUBLE_EQ(field(a125, "hj"), 0);
    EXPECT_EQ(num::val(g.text(r127, 8)), 1);
    EXPECT_EQ(num::val(g.text(r127, djcol)), price127);
    EXPECT_DOUBLE_EQ(field(a127, "hj"), num::roundHalfAway(price127, 2));
}

// Two projects open, the first one's window minimised: 打开 of its file
// brings that window forward, restored and in front, and the status band
// says it was open already; nothing else opens.
TEST_F(ShownInFrontRoad, AProjectOpenedAgainComesToTheFront) {
    startwithnewproject(QStringLiteral("甲工程"));
    if (HasFatalFailure()) return;
    (void)savedfile();
    const QString first = session()->projectpath;
    newproject(QStringLiteral("乙工程"));
    ASSERT_NE(session()->projectpath, first);
    QMdiSubWindow* firstwindow = nullptr;
    for (QMdiSubWindow* sub : main()->mdiArea()->subWindowList())
        if (sub->windowTitle() == first) firstwindow = sub;
    ASSERT_TRUE(firstwindow);
    firstwindow->showMinimized();
    settle();
    activate(QStringLiteral("乙工程"));
    ASSERT_NE(main()->mdiArea()->activeSubWindow(), firstwindow);
    const int windows = main()->mdiArea()->subWindowList().size();

    common::setFileChooser(std::make_unique<OneFile>(first));
    click(QStringLiteral("miFopenfile"));
    EXPECT_EQ(main()->mdiArea()->subWindowList().size(), windows);
    EXPECT_EQ(main()->mdiArea()->activeSubWindow(), firstwindow);
    EXPECT_FALSE(firstwindow->isMinimized());
    EXPECT_EQ(session()->projectpath, first);
    EXPECT_EQ(main()->bars()->label(QStringLiteral("text"))->text(), app::kProjectAlreadyOpen.arg(first));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// On the plan, 工期计算 of both months and 5000 收款 typed for the second:
// 导出图表 writes the chart as the window shows it (its value axis, its
// month labels, its legend's names), where the picture held the lines
// alone; 收款, of one point, is drawn as a point.
TEST_F(ShownInFrontRoad, TheExportedChartIsTheChartTheWindowShows) {
    plannedestimate();
    if (HasFatalFailure()) return;
    tools::Frmjdgl* w = progresswindow();
    for (int m : {0, 1}) {
        w->selectnode(w->tree()->topLevelItem(0)->child(m));
        w->button(QStringLiteral("工期计算"))->click();
    }
    QLineEdit* paid = w->box(QStringLiteral("fk"));
    paid->setText(QStringLiteral("5000"));
    emit paid->textEdited(paid->text());
    w->tabs()->setCurrentIndex(2);
    settle();
    QChart* chart = w->chartview()->chart();
    QXYSeries* received = nullptr;
    for (QAbstractSeries* series : chart->series())
        if (series->name() == QStringLiteral("收款")) received = qobject_cast<QXYSeries*>(series);
    ASSERT_TRUE(received);
    ASSERT_EQ(received->count(), 1);
    EXPECT_TRUE(received->pointsVisible()) << "one point drawn as a line: nothing shows";

    const QString file = programFolder() + QStringLiteral("/进度图表.bmp");
    QFile::remove(file);
    w->button(QStringLiteral("导出图表"))->click();
    settle();
    const QImage written(file);
    ASSERT_FALSE(written.isNull());
    const QImage shown = w->chartview()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), shown.size());
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == shown) << "the picture is not the chart shown";
    if (const QString dir = qEnvironmentVariable("GUJIA_GALLERY"); !dir.isEmpty()) written.save(dir + QStringLiteral("/progress_chart_exported.png"));
}

// The report tab of a bill project shows 措施项目清单计价表; 标底/投标 (the
// pricing-mode choice) switches to 招标 and back: the tree is rebuilt each
// time, and the viewer shows the report it highlights, where it kept the
// report shown before under another's name.
TEST_F(ShownInFrontRoad, AfterAPricingModeSwitchTheViewerShowsTheHighlightedReport) {
    startwithnewproject(QStringLiteral("计价方式"));
    if (HasFatalFailure()) return;
    const int mode = session()->pricingmode;
    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    QTreeWidget* tree = window()->tree1(6);
    const auto found = tree->findItems(QStringLiteral("措施项目清单计价表"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    settle();
    ASSERT_EQ(window()->report().name, QStringLiteral("措施项目清单计价表"));
    for (int to : {0, mode - 1}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(whenmodal<libraries::Frmjjlb>([&] { click(QStringLiteral("miEbd")); },
                                                  [to](libraries::Frmjjlb* d) {
                                                      d->option(to)->click();
                                                      d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
                                                  }));
        settle();
        ASSERT_EQ(session()->pricingmode, to + 1);
        ASSERT_TRUE(tree->currentItem());
        EXPECT_EQ(window()->report().name, tree->currentItem()->text(0));
        EXPECT_EQ(window()->grprintviewer1()->property("tag").toString(), window()->report().viewertag);
    }
}

// 清单库维护: a bill's guide quotas list their labour, material and machine
// prices in yuan with their cents ("1932.00"), as every price of the
// program shows, where they printed "0" and "1932".
TEST_F(ShownInFrontRoad, TheBillLibrarysQuotaListShowsItsPricesAsMoney) {
    startwithnewproject(QStringLiteral("清单库"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("midqdk"));
    libraries::Frmqdk* qdk = libraries::billlibrarywindow();
    ASSERT_TRUE(qdk);
    QAbstractItemModel* chapters = qdk->tree1()->model();
    ASSERT_GT(chapters->rowCount(), 0);
    const auto pick = [&](int grid, int row) {
        grid::GridView* view = qdk->msjg(grid);
        view->setCurrentIndex(view->cellIndex(row, 1));
        settle();
    };
    const grid::GridData& quotas = qdk->engine().msjg(3);
    // The first chapter whose first bill has guide quotas, clicked as the user
    // looks for one.
    QModelIndexList pending{chapters->index(0, 0)};
    for (int r = 1; r < chapters->rowCount(); ++r) pending << chapters->index(r, 0);
    while (!pending.isEmpty() && quotas.rowCount() <= quotas.fixedRows()) {
        const QModelIndex chapter = pending.takeFirst();
        for (int r = 0; r < chapters->rowCount(chapter); ++r) pending << chapters->index(r, 0, chapter);
        qdk->tree1()->scrollTo(chapter);
        QTest::mouseClick(qdk->tree1()->viewport(), Qt::LeftButton, {}, qdk->tree1()->visualRect(chapter).center());
        settle();
        const grid::GridData& bills = qdk->engine().msjg(0);
        for (int b = bills.fixedRows(); b < bills.rowCount() && quotas.rowCount() <= quotas.fixedRows(); ++b) {
            pick(0, b);
            const grid::GridData& contents = qdk->engine().msjg(1);
            for (int c = contents.fixedRows(); c < contents.rowCount() && quotas.rowCount() <= quotas.fixedRows(); ++c) {
                pick(1, c);
                const grid::GridData& guides = qdk->engine().msjg(2);
                for (int g = guides.fixedRows(); g < guides.rowCount() && quotas.rowCount() <= quotas.fixedRows(); ++g)
                    pick(2, g);
            }
        }
    }
    ASSERT_GT(quotas.rowCount(), quotas.fixedRows()) << "no bill with guide quotas";
    const QRegularExpression money(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    int figures = 0;
    for (int r = quotas.fixedRows(); r < quotas.rowCount(); ++r)
        for (int c = 4; c <= 6; ++c) {
            if (quotas.text(r, c).isEmpty()) continue;
            ++figures;
            EXPECT_TRUE(money.match(quotas.displayText(r, c)).hasMatch())
                << quotas.text(r, 1).toStdString() << " " << quotas.text(0, c).toStdString() << ": "
                << quotas.displayText(r, c).toStdString();
        }
    EXPECT_GT(figures, 0);
    qdk->close();
    settle();
}

// 工料机汇总's 运杂费 on the quota budget (the template prices its materials
// by 定额价加运杂费及采保费): a material added to 运杂费计算 by its code
// shows the name and unit the price list gives it, as 工料机汇总 shows them,
// where the row kept both blank; the file keeps them.
TEST_F(ShownInFrontRoad, AMaterialTypedIntoTheFreightCalculatorShowsItsNameAndUnit) {
    quotabudget(QStringLiteral("运杂费"));
    if (HasFatalFailure()) return;
    quota(1, top, "A6-1", 100);
    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    const QString cement = text(QStringLiteral("SELECT cjid FROM cjb WHERE mc = '水泥' ORDER BY cjid"));
    ASSERT_FALSE(cement.isEmpty());
    const QString name = text(QStringLiteral("SELECT mc FROM cjb WHERE cjid = '%1'").arg(cement));
    const QString unitname = text(QStringLiteral("SELECT dw FROM cjb WHERE cjid = '%1'").arg(cement));
    auto* button = window()->findChild<QPushButton*>(QStringLiteral("Command1(33)"));
    ASSERT_TRUE(button && button->isVisible() && button->text() == QStringLiteral("运杂费"));
    QStringList shown;
    bool seen = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QStringLiteral("Frmyfjs") || seen) return;
        seen = true;
        auto* add = d->findChild<QToolBar*>(QStringLiteral("ActiveBar21(0)"))->findChild<QAction*>(QStringLiteral("butadd"));
        add->trigger();
        auto* view = d->findChild<grid::GridView*>(QStringLiteral("mstj(0)"));
        grid::GridData* g = view->grid();
        const int r = g->currentRow();
        view->setCurrentIndex(view->cellIndex(r, 1));
        view->edit(view->cellIndex(r, 1));
        QApplication::processEvents();
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        if (!editor) return d->reject();
        editor->setText(cement);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        shown = QStringList{g->text(r, 1), g->text(r, 2), g->text(r, 3)};
        d->reject();
    });
    t.start();
    button->click();
    t.stop();
    settle();
    ASSERT_TRUE(seen) << "运杂费计算 did not come up";
    EXPECT_EQ(shown, (QStringList{cement, name, unitname}));
    EXPECT_EQ(text(QStringLiteral("SELECT mc || '|' || dw FROM yfjs WHERE cjid = '%1'").arg(cement)),
              name + QLatin1Char('|') + unitname);
}

// The substation (a copy of 变电预算模板 opened with 打开): its other-costs
// tab shows the side bar its template sets out, 其他费用 first and only the
// tools the template shows (其他措施, 其他项目 and 规费 hidden), from the
// first opening, where the bar kept the program's own six captions until
// the project was opened again.
TEST_F(ShownInFrontRoad, TheSubstationsSideBarFollowsItsTemplate) {
    startwithoutproject();
    if (HasFatalFailure()) return;
    opentemplatecopy(QStringLiteral("变电预算模板"), tempDir() + QStringLiteral("/演示变电站.vxqd"));
    if (HasFatalFailure()) return;
    showatroadsize();
    // The template's own setting.
    const QStringList setting = text(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '其他项目'")).split(QLatin1Char('|'));
    ASSERT_EQ(setting.size(), 2);
    const QStringList captions = setting[0].split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    const QStringList visible = setting[1].split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    ASSERT_EQ(captions.size(), 6);
    ASSERT_EQ(captions.first(), QStringLiteral("其他费用"));
    QTabWidget* upper = window()->sstab1(0);
    upper->setCurrentIndex(3);
    settle();
    EXPECT_EQ(upper->tabText(3), QStringLiteral("其他费用"));
    QStringList shown, expected;
    for (QAction* a : window()->abar1(1)->actions())
        if (a->isVisible()) shown << a->text();
    for (int i = 0; i < 6; ++i)
        if (visible.value(i) == QStringLiteral("True")) expected << captions[i];
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(expected.size(), 3);
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
        main()->grab().save(gallery + QStringLiteral("/substation_other_costs.png"));
}

}  // namespace
}  // namespace gj::test
