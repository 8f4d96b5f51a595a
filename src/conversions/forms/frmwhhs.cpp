/*
 * Multiplying coefficients for labour and machines are chosen here and passed to applyoffshore,
 * for all items or the selected ones. The place buttons propose a pair of coefficients which the
 * user may overwrite; choice() reads the widgets as they are when OK is pressed, and ok() closes
 * the dialog unless a coefficient was refused. The installed hook opens it modally on the current
 * session.
 */
#include "conversions/forms/frmwhhs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "conversions/command_hooks.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::conversions {

namespace {
// Qt makes radio buttons with the same parent exclude each other, so the parent passed here also
// decides which buttons form a group. Scope and place sit in separate boxes and can be chosen
// independently.
QRadioButton* option(QWidget* parent, const char* name, int index, const QString& text) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index));
    return b;
}
}  // namespace

Frmwhhs::Frmwhhs(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmwhhs"));
    setWindowTitle(QStringLiteral("外海\\内港的换算"));
    auto* layout = new QVBoxLayout(this);
    auto* scope = new QGroupBox(QStringLiteral("换算范围"), this);
    auto* scopes = new QHBoxLayout(scope);
    m_scope = {option(scope, "Option2", 0, QStringLiteral("所有子目")), option(scope, "Option2", 1, QStringLiteral("选中子目"))};
    for (QRadioButton* b : m_scope) scopes->addWidget(b);
    m_scope[0]->setChecked(true);
    auto* place = new QGroupBox(QStringLiteral("施工地点"), this);
    auto* places = new QHBoxLayout(place);
    m_place = {option(place, "Option1", 0, QStringLiteral("内港")), option(place, "Option1", 1, QStringLiteral("外海"))};
    for (QRadioButton* b : m_place) places->addWidget(b);
    // The project's box 外海工程 chooses where the works are: ticked, the
    // dialog opens on 外海 with its coefficients.
    const bool offshore = session.offshore == QStringLiteral("1");
    m_place[offshore ? 1 : 0]->setChecked(true);
    auto* row = new QHBoxLayout;
    row->addWidget(scope);
    row->addWidget(place);
    layout->addLayout(row);
    auto* form = new QFormLayout;
    const OffshoreChoice defaults = offshoredefaults(offshore);
    // The order labour, machine matches the captions and the indexes of m_factors, on which
    // choice() and the click handler depend.
    const QString start[] = {defaults.labour, defaults.machine};
    const QString captions[] = {QStringLiteral("人工系数"), QStringLiteral("机械系数")};
    for (int i = 0; i < 2; ++i) {
        m_factors[size_t(i)] = new QLineEdit(start[i], this);
        m_factors[size_t(i)]->setObjectName(QStringLiteral("Text2(%1)").arg(i));
        form->addRow(captions[i], m_factors[size_t(i)]);
    }
    layout->addLayout(form);
    auto* note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("Text1"));
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral("说明：外海工程按内港定额计价时，定额人工乘以系数1.10，船舶及水上施工机械"
                                      "（艘班）乘以系数1.25。换算系数写入子目组成的“系数”列。"));
    note->setMaximumHeight(80);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    layout->addWidget(buttons);
    for (int i = 0; i < 2; ++i)
        connect(m_place[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            const OffshoreChoice c = offshoredefaults(i == 1);
            m_factors[0]->setText(c.labour);
            m_factors[1]->setText(c.machine);
        });
    connect(okbutton, &QPushButton::clicked, this, &Frmwhhs::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

OffshoreChoice Frmwhhs::choice() const {
    OffshoreChoice c;
    c.selectedonly = m_scope[1]->isChecked();
    c.offshore = m_place[1]->isChecked();
    // Coefficients are handed over as typed, without trimming or conversion; applyoffshore judges
    // them.
    c.labour = m_factors[0]->text();
    c.machine = m_factors[1]->text();
    return c;
}

void Frmwhhs::ok() {
    const OffshoreOutcome o = applyoffshore(m_session, choice());
    // Just these two outcomes keep the dialog open, with the texts intact for correction.
    if (o == OffshoreOutcome::BadLabour || o == OffshoreOutcome::BadMachine) return;
    accept();
}

void installfrmwhhs() {
    commandhooks().frmwhhs = [] {
        project::ProjectSession* s = project::windowslots().current();
        // Does nothing when no session is current or its project database is not open. The dialog
        // lives on the stack until exec() returns, so the session must remain valid that long.
        if (!s || !s->projectdb) return;
        Frmwhhs dialog(*s, QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::conversions
