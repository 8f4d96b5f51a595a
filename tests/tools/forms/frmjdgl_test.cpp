// The progress window and the item-period dialog as a user works them, on a
// small priced project made with the program's own code entry: a new
// progress file gets its periods through 工期划分, quantities are typed into
// the grid, a period's cost is worked out, a period renamed, the chart drawn
// and exported; items are given a period and restored. With
// GUJIA_GALLERY=DIR the window is also saved as pictures.
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QXYSeries>

#include "../progress/priced_project.h"
#include "calc/rollup.h"
#include "platform/files/program_folder.h"
#include "support/modal_dialog.h"
#include "support/cut_cells.h"
#include "support/one_file.h"
#include "tools/forms/frmgq.h"
#include "tools/forms/frmjdgl.h"
#include "tools/progress/item_periods.h"
#include "tools/progress/progress_file.h"

namespace gj::test {
namespace {

class FrmjdglRoad : public PricedProject {
protected:
    QString home;
    QStringList opened;
    std::unique_ptr<tools::Frmjdgl> w;

    void SetUp() override {
        PricedProject::SetUp();
        if (HasFatalFailure()) return;
        home = programFolder();
        files::ProgramFolder::install(dataBuild());
        QDir(home).mkpath(QStringLiteral("我的工程文件"));
        tools::ProgressPorts ports;
        ports.opendocument = [this](const QString& p) {
            opened << p;
            return true;
        };
        ports.openproject = [this](const QString& p) {
            opened << p;
            return true;
        };
        w = std::make_unique<tools::Frmjdgl>(home, ports);
        w->show();
    }
    void TearDown() override {
        w.reset();
        common::setFileChooser(nullptr);
        PricedProject::TearDown();
    }
    QTreeWidgetItem* node(int i) { return w->tree()->topLevelItem(0)->child(i); }
    int gridrowof(qint64 id) { return w->grid().findRow(QString::number(id), 1, 3); }
};

TEST_F(FrmjdglRoad, ANewUserPlansAPricedProject) {
    const double total = tools::projecttotals(d()).total;
    ASSERT_GT(total, 0);
    const QString project = saved(home + QStringLiteral("/我的工程文件"));
    common::setFileChooser(std::make_unique<OneFile>(project));

    // At first only 新建, 打开 and "..." can be used.
    for (const char* c : {"工期划分", "工期计算", "工期修改", "工期调整", "导出图表"})
        EXPECT_FALSE(w->button(QString::fromUtf8(c))->isEnabled()) << c;
    EXPECT_TRUE(w->button(QStringLiteral("新建进度管理(&N)"))->isEnabled());

    // 新建 presses 工期划分 itself; its checks keep the dialog open.
    const bool shown = whenmodal<tools::Frmnewjd>([&] { w->button(QStringLiteral("新建进度管理(&N)"))->click(); },
                                                  [&](tools::Frmnewjd* dlg) {
                                                      dlg->count()->clear();
                                                      dlg->accept();
                                                      dlg->count()->setText(QStringLiteral("三"));
                                                      dlg->accept();
                                                      dlg->date()->clear();
                                                      dlg->accept();
                                                      EXPECT_TRUE(dlg->isVisible());
                                                      dlg->count()->setText(QStringLiteral("3"));
                                                      dlg->date()->setText(QStringLiteral("2024年11月1日"));
                                                      dlg->unit()->setCurrentText(QStringLiteral("月"));
                                                      dlg->accept();
                                                  });
    ASSERT_TRUE(shown);
    EXPECT_EQ(prompts().texts(), (QStringList{"工期划分(阶段数)不能为空！", "工期划分只能输入数字！", "开工日期不能为空！"}));
    const QString file = home + QStringLiteral("/我的工程文件/演示工程.vxjd");
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(w->filebox()->text(), project);
    EXPECT_EQ(tools::progressproject(*w->progress()), project);
    ASSERT_EQ(w->tree()->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(node(0)->text(0), QStringLiteral("24年11月"));
    EXPECT_EQ(node(2)->text(0), QStringLiteral("25年1月"));
    EXPECT_FALSE(w->button(QStringLiteral("工期划分"))->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("导出图表"))->isEnabled());

    // 按章节调整: the rows of level below 2, with a column per period.
    EXPECT_EQ(w->grid().colCount(), 12 + 3);
    const int level01 = d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lbid < 2")).toInt();
    const int all = d().scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt();
    EXPECT_EQ(w->grid().rowCount(), 1 + level01);
    EXPECT_EQ(w->grid().text(0, 9), QStringLiteral("名称"));
    EXPECT_EQ(w->grid().text(0, 12), QStringLiteral("24年11月"));

    // A period shows its column alone and enables its buttons.
    w->selectnode(node(0));
    EXPECT_TRUE(w->button(QStringLiteral("工期计算"))->isEnabled());
    EXPECT_FALSE(w->grid().isColHidden(12));
    EXPECT_TRUE(w->grid().isColHidden(13));
    EXPECT_EQ(w->box(QStringLiteral("zj"))->text(), num::format(total, QStringLiteral("0.00")));

    // 工期调整 on the second period, through the dialog's 确定: an empty
    // factor is refused; 0.6 of the selected bill's quantity; then 0.5 of
    // every row's, except the bill, whose periods would then hold more than
    // its total, and the top row.
    w->selectnode(node(1));
    w->option(1)->click();
    EXPECT_EQ(w->grid().rowCount(), 1 + all);
    const auto adjust = [&](const QString& factor, bool selected) {
        return whenmodal<tools::Frmjdtz>([&] { w->button(QStringLiteral("工期调整"))->click(); },
                                         [&](tools::Frmjdtz* dlg) {
                                             EXPECT_EQ(dlg->windowTitle(), QStringLiteral("进度工程量调整"));
                                             dlg->factor()->setText(factor);
                                             if (selected) dlg->selectedrows()->click();
                                             for (QPushButton* b : dlg->findChildren<QPushButton*>())
                                                 if (b->text() == QStringLiteral("确定")) b->click();
                                             EXPECT_FALSE(dlg->isVisible()) << "确定 hides the dialog";
                                         });
    };
    const auto period2 = [&](qint64 id) {
        return w->progress()->scalar(QStringLiteral("SELECT \"24年12月\" FROM tjb WHERE id = ?"), {id}).toDouble();
    };
    const auto quantity = [&](qint64 id) { return num::val(w->grid().text(gridrowof(id), 11)); };
    prompts().clear();
    ASSERT_TRUE(adjust(QString(), false));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("请输入调整系数!")});
    for (qint64 id : {kBill, kItem, kBill2, kItem2}) EXPECT_EQ(period2(id), 0) << id;
    w->grid().setCurrentCell(gridrowof(kBill), 13);
    ASSERT_TRUE(adjust(QStringLiteral("0.6"), true));
    EXPECT_DOUBLE_EQ(period2(kBill), 0.6 * quantity(kBill));
    EXPECT_EQ(w->grid().text(gridrowof(kBill), 13), num::plainText(0.6 * quantity(kBill)));
    for (qint64 id : {kItem, kBill2, kItem2}) EXPECT_EQ(period2(id), 0) << id;
    ASSERT_TRUE(adjust(QStringLiteral("0.5"), false));
    EXPECT_DOUBLE_EQ(period2(kBill), 0.6 * quantity(kBill));
    for (qint64 id : {kItem, kBill2, kItem2}) {
        EXPECT_DOUBLE_EQ(period2(id), 0.5 * quantity(id)) << id;
        EXPECT_EQ(w->grid().text(gridrowof(id), 13), num::plainText(0.5 * quantity(id))) << id;
    }
    EXPECT_EQ(period2(kTop), 0);
    w->selectnode(node(0));

    // Every quantity of the project typed into the first period, items too.
    w->option(1)->click();
    EXPECT_EQ(w->grid().rowCount(), 1 + all);
    for (qint64 id : {kTop, kBill, kItem, kBill2, kItem2}) EXPECT_GT(gridrowof(id), 0) << id;
    // Rows coloured and outlined by kind; 编码 and 工程量 have colours of their
    // own on the rows without one.
    EXPECT_EQ(w->grid().backColor(gridrowof(kBill), 9), QColor(240, 248, 255));
    EXPECT_EQ(w->grid().backColor(gridrowof(kTop), 9), QColor(255, 255, 200));
    EXPECT_FALSE(w->grid().backColor(gridrowof(kItem), 9).isValid());
    EXPECT_EQ(w->grid().outlineLevel(gridrowof(kItem)), 3);
    EXPECT_EQ(w->grid().backColor(gridrowof(kItem), 11), QColor(0xE1, 0xFF, 0xFF));
    for (int r = 1; r < w->grid().rowCount(); ++r) {
        w->grid().setCurrentCell(r, 12);
        ASSERT_TRUE(w->grid().editCell(r, 12, w->grid().text(r, 11))) << r;
    }
    // The name column cannot be edited.
    w->grid().setCurrentCell(gridrowof(kBill), 9);
    EXPECT_FALSE(w->grid().editCell(gridrowof(kBill), 9, QStringLiteral("x")));
    // A text that is no number is not kept.
    w->grid().setCurrentCell(gridrowof(kBill), 12);
    w->grid().editCell(gridrowof(kBill), 12, QStringLiteral("abc"));
    EXPECT_EQ(w->grid().text(gridrowof(kBill), 12), QStringLiteral("100"));

    w->button(QStringLiteral("工期计算"))->click();
    EXPECT_NEAR(num::val(w->box(QStringLiteral("gq"))->text()), total, 0.005);
    EXPECT_EQ(w->box(QStringLiteral("bf"))->text(),
              num::format(num::val(w->box(QStringLiteral("gq"))->text()) * 100 / num::val(w->box(QStringLiteral("jd"))->text()),
                          QStringLiteral("0.00")));

    // 已收款 typed: 应收款 follows.
    w->box(QStringLiteral("fk"))->setText(QStringLiteral("100"));
    emit w->box(QStringLiteral("fk"))->textEdited(QStringLiteral("100"));
    EXPECT_EQ(w->box(QStringLiteral("sk"))->text(),
              num::format(num::val(w->box(QStringLiteral("gq"))->text()) - 100, QStringLiteral("0.00")));
    EXPECT_EQ(num::format(num::val(tools::periodfield(*w->progress(), QStringLiteral("24年11月"), QStringLiteral("sk"))
                                       .value_or(QString())),
                          QStringLiteral("0.00")),
              w->box(QStringLiteral("sk"))->text());

    // Renamed in the name box: node, column and quantities follow.
    w->box(QStringLiteral("mc"))->setText(QStringLiteral("基础阶段"));
    emit w->box(QStringLiteral("mc"))->editingFinished();
    EXPECT_EQ(node(0)->text(0), QStringLiteral("基础阶段"));
    EXPECT_EQ(w->grid().text(0, 12), QStringLiteral("基础阶段"));
    w->option(1)->click();
    EXPECT_EQ(w->grid().text(gridrowof(kBill), 12), QStringLiteral("100"));

    // With GUJIA_GALLERY=DIR the grid and the chart are saved as pictures.
    const QString gallery = qEnvironmentVariable("GUJIA_GALLERY");
    if (!gallery.isEmpty()) {
        w->resize(1200, 700);
        w->tabs()->setCurrentIndex(1);
        QTest::qWait(50);
        w->grab().save(gallery + QStringLiteral("/frmjdgl_grid.png"));
    }

    // The chart: tab 2 draws the running totals; export writes the picture.
    w->tabs()->setCurrentIndex(2);
    QChart* chart = w->chartview()->chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->series().size(), 4);
    EXPECT_EQ(chart->series()[0]->name(), QStringLiteral("计划"));
    auto* actual = qobject_cast<QXYSeries*>(chart->series()[1]);
    ASSERT_NE(actual, nullptr);
    ASSERT_EQ(actual->count(), 3);  // carried over after the first period
    EXPECT_NEAR(actual->at(0).y(), total, 0.005);
    if (!gallery.isEmpty()) {
        QTest::qWait(50);
        w->grab().save(gallery + QStringLiteral("/frmjdgl_chart.png"));
    }
    w->option(3)->click();
    EXPECT_EQ(w->chartview()->chart()->series().size(), 5);
    w->charttype()->setCurrentText(QStringLiteral("0-3D柱形图"));
    EXPECT_EQ(w->chartview()->chart()->series().size(), 1);  // one bar series of five sets
    w->button(QStringLiteral("导出图表"))->click();
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/进度图表.bmp")).size() > 0);
    EXPECT_EQ(opened, QStringList{home + QStringLiteral("/进度图表.bmp")});

    // 工期修改 leaves the period's project for a window; an existing one is
    // replaced only when the user agrees.
    w->selectnode(node(0));
    w->button(QStringLiteral("工期修改"))->click();
    const QString periodfile = home + QStringLiteral("/我的工程文件/基础阶段.vxqd");
    EXPECT_TRUE(QFileInfo(periodfile).isFile());
    EXPECT_EQ(opened.last(), periodfile);
    prompts().clear();
    prompts().answer(ui::Answer::No);
    w->button(QStringLiteral("工期修改"))->click();
    EXPECT_EQ(opened.size(), 2);

    // Opened again from the file: tree, file box and grid come back.
    common::setFileChooser(std::make_unique<OneFile>(file));
    w->button(QStringLiteral("打开进度管理(&O)"))->click();
    EXPECT_EQ(w->filebox()->text(), project);
    EXPECT_EQ(w->tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("基础阶段"));
    EXPECT_EQ(w->tree()->topLevelItem(0)->text(0), QStringLiteral("演示工程"));

    // Bills with codes of twelve digits: every code and quantity of the
    // grid shows whole.
    w->progress()->execute(QStringLiteral("UPDATE tjb SET deh = '010101003' || substr('00' || id, -3) WHERE lb = '清单'"));
    w->selectnode(node(0));
    w->option(1)->click();
    int longcodes = 0;
    for (int r = 1; r < w->grid().rowCount(); ++r)
        for (int c = 0; c < w->grid().colCount(); ++c)
            if (!w->grid().isColHidden(c) && w->grid().text(r, c).startsWith(QStringLiteral("010101003"))) ++longcodes;
    ASSERT_EQ(longcodes, 2);
    // On the tab that shows the grid, as the user looks at it.
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(w->gridview())) tabs->setCurrentIndex(i);
    QApplication::processEvents();
    EXPECT_EQ(cutcells(*w->gridview()), QStringList());
}

// A period costs what the quantities it holds cost, whatever its headings
// hold: the user types the quantities of the bills and items only (the top
// row 工程 is left empty in one period, 0 in another, 3 in the third), and
// 工期计算 gives the whole project for the period that holds everything,
// and two halves that add up to it. A heading left at 0 in the period's
// copy would take the unit's labour, and every fee worked from it, away.
TEST_F(FrmjdglRoad, APeriodCostsWhatItsQuantitiesCostWhateverTheHeadingsHold) {
    const double total = tools::projecttotals(d()).total;
    ASSERT_GT(total, 0);
    // The project's labour carries fees of its own: without it the total
    // is less.
    ASSERT_GT(d().scalar(QStringLiteral("SELECT sum(rgf * gcl) FROM tjb WHERE lb = '工程' AND lbid = 0")).toDouble(), 0);
    const QString project = saved(home + QStringLiteral("/我的工程文件"));
    const QString file = home + QStringLiteral("/我的工程文件/演示工程.vxjd");
    {
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/进度管理.vxjd"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db::Database progress;
        progress.open(file, db::OpenMode::ReadWrite);
        tools::setprogressproject(progress, project);
        tools::divideperiods(progress, project, QStringLiteral("2024年3月"), 3, QStringLiteral("月"), 2026);
    }
    common::setFileChooser(std::make_unique<OneFile>(file));
    w->button(QStringLiteral("打开进度管理(&O)"))->click();
    ASSERT_EQ(w->tree()->topLevelItem(0)->childCount(), 3);

    // Per period: the share of each bill's and item's quantity typed, and
    // what is typed on the top row (nothing when empty).
    const struct {
        double share;
        const char* top;
    } periods[] = {{1, ""}, {0.5, "0"}, {0.5, "3"}};
    QList<double> costs;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        w->selectnode(node(p));
        w->option(1)->click();
        const int col = 12 + p;
        ASSERT_FALSE(w->grid().isColHidden(col));
        for (int r = 1; r < w->grid().rowCount(); ++r) {
            const QString kind = w->grid().text(r, 8).trimmed();
            QString typed;
            if (kind == QStringLiteral("清单") || calc::isitemkind(kind))
                typed = num::plainText(periods[p].share * num::val(w->grid().text(r, 11)));
            else if (w->grid().text(r, 3) == QString::number(kTop))
                typed = QString::fromUtf8(periods[p].top);
            if (typed.isEmpty()) continue;
            w->grid().setCurrentCell(r, col);
            ASSERT_TRUE(w->grid().editCell(r, col, typed)) << r;
        }
        prompts().clear();
        w->button(QStringLiteral("工期计算"))->click();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
        costs << num::val(w->box(QStringLiteral("gq"))->text());
        // As the progress file keeps it.
        EXPECT_EQ(tools::periodfield(*w->progress(), node(p)->text(0), QStringLiteral("gq")).value_or(QString()),
                  w->box(QStringLiteral("gq"))->text());
    }
    EXPECT_NEAR(costs[0], total, 0.005);
    EXPECT_NEAR(costs[1], costs[2], 0.005);
    // Each half rounds its fee lines to the cent on its own.
    EXPECT_NEAR(costs[1] + costs[2], total, 0.10);
}

// 确定 of 工期划分 refuses a start date that is no date, with a message and
// the keyboard in the date box; the preset 年月日 stands at first. A date
// typed with dashes names the periods as one typed with 年 and 月.
TEST_F(FrmjdglRoad, TheStartDateMustBeADate) {
    common::setFileChooser(std::make_unique<OneFile>(saved(home + QStringLiteral("/我的工程文件"))));
    const QString refusal = QStringLiteral("开工日期不是有效的日期，请按“2026年3月1日”的格式输入！");
    QStringList told, stayed, focused;
    QString preset;
    const bool shown = whenmodal<tools::Frmnewjd>(
        [&] { w->button(QStringLiteral("新建进度管理(&N)"))->click(); },
        [&](tools::Frmnewjd* dlg) {
            preset = dlg->date()->text();
            QPushButton* ok = nullptr;
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("确定")) ok = b;
            ASSERT_TRUE(ok);
            dlg->count()->setText(QStringLiteral("2"));
            for (const char* typed : {"20260101年月日", "年月日", "2026年13月", "2025年2月29日"}) {
                dlg->count()->setFocus();
                dlg->date()->setText(QString::fromUtf8(typed));
                prompts().clear();
                ok->click();
                told << prompts().texts().join(QLatin1Char('|'));
                if (dlg->isVisible()) stayed << QString::fromUtf8(typed);
                if (dlg->focusWidget() == dlg->date() && dlg->date()->selectedText() == dlg->date()->text())
                    focused << QString::fromUtf8(typed);
            }
            dlg->date()->setText(QStringLiteral("2026-11-5"));
            ok->click();
            if (dlg->isVisible()) dlg->reject();
        });
    ASSERT_TRUE(shown);
    EXPECT_EQ(preset, QStringLiteral("年月日"));
    const QStringList refused = {"20260101年月日", "年月日", "2026年13月", "2025年2月29日"};
    EXPECT_EQ(told, QStringList(4, refusal));
    EXPECT_EQ(stayed, refused);
    EXPECT_EQ(focused, refused);
    ASSERT_EQ(w->tree()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(node(0)->text(0), QStringLiteral("26年11月"));
    EXPECT_EQ(node(1)->text(0), QStringLiteral("26年12月"));
}

TEST_F(FrmjdglRoad, WithoutTemplateOrProjectNothingIsMade) {
    QFile::remove(home + QStringLiteral("/进度管理.vxjd"));
    w->button(QStringLiteral("新建进度管理(&N)"))->click();
    EXPECT_EQ(prompts().texts(), QStringList{tools::kNoProgressTemplate});
}

TEST_F(FrmjdglRoad, AnExistingProgressFileIsReplacedOnlyWhenAsked) {
    const QString project = saved(home + QStringLiteral("/我的工程文件"));
    const QString file = home + QStringLiteral("/我的工程文件/演示工程.vxjd");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier plan");
    }
    common::setFileChooser(std::make_unique<OneFile>(project));
    prompts().answer(ui::Answer::No);
    w->button(QStringLiteral("新建进度管理(&N)"))->click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier plan"));
    EXPECT_FALSE(w->button(QStringLiteral("工期划分"))->isEnabled());
}

// 打开进度管理 on a file that is no progress file names the file and says
// what is wrong with it, and leaves the window without a progress file.
TEST_F(FrmjdglRoad, AFileThatIsNoProgressFileIsToldByName) {
    const QString text = home + QStringLiteral("/我的工程文件/文本.vxjd");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a progress file, just some text of another kind");
    }
    const QString notables = home + QStringLiteral("/我的工程文件/无表.vxjd");
    {
        db::Database d;
        d.open(notables, db::OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE xtb (mc TEXT, nr TEXT)"));
    }
    const struct {
        QString file;
        const char* fault;
    } cases[] = {
        {text, "已损坏，或不是本程序的文件"},
        {notables, "缺少数据表[gcxx]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        prompts().clear();
        common::setFileChooser(std::make_unique<OneFile>(c.file));
        w->button(QStringLiteral("打开进度管理(&O)"))->click();
        ASSERT_EQ(prompts().texts().size(), 1);
        const QString told = prompts().firsttext();
        EXPECT_TRUE(told.startsWith(QStringLiteral("进度文件格式不对！\n文件[%1]").arg(c.file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.fault))) << told.toStdString();
        EXPECT_TRUE(w->tree()->topLevelItemCount() == 0 || w->tree()->topLevelItem(0)->childCount() == 0);
    }
}

TEST_F(PricedProject, FrmgqTagsTheSelectedItemsAndRestores) {
    const QStringList before = codes(kItem);
    const int r = gridrow(1, kItem);
    ASSERT_GT(r, 0);
    g(1).setCurrentCell(r, 2);
    g(1).setSelectionEnd(r, 2);
    {
        tools::Frmgq dlg(*s);
        dlg.period()->setCurrentText(QStringLiteral("q3:第三期"));
        dlg.labelitems()->setChecked(true);
        dlg.press(0);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(s->recalcflags[1]);
    // The quota's own resources carry the tag; its adjustment and fee rows do not.
    for (const QString& line : codes(kItem)) {
        const QString code = line.section('|', 0, 0);
        EXPECT_EQ(code.endsWith(QStringLiteral("q3")), code != QLatin1String("jxtz") && code != QLatin1String("glf"))
            << line.toStdString();
    }
    EXPECT_TRUE(g(1).text(r, 4).endsWith(QStringLiteral("{第三期}")));
    // The other item keeps its codes.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid LIKE '%q3%'"), {kItem2}).toInt(), 0);
    {
        tools::Frmgq dlg(*s);
        dlg.press(2);
    }
    EXPECT_EQ(codes(kItem), before);
    EXPECT_FALSE(g(1).text(r, 4).contains(QLatin1Char('{')));
}

}  // namespace
}  // namespace gj::test
