#pragma once
// The project password prompt (要求输入密码): a masked text box, OK and
// Cancel. The check it is given decides each typed text and tells a wrong
// one itself; the prompt then clears the text and stays open with the
// cursor in the box. Cancel clears the text and closes. Enter presses OK,
// once.
#include <QDialog>
#include <functional>

#include "project/password.h"

class QLineEdit;
class QPushButton;

namespace gj::app {

class Frmmm : public QDialog {
    Q_OBJECT
public:
    explicit Frmmm(QWidget* parent = nullptr);

    void setcheck(std::function<bool(const QString&)> check) { m_check = std::move(check); }
    // Shows the prompt modally; true when a typed text was accepted.
    bool ask(const std::function<bool(const QString&)>& check);

    QLineEdit* text1() const { return m_text; }
    QPushButton* cmdqd(int index) const { return index == 0 ? m_ok : m_cancel; }

private:
    void ok();
    void cancel();

    std::function<bool(const QString&)> m_check;
    QLineEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The program's password prompter: Frmmm over the active window.
class FrmmmPrompter : public project::PasswordPrompter {
public:
    bool prompt(const std::function<bool(const QString&)>& check) override;
};

}  // namespace gj::app
