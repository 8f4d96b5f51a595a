#pragma once
// Folder exchange/: imports of other programs' files and template scripts.
// Calls calc/ and project/; the export and import dialogs are reached
// through command_hooks.h.
//
// Entry points of the imports of other programs' files not built yet:
// power-engineering cost files of the .prj kind and quantity take-off files
// (databases .qfmd, .qfnb, .qfrt and text files). The command line and the
// menu commands call them. Each one tells the user that this kind of file
// cannot be imported yet, names the file and changes nothing; they return
// whether anything was imported. Cost files of the .BWEPC kind are imported
// by foreign/bwepc_import.h.
#include <QString>

namespace gj::exchange {

// A power-engineering cost file of the .prj kind.
bool zhhwwj(const QString& file);
// A quantity take-off database; kind 1 bill, 2 quotation, 3 budget projects.
bool zhwj(const QString& file, int kind);
// A quantity take-off text file (lines of quota code | quantity).
bool importtakeofftext(const QString& path);

}  // namespace gj::exchange
