#pragma once
// Frmnewzj, 子目组价: a new entry of the current unit's sub-item fee-file
// list (new_fee_file.h). The opener reloads the lists after it closes.
#include <QDialog>
#include <array>

#include "conversions/new_fee_file.h"

class QComboBox;
class QLineEdit;

namespace gj::conversions {

class Frmnewzj : public QDialog {
    Q_OBJECT
public:
    explicit Frmnewzj(project::ProjectSession& session, QWidget* parent = nullptr);

    NewFeeFile entry() const;
    // OK: a refusal is told and the dialog stays; else it closes.
    void ok();

private:
    project::ProjectSession& m_session;
    std::array<QComboBox*, 2> m_combos{};  // Combo1: 0 chapter, 1 kind
    std::array<QLineEdit*, 2> m_texts{};   // Text1: 0 name, 1 remark
};

// Fills the hook of the fee-program panel's 新建(&N).
void installfrmnewzj();

}  // namespace gj::conversions
