#pragma once
// 生成招标文件 (Frmdcbs): the boxes of the tender file and its password.
// OK makes the tender file of the session's window (exchange/tender/
// tender_file.h) and closes the dialog; the dialog lives for one use.
#include <QDialog>
#include <array>

#include "exchange/tender/tender_file.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

class Frmdcbs : public QDialog {
    Q_OBJECT
public:
    Frmdcbs(project::ProjectSession& session, TenderServices services, QWidget* parent = nullptr);
    QCheckBox* check1(int i) const { return m_check[size_t(i)]; }
    QLineEdit* text1() const { return m_password; }
    QPushButton* cmdqd(int i) const { return m_cmd[size_t(i)]; }
    TenderOptions options() const;
    void ok();
    // What the last OK did.
    TenderOutcome outcome() const { return m_outcome; }

private:
    project::ProjectSession& m_session;
    TenderServices m_services;
    std::array<QCheckBox*, 8> m_check{};
    QLineEdit* m_password = nullptr;
    std::array<QPushButton*, 2> m_cmd{};
    TenderOutcome m_outcome = TenderOutcome::Cancelled;
};

// The main window's 生成招标文件 opens the dialog on the current window with
// these services.
void installtenderdialog(TenderServices services);

}  // namespace gj::exchange
