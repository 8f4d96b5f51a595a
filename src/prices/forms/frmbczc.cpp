#include "prices/forms/frmbczc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "prices/material_add.h"

namespace gj::prices {

namespace {

QLineEdit* box(QWidget* parent, const QString& name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, const QString& text) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentText(text);
    return c;
}

}  // namespace

Frmbczc::Frmbczc(project::ProjectSession& session, const MaterialEntry& entry, QWidget* parent)
    : QDialog(parent), m_session(session), m_tag(entry.tag) {
    setObjectName(QStringLiteral("Frmbczc"));
    setWindowTitle(entry.caption);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_code = box(this, QStringLiteral("Text1(0)"), entry.code);
    m_code->setToolTip(QStringLiteral("录入用户补充编号按回车可以直接查询"));
    m_type = combo(this, QStringLiteral("Combo1(0)"), materialtypes(), entry.type);
    m_type->setEditable(false);
    m_type->setCurrentText(entry.type);
    m_name = combo(this, QStringLiteral("Combo1(3)"), {}, entry.name);
    m_quota = box(this, QStringLiteral("Text1(2)"), entry.quotaprice);
    m_market = box(this, QStringLiteral("Text1(3)"), entry.marketprice);
    m_quantity = box(this, QStringLiteral("Text1(4)"), entry.quantity);
    m_unit = combo(this, QStringLiteral("Combo1(1)"),
                   {QStringLiteral("台"), QStringLiteral("套"), QStringLiteral("吨"), QStringLiteral("米"),
                    QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("个"), QStringLiteral("件"),
                    QStringLiteral("只")},
                   entry.unit.isEmpty() ? QStringLiteral("台") : entry.unit);
    // Wide enough for a quota item's whole name.
    for (QWidget* w : std::initializer_list<QWidget*>{m_code, m_type, m_name, m_quota, m_market, m_quantity, m_unit})
        w->setMinimumWidth(280);
    form->addRow(QStringLiteral("编码:"), m_code);
    form->addRow(QStringLiteral("类型:"), m_type);
    form->addRow(QStringLiteral("名称:"), m_name);
    form->addRow(QStringLiteral("定额单价:"), m_quota);
    form->addRow(QStringLiteral("市场单价:"), m_market);
    form->addRow(QStringLiteral("工程量:"), m_quantity);
    form->addRow(QStringLiteral("单位:"), m_unit);
    v->addLayout(form);
    // A change of the quota price is the market price too.
    connect(m_quota, &QLineEdit::textEdited, m_market, &QLineEdit::setText);
    connect(m_type, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        m_code->setText(defaultmaterialcode(type.section(QLatin1Char('-'), 0, 0).toInt()));
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    v->addWidget(buttons);
    connect(okbutton, &QPushButton::clicked, this, &Frmbczc::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

MaterialEntry Frmbczc::entry() const {
    MaterialEntry e;
    e.caption = windowTitle();
    e.type = m_type->currentText();
    e.code = m_code->text();
    e.name = m_name->currentText();
    e.unit = m_unit->currentText();
    e.quantity = m_quantity->text();
    e.quotaprice = m_quota->text();
    e.marketprice = m_market->text();
    e.tag = m_tag;
    return e;
}

void Frmbczc::ok() {
    const MaterialEntry e = entry();
    if (const QString problem = materialentryproblem(e); !problem.isEmpty()) {
        ui::tell(problem, ui::Style::Information);
        return;
    }
    if (addmaterialrow(m_session, e)) accept();
}

}  // namespace gj::prices
