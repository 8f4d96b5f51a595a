// The shipped unit-price analysis and budget sheet as a cost engineer opens
// them: a priced unit in a project window, the report chosen in the report
// tree of its report tab, shown in the tab's viewer and in the preview
// window. The pictures go to GUJIA_GALLERY when it names a folder, else to
// a temporary one.
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTest>
#include <QTreeWidget>

#include "../../calc/demo_costing/demo_unit.h"
#include "../budget/quota_budget_unit.h"
#include "../rendered_report.h"
#include "app/forms/fortb.h"
#include "libraries/forms/library_pane.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"
#include "project/unit_tree.h"
#include "reports/forms/frmview.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"

namespace gj::test {
namespace {

// A project window over the fixture's session, on its report tab.
struct ReportWindow {
    std::unique_ptr<QMainWindow> main;
    app::Fortb* f = nullptr;
    QString shown;  // the report clicked last

    explicit ReportWindow(project::ProjectSession& s) {
        // The templates as a program folder ships them.
        QDir().mkpath(programFolder() + QStringLiteral("/报表文件"));
        for (const QString& name : QDir(dataBuild() + QStringLiteral("/报表文件")).entryList(QDir::Files))
            QFile::copy(dataBuild() + QStringLiteral("/报表文件/") + name,
                        programFolder() + QStringLiteral("/报表文件/") + name);
        s.pricingmode = project::readxtxx(*s.projectdb, QStringLiteral("计价方式")).value_or(QString()).toInt();
        project::buildunittree(s);
        main = std::make_unique<QMainWindow>();
        f = new app::Fortb(s, project::ProductFlags{});
        main->setCentralWidget(f);
        main->resize(1280, 860);
        main->show();
        libraries::LibraryTree model;
        QStandardItem* selected = nullptr;
        reports::loadbb(s, model, &selected);
        libraries::filltree(*f->tree1(6), model, selected);
        f->sstab1(0)->setCurrentIndex(6);
        QApplication::processEvents();
    }
    ~ReportWindow() { main.reset(); }

    // Clicks the report of that name in the tree; false without one.
    bool show(const QString& name) {
        QTreeWidget* tree = f->tree1(6);
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) return false;
        shown = name;
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        QApplication::processEvents();
        return true;
    }
    int pages() const { return int(f->grprintviewer1()->pages().size()); }

    // The window and the report's preview (loaded for the preview window
    // as its tool does), saved as pictures.
    void pictures(project::ProjectSession& s, const QString& name) {
        QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (folder.isEmpty()) folder = tempDir();
        QDir().mkpath(folder);
        EXPECT_TRUE(main->grab().save(folder + QStringLiteral("/") + name + QStringLiteral("_tab.png")));
        ASSERT_EQ(reports::loadview(s, f->report(), 3, shown), reports::ViewLoad::Loaded);
        reports::Frmview view(f->report(), &s, main.get());
        view.resize(1200, 850);
        view.show();
        QApplication::processEvents();
        EXPECT_EQ(int(view.viewer()->pages().size()), f->report().pagecount());
        EXPECT_TRUE(view.grab().save(folder + QStringLiteral("/") + name + QStringLiteral("_preview.png")));
    }

    QStringList values(const char* field) const { return recordvalues(f->report(), field); }
};

using BillUnitWindow = WithReportState<DemoUnit>;

TEST_F(BillUnitWindow, TheUnitPriceAnalysisShowsEachBillsFeeLinesDownToItsPrice) {
    build(true);
    if (HasFatalFailure()) return;
    ReportWindow w(*s);
    ASSERT_TRUE(w.show(QStringLiteral("清单综合单价分析表(工料机)")));
    ASSERT_GE(w.pages(), 1);
    // The bill's fee lines are there, and the unit price line is the bill's.
    const QStringList names = w.values("名称"), amounts = w.values("市场合价");
    SCOPED_TRACE(names.join(" | ").toStdString());
    const qsizetype price = names.indexOf(QStringLiteral("综合单价"));
    ASSERT_GE(price, 0);
    EXPECT_NEAR(num::val(amounts[price]), d().scalar(QStringLiteral("SELECT dj FROM tjb WHERE id = ?"), {kBill}).toDouble(),
                0.005);
    w.pictures(*s, QStringLiteral("r4_analysis"));
}

// The heading of every sheet names the works as the project's information
// page holds it, so a printed page is known by its works.
TEST_F(BillUnitWindow, EachReportsHeadingNamesTheWorksOfTheProject) {
    build(true);
    if (HasFatalFailure()) return;
    const QString works = project::readgcxx(d(), QStringLiteral("ysmc")).value_or(QString());
    ASSERT_FALSE(works.isEmpty());
    ReportWindow w(*s);
    for (const char* report : {"分部分项工程量清单计价表", "清单综合单价分析表(工料机)", "单位工程费用汇总表", "工料机汇总表"}) {
        SCOPED_TRACE(report);
        ASSERT_TRUE(w.show(QString::fromUtf8(report)));
        ASSERT_GE(w.pages(), 1);
        const QString printed = reports::dumppages(w.f->grprintviewer1()->pages());
        EXPECT_TRUE(printed.contains(QStringLiteral("\"工程名称：%1\"").arg(works))) << printed.left(400).toStdString();
    }
}

using QuotaUnitWindow = WithReportState<QuotaBudgetUnit>;

TEST_F(QuotaUnitWindow, TheBudgetSheetWithFeeLinesShowsTheDivisionsAndTheGrandTotal) {
    enterunit();
    if (HasFatalFailure()) return;
    s->optionflags[27] = -1;
    ReportWindow w(*s);
    ASSERT_TRUE(w.show(QStringLiteral("建筑工程预算书(带取费)")));
    ASSERT_GE(w.pages(), 1);
    const QStringList names = w.values("名称"), totals = w.values("合价");
    SCOPED_TRACE(names.join(" | ").toStdString());
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QStringLiteral("总计："));
    EXPECT_NEAR(num::val(totals.last()), hj(earth) + hj(masonry), 0.005);
    w.pictures(*s, QStringLiteral("r5_budget"));
}

}  // namespace
}  // namespace gj::test
