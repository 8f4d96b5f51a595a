#pragma once
// The priced demo estimate of app/road_gui/demo_estimate.h, its reports
// opened as a cost engineer opens them: the report tab of the project
// window, a report clicked in its catalogue (Tree1(6)) and shown in the
// tab's viewer; what the viewer shows and the records behind it.
#include <QHeaderView>
#include <QProcess>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/forms/fortb.h"
#include "app/road_gui/demo_estimate.h"
#include "platform/numbers/numbers.h"
#include "rendered_report.h"
#include "reports/engine/report_pages.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_tree.h"

namespace gj::test {

class ReportTabEstimate : public DemoEstimate {
protected:
    void openreporttab() {
        window()->sstab1(0)->setCurrentIndex(6);
        settle();
    }
    QTreeWidget* catalogue() { return window()->tree1(6); }
    // The report nodes of the catalogue (folders left out), in tree order.
    QList<QTreeWidgetItem*> reportnodes() {
        QList<QTreeWidgetItem*> out;
        for (QTreeWidgetItemIterator it(catalogue()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toInt() != reports::kReportFolderImage) out << *it;
        return out;
    }
    QTreeWidgetItem* node(const QString& title) {
        const auto found = catalogue()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A click on the node in the catalogue, as the user clicks it.
    void click(QTreeWidgetItem* item) {
        QTreeWidget* tree = catalogue();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        settle();
    }
    bool showreport(const QString& title) {
        QTreeWidgetItem* item = node(title);
        if (!item) return false;
        click(item);
        return true;
    }
    reports::ReportViewer* viewer() { return window()->grprintviewer1(); }
    const reports::Pages& shownpages() { return viewer()->pages(); }
    reports::ProjectReport& report() { return window()->report(); }
    QStringList values(const char* field) { return recordvalues(report(), field); }
    using DemoEstimate::click;
};

// The items of one kind of the pages' bands whose names begin with `band`,
// in page order.
inline QList<const reports::PageItem*> banditems(const reports::Pages& pages, const QString& band,
                                                 reports::PageItem::Kind kind) {
    QList<const reports::PageItem*> out;
    for (const reports::Page& p : pages)
        for (const reports::PageItem& item : p.items)
            if (item.band.startsWith(band) && item.kind == kind) out << &item;
    return out;
}

// The text of a PDF file, laid out as its pages show it (pdftotext);
// pages end with a form feed.
inline QString pdftext(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace gj::test
