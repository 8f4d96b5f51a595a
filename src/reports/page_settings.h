#pragma once
// The project's page settings (ProjectSession::pagesettings, entries 0–11)
// as the header and footer dialog Frmsetym edits and stores them:
// 0–2 header texts (left, centre, right), 3–5 footer texts, 6 alignment
// choice, 7 position choice, 8 logo file ("0" after removal), 9 grid lines,
// 10 uniform page set-up, 11 orientation ("0" landscape, "1" portrait).
// Stored in xtxx as rows "设置0" … "设置11".
#include <QString>
#include <array>

namespace gj::db {
class Database;
}

namespace gj::reports {

using PageSettings = std::array<QString, 12>;

// What opening the dialog sets: an empty alignment or position choice
// becomes "0", an empty grid-line entry "1".
void pagesettingdefaults(PageSettings& settings);

// Stores every entry: an existing row takes the entry (an empty one too);
// an entry without a row gets one only when it is not empty. One
// transaction; false (nothing stored) when the database refuses.
bool storepagesettings(db::Database& db, const PageSettings& settings);

}  // namespace gj::reports
