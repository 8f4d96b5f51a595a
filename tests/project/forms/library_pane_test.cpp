// The library pane of a project window on the shipped template and demo
// libraries: the library bar's tools show their trees and lists, clicks on
// chapters and bills list their items, and the 标准项 tool opens a project
// list into tree 7.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "libraries/bill_library.h"
#include "libraries/forms/library_pane.h"
#include "libraries/quota_library.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "app/forms/fortb.h"
#include "project/project_list.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "sheet/sheet_services.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;
using gj::app::Fortb;

namespace {

// Answers every file dialog with one path, remembering the title asked.
class OneFile : public common::FileChooser {
public:
    explicit OneFile(QString path, QStringList* titles) : m_path(std::move(path)), m_titles(titles) {}
    QString choose(Mode, const QString&, const QString&, const QString& title, const QString&) override {
        *m_titles << title;
        return m_path;
    }

private:
    QString m_path;
    QStringList* m_titles;
};

class LibraryPane : public ::testing::Test {
protected:
    std::unique_ptr<ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    Fortb* f = nullptr;
    QStringList titles;

    void SetUp() override {
        files::ProgramFolder::install(test::dataBuild());
        const QString copy = test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        s->pricingmode = 1;
        buildunittree(*s);
        s->curunit = 3;
        const QString folder = files::ProgramFolder::home() + QStringLiteral("/定额文件/");
        libraries::openqdk(s->libraries, folder + QStringLiteral("演示工程量清单.qdk"));
        libraries::OpenDekContext ctx;
        ctx.project = s->projectdb.get();
        ctx.curunit = 3;
        ctx.pricingmode = 1;
        ASSERT_TRUE(libraries::opendek(s->libraries, folder + QStringLiteral("演示建筑装饰定额.dde"), ctx));

        main = std::make_unique<QMainWindow>();
        f = new Fortb(*s, ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1280, 860);
        main->show();
        f->sstab1(1)->setCurrentIndex(0);
        libraries::showlibrarytrees(*f);
        QApplication::processEvents();
    }
    void TearDown() override {
        main.reset();
        common::setFileChooser(nullptr);
    }

    void tool(const char* name) {
        QAction* a = f->abar1(0)->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
        QApplication::processEvents();
    }
    QTreeWidget* shown() {
        return qobject_cast<QTreeWidget*>(f->findChild<QStackedWidget*>("librarytrees")->currentWidget());
    }
    // The first node (depth first) whose text satisfies pred.
    template <class Pred>
    QTreeWidgetItem* find(QTreeWidget* t, Pred pred) {
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if (pred(*it)) return *it;
        return nullptr;
    }
    void click(QTreeWidget* t, QTreeWidgetItem* item) {
        t->scrollToItem(item);
        QApplication::processEvents();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
        QApplication::processEvents();
    }
    grid::GridData& list() { return *f->mstj(2)->grid(); }
    QStringList columntexts(int col) {
        QStringList out;
        for (int r = 1; r < list().rowCount(); ++r) out << list().text(r, col);
        return out;
    }
};

TEST_F(LibraryPane, BarToolsShowTheirTreesAndChaptersListTheirItems) {
    // 定额库: tree 2 shown, the tool pressed alone, the kind 2.
    tool("butde");
    ASSERT_EQ(shown(), f->tree1(2));
    EXPECT_EQ(s->browserkind, 2);
    for (const char* other : {"butqd", "butjg", "butzc", "butbz", "butsb"})
        EXPECT_FALSE(f->abar1(0)->findChild<QAction*>(QString::fromLatin1(other))->isChecked()) << other;
    EXPECT_TRUE(f->abar1(0)->findChild<QAction*>("butde")->isChecked());
    ASSERT_GT(f->tree1(2)->topLevelItemCount(), 5);

    // A chapter with items lists them with their codes; every code is of
    // the chapter the library files it under.
    QTreeWidgetItem* chapter = find(f->tree1(2), [](QTreeWidgetItem* i) { return i->childCount() == 0; });
    ASSERT_TRUE(chapter);
    click(f->tree1(2), chapter);
    ASSERT_GT(list().rowCount(), 1) << chapter->text(0).toStdString();
    EXPECT_EQ(list().text(0, 3), "名称及说明");
    const QString chapterid = chapter->data(0, Qt::UserRole).toString().mid(1);
    const QString syid =
        s->libraries.quotalibdb->scalar("SELECT syID FROM deSYB WHERE id = ?", {chapterid.toLongLong()}).toString();
    for (const QString& code : columntexts(2))
        EXPECT_EQ(s->libraries.quotalibdb->scalar("SELECT sybh FROM deb WHERE deh = ?", {code}).toString(), syid);

    // Enter released on that leaf hands the focus to the list.
    f->tree1(2)->setFocus();
    f->tree1(2)->setCurrentItem(chapter);
    QTest::keyClick(f->tree1(2), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(f->mstj(2)->hasFocus() || f->mstj(2)->isAncestorOf(QApplication::focusWidget()));

    // 清单库: a bill shows its guide with the rule as the tree's tip; the
    // chapter above it changes nothing.
    tool("butqd");
    ASSERT_EQ(shown(), f->tree1(1));
    EXPECT_EQ(s->browserkind, 1);
    QTreeWidgetItem* bill =
        find(f->tree1(1), [](QTreeWidgetItem* i) { return i->text(0).startsWith("[010101002]"); });
    ASSERT_TRUE(bill);
    click(f->tree1(1), bill);
    EXPECT_EQ(list().text(1, 1), "清单");
    EXPECT_EQ(list().text(1, 2), "010101002");
    EXPECT_TRUE(f->tree1(1)->toolTip().startsWith("计算规则:"));
    EXPECT_TRUE(columntexts(1).contains("内容"));
    EXPECT_TRUE(columntexts(1).contains("选择"));
    const int rows = list().rowCount();
    click(f->tree1(1), bill->parent());
    EXPECT_EQ(list().rowCount(), rows);

    if (const char* shot = std::getenv("GUJIA_SCREENSHOT")) main->grab().save(QString::fromLocal8Bit(shot));

    // 价格库: the resources of the first chapter at once.
    tool("butjg");
    EXPECT_EQ(shown(), f->tree1(3));
    EXPECT_EQ(s->browserkind, 3);
    EXPECT_EQ(list().text(0, 1), "材机编号");
}

TEST_F(LibraryPane, StandardItemsToolOpensAProjectListIntoTreeSeven) {
    const QString listfile = files::ProgramFolder::home() + QStringLiteral("/项目文件/演示建筑工程目录.dl");
    ASSERT_TRUE(QFileInfo::exists(listfile));
    common::setFileChooser(std::make_unique<OneFile>(listfile, &titles));
    writextxx(*s->projectdb, QStringLiteral("项目文件"), QString(), RowWrite::AddWhenMissing);

    // The tree is empty: the tool asks for a list, names it in the settings
    // and shows it.
    tool("butbz");
    EXPECT_EQ(titles, QStringList{"打开项目文件"});
    EXPECT_EQ(shown(), f->tree1(7));
    EXPECT_EQ(s->browserkind, 5);
    EXPECT_EQ(readxtxx(*s->projectdb, QStringLiteral("项目文件")), QStringLiteral("项目文件\\演示建筑工程目录"));
    EXPECT_EQ(f->tree1(7)->toolTip(), kProjectListTip);
    ASSERT_EQ(f->tree1(7)->topLevelItemCount(), 1);
    EXPECT_EQ(f->tree1(7)->topLevelItem(0)->text(0), "1 演示住宅楼");

    // A unit lists the quota items whose names share its characters.
    QTreeWidgetItem* earth = find(f->tree1(7), [](QTreeWidgetItem* i) { return i->text(0).endsWith("土方工程"); });
    ASSERT_TRUE(earth);
    click(f->tree1(7), earth);
    ASSERT_GT(list().rowCount(), 1);
    for (const QString& name : columntexts(3))
        EXPECT_TRUE(name.contains("土方") || name.contains("工程")) << name.toStdString();

    // Shown already: the tool asks again; a cancelled dialog changes nothing.
    common::setFileChooser(std::make_unique<OneFile>(QString(), &titles));
    tool("butbz");
    EXPECT_EQ(titles.size(), 2);
    EXPECT_EQ(f->tree1(7)->topLevelItemCount(), 1);
    // Another tool and back: the tree has nodes, so no question.
    tool("butde");
    tool("butbz");
    EXPECT_EQ(titles.size(), 2);
}

}  // namespace
