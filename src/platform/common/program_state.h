#pragma once
// The program-wide facts that start-up reads once and the engines of every
// subsystem read: the region profile, the sheets' row colours, the level
// and cost names, and the user's supplementary-materials library. The main
// window's load fills them (app::mainwindowload); app::AppState names this
// same storage, so there is one copy whichever side reads it.
#include <QString>
#include <memory>

#include "platform/common/row_colours.h"

namespace gj::db {
class Database;
}

namespace gj::common {

// Which regional data set the program serves: chosen at start by the name
// of the first region file (*.sys) in the program folder (app::chooseregion).
struct RegionProfile {
    QString regionmarker;  // file name of the region database found; empty when none
    QString libpassword;   // password of the region's library databases (a setting)
    QString regionversionfile;
    QString regionprefix;
    QString regionpriceini;
    QString regioncode;    // one character that other parts of the program test
};

struct ProgramState {
    RegionProfile region;
    RowColours rowcolours = defaultrowcolours();
    LevelNames levelnames = defaultlevelnames();
    CostNames costnames = defaultcostnames();
    // 用户补充/用户补充材料.clk, open from the main window's load to the close
    // request; null when the file is missing or cannot be opened.
    std::unique_ptr<db::Database> supplementdb;

    ProgramState();
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;
};

// The program's one set of these facts.
ProgramState& programstate();

}  // namespace gj::common
