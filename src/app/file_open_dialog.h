#pragma once
// The open-file dialog Frmfs as data: its caption, the file list File1
// (the program's one list, files::file1()), the preview grid msjf and what
// its buttons do. The dialog keeps its settings from one showing to the
// next; the window (forms/frmfs) shows the drive list and folder tree over
// it.
#include <QString>
#include <memory>

#include "platform/grid/grid_data.h"

namespace gj::files {
class FileList;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::app {

class ProjectWindowPort;

class FileOpenDialog {
public:
    explicit FileOpenDialog(files::FileList& list);

    QString caption = QStringLiteral("打开文件");
    files::FileList& list() { return m_list; }
    grid::GridData& preview() { return *m_preview; }

    // Caption, pattern and folder for the next showing.
    void setup(const QString& caption, const QString& pattern, const QString& folder);
    // A change of, or a click in, the folder tree: that folder's files.
    void setfolder(const QString& folder);
    // A click on file i: it is loaded into the preview as a table file; a
    // grid of three rows or more without an outline of its own gets one from
    // the numbering of its labels. A file that cannot be read leaves the
    // preview as it was and is told; false then.
    bool clickfile(int index);

    // 上一级, 下一级, 上移, 下移 on the preview's current row.
    void outlineout();
    void outlinein();
    void moveup();
    void movedown();

    // OK: the preview into the project window's grid of the file's kind
    // (the grid keeps at least its former columns), then stored into its
    // table (calc::openfilename); a fee file (.vxjf) first names the
    // fee-file combo. A file whose kind is not that of the grid the user
    // works in is not taken, and the user is told. Without a file read into
    // the preview (none picked, or the one picked refused) OK takes nothing.
    // True when the table took the file.
    bool accept(project::ProjectSession& session, ProjectWindowPort* port);

private:
    files::FileList& m_list;
    std::unique_ptr<grid::GridData> m_preview;
    QString m_previewfile;  // the file the preview holds; empty after a refusal
};

// The program's one dialog (its settings last from one showing to the next).
FileOpenDialog& frmfs();

inline const QString kWrongTableFile = QStringLiteral("当前表格不能打开此类文件，请先选择相应的表格！");

}  // namespace gj::app
