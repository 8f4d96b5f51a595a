#pragma once
// Uniform installation fees (统一设置安装增加费): one fee rule per library
// chapter and fee section, chosen for the whole current sheet at once, and
// the terrain factor of the fee page (地形系数).
//
// The choice grid: row 0 the captions; column 0 the chapter code of the
// quota library's fbmc (lower-cased), column 1 its name; from column 2 one
// column per fee section (DEAZJJFB1.LBMC). A cell holds the chosen rule
// (QFMC), "无", or nothing when the library has no rule for that chapter
// and section.
//
// Fee lines written here are library-rule lines; a line the user added
// (tz "自定义") is never replaced or removed.
#include <QString>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kTerrainRule = QStringLiteral("按地形综合系数");
inline constexpr int kFirstSectionCol = 2;

// loaduniformfees: fills the grid. Mode 1 (opening): each cell shows the
// rule of the first library-rule fee line of that section and chapter among
// the items of the current sheet of the current unit, else "无" (what the
// items carry now, so that OK unchanged adds no fee). Mode 0 (恢复缺省设置):
// "无" in every cell with rules.
// Chapters used by the quota items of the current sheet get row colour 2
// from column 2 on. Without a quota library or its tables the grid keeps
// only its caption row.
void loaduniformfees(project::ProjectSession& session, grid::GridData& grid, int mode);

// The drop-down list of cell (row, col): for each rule of the cell
// "rule<TAB>description", "|"-separated, "无" in front when the rules have
// none of that name; empty for a cell without rules. The description by
// the rule's base: "人工费的(rate%)" for rgfhj, "机械费的(…)" for jxfhj,
// "人工费+机械费的(…)" for both; with the library's terrain table (AUTO)
// the rate is the project's terrain factor of the rule's name, when there
// is one.
QString uniformfeelist(project::ProjectSession& session, const grid::GridData& grid, int row, int col);

// saveuniformfees: every quota item (子目) of the current sheet whose
// chapter is a row of the grid gets its library-rule fee lines replaced by
// one line per section with a rule the library has; "无" writes a line only
// when the library has a rule of that name. An item whose chapter is not in
// the grid is left as it is. One transaction; a database failure is told
// and nothing is written. Returns the number of items rewritten.
// With `opened` (the grid as the dialog opened), only the sections whose
// choice differs from it are written: a choice left as it opened leaves the
// items' lines of that section as they are (the items of one chapter may
// carry different choices, of which the grid shows the first).
int saveuniformfees(project::ProjectSession& session, const grid::GridData& grid,
                    const grid::GridData* opened = nullptr);

// OK of the dialog: saveuniformfees, then the fees of sheets 1 and 10 are
// applied (applyfeeadjust on each); the current sheet is the one it was,
// and the lower page is shown again (seletab). With `opened`, a grid left
// as it opened changes nothing at all.
void applyuniformfees(project::ProjectSession& session, const grid::GridData& grid,
                      const grid::GridData* opened = nullptr);

// 地形系数 (Fortb.cmdqd(10) with a terrain-rated library): each fee line of
// the rule "按地形综合系数" takes the total (合计) of the project's terrain
// factor that the library's dsmc names for its chapter ("j" before a
// numeric chapter) and section; then the fees are applied. False, with
// nothing changed, when the project has no such line (the caller opens the
// dialog instead).
bool applyterrainfactor(project::ProjectSession& session);

}  // namespace gj::conversions
