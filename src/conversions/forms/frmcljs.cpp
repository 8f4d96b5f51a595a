/*
 * Edits a library of quota items and their materials through two lists and five text boxes, and
 * starts the computation from it. Clicks on the lists set the current quota and material, which
 * the key and button handlers then use as the keys for their library calls. The dialog's "tag"
 * property remembers which list was last active and so decides whether adding and deleting concern
 * a quota or a material. Library edits are made as the user works; Cancel does not undo them.
 */
#include "conversions/forms/frmcljs.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversions/command_hooks.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::conversions {

namespace {

// Builds the object name of a control in an indexed group: indexed("Text1", 3) gives "Text1(3)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// List entries read code, backslash, name, and the part before the first backslash is the code:
// "A12\Sand" gives "A12". A missing item gives an empty string.
QString codeof(const QListWidgetItem* item) {
    return item ? item->text().section(QLatin1Char('\\'), 0, 0) : QString();
}

}  // namespace

Frmcljs::Frmcljs(project::ProjectSession& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_library(std::make_unique<HandlingLibrary>(session)) {
    setObjectName(QStringLiteral("Frmcljs"));
    setWindowTitle(QStringLiteral("材料二次搬运费"));
    auto* layout = new QHBoxLayout(this);

    const char* listcaptions[] = {"要计算材料用量的定额子目:", "子目相关材料:"};
    for (int i = 0; i < 2; ++i) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromUtf8(listcaptions[i]), this));
        m_lists[i] = new QListWidget(this);
        m_lists[i]->setObjectName(indexed("List1", i));
        m_lists[i]->setMinimumWidth(240);
        m_lists[i]->installEventFilter(this);
        connect(m_lists[i], &QListWidget::itemClicked, this, [this, i] { clicklist(i); });
        column->addWidget(m_lists[i], 1);
        layout->addLayout(column, 1);
    }

    auto* side = new QVBoxLayout;
    auto* form = new QGridLayout;
    // Text1 indexes in the order the boxes are shown.
    const struct {
        int index;
        const char* caption;
        const char* initial;
    } boxes[] = {{1, "定额编号:", ""}, {3, "关联编号:", ""}, {2, "材机编号:", ""}, {0, "材料比重:", "1"},
                 {4, "材料损耗:", "1"}};
    int r = 0;
    // The position on screen comes from r and the slot in m_boxes from b.index, and the two
    // differ: the second entry sits in grid row 1 but is m_boxes[3]. After the five boxes r is 5,
    // the row the combo box takes.
    for (const auto& b : boxes) {
        form->addWidget(new QLabel(QString::fromUtf8(b.caption), this), r, 0);
        auto* e = new QLineEdit(QString::fromUtf8(b.initial), this);
        e->setObjectName(indexed("Text1", b.index));
        e->installEventFilter(this);
        m_boxes[b.index] = e;
        form->addWidget(e, r++, 1);
    }
    form->addWidget(new QLabel(QStringLiteral("垂直运输:"), this), r, 0);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(true);
    form->addWidget(m_combo, r, 1);
    side->addLayout(form);
    side->addStretch(1);
    // cmdqd indexes in the order the buttons are shown.
    const struct {
        int index;
        const char* caption;
    } buttons[] = {{4, "创建"}, {2, "增加"}, {3, "删除"}, {0, "计算(&J)"}, {1, "取消"}};
    for (const auto& b : buttons) {
        auto* p = new QPushButton(QString::fromUtf8(b.caption), this);
        p->setObjectName(indexed("cmdqd", b.index));
        // Enter in a code box means rename, so it must not press a button as well.
        p->setAutoDefault(false);
        // Only Cancel works from the start. loadlists(), clicklist() and a successful 创建 enable
        // the others once there is something for them to act on.
        p->setEnabled(b.index == 1);
        const int index = b.index;
        connect(p, &QPushButton::clicked, this, [this, index] { cmdqd(index); });
        m_buttons[b.index] = p;
        side->addWidget(p);
    }
    layout->addLayout(side);
    setProperty("tag", QStringLiteral("0"));
    // Comes last because it fills the lists and the combo box and enables buttons, which must
    // exist by then.
    loadlists();
}

Frmcljs::~Frmcljs() = default;

QPushButton* Frmcljs::button(int index) const { return index >= 0 && index < 5 ? m_buttons[index] : nullptr; }
QListWidget* Frmcljs::list(int index) const { return index >= 0 && index < 2 ? m_lists[index] : nullptr; }
QLineEdit* Frmcljs::box(int index) const { return index >= 0 && index < 5 ? m_boxes[index] : nullptr; }

// Without tables the dialog offers 创建 (and Cancel) and leaves the lists empty. With tables it
// lists the quotas and variants and enables adding and computing; deleting waits for a click on an
// entry.
void Frmcljs::loadlists() {
    if (!m_library->hastables()) {
        m_buttons[4]->setEnabled(true);
        return;
    }
    for (const CodedName& q : m_library->quotas()) m_lists[0]->addItem(q.item());
    m_buttons[2]->setEnabled(true);
    m_buttons[0]->setEnabled(true);
    const QStringList tz = m_library->variants();
    m_combo->addItems(tz);
    if (!tz.isEmpty()) m_combo->setCurrentIndex(0);
}

void Frmcljs::setactive(int index) { setProperty("tag", QString::number(index)); }

// Focus reaching a list makes it the active one, also when it is reached by the keyboard. Keys are
// handled on release, when the box already holds the typed character. The event is passed on in
// either case, so the controls behave as usual.
bool Frmcljs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < 2; ++i)
            if (watched == m_lists[i]) setactive(i);
    } else if (event->type() == QEvent::KeyRelease) {
        for (int i = 0; i < 5; ++i)
            if (watched == m_boxes[i]) keyreleased(i, static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

// Makes the clicked entry current and shows its values in the boxes. A material is looked up under
// its quota, so nothing further happens while no quota is current. Setting the boxes from here
// raises no key event and therefore writes nothing back to the library.
void Frmcljs::clicklist(int index) {
    setactive(index);
    QListWidgetItem* quota = m_lists[0]->currentItem();
    if (!quota) return;
    if (index == 0) {
        const QString text = quota->text();
        // Splits at the first backslash only: "A12\Sand\fine" gives the code "A12" and the rest
        // "Sand\fine".
        m_quota = {text.section(QLatin1Char('\\'), 0, 0), text.section(QLatin1Char('\\'), 1)};
        m_boxes[1]->setText(m_quota.code);
        m_boxes[3]->setText(m_library->relatedcode(m_quota.code));
        // The old material belongs to the previous quota and must not be used as a key with the
        // new one.
        m_material.clear();
        m_lists[1]->clear();
        for (const CodedName& m : m_library->materials(m_quota.code)) m_lists[1]->addItem(m.item());
    } else {
        QListWidgetItem* material = m_lists[1]->currentItem();
        if (!material) return;
        m_material = codeof(material);
        m_boxes[2]->setText(m_material);
        const HandlingLibrary::Factors f = m_library->factors(m_quota.code, m_material);
        m_boxes[0]->setText(f.density);
        // A material without a stored loss leaves the box as it was, whereas the density box is
        // overwritten even with an empty value.
        if (!f.loss.isEmpty()) m_boxes[4]->setText(f.loss);
    }
    m_buttons[3]->setEnabled(true);
}

// Density, loss and related code are stored at each key release: typing 1.5 stores "1", then "1.",
// then "1.5". The two code boxes wait for Enter, since a half-typed code would rename the entry.
// An emptied box is ignored, so clearing it does not clear the stored value.
void Frmcljs::keyreleased(int box, int key) {
    const QString text = m_boxes[box]->text();
    if (text.isEmpty()) return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (box) {
    case 0:
        m_library->setdensity(m_quota.code, m_material, text);
        break;
    case 4:
        m_library->setloss(m_quota.code, m_material, text);
        break;
    case 3:
        if (!m_quota.code.isEmpty()) m_library->setrelated(m_quota.code, text);
        break;
    case 1:
        if (enter && !m_quota.code.isEmpty())
            if (const auto renamed = m_library->renamequota(m_quota.code, text)) {
                if (QListWidgetItem* item = m_lists[0]->currentItem()) item->setText(renamed->item());
                m_quota = *renamed;
            }
        break;
    case 2:
        if (enter && !m_material.isEmpty())
            if (const auto renamed = m_library->renamematerial(m_quota.code, m_material, text)) {
                if (QListWidgetItem* item = m_lists[1]->currentItem()) item->setText(renamed->item());
                m_material = renamed->code;
            }
        break;
    default:
        break;
    }
}

// The index is that of the button's name, not its position. The target list comes from the "tag"
// property, which moving to a text box or a button does not change, so a code can be typed between
// choosing the list and pressing 增加.
void Frmcljs::cmdqd(int index) {
    const bool materials = property("tag").toString() == QLatin1String("1");
    switch (index) {
    case 0:
        computehandling(m_session, *m_library, m_combo->currentText());
        accept();
        break;
    case 1:
        reject();
        break;
    case 2: {
        CodedName added;
        if (!materials) {
            switch (m_library->addquota(m_boxes[1]->text(), &added)) {
            case HandlingAdd::NotInLibrary:
                ui::tell(QStringLiteral("定额号不正确!"), ui::Style::Exclamation);
                break;
            case HandlingAdd::Exists:
                ui::tell(QStringLiteral("增加的定额已存在!"), ui::Style::Exclamation);
                break;
            case HandlingAdd::Added:
                m_lists[0]->addItem(added.item());
                m_lists[0]->setCurrentRow(m_lists[0]->count() - 1);
                m_lists[1]->clear();
                // Selecting the row by program does not send itemClicked, so clicklist() does not
                // run and the current quota and material are set here by hand.
                m_quota = added;
                m_material.clear();
                break;
            default:
                break;
            }
        } else {
            switch (m_library->addmaterial(m_quota, m_boxes[2]->text(), m_boxes[0]->text(), m_boxes[4]->text(), &added)) {
            case HandlingAdd::NotInLibrary:
                ui::tell(QStringLiteral("材料编号不正确!"), ui::Style::Exclamation);
                break;
            case HandlingAdd::Exists:
                ui::tell(QStringLiteral("增加的材料已存在!"), ui::Style::Exclamation);
                break;
            case HandlingAdd::NotNumber:
                ui::tell(QStringLiteral("材料比重和材料损耗须为数字!"), ui::Style::Exclamation);
                break;
            case HandlingAdd::Added:
                m_lists[1]->addItem(added.item());
                break;
            default:
                break;
            }
        }
        break;
    }
    case 3: {
        QListWidget* active = m_lists[materials ? 1 : 0];
        QListWidgetItem* item = active->currentItem();
        if (!item) return;
        // Deletion works on m_quota and m_material, the codes last clicked, and the question names
        // these same codes.
        const QString question = materials ? QStringLiteral("是否删除当前[%1]定额的[%2]材料?").arg(m_quota.code, m_material)
                                           : QStringLiteral("是否删除当前[%1]定额").arg(m_quota.code);
        if (ui::ask(question) != ui::Answer::Yes) return;
        if (materials) {
            m_library->deletematerial(m_material);
            m_material.clear();
        } else {
            m_library->deletequota(m_quota.code);
            m_lists[1]->clear();
            m_quota = {};
        }
        // takeItem() gives up ownership of the item, so it has to be deleted here. This comes
        // after the library call, and the button then stays enabled only if the list still has a
        // current entry.
        delete active->takeItem(active->row(item));
        m_buttons[3]->setEnabled(active->currentItem() != nullptr);
        break;
    }
    case 4:
        // Success unlocks adding and computing without reloading the lists. After a failure 创建
        // stays disabled for as long as this dialog lives.
        if (m_library->createtables()) {
            m_buttons[2]->setEnabled(true);
            m_buttons[0]->setEnabled(true);
        } else {
            m_buttons[4]->setEnabled(false);
        }
        break;
    default:
        break;
    }
}

// The hook looks the session up at each call, so it follows the current project, and does nothing
// without an open project database. If the session has no window of its own, the active window
// becomes the parent.
void installfrmcljs() {
    commandhooks().frmcljs = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        QWidget* parent = project::ProjectWindow::windowof(s);
        Frmcljs dialog(*s, parent ? parent->window() : QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::conversions
