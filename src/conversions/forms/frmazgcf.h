#pragma once
// Frmazgcf, titled as the edit menu names the command that opens it
// (统一设置安装增加费): one fee rule per chapter and fee section of
// the quota library for every quota item of the current sheet
// (installation_fees.h). The grid's current cell offers the rules of its
// chapter and section; OK writes the fee lines and applies the fees of
// sheets 1 and 10; 恢复缺省设置 puts "无" back into every cell.
#include <QDialog>

#include "platform/grid/grid_data.h"

namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kUniformFeesCaption = QStringLiteral("统一设置安装增加费");

class Frmazgcf : public QDialog {
    Q_OBJECT
public:
    explicit Frmazgcf(project::ProjectSession& session, QWidget* parent = nullptr);

    grid::GridData& grid() { return m_grid; }
    // The buttons cmdqd(0) OK, cmdqd(1) Cancel, cmdqd(2) 恢复缺省设置.
    void ok();
    void restoredefaults();

private:
    void offerrules(int row, int col);

    project::ProjectSession& m_session;
    grid::GridData m_grid;
    grid::GridData m_opened;  // the choices as the dialog opened
    grid::GridView* m_view = nullptr;
};

// Fills the hook the edit menu's 统一设置安装增加费 and the fee page's
// button 10 open (modal over the current project window).
void installfrmazgcf();

}  // namespace gj::conversions
