/*
 * Carries out a double-click on one of three library trees. Tree 4 yields the path of a workbook,
 * tree 7 inserts heading rows into the current sheet, and tree 1 hands the bill in the library
 * list to insertfromlibrary. For tree 7 the sheet's cursor and the session's currowid say where a
 * row goes, so both are put back on the parent before each child and on the user's row at the end.
 */
#include "sheet/library_trees.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardItem>

#include "libraries/library_tree.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/cell_edit.h"
#include "sheet/grid_events.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"

namespace gj::sheet {

namespace {

// The project-list unit `node` as a heading under the cursor row, named
// and with its unit from the list; -1 when the insertion was refused.
int unitrow(project::ProjectSession& s, grid::GridData& sheet, const QStandardItem* node) {
    // After a successful insertrow the sheet's cursor and currowid are taken to be on the new row;
    // the code below reads both from there.
    if (insertrow(s, kKindHeading, s.cursheet) <= 0) return -1;
    const int row = sheet.currentRow();
    const qint64 id = s.currowid;
    const QString key = node->data(libraries::KeyRole).toString();
    // The key is one character followed by the gcgl id, so "x12" looks up 12. When no record is
    // found the heading stays in the sheet without name and unit.
    db::Recordset unit =
        s.projectlistdb->query(QStringLiteral("SELECT mc, dw FROM gcgl WHERE id = ?"), {key.mid(1).toLongLong()});
    if (!unit.eof()) {
        s.projectdb->execute(QStringLiteral("UPDATE tjb SET mc = ?, dw = ? WHERE id = ?"),
                             {unit.field(0), unit.field(1), id});
        int r = row;
        refreshrow(s, sheet, r, id);
    }
    return row;
}

QString projectlistunits(project::ProjectSession& s, QStandardItem* node) {
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    if (!sheet || !s.projectlistdb || !s.projectlistdb->isOpen() || !s.projectdb) return {};
    const int r = sheet->currentRow();
    if (r < 2 || r >= sheet->rowCount()) return {};
    const qint64 cursorid = gridrowid(*sheet, r).value_or(0);
    const auto back = [&](qint64 id) {
        // Insertions shift row numbers, so the row is found again by its id, which the last column
        // holds.
        if (const int at = sheet->findRow(QString::number(id), 2, sheet->colCount() - 1); at >= 2)
            sheet->setCurrentCell(at, sheet->currentCol());
        s.currowid = id;
    };
    // The unit itself, unless the cursor row already bears its name.
    const bool there = sheet->text(r, 4) == node->text();
    qint64 parent = cursorid;
    if (!there) {
        // If the unit itself is refused, its children are not tried and the clicked node stays
        // selected.
        if (unitrow(s, *sheet, node) < 0) {
            back(cursorid);
            return node->data(libraries::KeyRole).toString();
        }
        parent = s.currowid;
    }
    // Only direct children are inserted, and a refused one doesn't stop the rest.
    for (int i = 0; i < node->rowCount(); ++i) {
        back(parent);
        unitrow(s, *sheet, node->child(i));
    }
    back(cursorid);
    // Only the sub-units went in: the node after the double-clicked one.
    if (there) {
        const auto& order = s.projectlisttree->addedOrder();
        const qsizetype at = order.indexOf(node);
        // The last node has no successor, so its own key is returned below.
        if (at >= 0 && at + 1 < order.size()) return order[at + 1]->data(libraries::KeyRole).toString();
    }
    return node->data(libraries::KeyRole).toString();
}

}  // namespace

std::optional<QString> mainmaterialworkbook(const QString& programfolder, const QString& nodetext, int image) {
    if (image != 6 || nodetext.isEmpty()) return std::nullopt;
    const QDir folder(QDir(programfolder).filePath(QStringLiteral("主材文件")));
    const QString path = folder.filePath(nodetext + QStringLiteral(".xls"));
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile()) return std::nullopt;
    const QString canonical = file.canonicalFilePath();
    const QString root = folder.canonicalPath();
    // Canonical paths have ".." and links resolved, so a node text leading out of the folder fails
    // here. The added slash keeps out a sibling folder whose name merely begins the same way, and
    // the suffix is tested again because a link may end at another kind of file.
    if (root.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) ||
        !canonical.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return std::nullopt;
    return canonical;
}

TreeDoubleClick treedoubleclick(project::ProjectSession& session, int tree, const ClickedNode& clicked) {
    const QString& key = clicked.key;
    TreeDoubleClick out;
    CursorBatch batch(session);
    if (tree == 4) {
        libraries::LibraryTree* model = session.libraries.mainmatchapters.get();
        const QStandardItem* node = model ? model->node(key) : nullptr;
        if (node)
            out.workbook = mainmaterialworkbook(files::ProgramFolder::home(), node->text(),
                                                node->data(libraries::ImageRole).toInt());
    } else if (tree == 7) {
        if (QStandardItem* node = session.projectlisttree->node(key)) out.selectkey = projectlistunits(session, node);
    } else if (tree == 1) {
        grid::GridData* list = session.window.mstj(2);
        if (clicked.haschildren || clicked.text.isEmpty() || !list || list->rowCount() < 2) return out;
        const QString code = list->text(1, 2);
        // The list must already show the clicked bill: its first line is a bill whose code occurs
        // in the node's caption. Otherwise nothing is inserted.
        if (list->text(1, 1) != QStringLiteral("清单") || code.isEmpty() || !clicked.text.contains(code))
            return out;
        // insertfromlibrary works from the list's current line when none is ticked, so the bill's
        // line is made current first; a missing column becomes 0.
        list->setCurrentCell(1, list->currentCol() < 0 ? 0 : list->currentCol());
        session.curgrid = 2;
        out.insertion = insertfromlibrary(session, 2);
    }
    return out;
}

}  // namespace gj::sheet
