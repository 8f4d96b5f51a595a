// The text bar of the information pages over the demo template's pages:
// styles of a selection, alignment, storing the page, and page files in
// 用户报表.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QTreeWidget>

#include "app/forms/fortb.h"
#include "libraries/forms/library_pane.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/forms/info_page_view.h"
#include "project/forms/text_bar.h"
#include "project/info_pages.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "sheet/undo_edit.h"
#include "support/project_db.h"

using namespace gj;
using namespace gj::project;
using gj::app::Fortb;

namespace {

// Runs a Fortb window's tool bars against a private copy of the demo project and checks the page
// box, the stored rows and the files written. SetUp opens the copy, builds the unit tree, shows
// the form in a main window and replaces the file chooser with one that logs each question in
// `dialogs` and answers `chosen`. Tests then pick a page with select, usually turn on editing, and
// trigger actions found by object name. TearDown has to undo the global hooks, since they outlive
// a test.
struct TextBar : ::testing::Test {
    std::unique_ptr<ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    // Owned by `main` once it is the central widget, so it dangles after main.reset(). `main` is
    // declared after `s`, so the window also goes before the session it was built on.
    Fortb* f = nullptr;
    QStringList dialogs;
    // The chooser's answer; left unset it stands for a cancelled dialog.
    QString chosen;

    void SetUp() override {
        const QString copy = test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        // QFile::copy refuses to overwrite, so a copy left in the folder fails here, before any
        // test body runs.
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        // The copy inherits the template's permissions; a read-only template would otherwise make
        // the ReadWrite open fail.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        buildunittree(*s);
        main = std::make_unique<QMainWindow>();
        f = new Fortb(*s, ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1200, 800);
        // isVisible() on a tool is true only if its window is shown, so the visibility checks
        // depend on this.
        main->show();
        QTreeWidget* tree = f->tree1(0);
        // Refilled straight from the stored pages, so that select can find a page by its exact
        // name.
        tree->clear();
        for (const InfoPage& p : infopages(*s->projectdb)) tree->addTopLevelItem(new QTreeWidgetItem({p.mc}));
        // Entries read title|ext|mode, for example "另存为Word文档|doc|save". The folder is checked on
        // each call, so every test that opens a dialog also covers it.
        textbardialog() = [this](const QString& folder, const QString& title, const QString&, const QString& ext, bool open) {
            dialogs << QStringLiteral("%1|%2|%3").arg(title, ext, open ? QStringLiteral("open") : QStringLiteral("save"));
            EXPECT_EQ(folder, test::programFolder() + QStringLiteral("/用户报表"));
            return chosen;
        };
        QApplication::processEvents();
    }
    void TearDown() override {
        // The chooser captures `this`; left installed, it would point at a destroyed fixture in
        // the next test.
        textbardialog() = {};
        main.reset();
        windowhooks() = {};
    }
    void select(const QString& name) {
        const auto items = f->tree1(0)->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        f->tree1(0)->setCurrentItem(items.first());
        loadgcxx(*f);
    }
    QTextEdit* rbox() { return f->findChild<QTextEdit*>("RBox1"); }
    QAction* tool(const char* name) { return f->abar1(4)->findChild<QAction*>(QString::fromLatin1(name)); }
    // setChecked does nothing if editing is already on, whereas trigger flips it. It emits toggled
    // but not triggered, so the bar has to react to toggled.
    void edit() { tool("butset")->setChecked(true); }
};

}  // namespace

TEST_F(TextBar, APartlyStyledSelectionBecomesWhollyStyledThenPlain) {
    select("编制说明");
    edit();
    QTextEdit* box = rbox();
    // Two plain characters and two bold ones: positions 0 to 4 select both runs, so Bold starts
    // half applied while Italic and Underline start absent.
    box->setHtml(QStringLiteral("<p>普通<b>粗体</b></p>"));
    QTextCursor cur(box->document());
    cur.setPosition(0);
    cur.setPosition(4, QTextCursor::KeepAnchor);
    box->setTextCursor(cur);
    struct Case {
        const char* tool;
        TextStyle style;
    };
    for (const Case& c : {Case{"butbold", TextStyle::Bold}, Case{"butxt", TextStyle::Italic}, Case{"butunder", TextStyle::Underline}}) {
        // The first press must style the whole selection, even where half already has the style;
        // the second must clear it all, which leaves plain text for the next case.
        tool(c.tool)->trigger();
        EXPECT_TRUE(selectionhas(*box, c.style)) << c.tool;
        EXPECT_TRUE(tool(c.tool)->isChecked()) << c.tool;
        tool(c.tool)->trigger();
        EXPECT_FALSE(selectionhas(*box, c.style)) << c.tool;
        EXPECT_FALSE(tool(c.tool)->isChecked()) << c.tool;
    }
    tool("butmid")->trigger();
    EXPECT_TRUE(box->alignment() & Qt::AlignHCenter);
    tool("butright")->trigger();
    EXPECT_TRUE(box->alignment() & Qt::AlignRight);
}

// 编辑 and 导出 stand first; the band "edit" holds every tool that changes
// the page and shows only while the page is edited, when 导出 is not
// offered. Each tool carries its caption, tooltip and picture.
TEST_F(TextBar, TheEditingBandShowsOnlyWhileEditing) {
    select("编制说明");
    QApplication::processEvents();  // the bar lays its tools out
    QToolBar* bar = f->abar1(4);
    auto* band = bar->findChild<QActionGroup*>(QStringLiteral("edit"));
    ASSERT_TRUE(band);
    QStringList order, inband;
    for (QAction* a : bar->actions())
        if (!a->isSeparator()) {
            QString name = a->objectName();
            // A combo sits in the bar inside a QWidgetAction, so its name is read from the widget.
            if (auto* w = qobject_cast<QWidgetAction*>(a)) name = w->defaultWidget()->objectName();
            // The band is still hidden here, so invisibility alone would not single out this
            // action; the name test does, and the combo called "butbl" is counted once.
            if (!a->isVisible() && a->objectName() == QLatin1String("butbl")) continue;  // the combo stands in
            order << name;
            if (a->actionGroup() == band) inband << name;
        }
    const QStringList editing{"butopen", "butsave", "butsaveas", "butfont", "butsize", "butbl",
                              "butbold", "butxt", "butunder", "butleft", "butmid", "butright"};
    EXPECT_EQ(order, (QStringList{"butset", "butword"} + editing));
    // Equality both ways: no editing tool is outside the band, and 编辑 and 导出 are not in it.
    EXPECT_EQ(inband, editing);
    struct Tool {
        const char* name;
        const char* caption;  // empty: the picture only
        const char* tooltip;
    };
    for (const Tool& t : {Tool{"butset", "编辑", "切换到编辑状态"}, Tool{"butword", "导出", "导出WORD文档"},
                          Tool{"butopen", "打开模板", "打开模板文件"}, Tool{"butsave", "保存", "保存模板文件"},
                          Tool{"butsaveas", "另存模板文件", "另存模板文件"}, Tool{"butbold", "粗体", "设置粗体"},
                          Tool{"butxt", "", "设置斜体"}, Tool{"butunder", "", "设置下划线"},
                          Tool{"butleft", "左对齐", "左对齐"}, Tool{"butmid", "居中", "居中"},
                          Tool{"butright", "右对齐", "右对齐"}}) {
        QAction* a = tool(t.name);
        ASSERT_TRUE(a) << t.name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(t.tooltip)) << t.name;
        EXPECT_FALSE(a->icon().isNull()) << t.name;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_TRUE(button) << t.name;
        if (*t.caption) {
            EXPECT_EQ(a->text(), QString::fromUtf8(t.caption)) << t.name;
        } else {
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << t.name;
        }
    }
    // Asks the button in the bar, not the action, so it sees what the layout really shows.
    const auto shown = [&](const char* name) { return bar->widgetForAction(tool(name))->isVisible(); };
    EXPECT_FALSE(band->isVisible());
    EXPECT_FALSE(shown("butbold"));
    EXPECT_FALSE(bar->findChild<QComboBox*>(QStringLiteral("butfont"))->isVisible());
    EXPECT_TRUE(shown("butword"));
    EXPECT_TRUE(tool("butword")->isEnabled());
    tool("butset")->trigger();
    // The bar updates its buttons through events, so they are processed before visibility is read.
    QApplication::processEvents();
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(shown("butbold"));
    EXPECT_TRUE(bar->findChild<QComboBox*>(QStringLiteral("butbl"))->isVisible());
    EXPECT_FALSE(tool("butword")->isEnabled());
    // Leaving editing shows the page with its fields filled.
    EXPECT_TRUE(rbox()->toPlainText().contains(QStringLiteral("<#")));
    tool("butset")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(band->isVisible());
    EXPECT_TRUE(tool("butword")->isEnabled());
    EXPECT_FALSE(rbox()->toPlainText().contains(QStringLiteral("<#")));
}

TEST_F(TextBar, SavingWritesTheUnitsOwnPageBeforeTheSelectedOne) {
    select("编制说明");
    edit();
    rbox()->setHtml(QStringLiteral("<p>项目页改过</p>"));
    tool("butsave")->trigger();
    const auto project = readpagebycode(*s->projectdb, QStringLiteral("0101"));
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->nr.contains(QStringLiteral("项目页改过")));
    // A unit with a page of its own: that row, the project's stays.
    ASSERT_TRUE(s->curunit);
    // Gives the current unit its own row, keyed by its number. The page is not selected again, so
    // the next save has to find this row by itself.
    s->projectdb->execute(QStringLiteral("INSERT INTO gcxxtree (syid, mc, path, nr) VALUES (?, '单位说明', '', '<p>旧</p>')"),
                          {QString::number(*s->curunit)});
    rbox()->setHtml(QStringLiteral("<p>单位页改过</p>"));
    tool("butsave")->trigger();
    EXPECT_TRUE(readpagebycode(*s->projectdb, QString::number(*s->curunit))->nr.contains(QStringLiteral("单位页改过")));
    // The first save's text must survive the second.
    EXPECT_TRUE(readpagebycode(*s->projectdb, QStringLiteral("0101"))->nr.contains(QStringLiteral("项目页改过")));
}

TEST_F(TextBar, PageFilesGoToUserReportsAndCancelDoesNothing) {
    select("编制说明");
    EXPECT_TRUE(tool("butword")->isEnabled());
    EXPECT_TRUE(tool("butword")->isVisible());
    rbox()->setHtml(QStringLiteral("<p>导出的页</p>"));
    // Cancel: nothing written.
    tool("butword")->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("另存为Word文档|doc|save")});
    const QString folder = test::programFolder() + QStringLiteral("/用户报表");
    chosen = folder + QStringLiteral("/说明.doc");
    // The same tool again, now with a path; the question is logged a second time.
    tool("butword")->trigger();
    QFile word(chosen);
    ASSERT_TRUE(word.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(word.readAll()).contains(QStringLiteral("导出的页")));

    edit();
    EXPECT_FALSE(tool("butword")->isEnabled());
    // Set after editing is switched on, because switching changes what the box shows.
    rbox()->setHtml(QStringLiteral("<p>模板内容</p>"));
    chosen = folder + QStringLiteral("/模板.htm");
    tool("butsaveas")->trigger();
    // Overwrites the box so that the text expected below can only come from the file.
    rbox()->setHtml(QStringLiteral("<p>别的</p>"));
    tool("butopen")->trigger();
    EXPECT_EQ(rbox()->toPlainText(), QStringLiteral("模板内容"));
    // Skips the two export questions, the cancelled one and the answered one.
    EXPECT_EQ(dialogs.mid(2), (QStringList{"另存为Word模板|htm|save", "打开Word模板|htm|open"}));
}

// The library bar of the same window, through its tools: a cancelled file
// question keeps the library the browser served, and every library tool
// forgets the window's undo entries of the measure and other-item tables.
TEST_F(TextBar, CancellingALibraryFileKeepsTheLibraryShownBefore) {
    QToolBar* bar = f->abar1(0);
    const auto press = [bar](const char* name) {
        QAction* a = bar->findChild<QAction*>(QString::fromLatin1(name));
        // trigger() on a disabled action does nothing, so a disabled tool is reported here.
        ASSERT_TRUE(a && a->isEnabled()) << name;
        a->trigger();
    };
    grid::GridData* fees = s->window.mstj(11);
    ASSERT_TRUE(fees);
    // Plants one undo entry for table 11: the cell now reads "7", the old text is "1".
    const auto remember = [&] {
        const int row = fees->fixedRows();
        fees->setRowCount(row + 1);
        fees->setColCount(3);
        fees->setText(row, 2, QStringLiteral("7"));
        s->editoldtext = QStringLiteral("1");
        sheet::undoedit(*s, 11, 0, row, 0);
        // Proves the entry exists; without this the later EXPECT_FALSE could pass with nothing to
        // forget.
        ASSERT_TRUE(sheet::undoedit(*s, 11, 3));
    };
    remember();
    press("butde");
    EXPECT_EQ(s->browserkind, 2);
    EXPECT_FALSE(sheet::undoedit(*s, 11, 3));
    // No main-material file opened yet: its tree is empty and a file is
    // asked for; no chooser is installed, so the dialog counts as cancelled.
    QTreeWidget* materials = f->tree1(4);
    ASSERT_EQ(materials->topLevelItemCount(), 0);
    // Planted again, since butde has just dropped the first entry.
    remember();
    press("butzc");
    // Still 2 from butde, although the material tree is now showing and its button is checked.
    EXPECT_EQ(s->browserkind, 2);
    EXPECT_FALSE(materials->isHidden());
    EXPECT_TRUE(bar->findChild<QAction*>(QStringLiteral("butzc"))->isChecked());
    EXPECT_FALSE(sheet::undoedit(*s, 11, 3));
    // After the cancelled question another library tool still switches the browser.
    press("butqd");
    EXPECT_EQ(s->browserkind, 1);
}
