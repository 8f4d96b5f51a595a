// Upper tab 0 of the project window on a copy of the shipped template: text
// pages in the rich-text box with their fields filled, data pages in grid 0,
// the field combo, the basis box and the settings row.
#include "project/forms/info_page_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "project/forms/fortb.h"
#include "project/info_pages.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

struct InfoView : ::testing::Test {
    std::unique_ptr<ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    Fortb* f = nullptr;

    void SetUp() override {
        const QString copy = gj::test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        ASSERT_TRUE(QFile::copy(gj::test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        s = std::make_unique<ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        buildunittree(*s);
        main = std::make_unique<QMainWindow>();
        for (const char* t : {"miEinsert", "miEDelete"}) {
            QAction* a = main->addAction(QString::fromLatin1(t));
            a->setObjectName(QString::fromLatin1(t));
        }
        f = new Fortb(*s, ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1200, 800);
        main->show();
        // The page tree as the opening builds it: one node per page.
        QTreeWidget* tree = f->tree1(0);
        tree->clear();
        for (const InfoPage& p : infopages(*s->projectdb)) tree->addTopLevelItem(new QTreeWidgetItem({p.mc}));
        QApplication::processEvents();
    }
    void TearDown() override {
        main.reset();
        windowhooks() = {};
        sheet::sheethooks() = {};
    }
    void select(const QString& name) {
        const auto items = f->tree1(0)->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        f->tree1(0)->setCurrentItem(items.first());
        loadgcxx(*f);
    }
    QTextEdit* rbox() { return f->findChild<QTextEdit*>("RBox1"); }
    QStackedWidget* stack() { return f->findChild<QStackedWidget*>("infopane"); }
};

TEST_F(InfoView, TextAndDataPagesShowWhereTheyBelong) {
    select("编制说明");
    EXPECT_EQ(stack()->currentWidget(), rbox());
    EXPECT_FALSE(f->abar1(4)->isHidden());
    EXPECT_TRUE(rbox()->toPlainText().contains("演示工程")) << rbox()->toPlainText().toStdString();
    EXPECT_FALSE(rbox()->toPlainText().contains("<#ysmc#>"));

    // Editing mode shows the fields raw.
    f->abar1(4)->findChild<QAction*>("butset")->setChecked(true);
    EXPECT_TRUE(rbox()->toPlainText().contains("<#ysmc#>"));

    select("招标信息");
    EXPECT_EQ(stack()->currentWidget(), f->mstj(0));
    EXPECT_TRUE(f->abar1(4)->isHidden());
    grid::GridData* g = f->mstj(0)->grid();
    EXPECT_EQ(g->colCount(), 5);
    EXPECT_TRUE(g->isColHidden(4));
    EXPECT_TRUE(g->isRowHidden(1));
    EXPECT_EQ(g->text(2, 1), "zbr");
    EXPECT_EQ(s->auxtable, "gcxx");
    EXPECT_FALSE(main->findChild<QAction*>("miEinsert")->isEnabled());

    // An edited value is stored.
    g->setText(2, 3, "新建设单位");
    emit g->afterEdit(2, 3, QString());
    EXPECT_EQ(readgcxx(*s->projectdb, "zbr"), QStringLiteral("新建设单位"));

    select("暂列金额");
    EXPECT_EQ(s->auxtable, "zlje");
    EXPECT_EQ(g->text(0, 0), "名称");
    EXPECT_TRUE(main->findChild<QAction*>("miEinsert")->isEnabled());
}

TEST_F(InfoView, FieldComboInsertsKeysAndBasisIsWrittenAtOnce) {
    select("编制说明");
    f->abar1(4)->findChild<QAction*>("butset")->setChecked(true);
    auto* fields = f->abar1(4)->findChild<QComboBox*>("butbl");
    ASSERT_TRUE(fields);
    fields->clear();
    fields->addItems({"zzj—工程造价", "没有短横"});
    rbox()->moveCursor(QTextCursor::End);
    emit fields->textActivated("zzj—工程造价");
    emit fields->textActivated("没有短横");
    EXPECT_TRUE(rbox()->toPlainText().endsWith("<#zzj#>"));

    auto* basis = f->findChild<QLineEdit*>("Text4");
    ASSERT_TRUE(basis);
    emit basis->textEdited("依据A");
    EXPECT_EQ(readbasis(*s->projectdb), "依据A");
}

}  // namespace
