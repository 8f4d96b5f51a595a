/*
 * Builds the form of audit conditions and runs the audit with them. The widgets are the only
 * store: start() calls options(), which reads the boxes afresh, so what stands in the form at that
 * moment is what showaudit gets.
 */
#include "prices/forms/audit_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace gj::prices {

AuditPanel::AuditPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AuditPanel"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("Combo1(2)"));
    m_scope->addItems(auditscopes());
    // The combo is not editable, so this selects the entry only if auditscopes() contains it;
    // otherwise the first scope stays chosen.
    m_scope->setCurrentText(QStringLiteral("子目"));
    form->addRow(QStringLiteral("审查范围:"), m_scope);
    const char* limits[3] = {"单价上限:", "数量上限:", "合价上限:"};
    for (int i = 0; i < 3; ++i) {
        m_limits[i] = new QLineEdit(this);
        m_limits[i]->setObjectName(QStringLiteral("Text3(%1)").arg(i));
        m_limits[i]->setMaximumWidth(120);
        form->addRow(QString::fromUtf8(limits[i]), m_limits[i]);
    }
    const char* checks[3] = {"分析基价构成", "分析含量修改", "只显示有问题子目"};
    for (int i = 0; i < 3; ++i) {
        m_checks[i] = new QCheckBox(QString::fromUtf8(checks[i]), this);
        m_checks[i]->setObjectName(QStringLiteral("Check2(%1)").arg(i));
        // Boxes 0 and 1 start ticked and box 2 unticked.
        m_checks[i]->setChecked(i < 2);
        form->addRow(m_checks[i]);
    }
}

AuditOptions AuditPanel::options() const {
    AuditOptions o;
    o.scope = m_scope->currentText();
    // The limits leave as typed text; nothing is parsed or checked here.
    o.pricelimit = m_limits[0]->text();
    o.quantitylimit = m_limits[1]->text();
    o.totallimit = m_limits[2]->text();
    o.baseprices = m_checks[0]->isChecked();
    o.contents = m_checks[1]->isChecked();
    o.onlyproblems = m_checks[2]->isChecked();
    return o;
}

AuditResult AuditPanel::start(project::ProjectSession& session,
                              const std::function<void(int, int)>& progress) const {
    return showaudit(session, options(), progress);
}

// findChild searches all descendants by type and by the object name set in the constructor, so
// renaming the panel there breaks this lookup.
AuditPanel* auditpanelof(QWidget* window) {
    return window ? window->findChild<AuditPanel*>(QStringLiteral("AuditPanel")) : nullptr;
}

}  // namespace gj::prices
