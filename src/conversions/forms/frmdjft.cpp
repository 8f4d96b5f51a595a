/*
 * Splits a unit price into parts shown in yuan and in percent and writes the result to one item
 * row. load() fills the boxes from a price; after that, leaving a percentage or the total with a
 * changed text recomputes the parts through splitparts(). The texts of the boxes are the working
 * state, with m_entered beside them to tell a real change from a mere visit. ok() checks and
 * writes them, and the dialog closes only if that succeeds.
 */
#include "conversions/forms/frmdjft.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::conversions {

Frmdjft::Frmdjft(project::ProjectSession& session, qint64 id, QWidget* parent)
    : QDialog(parent), m_session(session), m_id(id) {
    setObjectName(QStringLiteral("Frmdjft"));
    setWindowTitle(QStringLiteral("单价分摊"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        box->installEventFilter(this);
        m_boxes[size_t(i)] = box;
    }
    grid->addWidget(new QLabel(QStringLiteral("总的单价="), this), 0, 0);
    grid->addWidget(m_boxes[Total], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), 0, 2);
    const char* const captions[] = {"人工费", "材料费", "机械费", "管理费"};
    for (int k = 0; k < 4; ++k) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[k]), this), k + 1, 0);
        // Part k has its amount in box k and its percentage in box k + 4: for k = 1, boxes 1 and 5
        // share grid row 2.
        grid->addWidget(m_boxes[size_t(k)], k + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("元"), this), k + 1, 2);
        grid->addWidget(m_boxes[size_t(k + 4)], k + 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("%"), this), k + 1, 4);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* okbutton = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    // Enter ends the box being typed in, never the dialog.
    okbutton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(okbutton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(okbutton, &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter or a click elsewhere ends a box like leaving it.
    for (int i = 0; i < 9; ++i)
        connect(m_boxes[size_t(i)], &QLineEdit::editingFinished, this, [this, i] { left(i); });
}

QLineEdit* Frmdjft::box(int i) const { return i >= 0 && i < 9 ? m_boxes[size_t(i)] : nullptr; }

SplitBoxes Frmdjft::texts() const {
    SplitBoxes b;
    for (int i = 0; i < 9; ++i) b[size_t(i)] = m_boxes[size_t(i)]->text();
    return b;
}

// Records the shown texts in m_entered as well, so values set by program do not count as the
// user's changes.
void Frmdjft::show(const SplitBoxes& b) {
    for (int i = 0; i < 9; ++i) {
        m_boxes[size_t(i)]->setText(b[size_t(i)]);
        m_entered[size_t(i)] = b[size_t(i)];
    }
}

void Frmdjft::load(const QString& price) {
    SplitBoxes b = opensplit(price);
    show(b);
    // Told after show(), so the boxes are already filled when the message appears.
    if (num::val(b[MaterialPct]) < 0) ui::tell(kBadSplitRatio, ui::Style::Information);
}

bool Frmdjft::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < 9; ++i)
            if (watched == m_boxes[size_t(i)]) m_entered[size_t(i)] = m_boxes[size_t(i)]->text();
    return QDialog::eventFilter(watched, event);
}

// Enter and the later loss of focus can both end the same edit. The second time the text equals
// what show() recorded, so nothing is computed again.
void Frmdjft::left(int index) {
    // A part in yuan is stored as typed; only the percentages and the total
    // work the parts out again, and only when they changed.
    if (index < LabourPct || m_boxes[size_t(index)]->text() == m_entered[size_t(index)]) return;
    SplitBoxes b = texts();
    const bool negative = splitparts(b);
    // Must come before the message: if the message takes the focus, the box ends its edit once
    // more, and the refreshed m_entered stops a second round.
    show(b);
    if (negative) ui::tell(kBadSplitPrice, ui::Style::Information);
}

// A refused ratio and a database error both return false, which keeps the dialog open with the
// texts as typed. Errors of other types pass through to the caller.
bool Frmdjft::ok() {
    const SplitBoxes b = texts();
    if (!splitwritable(b)) {
        ui::tell(kBadSplitRatio, ui::Style::Information);
        return false;
    }
    try {
        writeunitpricesplit(m_session, m_id, b);
        return true;
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("单价分摊未能保存：\n"));
        return false;
    }
}

void installfrmdjft() {
    unitpricesplitdialog() = [](project::ProjectSession& session, qint64 id, const QString& price) {
        Frmdjft dialog(session, id, QApplication::activeWindow());
        dialog.load(price);
        // The caller learns true only when the split was written, because the dialog is accepted
        // solely after ok() succeeds.
        return dialog.exec() == QDialog::Accepted;
    };
}

}  // namespace gj::conversions
