// The report tab of the project window on a copy of the demo bill template:
// the report tree with its check boxes, the viewer GRPrintViewer1 inside
// Pic1, a click loading a report, the one-time tick of Timer1, and the
// preview window with the viewer and its print and PDF buttons. With
// GUJIA_GALLERY=DIR the tab and the preview are also saved as pictures.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/forms/fortb.h"
#include "libraries/forms/library_pane.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "project/unit_load.h"
#include "project/unit_tree.h"
#include "project/window_hooks.h"
#include "reports/forms/frmview.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "support/test_support.h"

using namespace gj;
using gj::app::Fortb;

namespace {

class ReportTab : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    Fortb* f = nullptr;

    void SetUp() override {
        const QString copy = test::tempDir() + QStringLiteral("/~$演示清单计价.vxqd");
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // The templates as a program folder ships them.
        QDir().mkpath(test::programFolder() + QStringLiteral("/报表文件"));
        for (const QString& name : QDir(test::dataBuild() + QStringLiteral("/报表文件")).entryList(QDir::Files))
            QFile::copy(test::dataBuild() + QStringLiteral("/报表文件/") + name,
                        test::programFolder() + QStringLiteral("/报表文件/") + name);
        s = std::make_unique<project::ProjectSession>(0);
        s->workcopypath = copy;
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->loadsettings();
        s->pricingmode = project::readxtxx(*s->projectdb, QStringLiteral("计价方式")).value_or(QString()).toInt();
        project::buildunittree(*s);
        // The reports show the template's first unit, as after opening it.
        s->curunit = s->projectdb->scalar(QStringLiteral("SELECT glid FROM tjb WHERE glid > 0 ORDER BY id LIMIT 1")).toLongLong();
        reports::reportstate() = {};
    }
    void TearDown() override {
        main.reset();
        project::windowhooks() = {};
        project::unitloadhooks() = {};
        reports::reportstate() = {};
    }
    void open() {
        main = std::make_unique<QMainWindow>();
        f = new Fortb(*s, project::ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1280, 860);
        main->show();
        // The report tree as opening the project builds it.
        libraries::LibraryTree model;
        QStandardItem* selected = nullptr;
        reports::loadbb(*s, model, &selected);
        libraries::filltree(*f->tree1(6), model, selected);
        QApplication::processEvents();
    }
    QTreeWidgetItem* node(const QString& text) {
        const auto found = f->tree1(6)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void click(QTreeWidgetItem* item) {
        QTreeWidget* tree = f->tree1(6);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QApplication::processEvents();
    }
    void picture(QWidget* w, const QString& name) {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

}  // namespace

TEST_F(ReportTab, ClickingAReportShowsItsPagesAndAFolderKeepsThem) {
    open();
    f->sstab1(0)->setCurrentIndex(6);
    QApplication::processEvents();
    auto* viewer = f->findChild<reports::ReportViewer*>(QStringLiteral("GRPrintViewer1"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->parentWidget()->objectName(), QStringLiteral("Pic1"));
    // Every node has its check box.
    for (const char* name : {"投标报表", "分部分项工程量清单计价表", "项目总费用表"}) {
        QTreeWidgetItem* item = node(QString::fromUtf8(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->checkState(0), Qt::Unchecked) << name;
    }
    reports::reportstate().pagecounter = 9;
    click(node(QStringLiteral("单位工程费用汇总表")));
    EXPECT_EQ(s->window.reporttreetag, QStringLiteral("1"));
    ASSERT_GE(viewer->pages().size(), 1);
    EXPECT_EQ(f->report().name, QStringLiteral("单位工程费用汇总表"));
    // The click numbered the report from page 1.
    EXPECT_EQ(reports::reportstate().pagecounter, 1 + f->report().pagecount());
    EXPECT_EQ(f->abar1(3)->property("tag").toString(),
              test::programFolder() + QStringLiteral("/报表文件/单位工程费用汇总表.vxbb"));
    EXPECT_EQ(viewer->property("tag").toString(), QStringLiteral("1"));
    EXPECT_TRUE(viewer->preview()->isVisible());
    picture(main.get(), QStringLiteral("16_report_tab"));
    const int pages = int(viewer->pages().size());
    click(node(QStringLiteral("投标报表")));
    EXPECT_EQ(int(viewer->pages().size()), pages);
    EXPECT_EQ(f->report().name, QStringLiteral("单位工程费用汇总表"));
}

// The cover of the catalogue, clicked in the tree: its page from the shipped
// page file in 用户报表, the fields filled, in the viewer under the report bar.
TEST_F(ReportTab, TheCoverShowsItsPageUnderTheReportBar) {
    QDir().mkpath(test::programFolder() + QStringLiteral("/用户报表"));
    for (const QString& name : QDir(test::dataBuild() + QStringLiteral("/用户报表")).entryList(QDir::Files))
        QFile::copy(test::dataBuild() + QStringLiteral("/用户报表/") + name,
                    test::programFolder() + QStringLiteral("/用户报表/") + name);
    open();
    f->sstab1(0)->setCurrentIndex(6);
    QApplication::processEvents();
    EXPECT_TRUE(f->abar1(3)->isVisible());
    click(node(QStringLiteral("封面")));
    auto* viewer = f->findChild<reports::ReportViewer*>(QStringLiteral("GRPrintViewer1"));
    ASSERT_EQ(viewer->pages().size(), 1);
    QString page;
    for (const reports::PageItem& item : viewer->pages().first().items)
        if (item.kind == reports::PageItem::Kind::RichText) page += item.text;
    EXPECT_TRUE(page.contains(QStringLiteral("演示建设单位"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("&lt;#"))) << page.toStdString();
    picture(main.get(), QStringLiteral("16a_report_cover"));
}

TEST_F(ReportTab, ATemplateThatIsMissingIsToldAndStopsTheViewer) {
    QFile::remove(test::programFolder() + QStringLiteral("/报表文件/工料机汇总表.vxbb"));
    open();
    f->sstab1(0)->setCurrentIndex(6);
    click(node(QStringLiteral("单位工程费用汇总表")));
    auto* viewer = f->findChild<reports::ReportViewer*>(QStringLiteral("GRPrintViewer1"));
    ASSERT_FALSE(viewer->pages().isEmpty());
    // The message is followed by the report's properties dialog, to choose
    // a template; closed here as the user would.
    QString offered;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            offered = modal->windowTitle();
            closer.stop();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
    });
    closer.start(10);
    click(node(QStringLiteral("工料机汇总表")));
    closer.stop();
    EXPECT_EQ(test::prompts().texts(), QStringList{reports::kNoReportFile});
    EXPECT_EQ(offered, QStringLiteral("报表属性"));
    EXPECT_TRUE(viewer->pages().isEmpty());
}

TEST_F(ReportTab, TheTimerTicksTheReportsOutputInTheLastBatchOnce) {
    s->projectdb->execute(QStringLiteral("UPDATE bb SET note = '已输出' WHERE mc = '措施项目清单计价表' AND jjlb = 2"));
    open();
    ASSERT_TRUE(s->window.reporttreetag.isEmpty());
    // The switch starts the timer at once; its tick waits for the event loop.
    f->sstab1(0)->setCurrentIndex(6);
    QTimer* timer = f->timer1();
    ASSERT_TRUE(timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
    EXPECT_EQ(node(QStringLiteral("措施项目清单计价表"))->checkState(0), Qt::Checked);
    EXPECT_EQ(node(QStringLiteral("分部分项工程量清单计价表"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(s->window.reporttreetag, QStringLiteral("1"));
    // Once per window: another visit to the tab starts no timer.
    f->sstab1(0)->setCurrentIndex(1);
    f->sstab1(0)->setCurrentIndex(6);
    QApplication::processEvents();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(ReportTab, ThePreviewWindowShowsTheReportInItsViewerAndClosesWithIt) {
    open();
    f->tree1(6)->setCurrentItem(node(QStringLiteral("分部分项工程量清单计价表")));
    ASSERT_EQ(reports::loadview(*s, f->report(), 3, QStringLiteral("分部分项工程量清单计价表")), reports::ViewLoad::Loaded);
    // The preview's load stops the report tab's viewer.
    EXPECT_TRUE(f->grprintviewer1()->pages().isEmpty());
    reports::Frmview view(f->report(), &*s, main.get());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("分部分项工程量清单计价表"));
    EXPECT_EQ(view.viewer()->objectName(), QStringLiteral("GRPrintViewer1"));
    EXPECT_EQ(view.viewer()->pages().size(), f->report().pagecount());
    // The project's footer texts (the template's unit has no bills yet).
    const QStringList texts = [&] {
        QStringList out;
        for (const reports::Page& p : f->report().pages())
            for (const reports::PageItem& item : p.items) out << item.text;
        return out;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("编制：")));
    view.show();
    QApplication::processEvents();
    picture(&view, QStringLiteral("17_preview"));
    // The start-page box numbers the preview's pages from the number typed;
    // an empty box is 1.
    const int pages = f->report().pagecount();
    view.startpagebox()->setText(QStringLiteral("5"));
    view.renumber();
    EXPECT_EQ(reports::reportstate().pagecounter, 5 + pages);
    EXPECT_EQ(view.viewer()->pages().size(), pages);
    view.startpagebox()->clear();
    view.renumber();
    EXPECT_EQ(view.startpagebox()->text(), QStringLiteral("1"));
    EXPECT_EQ(reports::reportstate().pagecounter, 1 + pages);
    QAction* close = view.viewer()->toolbar()->findChild<QAction*>(QStringLiteral("viewclose"));
    ASSERT_NE(close, nullptr);
    close->trigger();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Rejected);
}

namespace {

// The text of a PDF file (scripts/setup installs poppler-utils).
QString viewerpdftext(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Presses the button of a tool of the viewer's bar, and while the modal
// dialog of type D it brings up is open, `drive` answers it.
template <class D>
bool pressanddrive(reports::ReportViewer& viewer, const char* tool, const std::function<void(D*)>& drive) {
    QAction* action = viewer.toolbar()->findChild<QAction*>(QString::fromLatin1(tool));
    auto* button = action ? qobject_cast<QToolButton*>(viewer.toolbar()->widgetForAction(action)) : nullptr;
    if (!button) {
        ADD_FAILURE() << "no button for " << tool;
        return false;
    }
    return test::whenmodal<D>([button] { button->click(); }, drive);
}

}  // namespace

// The preview's 打印 and PDF buttons: the print dialog prints the pages to
// the printer chosen (here its file), the PDF button writes the pages to the
// file named in its save dialog, and a cancelled dialog writes nothing.
TEST_F(ReportTab, ThePreviewPrintsAndWritesAPdfThroughItsButtons) {
    open();
    const QString name = QStringLiteral("单位工程费用汇总表");
    ASSERT_EQ(reports::loadview(*s, f->report(), 3, name), reports::ViewLoad::Loaded);
    reports::Frmview view(f->report(), &*s, main.get());
    view.show();
    QApplication::processEvents();
    reports::ReportViewer& viewer = *view.viewer();
    ASSERT_FALSE(viewer.pages().isEmpty());
    const QString folder = test::tempDir();

    // PDF: the program's save dialog, in the export folder; cancelled, no
    // file; given a name, the pages go there.
    const QString pdf = folder + QStringLiteral("/费用.pdf");
    struct ChooserBack {
        std::unique_ptr<common::FileChooser> previous;
        ~ChooserBack() { common::setFileChooser(std::move(previous)); }
    } back;
    const auto presspdf = [&](const QString& answer) {
        auto chooser = std::make_unique<test::OneFile>(answer);
        const test::OneFile* asked = chooser.get();
        auto previous = common::setFileChooser(std::move(chooser));
        if (!back.previous) back.previous = std::move(previous);
        QAction* action = viewer.toolbar()->findChild<QAction*>(QStringLiteral("viewpdf"));
        auto* button = action ? qobject_cast<QToolButton*>(viewer.toolbar()->widgetForAction(action)) : nullptr;
        EXPECT_NE(button, nullptr) << "no button for viewpdf";
        if (button) button->click();
        return std::make_pair(asked->titles, asked->folders);
    };
    const auto [titles, folders] = presspdf(QString());
    EXPECT_EQ(titles, QStringList{QStringLiteral("导出PDF文件")});
    EXPECT_EQ(QDir(folders.value(0)).dirName(), QStringLiteral("导出格式"));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    presspdf(pdf);
    const QString written = viewerpdftext(pdf);
    EXPECT_TRUE(written.contains(name)) << written.left(400).toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("编制："))) << written.left(400).toStdString();

    // 打印: the print dialog, its printer a file here; cancelled, nothing.
    const QString printed = folder + QStringLiteral("/打印.pdf");
    const auto print = [&](bool ok) {
        return pressanddrive<QPrintDialog>(viewer, "viewprint", [&](QPrintDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("打印"));
            auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr) << "the dialog has no print-to-file box";
            file->setText(printed);
            if (ok)
                d->accept();
            else
                d->reject();
        });
    };
    ASSERT_TRUE(print(false));
    EXPECT_FALSE(QFileInfo::exists(printed));
    ASSERT_TRUE(print(true));
    const QString onpaper = viewerpdftext(printed);
    EXPECT_TRUE(onpaper.contains(name)) << onpaper.left(400).toStdString();
    EXPECT_TRUE(onpaper.contains(QStringLiteral("编制："))) << onpaper.left(400).toStdString();
}
