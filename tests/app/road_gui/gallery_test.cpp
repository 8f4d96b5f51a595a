// The main screens as a cost engineer sees them, rendered offscreen after a
// bill and two quota items were typed into a new project: the main window
// with the priced sheet, 工程信息, 工料机汇总, the quick wizard, 工程设置, the
// calculator and 关于. Each window must show whole: within the screen, as
// wide as its title and its content ask, no caption cut. With GUJIA_GALLERY
// naming a folder the pictures are kept there for a person to look at;
// otherwise they go to a temporary folder.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

#include "app/forms/program_dialogs.h"
#include "app/bar_model.h"
#include "app/forms/desktop_look.h"
#include "platform/ui/desktop_pictures.h"
#include "calc/forms/forgs.h"
#include "calc/forms/frmjsq.h"
#include "exchange/project_import.h"
#include "platform/grid/grid_file.h"
#include "reports/report_services.h"
#include "project/project_session.h"
#include "conversions/command_hooks.h"
#include "conversions/forms/quota_dialogs.h"
#include "libraries/forms/related_dialogs.h"
#include "sheet/row_engine_services.h"
#include "platform/ui/window_fit.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmdfs.h"
#include "prices/forms/frmjg.h"
#include "app/forms/library_windows.h"
#include <QFileInfo>
#include "prices/forms/frmdjjs.h"
#include "prices/forms/frmrgjs.h"
#include "prices/forms/frmyfjs.h"
#include "prices/price_list.h"
#include "road_fixture.h"

using namespace gj;

namespace {

// Shown widgets of a window whose text is cut: a label, button, tick box or
// tab caption narrower than its text, a list column narrower than a row's
// text in it.
QStringList clippedtexts(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0) continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull()) {
            if (l->width() < l->fontMetrics().horizontalAdvance(l->text())) out << l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            if (b->width() < b->minimumSizeHint().width()) out << b->text();
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && t->tabRect(i).width() < t->fontMetrics().horizontalAdvance(t->tabText(i)))
                    out << t->tabText(i);
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int c = 0; c < tree->columnCount(); ++c) {
                    const QString text = tree->topLevelItem(i)->text(c);
                    if (text.isEmpty() || tree->header()->isSectionHidden(c)) continue;
                    if (tree->header()->sectionSize(c) < tree->fontMetrics().horizontalAdvance(text) + 8)
                        out << text;
                }
        }
    }
    return out;
}

class Gallery : public test::RoadFixture {
protected:
    QString folder;

    void SetUp() override {
        RoadFixture::SetUp();
        folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (folder.isEmpty()) folder = test::tempDir();
        QDir().mkpath(folder);
    }
    void TearDown() override {
        RoadFixture::TearDown();
        sheet::defaultrowenginedialogs() = {};
    }
    void shoot(QWidget* w, const QString& name) {
        settle();
        EXPECT_TRUE(w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    // A window shows whole: inside the screen's free area, as large as its
    // content and its title ask, centred on the main window, no text cut.
    void expectwhole(QWidget* w) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        const QRect area = w->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(w->geometry())) << "outside the screen";
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        if (!(w->windowFlags() & Qt::FramelessWindowHint)) {
            EXPECT_GE(w->width(), ui::titlewidth(w)) << "title cut";
        }
        const QRect owner = main()->frameGeometry();
        if (area.contains(owner) && owner.width() >= w->width() && owner.height() >= w->height()) {
            EXPECT_LE((w->geometry().center() - owner.center()).manhattanLength(), 60) << "not centred";
        }
        EXPECT_EQ(clippedtexts(w), QStringList());
    }
};

TEST_F(Gallery, MainScreensShowWholeAndInChinese) {
    startwithnewproject(QStringLiteral("演示道路工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    ASSERT_EQ(ids.size(), 4);
    // Saved, closed and opened again from the recent list, as a cost
    // engineer comes back to a project.
    click(QStringLiteral("miFSave"));
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(main()->mdiArea()->activeSubWindow());
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    ASSERT_FALSE(session());
    test::prompts().clear();
    click(QStringLiteral("file1"));
    ASSERT_TRUE(session());
    // It opens on 工程信息 as a switch to that tab shows it: the page of the
    // highlighted node, no text bar over a data page, no lower tabs.
    ASSERT_EQ(window()->sstab1(0)->currentIndex(), 0);
    EXPECT_TRUE(window()->mstj(0)->isVisible());
    EXPECT_GT(window()->mstj(0)->grid()->rowCount(), 2);
    EXPECT_FALSE(window()->abar1(4)->isVisible());
    EXPECT_FALSE(window()->sstab1(1)->isVisible());
    // The summary of the selected category is there, market totals and all.
    const grid::GridData& summary = *window()->mstj(12)->grid();
    ASSERT_GT(summary.rowCount(), 3);
    EXPECT_FALSE(summary.text(3, 10).isEmpty()) << "no market total";
    shoot(main(), QStringLiteral("00_reopened"));

    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    select(rowof(ids[2]), 2);
    EXPECT_EQ(clippedtexts(main()), QStringList());
    // The title names the program once, then the project.
    EXPECT_EQ(main()->windowTitle().count(QStringLiteral("估价")), 1) << main()->windowTitle().toStdString();
    shoot(main(), QStringLiteral("01_main_window"));

    // A quota with a mix conversion brings up 子目换算 while it is typed
    // (the dialogs code entry shows, as the program installs them).
    app::installprogramdialogs();
    session()->rowengine.dialogs = sheet::defaultrowenginedialogs();
    whilemodal(
        [&] {
            select(rowof(ids[3]), 2);
            click(QStringLiteral("miEinsert"));
            typeinto(sheet1().currentRow(), 2, QStringLiteral("A2-1"));
        },
        [&](QWidget* w) {
            expectwhole(w);
            shoot(w, QStringLiteral("08_quota_conversion"));
        });
    // A cast-in-place beam brings its formwork in 关联相关子目 while it is typed.
    whilemodal(
        [&] {
            select(rowof(ids[3]), 2);
            click(QStringLiteral("miEinsert"));
            typeinto(sheet1().currentRow(), 2, QStringLiteral("A3-8"));
        },
        [&](QWidget* w) {
            expectwhole(w);
            EXPECT_EQ(w->objectName(), QStringLiteral("Frmglde"));
            shoot(w, QStringLiteral("08a_related_items"));
        });
    // A combination typed into a new quota row: the cell keeps the whole
    // expression, and Enter moves on to the quantity of the priced item.
    select(rowof(ids[3]), 2);
    click(QStringLiteral("miEinsert"));
    const int combined = sheet1().currentRow();
    typeinto(combined, 2, QStringLiteral("A1-1+A1-2*2"));
    EXPECT_EQ(sheet1().text(combined, 2), QStringLiteral("A1-1+A1-2*2"));
    EXPECT_EQ(sheet1().currentCol(), 8);
    shoot(main(), QStringLiteral("08b_combination_typed"));

    window()->sstab1(0)->setCurrentIndex(0);
    shoot(main(), QStringLiteral("02_project_information"));
    // A text page: the rich-text bar shows its 编辑 toggle, and its editing
    // tools once editing, the font lists on the program's font.
    QTreeWidget* pages = window()->tree1(0);
    ASSERT_TRUE(pages && pages->topLevelItem(0));
    pages->setCurrentItem(pages->topLevelItem(0));
    emit pages->itemClicked(pages->topLevelItem(0), 0);
    settle();
    QToolBar* textbar = window()->abar1(4);
    ASSERT_TRUE(textbar->isVisible());
    auto* fontlist = textbar->findChild<QComboBox*>(QStringLiteral("butfont"));
    ASSERT_TRUE(fontlist);
    EXPECT_FALSE(fontlist->isVisible());
    shoot(main(), QStringLiteral("02a_description_page"));
    textbar->findChild<QAction*>(QStringLiteral("butset"))->trigger();
    settle();
    EXPECT_TRUE(fontlist->isVisible());
    EXPECT_EQ(fontlist->currentText(), ui::cjkfamily());
    shoot(main(), QStringLiteral("02b_description_page_editing"));
    textbar->findChild<QAction*>(QStringLiteral("butset"))->trigger();
    settle();
    window()->sstab1(0)->setCurrentIndex(4);
    shoot(main(), QStringLiteral("03_resource_summary"));
    // The lookup grid under it: the items that use the first material.
    {
        grid::GridData* summary = window()->session().window.mstj(12);
        const int row = summary->findRow(QStringLiteral("020501"), summary->fixedRows(), 1);
        if (row >= 0) summary->setCurrentCell(row, 1);
        window()->findChild<QRadioButton*>(QStringLiteral("optrcj(0)"))->setChecked(true);
        settle();
        EXPECT_GT(window()->session().window.mstj(15)->rowCount(), 2);
        shoot(main(), QStringLiteral("03a_resource_users"));
        window()->findChild<QRadioButton*>(QStringLiteral("optrcj(1)"))->setChecked(true);
    }
    // The 工程 and 编辑 menus with their pictures, keys and groups.
    for (const char* band : {"popFile", "popEdit"}) {
        QMenu* menu = main()->band(QString::fromLatin1(band));
        ASSERT_TRUE(menu);
        menu->popup(main()->mapToGlobal(QPoint(10, 30)));
        settle();
        shoot(menu, QStringLiteral("09_menu_") + QString::fromLatin1(band));
        menu->hide();
    }
    window()->sstab1(0)->setCurrentIndex(1);
    settle();

    whilemodal([&] { click(QStringLiteral("miFnew")); },
               [&](QWidget* w) {
                   expectwhole(w);
                   shoot(w, QStringLiteral("04_quick_wizard"));
               });
    whilemodal([&] { click(QStringLiteral("mifycl")); },
               [&](QWidget* w) {
                   expectwhole(w);
                   // Its list shows a choice among its neighbours: eight
                   // lines at least, or all it holds.
                   for (QListWidget* list : w->findChildren<QListWidget*>()) {
                       if (!list->isVisibleTo(w) || list->count() == 0) continue;
                       const int lines = list->viewport()->height() / qMax(1, list->sizeHintForRow(0));
                       EXPECT_GE(lines, qMin(8, list->count())) << list->objectName().toStdString();
                   }
                   shoot(w, QStringLiteral("05_project_settings"));
               });

    click(QStringLiteral("mifjsq"));
    QWidget* calculator = calc::Frmjsq::instance();
    ASSERT_TRUE(calculator && calculator->isVisible());
    expectwhole(calculator);
    shoot(calculator, QStringLiteral("06_calculator"));
    calculator->close();

    // 图形公式计算 with the shipped formula library: a cylinder worked out.
    whilemodal([&] { click(QStringLiteral("mifgs")); },
               [&](QWidget* w) {
                   auto* forgs = qobject_cast<calc::Forgs*>(w);
                   ASSERT_TRUE(forgs);
                   ASSERT_GT(forgs->tree()->topLevelItemCount(), 1);
                   forgs->tree()->expandAll();
                   const auto found = forgs->tree()->findItems(QStringLiteral("圆柱"), Qt::MatchExactly | Qt::MatchRecursive);
                   ASSERT_FALSE(found.isEmpty());
                   forgs->tree()->setCurrentItem(found.first());
                   emit forgs->tree()->itemClicked(found.first(), 0);
                   forgs->pad().sheet().setText(1, 2, QStringLiteral("0.5"));
                   forgs->pad().sheet().setText(2, 2, QStringLiteral("2"));
                   forgs->quantitybox()->setText(QStringLiteral("3"));
                   forgs->calculate();
                   EXPECT_EQ(forgs->resultbox()->text(), QStringLiteral("4.7124"));
                   EXPECT_FALSE(forgs->picturebox()->pixmap().isNull());
                   expectwhole(w);
                   shoot(w, QStringLiteral("10_graphic_formula"));
               });

    whilemodal([&] { click(QStringLiteral("miHabout")); },
               [&](QWidget* w) {
                   expectwhole(w);
                   shoot(w, QStringLiteral("07_about"));
               });

    // 打开 on the fee summary: a fee file of the library's own folder in
    // the open-file dialog's preview.
    project::ProjectSession& session = window()->session();
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    session.curgrid = 13;
    const QString fees = test::programFolder() + QStringLiteral("/取费文件/演示建筑装饰定额");
    QDir().mkpath(fees);
    ASSERT_TRUE(grid::saveGridFile(*session.window.mstj(13), fees + QStringLiteral("/一类工程.vxjf")));
    whilemodal([&] { click(QStringLiteral("miEopen")); },
               [&](QWidget* w) {
                   expectwhole(w);
                   EXPECT_EQ(w->windowTitle(), QStringLiteral("打开取费文件"));
                   // The folder tree reads the folders in the background.
                   auto* tree = w->findChild<QTreeView*>(QStringLiteral("Dir1"));
                   ASSERT_TRUE(tree);
                   EXPECT_TRUE(QTest::qWaitFor(
                       [&] { return tree->currentIndex().isValid() && tree->isExpanded(tree->currentIndex().parent()); },
                       5000));
                   shoot(w, QStringLiteral("10_open_file"));
               });
    // The template scripts of 模板文件.
    whilemodal([&] { main()->showbatchfiles(session); },
               [&](QWidget* w) {
                   expectwhole(w);
                   if (auto* list = w->findChild<QListWidget*>(QStringLiteral("List1"))) {
                       EXPECT_GT(list->count(), 0);
                       list->setCurrentRow(0);
                   }
                   shoot(w, QStringLiteral("11_batch_files"));
               });
    // 增加主材 on the first quota row of sheet 1, the preview window and the
    // import dialog holding this project's own file.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    session.curgrid = 1;
    session.cursheet = 1;
    grid::GridData& sheet = *session.window.mstj(1);
    sheet.setCurrentCell(sheet.findRow(QStringLiteral("子目"), 2, 3), 2);
    whilemodal([&] { click(QStringLiteral("miEzc")); },
               [&](QWidget* w) {
                   expectwhole(w);
                   EXPECT_EQ(w->windowTitle(), QStringLiteral("增加主材"));
                   shoot(w, QStringLiteral("12_add_material"));
               });
    reports::ProjectReport report;
    report.name = QStringLiteral("分部分项工程量清单计价表");
    whilemodal([&] { main()->showpreview(session, report); },
               [&](QWidget* w) {
                   expectwhole(w);
                   shoot(w, QStringLiteral("13_preview"));
               });
    ASSERT_TRUE(exchange::loadgc(session.projectpath));
    exchange::importsource().caption = QStringLiteral("导入工程数据");
    whilemodal([&] { main()->showimport(session); },
               [&](QWidget* w) {
                   expectwhole(w);
                   shoot(w, QStringLiteral("14_import"));
               });
    exchange::importsource() = {};
    // 列显示/隐藏 on the first sheet.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    whilemodal([&] { click(QStringLiteral("miEycl")); },
               [&](QWidget* w) {
                   expectwhole(w);
                   EXPECT_EQ(w->windowTitle(), QStringLiteral("隐藏\\显示列"));
                   shoot(w, QStringLiteral("15_column_visibility"));
               });
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

}  // namespace



namespace {

// A copy of the quota-budget demo template (price calculation on) over a
// copy of the demo library, its price list holding labour, the utilities
// and their machines.
void openbudget(project::ProjectSession& s) {
    const QString copy = test::tempDir() + QStringLiteral("/budget.vxqd");
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示定额预算.vxqd"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    s.projectdb = std::make_unique<db::Database>();
    s.projectdb->open(copy, db::OpenMode::ReadWrite);
    s.curunit = 3;
    const QString library = test::tempDir() + QStringLiteral("/quotas.dde");
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), library));
    s.libraries.quotalibpath = library;
    s.libraries.quotalibdb = std::make_unique<db::Database>();
    s.libraries.quotalibdb->open(library, db::OpenMode::ReadOnly);
    for (const char* code : {"000101", "020501", "020502", "020510", "305001", "305002", "305003", "020101"})
        prices::addtopricelist(s, QString::fromLatin1(code), s.slot());
}

// The price calculators over the quota-budget demo template, whose price
// calculation is on: the formula dialog, the wage tables, the utility
// sheets with their machines and a material's transport cost.
TEST_F(Gallery, PriceCalculatorsShowWhole) {
    startwithnewproject(QStringLiteral("演示计算器"));
    if (HasFatalFailure()) return;
    project::ProjectSession s(1);
    openbudget(s);
    if (HasFatalFailure()) return;
    s.projectdb->executeScript(QStringLiteral(
        "INSERT INTO yfjs (cjid, mc, dw, hc, qc, hcxs, qcxs, dj) VALUES ('020101', '水泥', 't', '一等', '一等', 1, 1, 14);"
        "INSERT INTO yfjs1 (cjid, mc, jhtj, dd, bl) VALUES ('020101', '1', '车站交货', '南站', 60), "
        "  ('020101', '2', '厂家交货', '水泥厂', 40);"
        "INSERT INTO yfjs2 (syid, mc, qsdd, jl, gs, je) VALUES (1, '汽车运费', '南站-工地', 20, '0.5', 10), "
        "  (1, '装卸费', '南站', 1, '0', 0);"));
    const struct {
        std::function<void()> open;
        const char* title;
        const char* picture;
    } dialogs[] = {
        {[&] { prices::showfrmdjjs(s, main()); }, "设置材料单价计算公式", "16_material_price_formula"},
        {[&] { prices::showfrmrgjs(s, main()); }, "设置人工单价计算", "17_labour_price_tables"},
        {[&] { prices::showfrmdfs(s, main()); }, "电风水价格计算", "18_utility_prices"},
        {[&] { prices::showfrmyfjs(s, main()); }, "运杂费计算", "19_transport_costs"},
    };
    for (const auto& d : dialogs)
        whilemodal(d.open, [&](QWidget* w) {
            expectwhole(w);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(d.title));
            shoot(w, QString::fromLatin1(d.picture));
        });
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

}  // namespace

namespace {

// 增加 of the utility calculator: the picker comes up modal over the
// machines of the window's quota library; the machine inserted there joins
// the link shown, a second insert of it is refused, and closing the picker
// gives the calculator back.
TEST_F(Gallery, UtilityCalculatorTakesAMachineFromThePicker) {
    startwithnewproject(QStringLiteral("演示计算器"));
    if (HasFatalFailure()) return;
    project::ProjectSession s(1);
    openbudget(s);
    if (HasFatalFailure()) return;
    // The picker shows another library file first: it is opened on the
    // window's.
    prices::Frmjg* picker = app::librarywindows::frmjg(main());
    ASSERT_TRUE(picker->dkdek(test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde")));
    test::prompts().clear();

    bool pickerseen = false, calculatorseen = false;
    QStringList machinecodes;
    // The picker, while it is up: insert 305002 twice, then close it.
    QTimer pickerdriver;
    pickerdriver.setInterval(20);
    QObject::connect(&pickerdriver, &QTimer::timeout, [&] {
        if (pickerseen || !picker->isVisible() || QApplication::activeModalWidget() != picker) return;
        pickerseen = true;
        settle();
        // The picker keeps its own fixed size, wider than the offscreen
        // screen: only its texts are checked whole.
        EXPECT_EQ(clippedtexts(picker), QStringList());
        shoot(picker, QStringLiteral("18a_machine_picker"));
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("添加机械"));
        EXPECT_FALSE(picker->tree()->isVisible());
        EXPECT_GE(picker->grid()->width(), grid::twipsToPixels(11400));
        EXPECT_EQ(QFileInfo(picker->picker().path()), QFileInfo(s.libraries.quotalibpath));
        EXPECT_EQ(app::appstate().pickertarget, 9);
        grid::GridData& list = picker->picker().list();
        int row = -1;
        for (int r = list.fixedRows(); r < list.rowCount(); ++r) {
            const libraries::PickedMaterial m = picker->picker().picked(r);
            EXPECT_EQ(m.cjlb.toInt(), 3) << m.cjid.toStdString();
            if (m.cjid == QStringLiteral("305002")) row = r;
        }
        EXPECT_GE(row, list.fixedRows()) << "the compressor is not listed";
        if (row >= list.fixedRows()) {
            list.setCurrentCell(row, 1);
            picker->tool(QStringLiteral("butcr"))->trigger();
            picker->tool(QStringLiteral("butcr"))->trigger();
        }
        picker->close();
    });
    pickerdriver.start();
    // The calculator: press 增加 on the electricity sheet's link, look at the
    // machines when the picker has gone, close.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (calculatorseen || !m || m->objectName() != QStringLiteral("Frmdfs")) return;
        calculatorseen = true;
        settle();
        auto* add = m->findChild<QAction*>(QStringLiteral("butadd"));
        auto* label = m->findChild<QLabel*>(QStringLiteral("Label1"));
        ASSERT_TRUE(add && label);
        EXPECT_EQ(label->text(), QStringLiteral("1列表"));
        add->trigger();
        settle();
        const auto* machines = m->findChild<grid::GridView*>(QStringLiteral("mstj(1)"));
        if (machines)
            for (int r = machines->grid()->fixedRows(); r < machines->grid()->rowCount(); ++r)
                machinecodes << machines->grid()->text(r, 1);
        qobject_cast<QDialog*>(m)->reject();
    });
    driver.start();
    prices::showfrmdfs(s, main());
    driver.stop();
    pickerdriver.stop();

    EXPECT_TRUE(calculatorseen);
    EXPECT_TRUE(pickerseen);
    EXPECT_EQ(machinecodes, (QStringList{QStringLiteral("305001"), QStringLiteral("305002")}));
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT cjid, mc, LayerID FROM fsjsb WHERE st = '1' "
                                                         "ORDER BY LayerID")),
              (QStringList{QStringLiteral("305001|柴油发电机组|002"), QStringLiteral("305002|电动空气压缩机|003")}));
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("添加的机械已存在!")});
    // Closed, the calculator lets the picker go back to the project window.
    EXPECT_EQ(app::appstate().pickertarget, 0);
    EXPECT_FALSE(prices::commandhooks().frmdfsaddjx);
    EXPECT_FALSE(picker->isModal());
}

}  // namespace

namespace {

// The conversion page of a quota item with its condition rules, the step
// frame of a haul quota, the fee page, and the audit page whose restore
// button the audit enables.
TEST_F(Gallery, ConversionPagesShowWholeAndTheAuditEnablesTheRestore) {
    startwithnewproject(QStringLiteral("演示道路工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 50}});
    ASSERT_EQ(ids.size(), 4);
    const struct {
        qint64 row;
        int lower;
        const char* shot;
        const char* frame;  // a frame shown on the page
    } pages[] = {
        {ids.at(2), 4, "21_conversion_conditions", "Frahs(3)"},
        {ids.at(3), 4, "21a_conversion_step", "Frahs(2)"},
        {ids.at(2), 6, "21b_item_fees", nullptr},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.shot);
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        select(rowof(p.row), 2);
        window()->sstab1(1)->setCurrentIndex(p.lower);
        settle();
        if (p.frame) {
            QWidget* frame = window()->findChild<QWidget*>(QString::fromLatin1(p.frame));
            ASSERT_TRUE(frame);
            EXPECT_TRUE(frame->isVisible());
        }
        EXPECT_EQ(clippedtexts(main()), QStringList());
        shoot(main(), QString::fromLatin1(p.shot));
    }
    // The audit page of the top row: the audit fills its list and enables
    // 还原 (cmdqd(8)).
    auto* restore = window()->findChild<QAbstractButton*>(QStringLiteral("cmdqd(8)"));
    ASSERT_TRUE(restore);
    restore->setEnabled(false);
    select(rowof(ids.at(0)), 2);
    ASSERT_TRUE(window()->sstab1(1)->isTabVisible(9));
    window()->sstab1(1)->setCurrentIndex(9);
    settle();
    ASSERT_TRUE(prices::commandhooks().command1);
    prices::commandhooks().command1(13);
    settle();
    EXPECT_TRUE(restore->isEnabled());
    EXPECT_EQ(clippedtexts(main()), QStringList());
    shoot(main(), QStringLiteral("21c_audit"));
}

}  // namespace

// The command buttons of the lower panels, the price bar and the fee-file
// bar, each on its own page, captions whole.
TEST_F(Gallery, PanelButtonsShowOnTheirPages) {
    startwithnewproject(QStringLiteral("演示道路工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_FALSE(ids.isEmpty());
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    select(rowof(ids.last()), 2);
    const auto button = [this](int i) {
        return window()->findChild<QAbstractButton*>(QStringLiteral("Command1(%1)").arg(i));
    };
    struct Page {
        int upper;
        int lower;  // -1: the upper page alone
        const char* shot;
        QList<int> shown;
    };
    const Page pages[] = {
        {1, 3, "20_composition_buttons", {0, 1, 2, 3, 28}},
        {1, 7, "20a_quantity_buttons", {5, 6, 14, 15, 20, 21}},
        {1, 5, "20b_fee_program_buttons", {4, 16, 17, 18, 22, 23, 24, 26, 30}},
        {4, -1, "20c_price_bar", {7, 8, 11, 12, 25, 27}},
        {5, -1, "20d_fee_file_bar", {9, 10, 29}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.shot);
        window()->sstab1(0)->setCurrentIndex(p.upper);
        settle();
        if (p.lower >= 0) {
            select(rowof(ids.last()), 2);
            window()->sstab1(1)->setCurrentIndex(p.lower);
            settle();
        }
        for (int i : p.shown) {
            ASSERT_TRUE(button(i)) << i;
            EXPECT_TRUE(button(i)->isVisible()) << i;
        }
        EXPECT_EQ(clippedtexts(main()), QStringList());
        shoot(main(), QString::fromLatin1(p.shot));
    }
    // The calculators' buttons only with 材料单价计算.
    for (int i : {31, 32, 33}) EXPECT_FALSE(button(i)->isVisible()) << i;
    EXPECT_EQ(button(7)->toolTip(), QStringLiteral("选择价格文件"));
    EXPECT_EQ(button(19)->toolTip(), QStringLiteral("输入关键字模糊查询清单、定额、工料机"));
}

// The dialogs that set fees and coefficients of a whole sheet: the uniform
// installation fees from the edit menu (the chapter of the typed item
// marked), the offshore conversion and a new fee-file entry.
TEST_F(Gallery, SheetFeeDialogsShowWhole) {
    startwithnewproject(QStringLiteral("演示安装费"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_FALSE(ids.isEmpty());
    select(rowof(ids.last()), 2);
    const struct {
        std::function<void()> open;
        const char* title;
        const char* picture;
    } dialogs[] = {
        {[&] { click(QStringLiteral("miEazgcf")); }, "统一设置地形增加费", "21_uniform_installation_fees"},
        {[] { conversions::commandhooks().frmwhhs(); }, "外海\\内港的换算", "22_offshore_conversion"},
        {[] { conversions::commandhooks().frmnewzj(); }, "子目组价", "23_new_fee_file"},
    };
    for (const auto& d : dialogs)
        whilemodal(d.open, [&](QWidget* w) {
            expectwhole(w);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(d.title));
            if (auto* g = w->findChild<grid::GridView*>(QStringLiteral("Grid1"))) {
                ASSERT_GE(g->grid()->rowCount(), 2);
                EXPECT_EQ(g->grid()->text(1, 0), QStringLiteral("ajzzj"));
                EXPECT_TRUE(g->grid()->backColor(1, 2).isValid()) << "the item's chapter is not marked";
            }
            shoot(w, QString::fromLatin1(d.picture));
        });
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}
