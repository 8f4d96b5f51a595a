/*
 * Edits one MaterialEntry in a dialog and either adds it to the project or keeps it in the user's
 * library. The constructor spreads the entry over the boxes, and entry() gathers it again, so the
 * boxes hold the working state for OK, for saving and for lookups. Choosing a type, a name or a
 * code fetches data, which typechosen() or setentry() writes back into the boxes. The two price
 * boxes follow each other under rules split between a signal connection and the event filter.
 */
#include "prices/forms/frmbczc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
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

// Being editable, the combo shows the text even if no item matches it.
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
    // On an editable combo setCurrentText() changes only the edit text. Now that the type is a
    // fixed list, the call is repeated to select the matching item.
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
    m_supply = combo(this, QStringLiteral("Combo1(2)"), {}, entry.supply);
    m_supplylabel = new QLabel(QStringLiteral("类型:"), this);
    m_supplylabel->setObjectName(QStringLiteral("Label1(6)"));
    m_supply->setMinimumWidth(280);
    form->addRow(QStringLiteral("编码:"), m_code);
    form->addRow(QStringLiteral("类型:"), m_type);
    form->addRow(QStringLiteral("名称:"), m_name);
    form->addRow(QStringLiteral("定额单价:"), m_quota);
    form->addRow(QStringLiteral("市场单价:"), m_market);
    form->addRow(QStringLiteral("工程量:"), m_quantity);
    form->addRow(QStringLiteral("单位:"), m_unit);
    form->addRow(m_supplylabel, m_supply);
    v->addLayout(form);
    // A change of the quota price is the market price too.
    connect(m_quota, &QLineEdit::textEdited, m_market, &QLineEdit::setText);
    connect(m_type, &QComboBox::currentTextChanged, this, &Frmbczc::typechosen);
    // activated comes only from a user's choice, so refilling the list in typechosen() does not
    // start a lookup.
    connect(m_name, &QComboBox::activated, this, [this](int index) {
        // The constructor's parameter hides the method of the same name, hence this->entry().
        MaterialEntry e = this->entry();
        if (fillfromname(m_session, m_name->itemText(index), e)) setentry(e);
    });
    // Only these three boxes get the Enter handling of eventFilter(); the others keep Qt's own.
    for (QWidget* w : std::initializer_list<QWidget*>{m_code, m_quota, m_market}) w->installEventFilter(this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("保存到库(&S)"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("cmdqd(2)"));
    save->setToolTip(QStringLiteral("补充到库中,方便下次使用"));
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    okbutton->setToolTip(QStringLiteral("确定"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    cancel->setToolTip(QStringLiteral("取消"));
    for (QPushButton* b : {save, okbutton, cancel}) b->setAutoDefault(false);
    v->addWidget(buttons);
    connect(okbutton, &QPushButton::clicked, this, &Frmbczc::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &Frmbczc::savetolibrary);
    // The type's lists as the dialog loads; the caller's code, unit and
    // supply stay.
    typechosen(entry.type);
    // typechosen() may just have set these boxes, so the caller's values have to be written after
    // it. A field the caller left empty keeps what the type gave.
    if (!entry.code.isEmpty()) m_code->setText(entry.code);
    if (!entry.unit.isEmpty()) m_unit->setCurrentText(entry.unit);
    if (!entry.supply.isEmpty()) m_supply->setCurrentText(entry.supply);
}

void Frmbczc::typechosen(const QString& type) {
    const TypeChoice c = choosetype(m_session, type);
    // When choosetype() reports no change, all boxes stay as they are, including what the user
    // typed.
    if (!c.changes) return;
    m_supply->clear();
    m_name->clear();
    m_code->setText(c.code);
    m_supplylabel->setText(c.label);
    m_supply->addItems(c.supplies);
    m_supply->setCurrentText(c.selected);
    // A type without a unit of its own leaves the present unit alone.
    if (!c.unit.isEmpty()) m_unit->setCurrentText(c.unit);
    // Adding items to an empty combo selects the first one and would put it in the edit box;
    // saving and restoring the text prevents that.
    const QString name = m_name->currentText();
    m_name->addItems(c.names);
    m_name->setCurrentText(name);
}

// Type and quantity are not written, so a lookup leaves them as the user set them. An empty supply
// keeps the present one.
void Frmbczc::setentry(const MaterialEntry& e) {
    m_code->setText(e.code);
    m_unit->setCurrentText(e.unit);
    m_name->setCurrentText(e.name);
    m_quota->setText(e.quotaprice);
    m_market->setText(e.marketprice);
    if (!e.supply.isEmpty()) m_supply->setCurrentText(e.supply);
}

bool Frmbczc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_code) {
                MaterialEntry e = entry();
                // If the library has no match, the boxes stay untouched, yet Enter is still
                // swallowed below.
                if (fillfromlibrary(m_code->text(), e)) setentry(e);
            } else if (watched == m_quota) {
                m_market->setFocus();
            }
            return true;  // Enter never presses a button here
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_market) {
        // A market price typed first is the quota price too.
        if (m_quota->text().trimmed() == QStringLiteral("0")) m_quota->setText(m_market->text());
    }
    return QDialog::eventFilter(watched, event);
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
    // The tag has no box, so it is carried over from the entry given to the constructor.
    e.tag = m_tag;
    e.supply = m_supply->currentText();
    return e;
}

void Frmbczc::ok() {
    const MaterialEntry e = entry();
    if (const QString problem = materialentryproblem(e); !problem.isEmpty()) {
        ui::tell(problem, ui::Style::Information);
        return;
    }
    // If the row cannot be added, the dialog stays open with its boxes intact.
    if (addmaterialrow(m_session, e)) accept();
}

void Frmbczc::savetolibrary() {
    const QString answer = savematerialtolibrary(entry());
    if (answer.isEmpty()) return;
    // The message style is chosen by how the answer begins, so rewording the answers in
    // savematerialtolibrary() can change the icon shown.
    ui::tell(answer, answer.startsWith(QStringLiteral("已成功")) || answer.startsWith(QStringLiteral("请录入"))
                         ? ui::Style::Information
                         : ui::Style::Exclamation);
}

}  // namespace gj::prices
