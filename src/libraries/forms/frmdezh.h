#pragma once
// 定额组合 (Frmdezh): a main quota code and up to three auxiliary codes with
// their coefficients, combined by 组合 into one merged composition shown in
// VSdezh; 确定 writes it into the current item row. Callers that build an
// expression themselves call libraries::combinequota directly.
#include <QDialog>
#include <array>

#include "libraries/quota_combination.h"
#include "platform/grid/grid_data.h"

class QLineEdit;
class QPushButton;

namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

class Frmdezh : public QDialog {
public:
    Frmdezh(project::ProjectSession& session, QWidget* parent = nullptr);
    QLineEdit* box(int n) const { return m_boxes[size_t(n)]; }
    grid::GridData& grid() { return m_grid; }
    // zhde: the merged composition of `expression` into the grid.
    void zhde(const QString& expression);
    // 组合: from the boxes; false with the message when an auxiliary code
    // repeats the main code.
    bool combine();
    // 确定: writes the composition shown (when it has rows).
    CombinationResult confirm();

private:
    project::ProjectSession& m_session;
    std::array<QLineEdit*, 7> m_boxes{};
    grid::GridData m_grid{1, 11, 1, 1};
    Combination m_result;
};

}  // namespace gj::libraries
