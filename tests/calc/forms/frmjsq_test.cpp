// The calculator window, offscreen.
#include "calc/forms/frmjsq.h"

#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <memory>

using gj::calc::Frmjsq;

namespace {

// setText replaces the whole expression, so nothing of an earlier call remains; the Return key
// then starts the evaluation.
void enter(Frmjsq& w, const QString& expression) {
    w.expressionBox()->setText(expression);
    QTest::keyClick(w.expressionBox(), Qt::Key_Return);
}

// Selects the first occurrence of the part. The first setPosition places anchor and cursor
// together, the second moves only the cursor. textCursor() returns a copy, so the selection takes
// effect only with setTextCursor.
void select(QPlainTextEdit* edit, const QString& part) {
    const int at = int(edit->toPlainText().indexOf(part));
    ASSERT_GE(at, 0);
    QTextCursor c = edit->textCursor();
    c.setPosition(at);
    c.setPosition(at + int(part.size()), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

}  // namespace

TEST(Frmjsq, LooksAsTheCalculator) {
    Frmjsq w;
    EXPECT_EQ(w.windowTitle(), "表达式计算器");
    QStringList labels;
    for (const QLabel* l : w.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("过程:"));
    EXPECT_TRUE(labels.contains("简简单单,只在结果,但需注意过程......"));
    for (QWidget* box : {static_cast<QWidget*>(w.workArea()), static_cast<QWidget*>(w.expressionBox()),
                         static_cast<QWidget*>(w.resultBox())}) {
        EXPECT_EQ(box->font().family(), "宋体");
        EXPECT_EQ(box->font().pointSize(), 9);
    }
}

TEST(Frmjsq, EnterEvaluatesAndNotesTheExpressionOnce) {
    Frmjsq w;
    w.show();
    enter(w, "(1+2)*3");
    EXPECT_EQ(w.resultBox()->text(), "9");
    // The tab goes in front of the expression even when the work area is empty.
    EXPECT_EQ(w.workArea()->toPlainText(), "\t(1+2)*3");

    enter(w, "(1+2)*3");  // already in the work area
    EXPECT_EQ(w.workArea()->toPlainText(), "\t(1+2)*3");

    enter(w, "7/0");
    // Division by zero clears the earlier 9, yet the expression is still noted.
    EXPECT_EQ(w.resultBox()->text(), "");
    EXPECT_EQ(w.workArea()->toPlainText(), "\t(1+2)*3\t7/0");

    // A selection is replaced by itself, a tab and the expression.
    w.workArea()->setPlainText("墙体 长");
    select(w.workArea(), "长");
    enter(w, "2*4");
    EXPECT_EQ(w.resultBox()->text(), "8");
    EXPECT_EQ(w.workArea()->toPlainText(), "墙体 长\t2*4");
}

TEST(Frmjsq, ReleasingTheMouseOverASelectionEvaluatesIt) {
    Frmjsq w;
    w.show();
    w.workArea()->setPlainText("外墙 12.5*(3+0.5) 内墙");
    select(w.workArea(), "12.5*(3+0.5)");
    // The viewport receives the mouse events of a text edit. Only a release is sent, because a
    // press would first drop the selection. The result is 12.5*3.5 = 43.75.
    QTest::mouseRelease(w.workArea()->viewport(), Qt::LeftButton);
    EXPECT_EQ(w.resultBox()->text(), "43.75");

    // Without a selection the result stays.
    QTextCursor c = w.workArea()->textCursor();
    c.clearSelection();
    w.workArea()->setTextCursor(c);
    QTest::mouseRelease(w.workArea()->viewport(), Qt::LeftButton);
    EXPECT_EQ(w.resultBox()->text(), "43.75");

    // Selected text that is no expression clears the result, unlike a missing selection, which
    // leaves 43.75 standing.
    select(w.workArea(), "外墙");
    QTest::mouseRelease(w.workArea()->viewport(), Qt::LeftButton);
    EXPECT_EQ(w.resultBox()->text(), "");
}

TEST(Frmjsq, ClosingOnlyHidesUntilTheProgramUnloadsIt) {
    Frmjsq* w = Frmjsq::showCalculator();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Frmjsq::showCalculator(), w);  // one calculator
    w->workArea()->setPlainText("kept");

    QSignalSpy hidden(w, &Frmjsq::closedToHidden);
    // close() returns false because the window refuses the close event; it hides itself instead
    // and reports that once through closedToHidden.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(Frmjsq::instance(), w);

    // The same pointer and the kept text show that the hidden window is reused, not built anew.
    EXPECT_EQ(Frmjsq::showCalculator(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->workArea()->toPlainText(), "kept");

    Frmjsq::unload();
    // After unloading, instance() gives null and does not create a calculator, so w must not be
    // used from here on.
    EXPECT_EQ(Frmjsq::instance(), nullptr);
    Frmjsq::unload();  // nothing left to unload
}
