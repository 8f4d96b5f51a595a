#pragma once
// "子目换算" (Forhs): the mix and step conversion dialog code entry opens for
// a typed quota with mix or step rules. It shows the program's one
// ForhsState (conversions/mix_step_conversion.h) and hands the user's
// choices back to it; OK and Cancel run forhsok and forhscancel after the
// dialog has closed, so that the related row filled by a step can open the
// dialog again. One instance, hidden between uses.
#include <QDialog>

#include "conversions/mix_step_conversion.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace gj::project {
class ProjectSession;
}
namespace gj::sheet {
struct ConversionDialogRequest;
}

namespace gj::conversions {

class Forhs : public QDialog {
public:
    explicit Forhs(QWidget* parent = nullptr);

    // The state shown: frames, caption, candidates with the item's mix
    // highlighted, options, remembered mixes, the step frame.
    void load(project::ProjectSession& session, ForhsState& state);
    // The user's entries back into the state (options, step frame).
    void store(ForhsState& state) const;

    QTableWidget* candidates() const { return m_list; }
    QLineEdit* search() const { return m_search; }
    QComboBox* remembered() const { return m_remembered; }
    QRadioButton* option(int i) const { return m_options[i]; }
    QLineEdit* actual() const { return m_actual; }
    QCheckBox* mergebox() const { return m_merge; }
    QCheckBox* decrementbox() const { return m_decrement; }
    QGroupBox* mixframe() const { return m_mixframe; }
    QGroupBox* stepframe() const { return m_stepframe; }
    QPushButton* okbutton() const { return m_ok; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showcandidates();
    void showoptions();

    project::ProjectSession* m_session = nullptr;
    ForhsState* m_state = nullptr;
    QGroupBox* m_mixframe = nullptr;
    QGroupBox* m_stepframe = nullptr;
    QRadioButton* m_options[2] = {nullptr, nullptr};
    QLineEdit* m_search = nullptr;
    QTableWidget* m_list = nullptr;
    QComboBox* m_remembered = nullptr;
    QLineEdit* m_practice = nullptr;
    QLineEdit* m_actual = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_step = nullptr;
    QLineEdit* m_mergecode = nullptr;
    QCheckBox* m_merge = nullptr;
    QCheckBox* m_decrement = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The one dialog (made on first use over the active window).
Forhs& forhsdialog();

// The row engine's 子目换算: shows the prepared state modally for the item
// of the request, then runs OK or Cancel on it.
void showforhs(project::ProjectSession& session, const sheet::ConversionDialogRequest& request);

}  // namespace gj::conversions
