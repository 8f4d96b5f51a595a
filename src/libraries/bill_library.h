#pragma once
// Opening a bill rule library (.qdk) for a project window: its schema
// version, the key of the window's quota library in its guide, and the bill
// chapter tree of the library pane.
#include "libraries/library_state.h"

#include <QString>

namespace gj::libraries {

// With a path, opens that file as the window's bill library (a file that
// cannot be opened leaves the previous one in place); with an empty path the
// open one is used again. Then detects the version and rebuilds the chapter
// tree for the window's quota library (st.quotalibpath). When the bill
// library has no qdxx row for the quota library, or no zydyb row for its
// key, the tree and key keep what they held.
void openqdk(LibraryState& st, const QString& path);

// Adds the bill items of chapter id under node, captioned "[bh] mc".
void addbillitems(LibraryState& st, QStandardItem* node, qint64 id);

// The schema version a bill library's process tables give: "V3.0" newzyxm,
// "V4.0" zyxm1, "V5.0" zyxm2, "" otherwise.
QString billlibraryversion(const db::Database& db);

}  // namespace gj::libraries
