#pragma once
// Sheet operations the main window's commands run on the current window's
// current sheet and grid (which this subsystem keeps). Filled by the sheet
// engine; an empty slot makes its command do nothing.
#include <functional>

namespace gj::sheet {

struct CommandHooks {
    std::function<void(int mode)> undoedit;       // undo the last cell edit of curgrid
    std::function<void(int direction)> moverows;  // 1 up, 2 down, 3 one level up, 4 one level down
    std::function<void(int kind)> insertrow;      // 0 heading, -1 note, 2 bill row, in cursheet
    std::function<void()> renumberbillcodes;
    std::function<void()> sortbychapter;
    std::function<void()> mergequotarows;
    std::function<void()> savetouserlib;
    std::function<void(int mode)> delenotjb;  // check and repair the row links
};

CommandHooks& commandhooks();
void resetcommandhooks();

}  // namespace gj::sheet
