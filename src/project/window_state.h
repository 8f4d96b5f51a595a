#pragma once
// What a project window shows besides its databases: its grids (mstj(n)) as
// data, the unit tree, the upper and lower tab shown and the state of its
// panes. Held by the window's ProjectSession, so the tab and tree rules and
// the services that fill grids work on it without a window; the window's
// views show these grids and mirror the tree.
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "platform/grid/grid_data.h"
#include "project/unit_tree_model.h"

namespace gj::project {

class ProjectWindowState {
public:
    // Grids mstj(0) … mstj(19) (not every number is shown by the window).
    static constexpr int kGridCount = 20;

    ProjectWindowState();
    ~ProjectWindowState();
    ProjectWindowState(const ProjectWindowState&) = delete;
    ProjectWindowState& operator=(const ProjectWindowState&) = delete;

    // mstj(n); nullptr for a number outside 0 … 19.
    grid::GridData* mstj(int n) const;
    // msbb: the hidden row buffer the report data engine runs a report's
    // query into (row 0 the column names from column 1, rows 1 … the
    // records) and the report sheets and builders reshape before the
    // visible rows become the report's records.
    grid::GridData& msbb() const { return *m_msbb; }

    UnitTree unittree;  // Tree2

    int uppertab = 0;  // SSTab1(0): the upper tab shown
    int lowertab = 0;  // SSTab1(1): the lower tab shown
    // Command2.Tag: empty while the lower tabs are open, "1" while collapsed.
    QString command2tag;
    // Command3.Left != 0: the unit tree is shown.
    bool unittreeshown = true;
    // The lower pane holds the outline of sheet 1 (unit-price layout).
    bool detailoutline = false;
    // Opttz: the library pane's 增加 (add, false) and 替换 (replace, true)
    // switch; library items and typed codes go in as new rows or over the
    // current row.
    bool replacemode = false;
    // Tree1(6).Tag: empty until the report tree has been used.
    QString reporttreetag;
    // Tree1(6)'s selected node (its key, caption, and whether it shows the
    // folder image); none while nothing is selected.
    struct ReportNode {
        QString key;
        QString text;
        bool folder = false;
    };
    std::optional<ReportNode> reportselected;
    // The category node of Tree1(5) the resource summary (grid 12) shows:
    // its text and its "\"-separated path, as last given to rejg.
    QString summarynodetext;
    QString summarynodepath;

private:
    std::array<std::unique_ptr<grid::GridData>, kGridCount> m_grids;
    std::unique_ptr<grid::GridData> m_msbb;
};

}  // namespace gj::project
