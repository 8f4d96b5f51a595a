#pragma once
// Openers of the main-material libraries (.zck, .zzk and the catalogues
// .BWCLK, .pwk), the equipment catalogue (.bwsbk) and the price-library tree
// of the window's quota library. Each builds its chapter tree of the library
// pane; a file or table that cannot be read is passed over silently and the
// tree keeps what the other steps put into it.
#include "libraries/library_state.h"

#include <QString>

namespace gj::libraries {

// Kind of main-material library a file name gives (the name only, not its
// folder): "zck" 0, else "zzk" 1, else "pwk" 3, else 2 (.BWCLK); compared
// without regard to case, so a .BWZCK file opens as a .zck library.
int mainmatkindforfile(const QString& path);

// Opens a main-material library of any kind into the window and fills
// st.mainmatchapters, then adds one node per workbook (*.xls) of 主材文件.
void openzck(LibraryState& st, const QString& path);
// Catalogues of kind 2 (.BWCLK) and 3 (.pwk); called by openzck.
void openbwzck(LibraryState& st, const QString& path);
void openpwzck(LibraryState& st, const QString& path);
// The equipment catalogue (.bwsbk); fills st.equipmentchapters.
void openpwsbk(LibraryState& st, const QString& path);
// The price-library tree (cjsyb of the window's quota library).
void openjgk(LibraryState& st);

// What opening a project does with the settings rows 主材库 and 设备库: the
// name with .zck, .zzk, .BWCLK and .pwk in this order in 主材文件, each file
// found opened in turn (the last one found fills the tree); the name with
// .bwsbk in 设备库. A name that is not a plain file name opens nothing.
void openmainmatbyname(LibraryState& st, const QString& name);
void openequipmentbyname(LibraryState& st, const QString& name);

}  // namespace gj::libraries
