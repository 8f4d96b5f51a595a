/*
 * Asks for one height category and whether it goes to all quota rows or the selected ones, then
 * passes both to setheightcategory(). The list is filled once in the constructor; OK and a double
 * click on an entry both end in ok().
 */
#include "conversions/forms/frmcgjs.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "conversions/batch_conversions.h"
#include "conversions/forms/dialog_buttons.h"

namespace gj::conversions {

Frmcgjs::Frmcgjs(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmcgjs"));
    setWindowTitle(QStringLiteral("统一设置超高降效高度"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    const char* captions[2] = {"所有子目", "选中子目"};
    for (int i = 0; i < 2; ++i) {
        m_options[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        m_options[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        options->addWidget(m_options[i]);
    }
    // The narrower choice is preset, so confirming at once does not touch every row.
    m_options[1]->setChecked(true);
    layout->addLayout(options);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->addItems(heightcategories(session));
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    addokcancel(*this, *layout, [this] { ok(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &Frmcgjs::ok);
}

void Frmcgjs::ok() {
    // With an empty list there is no current item, and the category is passed on as an empty
    // string.
    const QListWidgetItem* item = m_list->currentItem();
    setheightcategory(m_session, item ? item->text() : QString(), m_options[0]->isChecked());
    accept();
}

}  // namespace gj::conversions
