/*
 * Previews a loaded report in a maximised dialog, or tells why it has no pages. A new start page
 * changes the shared page counter and loads the report again, and a step to another bill runs that
 * bill; both end in showreport(), which fits viewer and label to the report's present state. The
 * report is held by reference and changed in place, so it must outlive the dialog.
 */
#include "reports/forms/frmview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/numbers/numbers.h"
#include "reports/bill_printing.h"
#include "reports/forms/report_dialogs.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"

namespace gj::reports {

QList<int> Frmview::previewtools() { return {2, 3, 1, 5, 1, 16, 14, 15, 17, 18, 1, 11, 12, 13, 1, 8, 9, 10, 1, 19}; }

Frmview::Frmview(ProjectReport& report, project::ProjectSession* session, QWidget* parent)
    : QDialog(parent), m_report(report), m_session(session) {
    setObjectName(QStringLiteral("Frmview"));
    setWindowTitle(report.name);
    // Kept apart from the report because renumber() loads by this title and puts it back into the
    // report after a failed load.
    setProperty("tag", report.name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);

    auto* frame = new QGroupBox(QStringLiteral("起始页码"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* fl = new QHBoxLayout(frame);
    fl->setContentsMargins(4, 2, 4, 2);
    m_text1 = new QLineEdit(QStringLiteral("1"), frame);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAlignment(Qt::AlignCenter);
    m_text1->setMaximumWidth(80);
    fl->addWidget(m_text1);
    fl->addStretch(1);
    v->addWidget(frame);

    m_why = new QLabel(this);
    m_why->setObjectName(QStringLiteral("Label1"));
    v->addWidget(m_why);
    m_viewer = new ReportViewer(this);
    m_viewer->setObjectName(QStringLiteral("GRPrintViewer1"));
    m_viewer->settools(previewtools());
    v->addWidget(m_viewer, 1);
    // Uses both the label and the viewer, so it has to follow their creation.
    showreport();
    connect(m_viewer, &ReportViewer::closed, this, &QDialog::reject);
    // editingFinished also comes with the Return key, not only when the box loses the focus.
    connect(m_text1, &QLineEdit::editingFinished, this, &Frmview::renumber);
    resize(900, 700);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Frmview::showreport() {
    // 3 is the value renumber() passes to loadview() for the preview; pages made for another
    // viewer are not shown here.
    if (m_report.viewer == 3 && m_report.pagecount() > 0) {
        m_viewer->setpages(m_report.pages(), m_report.name);
        // A report paged by bill: the page tools step through the bills, the
        // print tool prints them as the report bar does (the bills chosen in
        // 打印), the PDF holds every bill.
        m_viewer->setbills(m_report.viewertag.toInt(), m_report.billpagecount, [this](int bill) {
            showbill(m_report, bill);
            showreport();
        });
        m_viewer->setoutput([this] { printfromreportbar(m_report, this); }, [this] { return wholereport(m_report); });
        m_why->hide();
        return;
    }
    m_viewer->stop();
    // The most specific reason comes first: the load's error, then the report's status, then a
    // general sentence.
    QString why = m_report.error;
    if (why.isEmpty()) why = m_report.status;
    if (why.isEmpty()) why = QStringLiteral("报表没有内容。");
    m_why->setText(QStringLiteral("报表：") + property("tag").toString() + QLatin1Char('\n') + why);
    m_why->show();
}

void Frmview::renumber() {
    double start = 0;
    if (!num::isNumeric(m_text1->text(), &start)) {
        m_text1->setText(QStringLiteral("1"));
        start = 1;
    }
    // Only the whole part counts: 3.7 in the box numbers the pages from 3. The counter is set even
    // without a session, though nothing is loaded again then.
    reportstate().pagecounter = int(start);
    if (!m_session) return;
    // The viewer lets go of the old pages before the load replaces them.
    m_viewer->stop();
    const QString title = property("tag").toString();
    if (loadview(*m_session, m_report, 3, title) != ViewLoad::Loaded) {
        // Clearing the pages sends showreport() to the reason text instead of the pages numbered
        // the old way.
        m_report.name = title;
        m_report.clearpages();
    }
    showreport();
}

}  // namespace gj::reports
