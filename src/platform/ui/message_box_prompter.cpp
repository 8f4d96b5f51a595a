#include "platform/ui/message_box_prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace gj::ui {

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
