#pragma once
// Showing a file or a folder with the desktop's own program (a workbook in
// the spreadsheet program, a folder in the file manager). Whether a
// program showed it is told, so a command can say where its file is when
// none did. Tests install an opener that records the paths and answers.
#include <QString>
#include <functional>

namespace gj::ui {

using DocumentOpener = std::function<bool(const QString& path)>;

// Opens an existing file or folder; false when no program showed it.
bool opendocument(const QString& path);

// Installs the opener (empty: the desktop's, through QDesktopServices);
// returns the one installed before.
DocumentOpener setdocumentopener(DocumentOpener opener);

}  // namespace gj::ui
