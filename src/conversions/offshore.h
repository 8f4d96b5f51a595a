#pragma once
// Offshore and inland conversion (外海\内港的换算) of harbour and waterway
// works: the coefficient xs of the labour resources and of the machines
// measured in ship shifts (艘班) of the quota items of the current sheet is
// set (not multiplied) to the chosen values, and the items are repriced.
#include <QString>
#include <QtGlobal>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

struct OffshoreChoice {
    bool selectedonly = false;  // 选中子目, else 所有子目
    bool offshore = false;      // 外海, else 内港
    QString labour = QStringLiteral("1");
    QString machine = QStringLiteral("1");
};

// The boxes an option sets: 外海 1.1 and 1.25, 内港 1 and 1.
OffshoreChoice offshoredefaults(bool offshore, bool selectedonly = false);

// The confirmation asked before converting.
QString offshorequestion(const OffshoreChoice& choice);

enum class OffshoreOutcome {
    Converted,   // rows changed (possibly none in the range)
    Declined,    // the question was answered No
    BadLabour,   // the labour box is not a number (told; nothing changed)
    BadMachine,  // the machine box is not a number (told; nothing changed)
};

// OK of the dialog: both boxes must be numbers; then the question; on Yes
// every 子目 row of the current sheet (rows 2 to the last, or the current
// row to the end of the selection; none when it runs upwards) gets the
// coefficients on its labour rows (cjlb 1) and its ship-shift machine rows
// (cjlb 3, unit 艘班) and is marked for repricing; the sheet is rolled up
// (mode 1) when the last row visited has an id. One transaction; a
// database failure is told and nothing changes.
OffshoreOutcome applyoffshore(project::ProjectSession& session, const OffshoreChoice& choice);

// A quota item entered in an offshore project (its box 外海工程 ticked:
// 是否外海 是) is priced offshore from the start: its labour rows and its
// ship-shift machine rows take the coefficients 外海 proposes (1.1, 1.25),
// as the conversion would set them. An inland project's items keep 1. The
// item's own records only; the caller prices it.
void offshorenewitem(project::ProjectSession& session, qint64 id);

}  // namespace gj::conversions
