// The catalogue dialog and the designer on the project window over a copy
// of the demo bill template, driven through their controls: a new report
// made in a folder, designed (title, columns, page, number format, row
// selection), saved into the project, reloaded from the file and printed
// as PDF. With GUJIA_GALLERY=DIR the dialogs are saved as pictures.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "app/forms/fortb.h"
#include "libraries/forms/library_pane.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_load.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "reports/command_hooks.h"
#include "reports/engine/report_pages.h"
#include "reports/forms/frmbbsj.h"
#include "reports/forms/frmfxset.h"
#include "reports/forms/frmnew.h"
#include "reports/report_catalogue.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using gj::app::Fortb;

namespace {

// Puts a real project session and main window over a writable project file, then works the report
// dialogs as a user would and checks the tree, the database rows and the loaded report. SetUp
// prepares the files and calls openproject, which a test may call again to see what outlived the
// session. Session, window and report tab belong together: the window refers to the session, so it
// goes first whenever either is replaced. Hooks and report state are global, and are therefore
// reset around each test.
class DesignRoad : public ::testing::Test {
protected:
    // Path of the project file under test. It stays the same across openproject calls, so a second
    // call opens the file with whatever the first session wrote.
    QString copy;
    std::unique_ptr<project::ProjectSession> s;
    // Declared after the session, so that it is also destroyed before it: the Fortb inside was
    // built with a reference to *s.
    std::unique_ptr<QMainWindow> main;
    // Borrowed: the main window owns it. Each openproject makes a new one, so pointers to its tree
    // items or its report are stale after a reopening.
    Fortb* f = nullptr;

    void SetUp() override {
        copy = test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        // QFile::copy does not overwrite, so this fails if a file of that name already stands in
        // the folder.
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        // The copy takes over the permissions of its source; a read-only template would otherwise
        // give a project that cannot be opened for writing.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QDir().mkpath(test::programFolder() + QStringLiteral("/报表文件"));
        for (const QString& name : QDir(test::dataBuild() + QStringLiteral("/报表文件")).entryList(QDir::Files))
            QFile::copy(test::dataBuild() + QStringLiteral("/报表文件/") + name,
                        test::programFolder() + QStringLiteral("/报表文件/") + name);
        // The page counter lives in this global state. The first test expects it to be exactly one
        // past its own pages, so nothing may be carried over from a test before.
        reports::reportstate() = {};
        openproject();
    }
    void TearDown() override {
        // The window goes while its session still lives, and before the hooks are emptied. The
        // hooks are global and would otherwise outlast the window they serve.
        main.reset();
        project::windowhooks() = {};
        project::unitloadhooks() = {};
        reports::reportstate() = {};
        common::setFileChooser(nullptr);
    }
    void openproject() {
        // Assigning s below destroys the old session, so the window using it must be gone by then.
        // On the first call there is no window and this does nothing.
        main.reset();
        s = std::make_unique<project::ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        // Read from the open database, so it has to follow open(). A setting that is absent
        // becomes an empty text and so mode 0.
        s->pricingmode = project::readxtxx(*s->projectdb, QStringLiteral("计价方式")).value_or(QString()).toInt();
        project::buildunittree(*s);
        s->curunit =
            s->projectdb->scalar(QStringLiteral("SELECT glid FROM tjb WHERE glid > 0 ORDER BY id LIMIT 1")).toLongLong();
        main = std::make_unique<QMainWindow>();
        // No delete is needed: setCentralWidget hands the widget to the main window.
        f = new Fortb(*s, project::ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1280, 860);
        main->show();
        libraries::LibraryTree model;
        // Points into the local model, so the widget tree has to be filled before this function
        // returns.
        QStandardItem* selected = nullptr;
        reports::loadbb(*s, model, &selected);
        libraries::filltree(*f->tree1(6), model, selected);
        f->sstab1(0)->setCurrentIndex(6);
        QApplication::processEvents();
    }
    // Searches all levels for the whole title and gives the first hit, or null. Tests also use the
    // null to show that an old title is gone.
    QTreeWidgetItem* node(const QString& text) {
        const auto found = f->tree1(6)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Makes the entry current, as a click would, and lets pending events run. The ASSERT leaves
    // only this helper: with a missing title the test is marked failed, but its body goes on.
    void select(const QString& text) {
        QTreeWidgetItem* item = node(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        f->tree1(6)->setCurrentItem(item);
        QApplication::processEvents();
    }
    static void picture(QWidget& w, const QString& name) {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        w.show();
        QApplication::processEvents();
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Finds a control by its objectName. ASSERT cannot be used in a function that returns a value,
    // so a wrong name is recorded as a failure and null is returned; callers use the result at
    // once.
    template <typename T>
    static T* child(QWidget& w, const QString& name) {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // The cell must already have an item. Setting its text emits the table's change signals, just
    // as typing into it does.
    static void setcell(QTableWidget* t, int row, int col, const QString& text) { t->item(row, col)->setText(text); }
};

}  // namespace

TEST_F(DesignRoad, NewReportInAFolderDesignedSavedReloadedAndPrinted) {
    // The window's report bar reaches the dialogs through its slots.
    ASSERT_TRUE(reports::commandhooks().frmnew);
    ASSERT_TRUE(reports::commandhooks().frmbbsj);

    // 1. 新建报表 with the folder 投标报表 selected, from a shipped template.
    select(QStringLiteral("分部分项工程量清单计价表"));
    f->tree1(6)->topLevelItem(0)->setCheckState(0, Qt::Checked);  // a tick of the batch
    select(QStringLiteral("投标报表"));
    reports::showfrmnew(*s, QStringLiteral("新建报表"), [&](reports::Frmnew& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("新建报表"));
        EXPECT_EQ(d.classlist()->currentText(), QStringLiteral("2-投标报表"));
        // The entry is matched by its full path with forward slashes; findText gives -1 if it is
        // not listed.
        const int at = d.templatelist()->findText(test::programFolder() +
                                                  QStringLiteral("/报表文件/分部分项工程量清单计价表.vxbb"));
        ASSERT_GE(at, 0);
        // Choosing a template also fills in the name, from the file name without its extension.
        // That title is already used in class 2, which leads to the refusal below.
        d.choosetemplate(at);
        EXPECT_EQ(d.name()->text(), QStringLiteral("分部分项工程量清单计价表"));
        // The name of a report of the class is refused; the dialog stays.
        child<QPushButton>(d, QStringLiteral("cmdex(1)"))->click();
        EXPECT_EQ(test::prompts().lasttext(), QStringLiteral("新建[分部分项工程量清单计价表],已经存在！"));
        // A QDialog's result starts at 0 and becomes 1 on acceptance, so 0 shows that the refused
        // click did not accept.
        EXPECT_EQ(d.result(), 0);
        d.name()->setText(QStringLiteral("我的清单表"));
        d.remark()->setPlainText(QStringLiteral("按甲方格式"));
        picture(d, QStringLiteral("r_frmnew"));
        child<QPushButton>(d, QStringLiteral("cmdex(1)"))->click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    });
    QTreeWidgetItem* made = node(QStringLiteral("我的清单表"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), node(QStringLiteral("投标报表")));
    EXPECT_EQ(f->tree1(6)->currentItem(), made);
    // The folder was ticked before the report was made; making an entry must not lose the ticks of
    // the batch.
    EXPECT_EQ(node(QStringLiteral("投标报表"))->checkState(0), Qt::Checked);
    // Codes are stored as numbers: 106 is the text 0106, entry 06 inside folder 01, the first one
    // free there. The 1 in lb marks a report; a folder has 2.
    EXPECT_EQ(test::rowsof(*s->projectdb, "SELECT syid, lb, note FROM bb WHERE mc='我的清单表' AND jjlb=2"),
              QStringList{"106|1|按甲方格式"});
    // Loaded into the report tab at once, numbered from page 1.
    EXPECT_EQ(f->report().name, QStringLiteral("我的清单表"));
    ASSERT_GE(f->report().pagecount(), 1);
    // The counter holds the number the next page would get: a report of 3 pages, numbered from 1,
    // leaves 4.
    EXPECT_EQ(reports::reportstate().pagecounter, 1 + f->report().pagecount());

    // 2. 报表设计: title, a column's title and width, landscape, a number
    //    format, the rows of a zero total left out; saved, then OK.
    const QString pdf = test::tempDir() + QStringLiteral("/我的清单表.pdf");
    reports::showfrmbbsj(*s, [&](reports::Frmbbsj& d) {
        EXPECT_FALSE(d.changed());
        // isVisibleTo asks whether the button would show if the dialog did, so the answer does not
        // depend on the dialog being on screen.
        EXPECT_TRUE(d.cmdqd(8)->isVisibleTo(&d));  // a report over tjb
        d.title()->setText(QStringLiteral("我的清单表"));
        QTableWidget* cols = d.columns();
        // Rows are looked up by the field name in column 1, not by a fixed position. The -1 is
        // caught by the ASSERTs before it could be used as a row.
        int name = -1, total = -1;
        for (int r = 0; r < cols->rowCount(); ++r) {
            if (cols->item(r, 1)->text() == QStringLiteral("项目名称")) name = r;
            if (cols->item(r, 1)->text() == QStringLiteral("合价")) total = r;
        }
        ASSERT_GE(name, 0);
        ASSERT_GE(total, 0);
        setcell(cols, name, 2, QStringLiteral("清单名称"));
        setcell(cols, name, 3, QStringLiteral("6.5"));
        EXPECT_TRUE(d.changed());
        // Takes the place of running each sub dialog, which would otherwise wait for a user. It
        // must be set before the clicks below. It refers to locals of this lambda, so every click
        // that opens a sub dialog has to happen in here.
        d.rundialog = [&](QDialog& sub) {
            if (auto* page = qobject_cast<reports::PageSetupDialog*>(&sub)) {
                child<QComboBox>(*page, QStringLiteral("orientation"))->setCurrentIndex(1);
                child<QPushButton>(*page, QStringLiteral("ok"))->click();
            } else if (auto* formats = qobject_cast<reports::DataFormatDialog*>(&sub)) {
                // The row number comes from the column table: the format table lists the columns
                // in the same order.
                formats->formats()->item(total, 1)->setText(QStringLiteral("0.0"));
                picture(*formats, QStringLiteral("r_dataformats"));
                child<QPushButton>(*formats, QStringLiteral("ok"))->click();
            } else if (auto* rows = qobject_cast<reports::Frmfxset*>(&sub)) {
                // These two are preset from the template's query: box 3 for bg=1 and box 1 for
                // lb='清单'. Ticking 9 and 2 then adds the zero filter and the 子目 and 主材 rows.
                EXPECT_TRUE(rows->box(3)->isChecked());
                EXPECT_TRUE(rows->box(1)->isChecked());
                rows->box(9)->setChecked(true);
                rows->box(2)->setChecked(true);
                picture(*rows, QStringLiteral("r_frmfxset"));
                child<QPushButton>(*rows, QStringLiteral("cmdqd(0)"))->click();
            }
            return sub.result();
        };
        d.cmdqd(5)->click();
        d.cmdqd(7)->click();
        d.cmdqd(8)->click();
        // One sheet and two ticked kinds give three terms, as box 2 stands for both 子目 and 主材. AND
        // binds tighter than OR, so each term repeats bg=1 and no brackets are needed. The 清单 term
        // carries no hj<>0, so bills with a zero total stay in.
        EXPECT_EQ(d.selectiontag(),
                  QStringLiteral("select id1 as 序号,deh as 项目编码,mc as 项目名称,xmtz as 项目特征,dw as 计量单位,"
                                 "gcl as 工程量,dj as 综合单价,hj as 合价,round(zgj*gcl,2) as 暂估价,lb as 类别 from tjb where bg=1 and "
                                 "lb='清单' or bg=1 and lb='子目' and hj<>0 or bg=1 and lb='主材' and hj<>0 order by syid"));
        picture(d, QStringLiteral("r_frmbbsj"));
        d.cmdqd(3)->click();
        EXPECT_FALSE(d.changed());
        // The row selection still stands changed: closing asks, Yes saves.
        test::prompts().answer(ui::Answer::Yes);
        d.cmdqd(0)->click();
        EXPECT_EQ(test::prompts().lasttext(), QStringLiteral("退出！是否保存当前报表文件？"));
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    });
    // The viewer shows the design at once.
    EXPECT_EQ(f->report().name, QStringLiteral("我的清单表"));
    ASSERT_GE(f->report().pagecount(), 1);
    EXPECT_TRUE(f->report().landscape());

    // 3. Reloaded from the project file: the stored design is what loads.
    s->projectdb->close();
    openproject();
    select(QStringLiteral("我的清单表"));
    ASSERT_EQ(reports::loadselected(*s, f->report(), 1), reports::ViewLoad::Loaded);
    const reports::ReportTemplate& t = f->report().definition();
    EXPECT_EQ(f->report().templatepath, QString());  // from bb.bb, not the file
    EXPECT_TRUE(t.page.landscape);
    EXPECT_TRUE(t.query.contains(QStringLiteral("lb='子目' and hj<>0")));
    // These point into the loaded definition and hold only as long as the report is not loaded
    // again.
    const reports::ColumnDef* title = nullptr;
    const reports::ColumnDef* total = nullptr;
    for (const reports::ColumnDef& c : t.detail.columns) {
        if (c.field == QStringLiteral("项目名称")) title = &c;
        if (c.field == QStringLiteral("合价")) total = &c;
    }
    ASSERT_TRUE(title && total);
    EXPECT_EQ(title->title, QStringLiteral("清单名称"));
    EXPECT_DOUBLE_EQ(title->width, 6.5);
    EXPECT_EQ(total->format, QStringLiteral("0.0"));
    // The shipped template itself was not written.
    reports::Report shipped;
    ASSERT_TRUE(shipped.loadfromfile(test::programFolder() + QStringLiteral("/报表文件/分部分项工程量清单计价表.vxbb")));
    EXPECT_FALSE(shipped.definition().page.landscape);

    // 4. Printed: the pages carry the new title cell, landscape, as PDF.
    const reports::Pages& pages = f->report().pages();
    ASSERT_FALSE(pages.isEmpty());
    // Checks the laid-out page itself, since the landscape flag alone would not show that the
    // layout followed it.
    EXPECT_GT(pages.first().size.width(), pages.first().size.height());
    // The quotation marks belong to the search: they match a text that is exactly this title, not
    // a longer one containing it.
    EXPECT_TRUE(reports::dumppages(pages).contains(QStringLiteral("\"清单名称\"")));
    QString error;
    ASSERT_TRUE(reports::writepdf(pages, pdf, QStringLiteral("我的清单表"), &error)) << error.toStdString();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(5).startsWith("%PDF"));
}

// 报表属性 shows the report's row and renames it; Cancel in the designer
// with unsaved edits leaves the catalogue as it was.
TEST_F(DesignRoad, PropertiesRenameAndCancelledDesignLeavesTheRow) {
    select(QStringLiteral("措施项目清单计价表"));
    // Leaves the row without a stored design, so any text found in bb afterwards could only have
    // been written by the designer.
    s->projectdb->execute("UPDATE bb SET bb=NULL, note='原备注' WHERE mc='措施项目清单计价表' AND jjlb=2");
    reports::showfrmbbsj(*s, [&](reports::Frmbbsj& d) {
        d.title()->setText(QStringLiteral("改了"));
        d.cmdqd(1)->click();  // 取消: no question about the design
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
    });
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    // ifnull turns the NULL set above into an empty text, so an empty result means that nothing
    // was stored.
    EXPECT_EQ(test::rowsof(*s->projectdb, "SELECT ifnull(bb, '') FROM bb WHERE mc='措施项目清单计价表' AND jjlb=2"),
              QStringList{""});

    // The same dialog as for a new report, but under this title it opens filled from the selected
    // row.
    reports::showfrmnew(*s, QStringLiteral("报表属性"), [&](reports::Frmnew& d) {
        EXPECT_EQ(d.name()->text(), QStringLiteral("措施项目清单计价表"));
        // An existing report shows its template path as a relative one with a backslash, unlike
        // the full paths offered for a new report.
        EXPECT_EQ(d.templatelist()->currentText(), QStringLiteral("报表文件\\措施项目清单计价表.vxbb"));
        EXPECT_EQ(d.remark()->toPlainText(), QStringLiteral("原备注"));
        EXPECT_EQ(d.classlist()->currentText(), QStringLiteral("2-投标报表"));
        d.name()->setText(QStringLiteral("措施项目表"));
        child<QPushButton>(d, QStringLiteral("cmdex(1)"))->click();
    });
    ASSERT_NE(node(QStringLiteral("措施项目表")), nullptr);
    // Null here shows that the entry was renamed in place, not added beside the old one.
    EXPECT_EQ(node(QStringLiteral("措施项目清单计价表")), nullptr);
    EXPECT_EQ(f->tree1(6)->currentItem(), node(QStringLiteral("措施项目表")));
    EXPECT_EQ(f->report().name, QStringLiteral("措施项目表"));
    EXPECT_GE(f->report().pagecount(), 1);
}
