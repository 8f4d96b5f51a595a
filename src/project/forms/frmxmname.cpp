/*
 * Shows the unit properties as a column of text boxes and writes them back on OK. Captions, fields
 * and texts travel as parallel lists: position i in unitpropertyboxes, in the list read from the
 * session and in m_boxes is the same property. The boxes hold the edits until ok() collects them,
 * so Cancel changes nothing in the session.
 */
#include "project/forms/frmxmname.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "project/project_session.h"
#include "project/unit_properties.h"

namespace gj::project {

Frmxmname::Frmxmname(ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmxmname"));
    setWindowTitle(QStringLiteral("项目属性"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto& boxes = unitpropertyboxes();
    const QStringList texts = readunitproperties(session);
    for (int i = 0; i < boxes.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        edit->setProperty("field", boxes[i].field);
        // value(i) gives an empty text when the list read is shorter than the boxes.
        edit->setText(texts.value(i));
        form->addRow(boxes[i].caption, edit);
        m_boxes << edit;
    }
    v->addLayout(form);

    // Typing a total makes the node an estimate without a quota library.
    connect(m_boxes[kPropZj], &QLineEdit::textEdited, this, [this] {
        // textEdited fires for typing but not for setText, so filling the boxes cannot start this
        // rule.
        QStringList t;
        for (QLineEdit* b : m_boxes) t << b->text();
        unitcosttyped(t);
        // Just the two boxes the rule may change are written back; the box being typed in keeps
        // its cursor.
        m_boxes[kPropDek]->setText(t[kPropDek]);
        m_boxes[kPropLb]->setText(t[kPropLb]);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* okbutton = new QToolButton(this);
    okbutton->setObjectName(QStringLiteral("cmdok"));
    okbutton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    okbutton->setToolTip(QStringLiteral("确定"));
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("cmdcancel"));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel->setToolTip(QStringLiteral("取消"));
    buttons->addWidget(okbutton);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(okbutton, &QToolButton::clicked, this, &Frmxmname::ok);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
}

void Frmxmname::ok() {
    QStringList texts;
    // The texts must go out in box order, because saveunitproperties receives no field names.
    for (QLineEdit* b : m_boxes) texts << b->text();
    saveunitproperties(m_session, texts);
    accept();
}

}  // namespace gj::project
