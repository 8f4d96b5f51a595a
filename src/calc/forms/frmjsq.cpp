/*
 * Evaluates arithmetic text through evalexpr() and shows the result, from two sources: Return in
 * the expression line, or releasing the mouse over a selection in the work area. Expressions
 * entered in the line are also gathered in the work area, where they can be selected and evaluated
 * again. The window is a single modeless instance that closing merely hides, so its texts last
 * until unload() or the owner's end deletes it.
 */
#include "calc/forms/frmjsq.h"

#include "platform/ui/desktop_pictures.h"
#include "calc/text_evaluator.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace gj::calc {

QPointer<Frmjsq> Frmjsq::s_instance;

namespace {
// The selection of a text edit as plain text (its paragraph separators as
// line breaks).
QString selectedPlainText(const QPlainTextEdit* edit) {
    QString s = edit->textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}
}  // namespace

Frmjsq::Frmjsq(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Frmjsq"));
    setWindowTitle(QStringLiteral("表达式计算器"));

    const QFont font(QStringLiteral("宋体"), 9);

    auto* picture = new QLabel(this);
    QIcon calculator = ui::toolicon(QStringLiteral("accessories-calculator"));
    // An icon theme may lack the calculator, so a standard icon of the style stands in.
    if (calculator.isNull()) calculator = style()->standardIcon(QStyle::SP_ComputerIcon);
    picture->setPixmap(calculator.pixmap(32, 32));
    m_header = new QLabel(QStringLiteral("简简单单,只在结果,但需注意过程......"), this);
    m_header->setFont(font);
    auto* header = new QHBoxLayout;
    header->addWidget(picture);
    header->addWidget(m_header, 1);

    m_work = new QPlainTextEdit(this);
    m_work->setObjectName(QStringLiteral("workArea"));
    m_work->setFont(font);
    // Mouse events in a text edit arrive at its viewport; a filter on the edit itself would miss
    // the release.
    m_work->viewport()->installEventFilter(this);

    auto* processLabel = new QLabel(QStringLiteral("过程:"), this);
    processLabel->setFont(font);
    m_expression = new QLineEdit(this);
    m_expression->setObjectName(QStringLiteral("expressionBox"));
    m_expression->setFont(font);
    processLabel->setBuddy(m_expression);
    m_result = new QLineEdit(this);
    m_result->setObjectName(QStringLiteral("resultBox"));
    m_result->setFont(font);
    auto* line = new QHBoxLayout;
    line->addWidget(processLabel);
    line->addWidget(m_expression, 3);
    line->addWidget(new QLabel(QStringLiteral("="), this));
    line->addWidget(m_result, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_work, 1);
    layout->addLayout(line);
    resize(420, 300);

    connect(m_expression, &QLineEdit::returnPressed, this, &Frmjsq::evaluateExpression);
    m_expression->setFocus();
}

Frmjsq* Frmjsq::showCalculator(QWidget* owner) {
    if (!s_instance) s_instance = new Frmjsq(owner);
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

// Null until showCalculator() has made the window, and again after it is deleted.
Frmjsq* Frmjsq::instance() { return s_instance; }

void Frmjsq::unload() {
    if (!s_instance) return;
    Frmjsq* w = s_instance;
    // Lets closeEvent() accept the close; without it the window would hide and emit
    // closedToHidden() on its way out.
    w->m_unloading = true;
    w->close();
    delete w;
}

void Frmjsq::evaluateExpression() {
    const QString expression = m_expression->text();
    m_result->setText(evalexpr(expression));
    // The test is for a substring: with 11+25 in the work area, 1+2 counts as present and is not
    // added. An empty expression is contained in any text, so it adds nothing either.
    if (m_work->toPlainText().contains(expression)) return;
    // The selection (or the caret) becomes itself, a tab and the expression.
    QTextCursor cursor = m_work->textCursor();
    // insertText() replaces the selection, so the selected text is put back in front: with 2*3
    // selected, entering 4+5 leaves 2*3, a tab and 4+5.
    cursor.insertText(selectedPlainText(m_work) + QLatin1Char('\t') + expression);
    // textCursor() returned a copy; handing it back moves the visible caret behind the inserted
    // text.
    m_work->setTextCursor(cursor);
}

void Frmjsq::evaluateSelection() {
    // A plain click selects nothing and leaves the last result standing.
    if (!m_work->textCursor().hasSelection()) return;
    m_result->setText(evalexpr(selectedPlainText(m_work)));
}

void Frmjsq::closeEvent(QCloseEvent* event) {
    if (m_unloading) {
        event->accept();
        return;
    }
    // Modeless: closing keeps the window and what the work area holds.
    event->ignore();
    hide();
    // Sent after hiding, so listeners find the window already gone from the screen.
    emit closedToHidden();
}

bool Frmjsq::eventFilter(QObject* watched, QEvent* event) {
    // The release is not consumed, so the text edit still finishes its own mouse handling.
    if (watched == m_work->viewport() && event->type() == QEvent::MouseButtonRelease) evaluateSelection();
    return QWidget::eventFilter(watched, event);
}

}  // namespace gj::calc
