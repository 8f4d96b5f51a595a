// The report tab of a priced estimate as a cost engineer uses it: the
// catalogue names each report in full, 预览 shows the report chosen there
// and leaves the tab showing it afterwards, and a report paged by bill
// (工程量清单综合单价分析表, one bill a page) is stepped through bill by bill
// and exported to PDF, from the report bar and from its preview, with every
// bill, in order.
#include <QAction>
#include <QLineEdit>
#include <tuple>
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

// 自动编页码 numbers the pages on from report to report: a batch of five
// reports written to PDF, one paged by bill with a report after it, runs
// 1 … N through its files, each bill-paged report's every bill after the
// pages before it, and each file's pages are "第k页 共N页" of its own.
TEST_F(ReportTabRoad, ABatchNumbersItsPagesOnFromReportToReport) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    openreporttab();
    reportbartool("butbh");
    ASSERT_TRUE(report().toggles.pagenumbers);
    const QStringList batch{QStringLiteral("分部分项工程量清单计价表"), QStringLiteral("措施项目清单计价表"),
                            QStringLiteral("单位工程费用汇总表"), QStringLiteral("工程量清单综合单价分析表"),
                            QStringLiteral("清单综合单价分析表")};
    for (const QString& title : batch) {
        QTreeWidgetItem* item = node(title);
        ASSERT_TRUE(item) << title.toStdString();
        item->setCheckState(0, Qt::Checked);
    }
    ASSERT_TRUE(showreport(QStringLiteral("工料机汇总表")));  // shown, not ticked: the user names the file
    const QString folder = tempDir() + QStringLiteral("/批量");
    QDir().mkpath(folder);
    common::setFileChooser(std::make_unique<OneFile>(folder + QStringLiteral("/报表.pdf")));
    ui::setdocumentopener([](const QString&) { return true; });
    reportbartool("butpdf");
    ui::setdocumentopener(nullptr);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), batch.size()) << files.join(' ').toStdString();
    int first = 1;
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_TRUE(files[i].contains(batch[i]));
        const QStringList pages = pdftext(QDir(folder).filePath(files[i])).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_FALSE(pages.isEmpty());
        checkpagenumbers(pages, first, true);
        if (batch[i] == QStringLiteral("工程量清单综合单价分析表")) {
            EXPECT_GE(pages.size(), 3);  // every bill
        }
        first += int(pages.size());
    }
}

// The preview's 起始页码 numbers its report from the page typed, in what it
// shows and in the file it writes; emptied, the box shows 1 again and the
// pages run from 第1页.
TEST_F(ReportTabRoad, ThePreviewsFirstPageNumberIsThePageTyped) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    openreporttab();
    reportbartool("butbh");
    ASSERT_TRUE(showreport(QStringLiteral("工程量清单综合单价分析表")));
    const QString five = tempDir() + QStringLiteral("/起始5.pdf"), one = tempDir() + QStringLiteral("/起始1.pdf");
    ui::setdocumentopener([](const QString&) { return true; });
    whilemodal([&] { DemoEstimate::click(QStringLiteral("miFview")); },
               [&](QWidget* w) {
                   auto* view = qobject_cast<reports::Frmview*>(w);
                   ASSERT_TRUE(view);
                   auto* start = view->findChild<QLineEdit*>(QStringLiteral("Text1"));
                   ASSERT_TRUE(start);
                   reports::ReportViewer* v = view->viewer();
                   QAction* pdf = v->toolbar()->findChild<QAction*>(QStringLiteral("viewpdf"));
                   ASSERT_TRUE(pdf);
                   for (const auto& [typed, shownas, file] :
                        {std::tuple{QStringLiteral("5"), 5, five}, std::tuple{QString(), 1, one}}) {
                       SCOPED_TRACE(shownas);
                       start->setFocus();
                       start->selectAll();
                       QTest::keyClick(start, Qt::Key_Backspace);
                       if (!typed.isEmpty()) QTest::keyClicks(start, typed);
                       QTest::keyClick(start, Qt::Key_Return);
                       settle();
                       EXPECT_EQ(start->text(), QString::number(shownas));
                       ASSERT_FALSE(v->pages().isEmpty());
                       EXPECT_EQ(pagenumbers(pagetext(v->pages().first())).running, shownas);
                       common::setFileChooser(std::make_unique<OneFile>(file));
                       pdf->trigger();
                       settle();
                   }
               });
    ui::setdocumentopener(nullptr);
    for (const auto& [file, first] : {std::pair{five, 5}, std::pair{one, 1}}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFile::exists(file));
        const QStringList pages = pdftext(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        EXPECT_GE(pages.size(), 3);
        checkpagenumbers(pages, first, true);
    }
}

}  // namespace
}  // namespace gj::test

