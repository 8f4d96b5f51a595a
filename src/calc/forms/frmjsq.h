#pragma once
// The calculator window "表达式计算器": a work area for free text and earlier
// calculations, an expression box and a result box. Enter evaluates the
// expression box; releasing the mouse over a selection in the work area
// evaluates the selection. It is modeless and closing only hides it; the
// program unloads it while it shuts down.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace gj::calc {

class Frmjsq : public QWidget {
    Q_OBJECT
public:
    explicit Frmjsq(QWidget* parent = nullptr);

    // The program's one calculator, made on first use (as a window of its
    // own over owner), then shown, raised and activated. This is what the
    // main window's tool mifjsq runs.
    static Frmjsq* showCalculator(QWidget* owner = nullptr);
    // The calculator when one has been made, else null.
    static Frmjsq* instance();
    // Closes and deletes the calculator for good (program shut-down).
    static void unload();

    QPlainTextEdit* workArea() const { return m_work; }
    QLineEdit* expressionBox() const { return m_expression; }
    QLineEdit* resultBox() const { return m_result; }

    // Enter in the expression box: shows the result and notes the
    // expression in the work area unless the work area already holds it.
    void evaluateExpression();
    // The work area's selection into the result box.
    void evaluateSelection();

signals:
    // The window was closed by the user and is now hidden: the main window
    // gives the focus back to the current project window (or to itself).
    void closedToHidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_work = nullptr;
    QLineEdit* m_expression = nullptr;
    QLineEdit* m_result = nullptr;
    QLabel* m_header = nullptr;
    bool m_unloading = false;
    static QPointer<Frmjsq> s_instance;
};

}  // namespace gj::calc
