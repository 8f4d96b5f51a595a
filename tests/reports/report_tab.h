#pragma once
// The priced demo estimate of app/road_gui/demo_estimate.h, its reports
// opened as a cost engineer opens them: the report tab of the project
// window, a report clicked in its catalogue (Tree1(6)) and shown in the
// tab's viewer; what the viewer shows and the records behind it.
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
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

// A main material or a piece of equipment as the add dialog takes it.
struct NewMaterial {
    const char* name;
    const char* unit;
    double quantity;
    double quotaprice;
    double marketprice;
};

class ReportTabEstimate : public DemoEstimate {
protected:
    // 编辑 → `tool` (miEzc 插入主材, miESB 插入设备) pressed with the cursor on
    // row `at` of sheet 1 (or of the sheet whose grid is `sheet`: 10 the
    // measures or installation sheet); the dialog filled with `e` and 确定
    // pressed. The new row's id.
    qint64 insertmaterial(const char* tool, qint64 at, const NewMaterial& e, int sheet = 1) {
        const QString kind = QString::fromLatin1(tool) == QLatin1String("miEzc") ? QStringLiteral("主材")
                                                                                : QStringLiteral("设备");
        const qint64 before = qint64(number(QStringLiteral("SELECT coalesce(max(id), 0) FROM tjb")));
        window()->sstab1(0)->setCurrentIndex(sheet == 1 ? 1 : 2);
        settle();
        selectat(sheet, rowat(sheet, at), 2);
        bool shown = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QStringLiteral("Frmbczc")) return;
            driver.stop();
            shown = true;
            d->findChild<QComboBox*>(QStringLiteral("Combo1(3)"))->setCurrentText(QString::fromUtf8(e.name));
            d->findChild<QComboBox*>(QStringLiteral("Combo1(1)"))->setCurrentText(QString::fromUtf8(e.unit));
            d->findChild<QLineEdit*>(QStringLiteral("Text1(4)"))->setText(QString::number(e.quantity));
            d->findChild<QLineEdit*>(QStringLiteral("Text1(2)"))->setText(QString::number(e.quotaprice));
            d->findChild<QLineEdit*>(QStringLiteral("Text1(3)"))->setText(QString::number(e.marketprice));
            d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
            if (d->isVisible()) d->hide();  // never stay in its modal loop
        });
        driver.start();
        click(QString::fromLatin1(tool));
        driver.stop();
        settle();
        EXPECT_TRUE(shown) << tool << " showed no dialog";
        const qint64 id = qint64(number(
            QStringLiteral("SELECT coalesce(max(id), 0) FROM tjb WHERE glid = %1 AND lb = '%2'").arg(unit).arg(kind)));
        EXPECT_GT(id, before) << "no " << kind.toStdString() << " row was added";
        return id;
    }

    // The supply (供应方式, field zcf) of a material picked from its cell's
    // list in 工料机汇总's 全部 (a quota budget's 材料 shows the columns of
    // its price formula instead).
    void supplyof(const QString& code, const QString& supply) {
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        QTreeWidget* tree = window()->tree1(5);
        ASSERT_TRUE(tree && tree->topLevelItem(0));
        tree->setCurrentItem(tree->topLevelItem(0));
        emit tree->itemClicked(tree->topLevelItem(0), 0);
        settle();
        grid::GridData& g = data(12);
        const int row = g.findRow(code, g.fixedRows(), 1);
        ASSERT_GE(row, 0) << code.toStdString();
        int col = -1;
        QStringList heads;
        for (int c = 0; c < g.colCount(); ++c) {
            heads << g.text(g.fixedRows() - 1, c);
            if (heads.last() == QStringLiteral("zcf")) col = c;
        }
        ASSERT_GE(col, 0) << heads.join('|').toStdString();
        grid::GridView* view = window()->mstj(12);
        view->setCurrentIndex(view->cellIndex(row, col));
        settle();
        view->edit(view->cellIndex(row, col));
        settle();
        auto* list = view->viewport()->findChild<QComboBox*>();
        ASSERT_TRUE(list) << "no list in the supply cell of " << code.toStdString();
        const int at = list->findText(supply);
        ASSERT_GE(at, 0) << supply.toStdString();
        list->setCurrentIndex(at);
        emit list->activated(at);
        settle();
        EXPECT_EQ(text(QStringLiteral("SELECT zcf FROM cjb WHERE cjid = '%1'").arg(code)), supply);
    }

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

// The page numbers a page prints, read from its text (a PDF page's, or its
// items' texts joined): its own "第k页 共N页" and its running number, the
// "第n页" of 编页 (自动编页码); 0 where it prints none.
struct PageNumbers {
    int own = 0, of = 0, running = 0;
};
inline PageNumbers pagenumbers(QString text) {
    static const QRegularExpression own(QStringLiteral("第\\s*(\\d+)\\s*页\\s*共\\s*(\\d+)\\s*页"));
    static const QRegularExpression running(QStringLiteral("第\\s*(\\d+)\\s*页"));
    PageNumbers out;
    if (const QRegularExpressionMatch m = own.match(text); m.hasMatch()) {
        out.own = m.captured(1).toInt();
        out.of = m.captured(2).toInt();
        text.remove(m.capturedStart(), m.capturedLength());
    }
    if (const QRegularExpressionMatch m = running.match(text); m.hasMatch()) out.running = m.captured(1).toInt();
    return out;
}
inline QString pagetext(const reports::Page& page) {
    QStringList texts;
    for (const reports::PageItem& item : page.items)
        if (item.kind == reports::PageItem::Kind::Text) texts << reports::typedtext(item);
    return texts.join(QLatin1Char('\n'));
}

// Pages that are one whole, as printed: page k of N prints "第k页 共N页"
// where it prints its own number, and its running number is `first` + k − 1
// where it prints one (on every page where `running` says it must).
inline void checkpagenumbers(const QStringList& pages, int first, bool running = false) {
    for (qsizetype k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(QStringLiteral("page %1 of %2").arg(k + 1).arg(pages.size()).toStdString());
        const PageNumbers n = pagenumbers(pages[k]);
        if (n.own != 0 || n.of != 0) {
            EXPECT_EQ(n.own, k + 1) << pages[k].toStdString();
            EXPECT_EQ(n.of, pages.size()) << pages[k].toStdString();
        }
        if (running || n.running != 0) {
            EXPECT_EQ(n.running, first + k) << pages[k].toStdString();
        }
    }
}
inline QStringList pagetexts(const reports::Pages& pages) {
    QStringList out;
    for (const reports::Page& p : pages) out << pagetext(p);
    return out;
}

}  // namespace gj::test
