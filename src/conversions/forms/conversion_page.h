#pragma once
// The conversion, item-fee and audit pages' buttons of the project window
// (the array cmdqd): the fee page's panel gets 调整, 取消, 增加项目, 删除项目,
// the terrain or uniform-fee button and 按市场价; the audit page's panel
// the restore button. Every cmdqd button presses conversions::cmdqd; the
// conversion panel's boxes, ticks and list write the window's
// LowerTabView::conversion as the user changes them. Frmaddgcf
// (增加子目工程费) is the dialog of button 4.
#include <QDialog>

#include "conversions/item_fee_adjust.h"

class QLineEdit;
class QRadioButton;

namespace gj::project {
class ProjectWindow;
class ProjectSession;
}  // namespace gj::project

namespace gj::conversions {

void installconversionpage(project::ProjectWindow& window);

class Frmaddgcf : public QDialog {
public:
    Frmaddgcf(project::ProjectSession& session, QWidget* parent);
    // The boxes as typed.
    NewItemFee fee() const;
    // OK: refused with a message (the dialog stays) or added and closed.
    void ok();

private:
    project::ProjectSession& m_session;
    QLineEdit* m_name;
    QLineEdit* m_base;
    QLineEdit* m_rates[4];
    QRadioButton* m_all;
};

// Fills commandhooks().frmaddgcf: the dialog over the current window.
void installfrmaddgcf();

}  // namespace gj::conversions
