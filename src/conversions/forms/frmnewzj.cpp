/*
 * Collects the kind, name, chapter and remark of a fee file and hands them to createfeefile. The
 * installed hook opens the dialog on the current session, entry() gathers the widgets' texts into
 * one NewFeeFile, and ok() decides from the outcome whether the dialog closes. The session is held
 * by reference and must outlive the dialog.
 */
#include "conversions/forms/frmnewzj.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversions/command_hooks.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::conversions {

Frmnewzj::Frmnewzj(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmnewzj"));
    setWindowTitle(QStringLiteral("子目组价"));
    // A default NewFeeFile supplies the kind and chapter the dialog starts with, so these are kept
    // in one place.
    const NewFeeFile defaults;
    auto* form = new QFormLayout;
    // The array indexes follow the object names, not the order on screen: the kind is m_combos[1]
    // but fills the first form row. entry() relies on the same numbering.
    m_combos[1] = new QComboBox(this);
    m_combos[1]->setObjectName(QStringLiteral("Combo1(1)"));
    m_combos[1]->addItems(feefilekinds());
    m_combos[1]->setCurrentText(defaults.kind);
    m_texts[0] = new QLineEdit(this);
    m_texts[0]->setObjectName(QStringLiteral("Text1(0)"));
    m_combos[0] = new QComboBox(this);
    m_combos[0]->setObjectName(QStringLiteral("Combo1(0)"));
    m_combos[0]->setEditable(true);
    m_combos[0]->addItem(defaults.chapter);
    m_combos[0]->setEditText(defaults.chapter);
    m_texts[1] = new QLineEdit(this);
    m_texts[1]->setObjectName(QStringLiteral("Text1(1)"));
    form->addRow(QStringLiteral("费用类型"), m_combos[1]);
    form->addRow(QStringLiteral("费用名称"), m_texts[0]);
    form->addRow(QStringLiteral("适用分部号"), m_combos[0]);
    form->addRow(QStringLiteral("备注"), m_texts[1]);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    connect(okbutton, &QPushButton::clicked, this, &Frmnewzj::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

NewFeeFile Frmnewzj::entry() const {
    NewFeeFile e;
    e.kind = m_combos[1]->currentText();
    e.name = m_texts[0]->text();
    e.chapter = m_combos[0]->currentText();
    e.note = m_texts[1]->text();
    return e;
}

void Frmnewzj::ok() {
    const NewFeeOutcome o = createfeefile(m_session, entry());
    // An entry that already exists closes the dialog just as a created one does; after another
    // outcome it stays open with the texts as typed.
    if (o == NewFeeOutcome::Created || o == NewFeeOutcome::Existing) accept();
}

void installfrmnewzj() {
    commandhooks().frmnewzj = [] {
        project::ProjectSession* s = project::windowslots().current();
        // Without a current session or an open project database the command does nothing. The
        // session is looked up at each call, not when the hook is installed.
        if (!s || !s->projectdb) return;
        Frmnewzj dialog(*s, QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::conversions
