// The project window's two fee-file lists refilled from the unit's lists.
#include <QListWidget>
#include <QSignalSpy>
#include <QWidget>

#include "calc/forms/fee_file_view.h"
#include "platform/db/database.h"
#include "project/command_hooks.h"
#include "project/forms/fortb.h"
#include "project/forms/project_window_close.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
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

// loadfylist, with the views the project window installs, fills the
// window's own lists from the project.
TEST(FeeFileView, TheWindowsLoaderFillsItsLists) {
    const QString copy = test::tempDir() + QStringLiteral("/demo.vxqd");
    ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    project::ProjectSession s{0};
    s.projectdb = std::make_unique<db::Database>();
    s.projectdb->open(copy, db::OpenMode::ReadWrite);
    s.curunit = 3;
    s.projectdb->execute("DELETE FROM fylist WHERE glid = 3");
    s.projectdb->execute("INSERT INTO fylist (id, lb, mc, glid) VALUES (1, 1, '建筑工程', 3), (7, -1, '附属工程', 3)");
    {
        project::Fortb window(s, project::ProductFlags{});
        project::installprojectwindowservices();
        calc::loadfylist(s);
        EXPECT_EQ(items(window.findChild<QListWidget*>("ListView1")), (QStringList{"建筑工程=1"}));
        EXPECT_EQ(items(window.findChild<QListWidget*>("ListView2")), (QStringList{"默认取费=0", "附属工程=7"}));
    }
    project::windowhooks() = {};
    project::unitloadhooks() = {};
    project::savehooks() = {};
    project::resetcommandhooks();
    sheet::sheethooks() = {};
    calc::feefileviews() = {};
}

}  // namespace
