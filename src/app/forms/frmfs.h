#pragma once
// The open-file dialog Frmfs (打开文件) over its model (file_open_dialog.h):
// a drive list, the folder tree, the file list File1, the preview grid
// msjf and the buttons OK cmdqd(0), Cancel cmdqd(1), 上一级 cmdqd(4),
// 下一级 cmdqd(5), 下移 cmdqd(6), 上移 cmdqd(7). Shown modal; it unloads
// on OK, Cancel and the close box.
#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QListWidget;
class QTreeView;

namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::app {

class FileOpenDialog;
class ProjectWindowPort;

class Frmfs : public QDialog {
    Q_OBJECT
public:
    Frmfs(project::ProjectSession& session, FileOpenDialog& dialog, ProjectWindowPort* port,
          QWidget* parent = nullptr);

    QComboBox* drives() const { return m_drives; }
    QTreeView* folders() const { return m_folders; }
    QListWidget* file1() const { return m_files; }
    grid::GridView* msjf() const { return m_preview; }

    // The folder shown in the tree and listed.
    void showfolder(const QString& folder);
    void ok();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillfiles();
    void selectfolder();

    project::ProjectSession& m_session;
    FileOpenDialog& m_dialog;
    ProjectWindowPort* m_port;
    QComboBox* m_drives = nullptr;
    QFileSystemModel* m_model = nullptr;
    QTreeView* m_folders = nullptr;
    QListWidget* m_files = nullptr;
    grid::GridView* m_preview = nullptr;
};

}  // namespace gj::app
