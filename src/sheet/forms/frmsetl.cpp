/*
 * Lets the user rename, hide and show columns and set a row height, working on a ColumnLayout
 * loaded in the constructor. Selecting a row copies its caption into the box and into
 * m_remembered, the old name a later rename is matched against. A rename goes to renamecolumn as
 * soon as the box is left, whereas ticks and row height are handed over together in accept.
 */
#include "sheet/forms/frmsetl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "project/project_session.h"
#include "project/window_slots.h"
#include "reports/command_hooks.h"

namespace gj::sheet {

Frmsetl::Frmsetl(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmsetl"));
    setWindowTitle(QStringLiteral("隐藏\\显示列"));
    auto* v = new QVBoxLayout(this);
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("Text1"));
    // Leaving the box (or Enter) renames.
    connect(m_caption, &QLineEdit::editingFinished, this, &Frmsetl::renamecurrent);
    v->addWidget(m_caption);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    v->addWidget(m_list, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("定义行高:"), this));
    m_rowheight = new QLineEdit(QStringLiteral("350"), this);
    m_rowheight->setObjectName(QStringLiteral("Text2"));
    m_rowheight->setMaximumWidth(80);
    bottom->addWidget(m_rowheight);
    bottom->addStretch(1);
    // QDialog lets Enter press a default QPushButton; with tool buttons there is none, so Enter in
    // the caption box renames without closing the dialog.
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setText(QStringLiteral("确定"));
    m_ok->setToolTip(QStringLiteral("确定"));
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setText(QStringLiteral("取消"));
    cancel->setToolTip(QStringLiteral("取消"));
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);
    v->addLayout(bottom);
    connect(m_ok, &QToolButton::clicked, this, &Frmsetl::accept);
    connect(cancel, &QToolButton::clicked, this, &Frmsetl::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, &Frmsetl::pick);
    resize(300, 420);

    m_layout = loadcolumnlayout(session);
    m_rowheight->setText(m_layout.rowheight);
    for (int i = 0; i < m_layout.captions.size(); ++i) {
        auto* item = new QListWidgetItem(m_layout.captions.at(i), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A tick means hidden, not shown. value(i) gives false for a column without an entry,
        // which leaves it unticked.
        item->setCheckState(m_layout.hidden.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    // pick is already connected, so this selection also fills the caption box and m_remembered.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void Frmsetl::pick(int row) {
    if (row < 0 || row >= m_list->count()) return;
    m_caption->setText(m_list->item(row)->text());
    m_remembered = m_caption->text();
}

void Frmsetl::renamecurrent() {
    const QString text = m_caption->text();
    // editingFinished also comes when nothing was typed, and again on losing the focus after
    // Enter; the comparison makes those calls do nothing. A layout id of 0 is never renamed.
    if (text == m_remembered || m_layout.layoutid == 0) return;
    const QString stored = renamecolumn(m_session, m_layout, m_remembered, text);
    // Items are found by their old text, so m_remembered must keep the old caption until this loop
    // is done. The list, the box and m_remembered all take what renamecolumn returned, not what
    // was typed.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text() == m_remembered) m_list->item(i)->setText(stored);
    m_caption->setText(stored);
    m_remembered = stored;
}

// A click on a tool button does not take the focus from the caption box, so editingFinished may
// not have fired when OK arrives.
void Frmsetl::accept() {
    // A rename typed but not yet left is written first.
    if (m_caption->hasFocus()) renamecurrent();
    QList<bool> ticked;
    for (int i = 0; i < m_list->count(); ++i) ticked << (m_list->item(i)->checkState() == Qt::Checked);
    // Captions are rebuilt from the list so that they carry the renames and stay in the same order
    // as the ticks: entry i of both is column i.
    m_layout.captions.clear();
    for (int i = 0; i < m_list->count(); ++i) m_layout.captions << m_list->item(i)->text();
    // When applycolumnlayout returns false the dialog stays open with the user's entries.
    if (applycolumnlayout(m_session, m_layout, ticked, m_rowheight->text())) QDialog::accept();
}

void showfrmsetl(QWidget* parent) {
    project::ProjectSession* s = project::windowslots().current();
    if (!s) return;
    Frmsetl dialog(*s, parent);
    dialog.exec();
}

void installfrmsetl() {
    // The active window is looked up when the command runs, not when the hook is installed.
    reports::commandhooks().frmsetl = [] { showfrmsetl(QApplication::activeWindow()); };
}

}  // namespace gj::sheet
