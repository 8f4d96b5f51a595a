#pragma once
// 主材换算: the main materials and equipment of a quota item just entered,
// with eight empty rows for new ones. OK writes the list (and the rows
// 删除主材 took out) into the item and prices it; Cancel changes nothing.
#include <QDialog>
#include <QStringList>

#include "conversions/main_material_conversion.h"
#include "platform/grid/grid_data.h"

class QPushButton;

namespace gj::grid {
class GridView;
}

namespace gj::conversions {

class Frmzchs : public QDialog {
    Q_OBJECT
public:
    explicit Frmzchs(project::ProjectSession& session, QWidget* parent = nullptr);

    // Fills the grid for the item (tjb id), kept as the dialog's tag.
    void loadhs(qint64 itemid);
    qint64 itemid() const { return m_itemid; }
    grid::GridData& grid() { return m_grid; }
    grid::GridView* view() const { return m_view; }
    QPushButton* button(int i) const;  // 0 OK, 1 Cancel, 2 删除主材

    // 删除主材: the selected rows whose code the item holds leave the grid
    // (from the last to the first); written by OK.
    void deleterows();
    // OK: false (told) when a typed number is refused; the dialog stays.
    bool ok();
    std::vector<MainMaterialRow> rows() const;
    QStringList deleted() const { return m_deleted; }

private:
    project::ProjectSession& m_session;
    qint64 m_itemid = 0;
    grid::GridData m_grid;
    grid::GridView* m_view = nullptr;
    QPushButton* m_buttons[3] = {};
    QStringList m_deleted;
};

// The row engine's 主材换算: the dialog for the item, modal over the active
// window, the grid focused.
void showmainmaterials(project::ProjectSession& session, qint64 itemid);

}  // namespace gj::conversions
