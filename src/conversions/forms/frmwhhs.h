#pragma once
// Frmwhhs, 外海\内港的换算: the labour and ship-shift machine coefficients
// of the quota items of the current sheet, all of them or the selected ones
// (offshore.h). 外海 proposes 1.1 and 1.25, 内港 1 and 1; it opens on 外海
// when the project is offshore (its box 外海工程 ticked).
#include <QDialog>
#include <array>

#include "conversions/offshore.h"

class QLineEdit;
class QRadioButton;

namespace gj::conversions {

class Frmwhhs : public QDialog {
    Q_OBJECT
public:
    explicit Frmwhhs(project::ProjectSession& session, QWidget* parent = nullptr);

    OffshoreChoice choice() const;
    // OK: a box that is no number is told and the dialog stays; otherwise
    // it closes, converted or not.
    void ok();

private:
    project::ProjectSession& m_session;
    std::array<QRadioButton*, 2> m_scope{};   // Option2: 所有子目, 选中子目
    std::array<QRadioButton*, 2> m_place{};   // Option1: 内港, 外海
    std::array<QLineEdit*, 2> m_factors{};    // Text2: labour, machine
};

// Fills the hook of the edit menu's 外海及内海换算 and the conversion
// panel's 外海/内港.
void installfrmwhhs();

}  // namespace gj::conversions
