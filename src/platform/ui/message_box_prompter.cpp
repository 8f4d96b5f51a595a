#include "platform/ui/message_box_prompter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>
#include <utility>

namespace gj::ui {

namespace {

// Room the window system's title bar takes beside the caption: the window
// icon, the close (and often minimise and maximise) buttons and margins.
constexpr int kTitleBarRoom = 160;

// A short message under a long title would leave the box narrower than its
// title, which the title bar then cuts in the middle ("估价 工… 价系统"):
// the box is kept at least as wide as its whole title and the title bar's
// own controls. QMessageBox fixes its size from its layout when shown, so
// the width goes in as an empty item spanning the layout's columns.
void makeroomfortitle(QMessageBox& box, const QString& title) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || title.isEmpty()) return;
    QFont bar = QApplication::font("QMdiSubWindowTitleBar");
    bar.setBold(true);
    const int caption =
        std::max(QFontMetrics(bar).horizontalAdvance(title), box.fontMetrics().horizontalAdvance(title));
    const QMargins m = grid->contentsMargins();
    const int width = caption + kTitleBarRoom - m.left() - m.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, std::max(1, grid->columnCount()));
}

}  // namespace

Answer MessageBoxPrompter::prompt(Style style, const QString& text, const QString& title) {
    return promptwithdetail(style, text, title, {});
}

Answer MessageBoxPrompter::promptwithdetail(Style style, const QString& text, const QString& title,
                                            const QString& detail) {
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);  // texts may hold names from project data
    box.setText(text);
    // The engine's own words, folded away under 显示详细信息.
    if (!detail.isEmpty()) box.setDetailedText(detail);
    switch (style) {
    case Style::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Style::Exclamation:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Style::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Style::QuestionExclamation:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Style::QuestionInformation:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Style::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"},
        {QMessageBox::Cancel, "取消"}, {QMessageBox::Ok, "确定"}};
    for (const auto& [button, caption] : captions)
        if (auto* b = box.button(button)) b->setText(QString::fromUtf8(caption));
    makeroomfortitle(box, title);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default:
        // Closing the box with Esc or the title bar cancels what was asked.
        return style == Style::YesNoCancel ? Answer::Cancel
               : (style == Style::Information || style == Style::Exclamation) ? Answer::Ok
                                                                               : Answer::No;
    }
}

QString InputDialogAsker::input(const QString& prompt, const QString& title, const QString& defaulttext) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, defaulttext, &ok);
    return ok ? text : QString();
}

}  // namespace gj::ui
