/*
 * Fetches an index of files, shows it as a tick list and downloads the ticked entries. The
 * constructor builds the widgets but fetches nothing, so loadindex has to run before OK can be
 * used; showdialog keeps that order. List rows and m_index.items are filled in step, and accept
 * finds the item of a ticked row by its position.
 */
#include "app/forms/frmdown.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/desktop_shell.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::app {

Frmdown::Frmdown(DownloadKind kind, const OnlineContext& ctx, QWidget* owner)
    : QDialog(owner), m_kind(kind), m_ctx(ctx) {
    const bool prices = kind == DownloadKind::PriceFiles;
    setObjectName(prices ? QStringLiteral("Frmdown") : QStringLiteral("Frmdown1"));
    setWindowTitle(prices ? QStringLiteral("在线下载价格文件") : QStringLiteral("下载询价文件"));

    m_description = new QTextEdit(this);
    m_description->setObjectName(QStringLiteral("Text1"));
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(70);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setToolTip(QStringLiteral("请选择要下载的价格文件"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    connect(m_ok, &QPushButton::clicked, this, &Frmdown::accept);
    connect(m_cancel, &QPushButton::clicked, this, &Frmdown::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_description);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(420, 380);
}

// A failed fetch returns before anything is changed, so after a first failure the list is empty
// and OK still has the disabled state set by the constructor.
bool Frmdown::loadindex() {
    const std::optional<DownloadIndex> index = loaddownloadindex(m_kind, m_ctx);
    if (!index) {
        ui::tell(QStringLiteral("下载价格文件失败!请检查网络是否正常!"), ui::Style::Information);
        return false;
    }
    m_index = *index;
    m_description->setPlainText(m_index.description);
    m_description->setToolTip(m_index.description);
    m_list->clear();
    for (const IndexItem& item : m_index.items) {
        auto* row = new QListWidgetItem(item.text, m_list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // Setting a check state is what makes the view draw the tick box; the flag alone would
        // leave a plain text row.
        row->setCheckState(Qt::Unchecked);
    }
    m_ok->setEnabled(true);
    return true;
}

void Frmdown::showdialog(DownloadKind kind, const OnlineContext& ctx, QWidget* owner,
                         const std::function<void()>& after) {
    Frmdown dialog(kind, ctx, owner);
    // The callback has to be in place before exec, because accept, which calls it, runs inside
    // exec. The result of loadindex is not needed here: after a failed fetch the dialog still
    // opens, and Cancel closes it.
    dialog.setafterdownloads(after);
    dialog.loadindex();
    dialog.exec();
}

void Frmdown::reject() {
    hide();
    QDialog::reject();
}

void Frmdown::accept() {
    // The dialog leaves the screen before the downloads start, while the function runs on to the
    // end, where QDialog::accept sets the result.
    hide();
    QList<IndexItem> ticked;
    // Both counts bound the loop, so neither lookup can run past its end. With rows 0 and 2 of
    // three ticked, items 0 and 2 are taken, in list order.
    for (int i = 0; i < m_list->count() && i < m_index.items.size(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked) ticked << m_index.items.at(i);
    m_report = downloadindexfiles(m_kind, ticked, m_ctx);

    if (m_report.count > 0) {
        // The lists that show the files of 价格文件 take the new ones.
        if (m_kind == DownloadKind::PriceFiles) {
            if (project::ProjectSession* s = project::windowslots().current())
                s->libraries.pricefiles = pricefilecombo(m_ctx.home, s->libraries.quotalibname);
        }
        // Called after the session's list was renewed, so the callback can already read the new
        // one.
        if (m_after) m_after();
        if (reportnamesrar(m_report) && m_ctx.shell) m_ctx.shell->openfolder(pricefilefolder(m_ctx.home));
    }
    // Stands outside the count test, so a run that downloaded nothing can still show its notice.
    const QString notice = downloadnotice(m_kind, m_report);
    if (!notice.isEmpty() && m_ctx.notice)
        m_ctx.notice->shownotice({}, {}, notice, m_kind == DownloadKind::PriceFiles);
    QDialog::accept();
}

}  // namespace gj::app
