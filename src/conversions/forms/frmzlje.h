#pragma once
// Frmzlje, 暂列金额: the details of one fee line, edited in place and stored
// at once; 打开 and 另存 read and write detail files of 措施文件, 插入 and
// 删除 add and remove rows. Closing writes the total into the fee line.
#include <QDialog>
#include <QString>

#include "platform/grid/grid_data.h"

class QToolBar;

namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

class Frmzlje : public QDialog {
public:
    Frmzlje(project::ProjectSession& session, QWidget* parent);

    // Keeps the key (the window's tag) and shows its details.
    void loadzlje(const QString& key);
    // A tool of the toolbar by name: butopen, butsave, butadd, butdel.
    void toolclick(const QString& name);

    grid::GridData& grid() { return m_grid; }
    QString key() const;

protected:
    void done(int result) override;

private:
    project::ProjectSession& m_session;
    grid::GridData m_grid;
    QToolBar* m_bar = nullptr;
    grid::GridView* m_view = nullptr;
};

// Opens Frmzlje modally for a fee line: caption the line's name, key the
// line's key.
void showfrmzlje(project::ProjectSession& session, const QString& caption, const QString& key, QWidget* parent);

}  // namespace gj::conversions
