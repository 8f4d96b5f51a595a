/*
 * Lays out the conversion rules of a quota item and keeps the controls in step with a
 * ConversionEditor, which holds the data. User input goes to the editor first; refresh() then
 * copies the editor's state back into lists and boxes. m_filling is set during that copy, so that
 * the list signals it causes are not taken for user choices. Typing in boxes other than 0 and 5
 * reaches the editor without a refresh.
 */
#include "libraries/forms/conversion_tab.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace gj::libraries {

ConversionTab::ConversionTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("conversiontab"));
    // The index is an identity, not a position: the frames are made in the order 1, 0, 4, 2, 3,
    // and refresh() relies on 4 being the entries group.
    const auto frame = [this](int i, const QString& caption) {
        m_frame[i] = new QGroupBox(caption, this);
        m_frame[i]->setObjectName(QStringLiteral("Frahs%1").arg(i));
        return m_frame[i];
    };
    // The index ties a box to the editor's box(i): 0 is the entry text, 1 to 4 the coefficients, 5
    // the condition text, 6 to 9 the step fields and 10 the mix number.
    for (int i = 0; i < 11; ++i) {
        m_box[i] = new QLineEdit(this);
        m_box[i]->setObjectName(QStringLiteral("Texhs%1").arg(i));
        m_box[i]->setMinimumWidth(i >= 1 && i <= 4 ? 60 : 110);
    }
    for (int i = 0; i < 2; ++i) {
        m_list[i] = new QListWidget(this);
        m_list[i]->setObjectName(QStringLiteral("List1_%1").arg(i));
    }
    const QStringList captions{QStringLiteral("增加"), QStringLiteral("删除"), QStringLiteral("增加"), QStringLiteral("删除")};
    for (int i = 0; i < 4; ++i) {
        m_command[i] = new QPushButton(captions[i], this);
        m_command[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
    }

    // 工程情况换算: conditions, their coefficients and entries.
    QGroupBox* cases = frame(1, QStringLiteral("工程情况换算"));
    QGroupBox* coefs = frame(0, QStringLiteral("系数调整"));
    auto* coefLayout = new QFormLayout(coefs);
    const QStringList coefLabels{QStringLiteral("单价系数"), QStringLiteral("人工系数"), QStringLiteral("材料系数"),
                                 QStringLiteral("机械系数")};
    for (int i = 0; i < 4; ++i) coefLayout->addRow(coefLabels[i], m_box[i + 1]);
    QGroupBox* entries = frame(4, QStringLiteral("工料机增减换算"));
    auto* entryLayout = new QVBoxLayout(entries);
    entryLayout->addWidget(m_list[1]);
    entryLayout->addWidget(m_box[0]);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(m_command[2]);
    entryButtons->addWidget(m_command[3]);
    entryLayout->addLayout(entryButtons);
    auto* caseLeft = new QVBoxLayout;
    caseLeft->addWidget(m_list[0]);
    caseLeft->addWidget(m_box[5]);
    auto* caseButtons = new QHBoxLayout;
    caseButtons->addWidget(m_command[0]);
    caseButtons->addWidget(m_command[1]);
    caseLeft->addLayout(caseButtons);
    auto* caseLayout = new QHBoxLayout(cases);
    caseLayout->addLayout(caseLeft, 2);
    caseLayout->addWidget(coefs, 1);
    caseLayout->addWidget(entries, 2);

    QGroupBox* step = frame(2, QStringLiteral("步距换算"));
    auto* stepLayout = new QFormLayout(step);
    const QStringList stepLabels{QStringLiteral("做  法"), QStringLiteral("基本量"), QStringLiteral("步 距"),
                                 QStringLiteral("合并定额号")};
    for (int i = 0; i < 4; ++i) stepLayout->addRow(stepLabels[i], m_box[6 + i]);
    QGroupBox* mix = frame(3, QStringLiteral("配合比换算"));
    auto* mixLayout = new QFormLayout(mix);
    mixLayout->addRow(QStringLiteral("配合比编号"), m_box[10]);

    auto* right = new QVBoxLayout;
    right->addWidget(step);
    right->addWidget(mix);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(cases, 3);
    layout->addLayout(right, 1);

    // textEdited fires for typing and not for setText, so refresh() does not write back through
    // this slot. Boxes 0 and 5 sit under the two lists, whose lines are taken from the editor
    // again after an edit.
    for (int i = 0; i < 11; ++i)
        connect(m_box[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (m_filling) return;
            m_editor.edit(i, text);
            if (i == 5 || i == 0) refresh();
        });
    // Row -1 means no selection, as after clear(), and must not reach the editor.
    connect(m_list[0], &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling || row < 0) return;
        m_editor.selectcondition(row);
        refresh();
    });
    connect(m_list[1], &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling || row < 0) return;
        m_editor.selectentry(row);
        refresh();
    });
    connect(m_command[0], &QPushButton::clicked, this, [this] { m_editor.addcondition(); refresh(); });
    connect(m_command[1], &QPushButton::clicked, this, [this] { m_editor.deletecondition(); refresh(); });
    connect(m_command[2], &QPushButton::clicked, this, [this] { m_editor.addentry(); refresh(); });
    connect(m_command[3], &QPushButton::clicked, this, [this] { m_editor.deleteentry(); refresh(); });
    refresh();
}

void ConversionTab::xsdehs(const QString& code) {
    m_editor.xsdehs(code);
    refresh();
}

void ConversionTab::refresh() {
    m_filling = true;
    const auto setlist = [](QListWidget* l, const QStringList& items, int current) {
        // With an unchanged count the lines are rewritten in place, which spares the list a
        // clear() and the loss of its current row while the user types.
        if (l->count() != items.size()) {
            l->clear();
            l->addItems(items);
        } else {
            for (int i = 0; i < items.size(); ++i) l->item(i)->setText(items[i]);
        }
        l->setCurrentRow(current);
    };
    QStringList conditions;
    for (const ConversionCondition& c : m_editor.conditions()) conditions << c.text;
    setlist(m_list[0], conditions, m_editor.selectedcondition());
    setlist(m_list[1], m_editor.entries(), m_editor.selectedentry());
    // setText moves the cursor to the end, so a box that already shows the right text is left
    // alone; otherwise typing in the middle of a box would lose its place.
    for (int i = 0; i < 11; ++i)
        if (m_box[i]->text() != m_editor.box(i)) m_box[i]->setText(m_editor.box(i));
    // Disabling the group also disables list 1, box 0 and buttons 2 and 3 inside it.
    m_frame[4]->setEnabled(m_editor.entriesenabled());
    m_filling = false;
}

}  // namespace gj::libraries
