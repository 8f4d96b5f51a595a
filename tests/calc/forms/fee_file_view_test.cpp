// The project window's two fee-file lists refilled from the unit's lists.
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <memory>

#include "calc/forms/fee_file_view.h"
#include "platform/grid/grid_data.h"
#include "platform/db/database.h"
#include "project/command_hooks.h"
#include "app/forms/fortb.h"
#include "app/forms/project_window_close.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
#include "support/project_db.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

#include <QFile>

using namespace gj;
using namespace gj::calc;

namespace {

QStringList items(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text() + "=" + l->item(i)->data(Qt::UserRole).toString();
    return out;
}

TEST(FeeFileView, RefillsBothListsAndSelectsTheFirstItem) {
    QWidget window;
    auto* programs = new QListWidget(&window);
    programs->setObjectName("ListView1");
    auto* summaries = new QListWidget(&window);
    summaries->setObjectName("ListView2");
    programs->addItem("旧的");
    summaries->addItem("旧的");
    summaries->addItem("旧的2");
    summaries->setCurrentRow(1);
    QSignalSpy picked(summaries, &QListWidget::currentRowChanged);

    FeeFileLists lists;
    lists.programs = {{"建筑工程", "1"}, {"安装工程", "10"}};
    lists.summaries = {{"默认取费", "0"}, {"室外工程", "11"}};
    showfeefilelists(&window, lists);
    EXPECT_EQ(items(programs), (QStringList{"建筑工程=1", "安装工程=10"}));
    EXPECT_EQ(items(summaries), (QStringList{"默认取费=0", "室外工程=11"}));
    EXPECT_EQ(programs->currentRow(), 0);
    EXPECT_EQ(summaries->currentRow(), 0);
    EXPECT_EQ(picked.count(), 0);  // a refill is not the user's pick

    // Without programs the program list is emptied.
    lists.programs.clear();
    showfeefilelists(&window, lists);
    EXPECT_EQ(programs->count(), 0);
    EXPECT_EQ(summaries->count(), 2);

    // A window without the lists is passed over.
    QWidget bare;
    showfeefilelists(&bare, lists);
    showfeefilelists(nullptr, lists);
}

}  // namespace

namespace {

// The demo project's unit 3 in a project window inside a main window that
// holds the menu 取费管理.
struct FeePanels : ::testing::Test {
    project::ProjectSession s{0};
    std::unique_ptr<QMainWindow> main;
    app::Fortb* window = nullptr;
    QMenu* popjfgl = nullptr;

    void SetUp() override {
        test::templatecopy(s, QStringLiteral("演示清单计价"));
        s.curunit = 3;
        s.projectdb->execute("INSERT INTO fylist (id, lb, mc, glid) VALUES (7, -1, '附属工程', 3)");
        main = std::make_unique<QMainWindow>();
        popjfgl = new QMenu(main.get());
        popjfgl->setObjectName("popjfgl");
        popjfgl->addAction("增加取费文件");
        window = new app::Fortb(s, project::ProductFlags{});
        main->setCentralWidget(window);
        app::installprojectwindowservices();
        calc::loadfylist(s);
    }
    void TearDown() override {
        main.reset();
        project::windowhooks() = {};
        project::unitloadhooks() = {};
        project::savehooks() = {};
        project::resetcommandhooks();
        calc::feefileviews() = {};
    }
    QListWidget* list(const char* name) { return window->findChild<QListWidget*>(name); }
    QListWidgetItem* item(const char* name, const QString& text) {
        QListWidget* l = list(name);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == text) return l->item(i);
        return nullptr;
    }
};

// loadfylist, with the views the project window installs, fills the
// window's own lists from the project.
TEST_F(FeePanels, LoadingTheListsFillsTheWindowsLists) {
    EXPECT_EQ(items(list("ListView1")),
              (QStringList{"建筑工程=1", "其他工程=2", "措施项目=10", "设备购置费=30"}));
    EXPECT_EQ(items(list("ListView2")), (QStringList{"默认取费=0", "附属工程=7"}));
    EXPECT_EQ(list("ListView1")->currentRow(), 0);
    EXPECT_EQ(list("ListView2")->currentRow(), 0);
}

TEST_F(FeePanels, AClickShowsTheFileAndAnEditRenamesIt) {
    auto* combo = window->findChild<QComboBox*>("ImageCombo1(0)");
    ASSERT_TRUE(combo);
    // The program list: a click shows the program and names it above.
    QListWidgetItem* install = item("ListView1", "措施项目");
    ASSERT_TRUE(install);
    EXPECT_TRUE(window->findChild<QFrame*>("Frame1(5)")->isHidden());
    s.window.lowertab = 5;
    emit list("ListView1")->itemClicked(install);
    EXPECT_EQ(s.curfeefile, 10);
    EXPECT_EQ(combo->currentText(), "措施项目");
    EXPECT_FALSE(window->findChild<QFrame*>("Frame1(5)")->isHidden());
    const grid::GridData& program = *s.window.mstj(6);
    EXPECT_EQ(program.text(program.fixedRows(), 2), "人工费");
    // A label edit renames it; an emptied one keeps the stored name.
    install->setText("单价措施");
    EXPECT_EQ(s.projectdb->scalar("SELECT mc FROM fylist WHERE id = 10 AND glid = 3").toString(), "单价措施");
    install->setText("");
    EXPECT_EQ(install->text(), "单价措施");
    // A file gone from the project meanwhile: nothing stored, the old name shown.
    s.projectdb->execute("DELETE FROM fylist WHERE id = 30 AND glid = 3");
    QListWidgetItem* gone = item("ListView1", "设备购置费");
    gone->setText("设备费");
    EXPECT_EQ(gone->text(), "设备购置费");

    // The summary list: a click shows the file in grid 13.
    s.projectdb->execute("INSERT INTO hzb (glid, syid, id, LayerID, mc) VALUES (3, 7, 1, '001', '附属直接费')");
    emit list("ListView2")->itemClicked(item("ListView2", "附属工程"));
    EXPECT_EQ(s.feesummaryfile, 7);
    const grid::GridData& summary = *s.window.mstj(13);
    EXPECT_EQ(summary.text(summary.fixedRows(), 2), "附属直接费");
    // The default has no id-0 row here: its new name is not kept.
    QListWidgetItem* standard = item("ListView2", "默认取费");
    standard->setText("总造价");
    EXPECT_EQ(standard->text(), "默认取费");
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join(" | ").toStdString();
}

TEST_F(FeePanels, ARightClickOnTheSummaryListOpensFeeManagement) {
    main->show();
    emit list("ListView2")->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(popjfgl->isVisible());
    popjfgl->hide();
}

}  // namespace
