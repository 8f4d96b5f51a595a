/*
 * Asks for two aggregates of the same list and has the project's mixes changed from the first to
 * the second. The constructor fills both boxes and presets the second from the remembered
 * aggregate; ok() then confirms, checks and replaces, in that order, so the session is changed
 * only after a Yes and an accepted pair.
 */
#include "conversions/forms/frmjl.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "conversions/batch_conversions.h"
#include "conversions/forms/dialog_buttons.h"
#include "platform/ui/messages.h"

namespace gj::conversions {

Frmjl::Frmjl(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmjl"));
    setWindowTitle(QStringLiteral("统一配合比换算"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const char* labels[2] = {"把工程的集料:", "更换为此集料:"};
    for (int i = 0; i < 2; ++i) {
        m_boxes[i] = new QComboBox(this);
        m_boxes[i]->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
        m_boxes[i]->addItems(kAggregates);
        // Index -1 leaves a box blank, so currentText() is empty until the user picks an
        // aggregate.
        m_boxes[i]->setCurrentIndex(-1);
        form->addRow(QString::fromUtf8(labels[i]), m_boxes[i]);
    }
    layout->addLayout(form);
    addokcancel(*this, *layout, [this] { ok(); });
    const QString remembered = rememberedaggregate(session);
    if (!remembered.isEmpty()) m_boxes[1]->setCurrentIndex(int(kAggregates.indexOf(remembered)));
}

void Frmjl::ok() {
    if (ui::ask(kAskAggregates, ui::Style::Question) != ui::Answer::Yes) return;
    const QString from = m_boxes[0]->currentText(), to = m_boxes[1]->currentText();
    if (const auto message = checkaggregates(from, to)) {
        ui::tell(*message, ui::Style::Information);
        return;
    }
    const AggregateReport report = replaceaggregates(m_session, from, to);
    // An error of the replacement is told, yet the dialog still closes.
    if (report.error) ui::tell(*report.error, ui::Style::Exclamation);
    accept();
}

}  // namespace gj::conversions
