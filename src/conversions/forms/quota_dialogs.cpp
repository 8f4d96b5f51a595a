#include "conversions/forms/quota_dialogs.h"

#include <QScopeGuard>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "conversions/forms/forhs1.h"
#include "conversions/forms/frmautode.h"
#include "conversions/forms/frmhs.h"
#include "conversions/forms/frmzchs.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_session.h"
#include "sheet/row_engine_services.h"

namespace gj::conversions {

QuotaInfoDialog::QuotaInfoDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_lines = new QLabel(this);
    m_lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_lines);
    m_table = new QTableWidget(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setVisible(false);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void QuotaInfoDialog::setlines(const QStringList& lines) { m_lines->setText(lines.join(QLatin1Char('\n'))); }

QString QuotaInfoDialog::linestext() const { return m_lines->text(); }

void QuotaInfoDialog::setrows(const QStringList& headers, const std::vector<QStringList>& rows) {
    int cols = int(headers.size());
    for (const QStringList& r : rows) cols = std::max(cols, int(r.size()));
    m_table->setColumnCount(cols);
    m_table->setRowCount(int(rows.size()));
    m_table->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].at(c)));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setVisible(!rows.empty());
    // The table as large as its rows ask (up to ten of them shown at once),
    // so that the dialog around it opens showing them.
    m_table->resizeColumnsToContents();
    int width = m_table->verticalHeader()->width() + 2 * m_table->frameWidth() +
                m_table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_table->columnCount(); ++c) width += m_table->columnWidth(c);
    int height = m_table->horizontalHeader()->height() + 2 * m_table->frameWidth();
    for (int r = 0; r < m_table->rowCount() && r < 10; ++r) height += m_table->rowHeight(r);
    m_table->setMinimumSize(qMin(width, 900), qMin(height, 400));
}

namespace {

void show(QuotaInfoDialog& d) { d.exec(); }

}  // namespace

void installrowenginedialogs() {
    // 子目换算 of the waterway data set (Forhs1) and the menu's conversions.
    installruleconversiondialogs();
    installbatchconversiondialogs();
    sheet::RowEngineDialogs& dl = sheet::defaultrowenginedialogs();
    dl.conversions = [](project::ProjectSession& s, const sheet::ConversionDialogRequest& r) {
        // While it is open the library list is left as it is.
        s.lowertabs.conversiondialogshown = true;
        const auto closed = qScopeGuard([&s] { s.lowertabs.conversiondialogshown = false; });
        QuotaInfoDialog d(QStringLiteral("子目换算"), QApplication::activeWindow());
        QStringList lines{QStringLiteral("定额编号：") + r.quotacode};
        if (r.mixsection) lines << QStringLiteral("配合比：") + QString(r.mixtext).remove(QLatin1Char('|'));
        for (const QString& st : r.steprules) lines << QStringLiteral("步距换算：") + st;
        std::vector<QStringList> rows;
        for (const QString& c : r.mixchoices) rows.push_back(c.split(QLatin1Char('\t')));
        d.setlines(lines);
        d.setrows({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("单价")},
                  rows);
        // The form's height in twips, as the sections need it.
        if (r.formheight > 0) d.setMinimumHeight(r.formheight / 15);
        show(d);
    };
    dl.mainmaterials = [](project::ProjectSession& s, qint64 rowid) { showmainmaterials(s, rowid); };
    dl.condition = [](project::ProjectSession&, const std::vector<sheet::ConditionOption>& options) {
        return chooseconditions(options);
    };
}

}  // namespace gj::conversions
