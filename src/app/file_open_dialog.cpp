/*
 * Loads a picked table file into a preview grid, lets its outline and row order be edited there,
 * and copies the result into the project window's grid. The file list's pattern and selection are
 * shared state: the pattern decides which kind of grid can take the file, and the selection must
 * still name the previewed file when it is accepted. A caller sets caption, pattern and folder
 * first, then clicks a file, then accepts.
 */
#include "app/file_open_dialog.h"

#include <QDir>
#include <QFileInfo>

#include "app/project_window_port.h"
#include "calc/fee_display.h"
#include "calc/fee_grid_files.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/file_list.h"
#include "platform/grid/grid_file.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

namespace gj::app {

FileOpenDialog::FileOpenDialog(files::FileList& list) : m_list(list), m_preview(std::make_unique<grid::GridData>()) {}

// Built on the first call and kept until the program ends, so each caller works on the same
// preview and list.
FileOpenDialog& frmfs() {
    static FileOpenDialog dialog(files::file1());
    return dialog;
}

void FileOpenDialog::setup(const QString& text, const QString& pattern, const QString& folder) {
    caption = text;
    m_list.setpattern(pattern);
    m_list.setpath(folder);
}

void FileOpenDialog::setfolder(const QString& folder) { m_list.setpath(folder); }

bool FileOpenDialog::clickfile(int index) {
    const QString path = m_list.filepath(index);
    if (path.isEmpty()) return false;
    m_list.setlistindex(index);
    // Read into a local first, so that a failed read leaves the preview's rows untouched.
    grid::GridData::Content content;
    const grid::GridFileResult r = grid::readGridFile(path, content);
    if (!r) {
        // The preview keeps what it showed, but that is not the file
        // picked now: OK has nothing to take until a readable file is picked.
        m_previewfile.clear();
        ui::tell(r.message, ui::Style::Exclamation);
        return false;
    }
    m_preview->setContent(content);
    m_previewfile = path;
    bool outlined = false;
    // One node row below the fixed rows is enough to keep the file's own outline; numbering is
    // used only when there is none.
    for (int row = m_preview->fixedRows(); row < m_preview->rowCount() && !outlined; ++row)
        outlined = m_preview->isNode(row);
    if (m_preview->rowCount() >= 3 && !outlined) calc::outlinebynumbering(*m_preview);
    if (m_preview->rowCount() > m_preview->fixedRows())
        m_preview->setCurrentCell(m_preview->fixedRows(), std::min(1, m_preview->colCount() - 1));
    return true;
}

void FileOpenDialog::outlineout() {
    grid::GridData& g = *m_preview;
    const int r = g.currentRow();
    // Level 0 is the floor; a node already there stays put.
    if (!g.isNode(r) || g.outlineLevel(r) <= 0) return;
    g.setOutlineLevel(r, g.outlineLevel(r) - 1);
}

void FileOpenDialog::outlinein() {
    grid::GridData& g = *m_preview;
    const int r = g.currentRow();
    if (!g.isNode(r)) return;
    g.setOutlineLevel(r, g.outlineLevel(r) + 1);
}

void FileOpenDialog::moveup() {
    grid::GridData& g = *m_preview;
    const int r = g.nodeOf(g.currentRow());
    const int prev = r >= 0 ? g.previousSibling(r) : -1;
    if (prev < 0) return;
    const int col = g.currentCol();
    // The node moves with its whole subtree: a node at row 5 whose subtree ends at row 7 moves 3
    // rows.
    g.moveRows(r, g.subtreeEnd(r) - r + 1, prev);
    g.setCurrentCell(prev, col);
}

void FileOpenDialog::movedown() {
    grid::GridData& g = *m_preview;
    const int r = g.nodeOf(g.currentRow());
    const int next = r >= 0 ? g.nextSibling(r) : -1;
    if (next < 0) return;
    const int count = g.subtreeEnd(r) - r + 1;
    // Counted in rows before the move. With a node on rows 2 to 4 and the next sibling on 5 to 6,
    // dest is 7 and the node lands on 7 - 3 = 4.
    const int dest = g.subtreeEnd(next) + 1;
    const int col = g.currentCol();
    g.moveRows(r, count, dest);
    g.setCurrentCell(dest - count, col);
}

bool FileOpenDialog::accept(project::ProjectSession& s, ProjectWindowPort* port) {
    // Only the file picked, read into the preview, is taken.
    const int picked = m_list.listindex();
    if (m_previewfile.isEmpty() || picked < 0 || m_list.filepath(picked) != m_previewfile) return false;
    const calc::FeeGridFileKind* kind = calc::feegridfilekind(m_list.pattern());
    const calc::FeeGridFileKind* shown = calc::feegridfilekindofgrid(s.curgrid, s.feetablekind);
    // A table file goes only into a grid of its own kind.
    if (!kind || !shown || shown->grid != kind->grid) {
        ui::tell(kWrongTableFile, ui::Style::Information);
        return false;
    }
    grid::GridData* target = s.window.mstj(kind->grid);
    if (!target) return false;
    // Checked before the copy, so a refused file leaves the window's grid as it was.
    if (const std::optional<QString> refused = calc::foreigncolumns(*m_preview, kind->kind)) {
        ui::tell(*refused, ui::Style::Exclamation);
        return false;
    }
    grid::copyGrid(*m_preview, *target, true);
    if (kind->extension == QLatin1String("vxjf") && port)
        port->setfeefilecombotext(s, common::filetitle(m_list.name(m_list.listindex())));
    return calc::openfilename(s, kind->kind);
}

}  // namespace gj::app
