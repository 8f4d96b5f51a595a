/*
 * Lets the user pick one of several captions by radio button and hands back the tag that belongs
 * to it. The constructor builds a fixed set of hidden buttons, setoptions() fills and reveals as
 * many as there are options, and accept() reads the tag off the checked one. chooseconditions()
 * runs that sequence modally and returns the tag.
 */
#include "conversions/forms/frmautode.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gj::conversions {

namespace {
const char* kTagProperty = "tag";
}

Frmautode::Frmautode(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择工程条件"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < m_options.size(); ++i) {
        m_options[i] = new QRadioButton(this);
        m_options[i]->setVisible(false);
        group->addButton(m_options[i], int(i));
        layout->addWidget(m_options[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void Frmautode::setoptions(const std::vector<sheet::ConditionOption>& options) {
    for (size_t i = 0; i < m_options.size(); ++i) {
        QRadioButton* b = m_options[i];
        const bool used = i < options.size();
        // A button without an option loses its caption and tag, so a second call with a shorter
        // list leaves nothing of the first behind.
        b->setText(used ? options[i].caption : QString());
        b->setProperty(kTagProperty, used ? options[i].tag : QString());
        b->setVisible(used);
        b->setEnabled(used);
    }
    // The first option is the one taken when the user just confirms.
    if (!options.empty()) m_options[0]->setChecked(true);
}

QRadioButton* Frmautode::option(int i) const {
    return i >= 0 && i < int(m_options.size()) ? m_options[size_t(i)] : nullptr;
}

void Frmautode::accept() {
    m_tag.clear();
    // Disabled buttons are skipped because a hidden one can still be checked from an earlier call.
    // With no option in use the tag stays empty.
    for (QRadioButton* b : m_options)
        if (b->isEnabled() && b->isChecked()) m_tag = b->property(kTagProperty).toString();
    QDialog::accept();
}

void Frmautode::reject() {
    // Cancelling drops a tag left by an earlier OK.
    m_tag.clear();
    QDialog::reject();
}

QString chooseconditions(const std::vector<sheet::ConditionOption>& options) {
    Frmautode dialog(QApplication::activeWindow());
    dialog.setoptions(options);
    dialog.exec();
    return dialog.tag();
}

}  // namespace gj::conversions
