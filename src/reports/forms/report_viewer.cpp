/*
 * Shows a report's pages in a Qt preview widget and turns the tool bar's actions into paging,
 * zooming, printing and PDF export. setpages stores the pages, and the preview asks for them
 * through paintRequested, which paint answers from m_pages. Moving to another bill goes through
 * the host's m_showbill; previouspage and lastpage read m_pages straight after it, so the host has
 * to deliver the new pages before returning. An empty m_pages is the stopped state, in which
 * paging, printing and export do nothing.
 */
#include "reports/forms/report_viewer.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/ui/desktop_pictures.h"
#include "platform/ui/messages.h"
#include "reports/export_notice.h"
#include "reports/forms/report_print.h"

namespace gj::reports {

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("viewertools"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    v->addWidget(m_bar);
    m_stack = new QStackedWidget(this);
    auto* empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("stopped"));
    empty->setAutoFillBackground(true);
    empty->setBackgroundRole(QPalette::Dark);
    m_stack->addWidget(empty);
    m_printer = new QPrinter(QPrinter::ScreenResolution);
    // PDF output lets the preview lay out its pages without a physical printer.
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_preview = new QPrintPreviewWidget(m_printer, m_stack);
    m_preview->setObjectName(QStringLiteral("pages"));
    m_stack->addWidget(m_preview);
    v->addWidget(m_stack, 1);
    // Both connections precede the first settools, and their slots cope with empty pages and a
    // missing page box.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportViewer::paint);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::updatepagebox);
    settools(standardtools());
}

// QPrinter is not a QObject, so no parent widget frees it.
ReportViewer::~ReportViewer() { delete m_printer; }

QList<int> ReportViewer::standardtools() { return {2, 3, 1, 5, 1, 14, 15, 16, 17, 18, 1, 11, 12, 13, 1, 8, 9, 10, 1, 19}; }

void ReportViewer::settools(const QList<int>& tools) {
    // The bar's earlier tools go with their actions (clear() only takes them
    // off the bar): a tool looked up by name is the one shown.
    const QList<QAction*> earlier = m_bar->actions();
    m_bar->clear();
    qDeleteAll(earlier);
    // The label belonged to its action in the bar and went with it. Without this reset,
    // updatepagebox would write to a deleted label whenever the new list has no 16.
    m_pagebox = nullptr;
    const auto tool = [this](const char* name, const QString& text, const QString& icon, auto slot) {
        QAction* a = m_bar->addAction(ui::toolicon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    for (int t : tools) {
        switch (t) {
        case 1: m_bar->addSeparator(); break;
        case 2: tool("viewprint", QStringLiteral("打印"), QStringLiteral("document-print"), [this] { printpages(); }); break;
        case 3: tool("viewpdf", QStringLiteral("PDF"), QStringLiteral("application-pdf"), [this] { exportpdf(); }); break;
        case 5:
            tool("viewfitpage", QStringLiteral("整页"), QStringLiteral("zoom-fit-best"), [this] { m_preview->fitInView(); });
            break;
        case 8:
            tool("viewsingle", QStringLiteral("单页"), QStringLiteral("view-pages-single"),
                 [this] { m_preview->setViewMode(QPrintPreviewWidget::SinglePageView); });
            break;
        case 9:
            tool("viewfacing", QStringLiteral("双页"), QStringLiteral("view-pages-facing"),
                 [this] { m_preview->setViewMode(QPrintPreviewWidget::FacingPagesView); });
            break;
        case 10:
            tool("viewall", QStringLiteral("全部页"), QStringLiteral("view-pages-overview"),
                 [this] { m_preview->setViewMode(QPrintPreviewWidget::AllPagesView); });
            break;
        case 11: tool("viewzoomin", QStringLiteral("放大"), QStringLiteral("zoom-in"), [this] { zoomin(); }); break;
        case 12: tool("viewzoomout", QStringLiteral("缩小"), QStringLiteral("zoom-out"), [this] { zoomout(); }); break;
        case 13:
            tool("viewfitwidth", QStringLiteral("适合宽度"), QStringLiteral("zoom-fit-width"), [this] { m_preview->fitToWidth(); });
            break;
        case 14: tool("viewfirst", QStringLiteral("首页"), QStringLiteral("go-first"), [this] { firstpage(); }); break;
        case 15: tool("viewprevious", QStringLiteral("上页"), QStringLiteral("go-previous"), [this] { previouspage(); }); break;
        case 16:
            m_pagebox = new QLabel(m_bar);
            m_pagebox->setObjectName(QStringLiteral("viewpage"));
            m_pagebox->setMinimumWidth(80);
            m_pagebox->setContentsMargins(6, 0, 6, 0);
            m_pagebox->setAlignment(Qt::AlignCenter);
            m_bar->addWidget(m_pagebox);
            break;
        case 17: tool("viewnext", QStringLiteral("下页"), QStringLiteral("go-next"), [this] { nextpage(); }); break;
        case 18: tool("viewlast", QStringLiteral("末页"), QStringLiteral("go-last"), [this] { lastpage(); }); break;
        case 19: tool("viewclose", QStringLiteral("关闭"), QStringLiteral("window-close"), [this] { emit closed(); }); break;
        default: break;
        }
    }
    updatepagebox();
    fitbar();
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitbar();
}

// The width is measured with captions beside the pictures each time. Measured in the narrower
// style already chosen, the bar could seem to fit and the captions would not settle by the real
// need.
void ReportViewer::fitbar() {
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (m_bar->sizeHint().width() > width()) m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// m_pages has to be set before updatePreview, which makes the preview request painting and so
// reads it. Empty pages go through stop, which also drops the bill state, so a setbills made
// earlier is lost then.
void ReportViewer::setpages(const Pages& pages, const QString& title) {
    m_pages = pages;
    m_title = title;
    if (m_pages.isEmpty()) {
        stop();
        return;
    }
    m_stack->setCurrentWidget(m_preview);
    m_preview->updatePreview();
    m_preview->setCurrentPage(1);
    updatepagebox();
}

void ReportViewer::setbills(int bill, int count, std::function<void(int)> show) {
    m_bills = qMax(0, count);
    // The bill is kept within 1 to m_bills, or is 0 when the report has no bills: bill 5 of 3
    // becomes 3, and a negative count becomes 0.
    m_bill = m_bills > 0 ? qBound(1, bill, m_bills) : 0;
    m_showbill = std::move(show);
    updatepagebox();
}

// Neither setpages nor stop clears these two, so they stay in force for later pages until the host
// sets them again. Empty functions bring back output of the pages shown.
void ReportViewer::setoutput(std::function<void()> print, std::function<Pages()> whole) {
    m_print = std::move(print);
    m_whole = std::move(whole);
}

void ReportViewer::stop() {
    m_pages.clear();
    m_bill = m_bills = 0;
    m_showbill = nullptr;
    // Index 0 is the blank dark widget, the first one the constructor adds to the stack.
    m_stack->setCurrentIndex(0);
    updatepagebox();
}

int ReportViewer::currentpage() const { return m_pages.isEmpty() ? 0 : m_preview->currentPage(); }

void ReportViewer::setcurrentpage(int page) {
    if (m_pages.isEmpty()) return;
    // Out-of-range pages are clamped, which lets the page tools pass one too many: with 3 pages, 4
    // gives 3 and 0 gives 1.
    m_preview->setCurrentPage(qBound(1, page, int(m_pages.size())));
    updatepagebox();
}

void ReportViewer::nextpage() {
    if (m_pages.isEmpty()) return;
    // The next bill is shown only from the last page of a bill that is not the last. In bill 1 of
    // 3 with 2 pages, page 1 leads to page 2, and page 2 calls m_showbill(2). An ordinary report
    // has 0 for both bill numbers, so it stays with plain paging.
    if (currentpage() < m_pages.size() || m_bill >= m_bills || !m_showbill) {
        setcurrentpage(currentpage() + 1);
        return;
    }
    m_showbill(m_bill + 1);
}

void ReportViewer::previouspage() {
    if (m_pages.isEmpty()) return;
    if (currentpage() > 1 || m_bill <= 1 || !m_showbill) {
        setcurrentpage(currentpage() - 1);
        return;
    }
    m_showbill(m_bill - 1);
    // setpages opens a bill at page 1, so going back has to jump to the end. The size is read
    // after m_showbill and is that of the previous bill.
    setcurrentpage(int(m_pages.size()));
}

void ReportViewer::firstpage() {
    // The host is asked only when another bill is shown, which saves running the report again for
    // the bill already there.
    if (m_bills > 0 && m_bill != 1 && m_showbill) m_showbill(1);
    setcurrentpage(1);
}

void ReportViewer::lastpage() {
    if (m_bills > 0 && m_bill != m_bills && m_showbill) m_showbill(m_bills);
    // Read after the bill change, so this is the last page of the last bill, not of the one left.
    setcurrentpage(int(m_pages.size()));
}

void ReportViewer::zoomin() {
    if (!m_pages.isEmpty()) m_preview->zoomIn();
}

void ReportViewer::zoomout() {
    if (!m_pages.isEmpty()) m_preview->zoomOut();
}

void ReportViewer::paint(QPrinter* printer) {
    if (m_pages.isEmpty() || !printer) return;
    paintpages(m_pages, *printer);
}

void ReportViewer::printpages() {
    if (m_pages.isEmpty()) return;
    // The host's command replaces the dialog below, which would print one collated copy of just
    // the pages shown.
    if (m_print) {
        m_print();
        return;
    }
    printwithdialog(m_pages, m_title, 1, true, QString(), this);
}

void ReportViewer::exportpdf() {
    if (m_pages.isEmpty()) return;
    // The program's own save dialog, in the export folder the report bar
    // exports to.
    const QString folder = QDir(files::ProgramFolder::home()).filePath(QStringLiteral("导出格式"));
    const QString file = common::filedialog(m_title, 2, folder, QStringLiteral("导出PDF文件"),
                                            QStringLiteral("PDF文件|*.pdf|"), QStringLiteral("pdf"), QStringLiteral("pdf"));
    // An empty name ends the export before m_whole is called, so the pages of the whole report are
    // not fetched for nothing.
    if (file.isEmpty()) return;
    QString error;
    if (!writepdf(m_whole ? m_whole() : m_pages, file, m_title, &error)) {
        ui::tell(error, ui::Style::Exclamation);
        return;
    }
    ui::tell(exportnotice(QStringLiteral("已输出PDF文件"), file, true), ui::Style::Information);
}

// Gives "2 / 5" for an ordinary report on page 2 of 5. For bill 2 of 3 it gives "第2/3张清单",
// followed by " 第1/2页" when that bill has 2 pages and the first is shown.
QString ReportViewer::pageboxtext() const {
    if (m_pages.isEmpty()) return {};
    const QString page = QStringLiteral("%1 / %2").arg(m_preview->currentPage()).arg(m_pages.size());
    if (m_bills <= 0) return page;
    const QString bill = QStringLiteral("第%1/%2张清单").arg(m_bill).arg(m_bills);
    return m_pages.size() > 1 ? bill + QStringLiteral(" 第%1/%2页").arg(m_preview->currentPage()).arg(m_pages.size())
                              : bill;
}

void ReportViewer::updatepagebox() {
    // There is no label when the tool list has no 16.
    if (m_pagebox) m_pagebox->setText(pageboxtext());
}

}  // namespace gj::reports
