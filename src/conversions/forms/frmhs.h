#pragma once
// 批量换算: the resources of the unit's summary by class; a ticked row is
// removed from the current sheet, a row with a replacement (typed, or picked
// with the "..." button of column 6 in the material picker) is replaced
// wherever it is used (batch_conversions.h).
#include <QDialog>
#include <functional>

#include "conversions/batch_conversions.h"
#include "libraries/picked_material.h"
#include "platform/grid/grid_data.h"

class QPushButton;
class QRadioButton;

namespace gj::grid {
class GridView;
}

namespace gj::conversions {

class Frmhs : public QDialog {
    Q_OBJECT
public:
    explicit Frmhs(project::ProjectSession& session, QWidget* parent = nullptr);
    ~Frmhs() override;

    // Rebuilds the summary and lists every class.
    void load();
    // Lists class cls (0 all): the option button's click.
    void fill(int cls);
    grid::GridData& grid() { return m_grid; }
    grid::GridView* view() const { return m_view; }
    QRadioButton* option(int i) const;
    QPushButton* button(int i) const;  // 0 OK, 1 Cancel

    // The material picker's choice into columns 6-10 of the current row.
    void pick(const libraries::PickedMaterial& m);
    // What the grid holds, from row 2 on.
    std::vector<BatchResource> rows() const;
    // OK: false (told) when a replacement price is refused.
    bool ok();

    // The "..." button of column 6: opens the picker on the code given
    // (installed by installbatchconversiondialogs); closing the dialog
    // calls closepicker.
    std::function<void(const QString& code)> openpicker;
    std::function<void()> closepicker;

protected:
    void done(int result) override;

private:
    void afteredit(int row, int col, const QString& oldtext);

    project::ProjectSession& m_session;
    grid::GridData m_grid;
    grid::GridView* m_view = nullptr;
    QRadioButton* m_options[7] = {};
    QPushButton* m_buttons[2] = {};
};

// Fills the menu's hooks (frmhs, frmhspick, frmjl, frmcgjs) with the three
// dialogs on the current window, modal over the active window.
void installbatchconversiondialogs();

}  // namespace gj::conversions
