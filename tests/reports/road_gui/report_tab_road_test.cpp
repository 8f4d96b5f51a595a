// The report tab of a priced estimate as a cost engineer uses it: the
// catalogue names each report in full, 预览 shows the report chosen there
// and leaves the tab showing it afterwards, and a report paged by bill
// (工程量清单综合单价分析表, one bill a page) is stepped through bill by bill
// and exported to PDF, from the report bar and from its preview, with every
// bill, in order.
#include <QAction>
#include <QProcess>
#include <QToolBar>

#include "../report_tab.h"
#include "platform/ui/desktop_open.h"
#include "reports/forms/frmview.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class ReportTabRoad : public ReportTabEstimate {
protected:
    void TearDown() override {
        common::setFileChooser(nullptr);
        ReportTabEstimate::TearDown();
    }
    // A tool of the viewer's own bar, or of the report bar, pressed.
    void viewertool(const char* name) {
        QAction* a = viewer()->toolbar()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
        settle();
    }
    void reportbartool(const char* name) {
        QAction* a = window()->abar1(3)->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
        settle();
    }
};

TEST_F(ReportTabRoad, ThePreviewShowsTheReportChosenInTheCatalogueAndTheTabKeepsIt) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    openreporttab();

    // Every title can be read whole: in its column, and in its tip.
    QTreeWidget* tree = catalogue();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        EXPECT_EQ((*it)->toolTip(0), (*it)->text(0));
        EXPECT_GE(tree->header()->sectionSize(0),
                  tree->fontMetrics().horizontalAdvance((*it)->text(0)) + (depth + 1) * tree->indentation())
            << (*it)->text(0).toStdString();
    }

    const QString chosen = QStringLiteral("分部分项工程量清单计价表");
    ASSERT_TRUE(showreport(chosen));
    const QString onthetab = reports::dumppages(shownpages());
    ASSERT_FALSE(shownpages().isEmpty());
    whilemodal([&] { click(QStringLiteral("miFview")); },
               [&](QWidget* w) {
                   auto* view = qobject_cast<reports::Frmview*>(w);
                   ASSERT_TRUE(view);
                   EXPECT_EQ(view->property("tag").toString(), chosen);
                   EXPECT_EQ(view->windowTitle(), chosen);
                   EXPECT_EQ(reports::dumppages(view->viewer()->pages()), onthetab);
               });
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    // Closed: the tab's viewer shows its report again, not an empty pane.
    EXPECT_EQ(report().name, chosen);
    EXPECT_EQ(reports::dumppages(shownpages()), onthetab);
}

TEST_F(ReportTabRoad, ABillPagedReportStepsAndExportsBillByBill) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    openreporttab();
    ASSERT_TRUE(showreport(QStringLiteral("工程量清单综合单价分析表")));
    const int n = report().billpagecount;
    ASSERT_GE(n, 3);

    // The viewer's page tools run from bill to bill, the box naming the bill;
    // each bill's page shows its quota items.
    const QList<QStringList> items{{"A1-5", "A1-21"}, {"A6-8", "A6-1", "A6-2*2"}, {"A9-4", "A9-5"}};
    QList<reports::Pages> shown;
    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(viewer()->pageboxtext().section(QLatin1Char(' '), 0, 0), QStringLiteral("第%1/%2张清单").arg(k).arg(n));
        if (k <= items.size()) {
            const QString text = reports::dumppages(shownpages());
            for (const QString& code : items[k - 1])
                EXPECT_TRUE(text.contains(QLatin1Char('"') + code + QLatin1Char('"'))) << code.toStdString();
        }
        shown << shownpages();
        viewertool("viewnext");
    }
    // Past the last bill nothing moves; back to a bill with the viewer, on
    // with the report bar.
    EXPECT_EQ(report().viewertag, QString::number(n));
    viewertool("viewfirst");
    EXPECT_EQ(viewer()->pageboxtext().section(QLatin1Char(' '), 0, 0), QStringLiteral("第1/%1张清单").arg(n));
    reportbartool("butnext");
    EXPECT_EQ(viewer()->pageboxtext().section(QLatin1Char(' '), 0, 0), QStringLiteral("第2/%1张清单").arg(n));
    EXPECT_EQ(reports::dumppages(shownpages()), reports::dumppages(shown[1]));
    viewertool("viewprevious");
    EXPECT_EQ(report().viewertag, QStringLiteral("1"));
    reportbartool("butnext");

    // 导出PDF文件: one file with every bill's pages in bill order, as each
    // bill prints; the tab goes on showing the bill it showed.
    const QString file = tempDir() + QStringLiteral("/表-09.pdf");
    common::setFileChooser(std::make_unique<OneFile>(file));
    QStringList opened;
    ui::setdocumentopener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    reportbartool("butpdf");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(opened, QStringList{file});
    const QStringList pages = pdftext(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    qsizetype expected = 0;
    for (const reports::Pages& p : shown) expected += p.size();
    ASSERT_EQ(pages.size(), expected);
    // Its pages numbered through the file, not each bill's page 1 of 1.
    for (qsizetype k = 0; k < pages.size(); ++k)
        EXPECT_TRUE(pages[k].contains(QStringLiteral("第%1页 共%2页").arg(k + 1).arg(expected))) << pages[k].toStdString();
    qsizetype at = 0;
    for (qsizetype k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k + 1);
        for (const QString& code : items[k])
            EXPECT_TRUE(pages[at].contains(code)) << code.toStdString() << "\n" << pages[at].toStdString();
        for (qsizetype other = 0; other < items.size(); ++other)
            if (other != k) {
                EXPECT_FALSE(pages[at].contains(items[other].first())) << pages[at].toStdString();
            }
        at += shown[k].size();
    }
    EXPECT_EQ(viewer()->pageboxtext().section(QLatin1Char(' '), 0, 0), QStringLiteral("第2/%1张清单").arg(n));
    EXPECT_EQ(report().viewertag, QStringLiteral("2"));

    // 预览 of the report: its pages step through the bills too, and its PDF
    // tool writes every bill as well.
    const QString previewed = tempDir() + QStringLiteral("/预览.pdf");
    common::setFileChooser(std::make_unique<OneFile>(previewed));
    whilemodal([&] { DemoEstimate::click(QStringLiteral("miFview")); },
               [&](QWidget* w) {
                   auto* view = qobject_cast<reports::Frmview*>(w);
                   ASSERT_TRUE(view);
                   reports::ReportViewer* v = view->viewer();
                   EXPECT_EQ(v->pageboxtext().section(QLatin1Char(' '), 0, 0), QStringLiteral("第1/%1张清单").arg(n));
                   QAction* next = v->toolbar()->findChild<QAction*>(QStringLiteral("viewnext"));
                   ASSERT_TRUE(next);
                   next->trigger();
                   EXPECT_EQ(v->pageboxtext().section(QLatin1Char(' '), 0, 0), QStringLiteral("第2/%1张清单").arg(n));
                   EXPECT_EQ(reports::dumppages(v->pages()), reports::dumppages(shown[1]));
                   QAction* pdf = v->toolbar()->findChild<QAction*>(QStringLiteral("viewpdf"));
                   ASSERT_TRUE(pdf);
                   pdf->trigger();
               });
    ASSERT_TRUE(QFile::exists(previewed));
    EXPECT_EQ(pdftext(previewed).split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), expected);
    EXPECT_FALSE(shownpages().isEmpty());
}

}  // namespace
}  // namespace gj::test

