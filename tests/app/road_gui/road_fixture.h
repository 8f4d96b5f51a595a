#pragma once
// The program as a person meets it, driven offscreen through its widgets in
// a fresh program folder: the start sequence, the quick wizard making a
// bill-of-quantities project from the demo template, clicks on the main
// window's tools and typing into sheet 1's cells.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <memory>

#include "app/app_state.h"
#include "app/command_hooks.h"
#include "app/forms/frmxd.h"
#include "app/forms/main_bars.h"
#include "app/forms/main_window.h"
#include "app/forms/startup_controller.h"
#include "app/open_project.h"
#include "app/region_database.h"
#include "app/startup_hooks.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/keyboard.h"
#include "calc/fee_files.h"
#include "conversions/command_hooks.h"
#include "conversions/forms/adjustment_dialogs.h"
#include "exchange/command_hooks.h"
#include "libraries/command_hooks.h"
#include "prices/command_hooks.h"
#include "prices/forms/picker_port.h"
#include "project/command_hooks.h"
#include "project/project_save.h"
#include "app/forms/fortb.h"
#include "project/password.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
#include "project/window_slots.h"
#include "reports/command_hooks.h"
#include "sheet/command_hooks.h"
#include "sheet/row_engine_services.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "support/project_db.h"
#include "support/test_support.h"
#include "tools/command_hooks.h"

namespace gj::test {

// Types the passwords given, in turn, at a password prompt; with none left
// the prompt is cancelled. `prompts`, when given, counts the prompts shown.
class TypedPasswords : public project::PasswordPrompter {
public:
    explicit TypedPasswords(QStringList typed, int* prompts = nullptr)
        : m_typed(std::move(typed)), m_prompts(prompts) {}
    bool prompt(const std::function<bool(const QString&)>& check) override {
        if (m_prompts) ++*m_prompts;
        while (!m_typed.isEmpty())
            if (check(m_typed.takeFirst())) return true;
        return false;
    }

private:
    QStringList m_typed;
    int* m_prompts;
};

class RoadFixture : public ::testing::Test {
protected:
    std::unique_ptr<app::StartupController> controller;
    int ended = 0;

    void SetUp() override {
        app::resetappstate();
        app::resetstartuphooks();
        files::ProgramFolder::install(dataBuild());
    }
    void TearDown() override {
        if (app::MainWindow* m = main()) {
            for (QMdiSubWindow* sub : m->mdiArea()->subWindowList()) delete sub;
        }
        for (int slot = 0; slot < project::WindowSlots::kSlotCount; ++slot)
            if (app::windowslots().taken(slot)) app::windowslots().releaseslot(slot);
        app::removequickwizard();
        controller.reset();
        app::releaseallworkingcopies();
        app::closesystemdb();
        // Every hook a window or a test put in place goes, so that the next
        // test meets the program as it starts: a dialog left installed (the
        // program's dialogs, installed by a test as main installs them)
        // would come up modal in a later test where none is awaited.
        app::resetstartuphooks();
        app::resetcommandhooks();
        app::openprojecthooks() = {};
        project::windowhooks() = {};
        project::unitloadhooks() = {};
        project::savehooks() = {};
        project::resetcommandhooks();
        conversions::resetcommandhooks();
        exchange::resetcommandhooks();
        libraries::resetcommandhooks();
        prices::resetcommandhooks();
        prices::pickerport() = {};
        reports::resetcommandhooks();
        tools::resetcommandhooks();
        calc::feefileviews() = {};
        sheet::defaultrowenginedialogs() = {};
        sheet::loadprogress() = {};
        project::setpasswordprompter(nullptr);
        app::resetappstate();
    }

    app::MainWindow* main() const { return controller ? controller->mainWindow() : nullptr; }
    project::ProjectSession* session() { return app::windowslots().current(); }
    app::Fortb* window() {
        QMdiSubWindow* sub = main()->mdiArea()->activeSubWindow();
        if (!sub && !main()->mdiArea()->subWindowList().isEmpty()) sub = main()->mdiArea()->subWindowList().first();
        return sub ? qobject_cast<app::Fortb*>(sub->widget()) : nullptr;
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Runs open, which shows a modal window; while it is up, look gets it,
    // then it is closed (and so is any further one open brings up).
    void whilemodal(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
        bool seen = false;
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible()) return;
            if (!seen) {
                seen = true;
                settle();
                look(m);
            }
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->hide();
        });
        t.start();
        open();
        // A window shown without a loop of its own is looked at here.
        (void)QTest::qWaitFor([&] { return seen; }, 3000);
        t.stop();
        EXPECT_TRUE(seen) << "no modal window came up";
    }

    // The program started with the command line `arguments` through its
    // start sequence, up to the splash timer's tick.
    void startprogram(const QStringList& arguments) {
        controller = std::make_unique<app::StartupController>(programFolder(), arguments);
        controller->setSplashInterval(10);
        controller->setEndProgram([this] { ++ended; });
        controller->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->ticked(); }, 10000));
        settle();
    }

    // `act` done on the quick wizard once it shows (looked for every 20 ms
    // while `driver` runs, from the wizard's own modal loop).
    static void onwizard(QTimer& driver, std::function<void(app::Frmxd*)> act) {
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&driver, act = std::move(act)] {
            app::Frmxd* w = app::quickwizard();
            if (!w || !w->isVisible()) return;
            driver.stop();
            act(w);
        });
        driver.start();
    }

    // The program starts without a file; the user closes the quick wizard
    // without making a project.
    void startwithoutproject() {
        QTimer driver;
        onwizard(driver, [](app::Frmxd* w) { w->hide(); });
        startprogram({QStringLiteral("gujia")});
    }

    // The quick wizard, shown: the user picks the template, names the
    // project and presses OK on the create tab. The roads start on empty
    // sheets: the project list the demo library offers (chosen first by the
    // wizard) is left out, unless a road takes the wizard as it comes.
    void makeinwizard(app::Frmxd* w, const QString& name, const QString& templatename, bool withprojectlist) {
        // The list the wizard offers is applied when the user clicks it;
        // over a template with rows of its own he is asked, and says 是.
        QTreeWidget* lists = w->listv1(3);
        const bool clicklist = withprojectlist && lists->currentItem() && lists->isVisible();
        if (clicklist) {
            emit lists->itemClicked(lists->currentItem(), 0);
            prompts().answer(ui::Answer::Yes);
        }
        if (!templatename.isEmpty() && templatename != w->combo1(4)->currentText()) {
            EXPECT_GE(w->combo1(4)->findText(templatename), 0) << templatename.toStdString();
            w->combo1(4)->setCurrentIndex(w->combo1(4)->findText(templatename));
        }
        if (!withprojectlist) w->engine().state().projectlist = -1;
        w->text1()->setText(name);
        w->cmdsd(0)->click();
        if (clicklist) prompts().dropanswers();  // a template without rows there asks nothing
        EXPECT_FALSE(w->isVisible()) << "OK left the wizard open";
        if (w->isVisible()) w->hide();  // never stay in its modal loop
    }

    // 新建 on the main window: the quick wizard makes another project, from
    // `templatename` when one is named.
    void newproject(const QString& name, const QString& templatename = {}) {
        bool seen = false;
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            seen = true;
            makeinwizard(w, name, templatename, false);
        });
        click(QStringLiteral("miFnew"));
        settle();
        EXPECT_TRUE(seen) << "no quick wizard";
    }

    // The project window whose caption (the user's file) ends in `title`.vxqd
    // brought to the front, as a click on it does: it is the current one.
    void activate(const QString& title) {
        for (QMdiSubWindow* sub : main()->mdiArea()->subWindowList())
            if (sub->windowTitle().endsWith(QLatin1Char('/') + title + QStringLiteral(".vxqd"))) {
                main()->mdiArea()->setActiveSubWindow(sub);
                settle();
                ASSERT_TRUE(session() && session()->projectpath.endsWith(title + QStringLiteral(".vxqd")))
                    << title.toStdString();
                return;
            }
        ADD_FAILURE() << "no window of " << title.toStdString();
    }

    // A node of the unit tree clicked, as the user picks a unit.
    void clickunit(const QString& name, int nth = 0) {
        QTreeWidget* tree = window()->tree2();
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_GT(found.size(), nth) << name.toStdString();
        tree->scrollToItem(found[nth]);
        tree->setCurrentItem(found[nth]);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[nth]).center());
        settle();
    }

    // The unit tree's right-click menu (工程管理) opened on a node, then
    // closed: false when it did not come up.
    bool openunittreemenu(const QString& name) {
        QTreeWidget* tree = window()->tree2();
        QTreeWidgetItem* at = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        EXPECT_TRUE(at) << name.toStdString();
        if (!at) return false;
        tree->scrollToItem(at);
        emit tree->customContextMenuRequested(tree->visualItemRect(at).center());
        settle();
        QMenu* menu = main()->bars()->menu(QStringLiteral("popgcgl"));
        EXPECT_TRUE(menu && menu->isVisible());
        if (!menu || !menu->isVisible()) return false;
        menu->hide();
        return true;
    }
    // A tool of the unit tree's right-click menu chosen on a node.
    void unittreemenu(const QString& name, const char* tool) {
        if (!openunittreemenu(name)) return;
        QAction* action = main()->bars()->action(QString::fromLatin1(tool));
        ASSERT_TRUE(action && action->isEnabled()) << tool;
        action->trigger();
        settle();
    }
    // 新建单位工程 → the unit template `caption`, from the same menu.
    void newunitfromtemplate(const QString& name, const QString& caption) {
        if (!openunittreemenu(name)) return;
        QMenu* templates = main()->findChild<QMenu*>(QStringLiteral("popgc"));
        ASSERT_TRUE(templates) << "no menu 新建单位工程";
        QAction* chosen = nullptr;
        for (QAction* a : templates->actions())
            if (ui::withoutaccesskey(a->text()) == caption) chosen = a;
        ASSERT_TRUE(chosen) << "no " << caption.toStdString() << " under 新建单位工程";
        chosen->trigger();
        settle();
    }

    // 系数调整 on the price bar of 工料机汇总 (the tab shown), the program's
    // dialogs in place as main puts them: the dialog's `choice` of resources
    // (材料 by default; none keeps the dialog's own, every resource) and
    // `coefficient`, applied to every market price of the choice. `look`
    // sees the dialog first. False when it did not come up.
    bool scalemarketprices(const QString& coefficient, const char* choice = "Option1(2)",
                           const std::function<void(conversions::Frmxs*)>& look = {}) {
        conversions::installadjustmentdialogs();
        // The shown window's button where the price bar is on screen.
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : window()->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("系数调整") && (!button || b->isVisible())) button = b;
        EXPECT_TRUE(button) << "no 系数调整 on the price bar";
        if (!button) return false;
        bool seen = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* d = qobject_cast<conversions::Frmxs*>(QApplication::activeModalWidget());
            if (seen || !d) return;
            seen = true;
            settle();
            if (look) look(d);
            if (choice) d->findChild<QAbstractButton*>(QString::fromLatin1(choice))->click();
            d->coefficientbox()->setText(coefficient);
            prompts().answer(ui::Answer::Yes);  // every market price of the choice
            d->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
            if (d->isVisible()) d->reject();
        });
        driver.start();
        button->click();
        driver.stop();
        settle();
        return seen;
    }

    // The program starts; the quick wizard shows modal from the start
    // sequence, where the user names the project, picks the template (the
    // bill-of-quantities one is offered first) and presses OK on the create
    // tab. The new project opens in its window.
    void startwithnewproject(const QString& name, const QString& templatename = QStringLiteral("演示清单计价"),
                             bool withprojectlist = false) {
        bool wizardseen = false, mainseen = false;
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            wizardseen = true;
            mainseen = main() && main()->isVisible();
            EXPECT_EQ(w->combo1(4)->currentText(), QStringLiteral("演示清单计价"));
            makeinwizard(w, name, templatename, withprojectlist);
        });
        startprogram({QStringLiteral("gujia")});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(wizardseen) << "the quick wizard was not shown";
        EXPECT_TRUE(mainseen);
        ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        ASSERT_TRUE(window());
        showatroadsize();
    }

    // The size of the main window on the road: a desktop's 1600×1000, or the
    // screen GUJIA_ROAD_SCREEN names ("1366x768", a laptop's) where the
    // build runs the road a second time.
    static QSize roadsize() {
        const QStringList wh = qEnvironmentVariable("GUJIA_ROAD_SCREEN").split(QLatin1Char('x'));
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) return {wh[0].toInt(), wh[1].toInt()};
        return {1600, 1000};
    }
    // The main window shown at the road's size.
    void showatroadsize() {
        main()->showNormal();
        main()->resize(roadsize());
        settle();
    }

    // 保存 from the menu, then the file as it was written.
    std::unique_ptr<db::Database> savedfile() {
        click(QStringLiteral("miFSave"));
        auto file = std::make_unique<db::Database>();
        file->open(session()->projectpath, db::OpenMode::ReadOnly);
        return file;
    }

    // The user's click on a tool of the main window: on its toolbar button
    // where a toolbar holds it, else on its menu entry. Every copy of the
    // tool (menu entry, toolbar button) must be shown and enabled.
    void click(const QString& tool) {
        const QList<QAction*> actions = main()->findChildren<QAction*>(tool);
        ASSERT_FALSE(actions.isEmpty()) << "no tool " << tool.toStdString();
        QAction* action = actions.first();
        EXPECT_TRUE(action->isEnabled() && action->isVisible()) << tool.toStdString() << " in its menu";
        QToolButton* button = nullptr;
        for (QToolButton* b : main()->findChildren<QToolButton*>())
            if (b->property("tool").toString() == tool) {
                EXPECT_TRUE(b->isEnabled() && b->isVisible()) << b->objectName().toStdString();
                button = b;
            }
        if (button)
            button->click();
        else
            action->trigger();
        settle();
    }
    // Each line of the fee summary on screen (grid 13) against the amount
    // the unit's summary holds: "name shown|stored" where they differ,
    // nothing where every line shows what is stored.
    QStringList summarynotasstored(qint64 unit) {
        grid::GridData& g = *session()->window.mstj(13);
        int je = -1;
        for (int c = 0; c < g.colCount(); ++c)
            if (g.text(g.fixedRows() - 1, c) == QStringLiteral("je")) je = c;
        if (je < 0) return {QStringLiteral("no je column")};
        QStringList wrong;
        for (db::Recordset rs = session()->projectdb->query(
                 QStringLiteral("SELECT stid, mc, je FROM hzb WHERE glid = ? AND syid = 0 ORDER BY LayerID"), {unit});
             !rs.eof(); rs.moveNext()) {
            const int row = g.findRow(rs.text(QStringLiteral("stid")), g.fixedRows(), g.colCount() - 1);
            const double stored = rs.number(QStringLiteral("je"));
            const double shown = row < 0 ? -1 : num::val(g.text(row, je));
            if (row < 0 || std::abs(shown - stored) > 0.005)
                wrong << rs.text(QStringLiteral("mc")) + QStringLiteral(" %1|%2").arg(shown, 0, 'f', 2).arg(stored, 0, 'f', 2);
        }
        return wrong;
    }
    grid::GridData& sheet1() { return *session()->window.mstj(1); }
    // Opens the cell editor of sheet 1's view, types and presses Enter.
    void typeinto(int row, int col, const QString& text) { typeintoview(window()->mstj(1), row, col, text); }
    // The same in any grid's view.
    void typeintoview(grid::GridView* view, int row, int col, const QString& text) {
        view->setCurrentIndex(view->cellIndex(row, col));
        settle();
        view->edit(view->cellIndex(row, col));
        settle();
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no editor in row " << row << " column " << col;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    // A lower page of the sheet tab shown (清单定额库, 工程取费及费用设置 …),
    // by its caption.
    void lowerpage(const QString& caption) {
        QTabWidget* tabs = window()->sstab1(1);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption && tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                settle();
                return;
            }
        ADD_FAILURE() << "no page " << caption.toStdString();
    }
    void select(int row, int col) {
        grid::GridView* view = window()->mstj(1);
        view->setCurrentIndex(view->cellIndex(row, col));
        settle();
    }
    qint64 rowid(int row) { return sheet1().text(row, sheet1().colCount() - 1).toLongLong(); }
    int rowof(qint64 id) { return sheet1().findRow(QString::number(id), 2, sheet1().colCount() - 1); }
    double number(qint64 id, const char* field) {
        return session()
            ->projectdb->scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {id})
            .toDouble();
    }
    // Sheet 1 of a new project: the top row (插入子项), a bill typed by its
    // code and quantity, and quota items under it, each typed by code and
    // quantity. Returns the ids: top row, bill, then the quota items.
    QList<qint64> typebillwithquotas(const QString& billcode, double billquantity,
                                     const QList<std::pair<QString, double>>& quotas) {
        QList<qint64> ids;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEgc"));
        if (sheet1().rowCount() < 3) return ids;
        ids << rowid(sheet1().currentRow());
        click(QStringLiteral("miEqd"));
        const qint64 bill = rowid(sheet1().currentRow());
        ids << bill;
        typeinto(rowof(bill), 2, billcode);
        typeinto(rowof(bill), 8, QString::number(billquantity));
        qint64 last = bill;
        for (const auto& [code, quantity] : quotas) {
            select(rowof(last), 2);
            click(QStringLiteral("miEinsert"));
            const qint64 q = rowid(sheet1().currentRow());
            typeinto(rowof(q), 2, code);
            typeinto(rowof(q), 8, QString::number(quantity));
            ids << q;
            last = q;
        }
        return ids;
    }
};

}  // namespace gj::test
