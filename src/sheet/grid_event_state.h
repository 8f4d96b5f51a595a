#pragma once
// What one project window remembers between the events of its grids and of
// the panel controls beside them: whether the bill texts were typed into,
// the ticks of the composition panel, the mode of the material list under
// the resource summary, and the cursor moves made inside a running command
// (which the row/column change handles once, after the command). Held by
// the window's ProjectSession.
#include <functional>

namespace gj::sheet {

struct GridEventResult;

struct GridEventState {
    // A key was typed into a bill text box (Text1) since the texts were
    // last saved: -1; the lower-tab refresh saves them before it shows
    // another row.
    int billtextdirty = 0;
    // The composition panel's ticks: 显示组成 (grid 5 under grid 4 and the
    // item's resource totals), 显示主材, 按市场价 (the totals at market price).
    bool showcomposition = false;
    bool showmainmaterial = false;
    bool atmarketprice = false;
    // The grid under the resource summary (mstj(15)) lists the items that
    // use the summary's current material (反查子目), not its composition.
    bool materialuses = false;
    // Grid 15's tag: "1" while its other columns may be typed into.
    QString grid15tag;

    // Cursor moves made while a command runs (CursorBatch): how deep the
    // commands are nested and the grid whose cursor moved last (-1: none).
    int batchdepth = 0;
    int pendinggrid = -1;
    // The window applies what a row/column change leaves for it (main
    // window tools, lower tabs, a tab switch); none without a window.
    std::function<void(int grid, const GridEventResult&)> apply;
};

}  // namespace gj::sheet
