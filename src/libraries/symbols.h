#pragma once
// The symbol table of 符号 (Frmfh) and what choosing a symbol does to the
// current cell of the current project window. The table has 18 subsets,
// several rows of 15 symbols each; the first six subsets (axis numbers,
// letter numbers, Latin extensions, IPA) are given as standard Unicode
// characters so that every font shows them.
#include <QString>
#include <QStringList>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

struct SymbolRow {
    int subset = 0;
    QStringList symbols;  // up to 15
};

// "0 轴线编号" … "17 数字繁体".
QStringList symbolsubsets();
// Every row of the grid, subsets 0 to 17 in order.
const std::vector<SymbolRow>& symbolrows();
// The first row of a subset, or -1.
int firstrowofsubset(int subset);

enum class SymbolWrite {
    NoProject,    // no project window: only the clipboard changes
    NotEditable,  // the current cell takes no text: the dialog stays open
    BeyondText,   // an item-sheet column beyond 6: the dialog stays open
    Written,
};

// Appends `symbol` to the current cell of the current grid of `session`
// (null: no project window). Item sheets (grids 1 and 10) store it through
// applycelledit for the row whose id stands in the last column; other grids
// through saveauxcell.
SymbolWrite appendsymbol(project::ProjectSession* session, const QString& symbol);

}  // namespace gj::libraries
