#pragma once
// Folder exchange/: imports of other programs' files and template scripts.
// Calls calc/, sheet/ and project/; the export and import dialogs are
// reached through command_hooks.h. exchange/foreign/ holds the imports of
// other programs' cost files (bwepc_import.h) and what every such import
// shares: the account told at the end (import_report.h), the new project
// built beside its target in one transaction (import_target.h), the check
// of translated fee formulas (formula_check.h), the evaluation order of
// fee rows (fee_row_order.h) and the shipped interface databases
// (interface_database.h); their files are read through
// platform/db/table_source.h.
//
// Entry point of the import of other programs' files not built yet:
// power-engineering cost files of the .prj kind. The command line and the
// menu command call it. It tells the user that this kind of file cannot be
// imported yet, names the file and changes nothing; it returns whether
// anything was imported. Cost files of the .BWEPC kind are imported by
// foreign/bwepc_import.h; quantity take-off files by takeoff/.
#include <QString>

namespace gj::exchange {

// A power-engineering cost file of the .prj kind.
bool zhhwwj(const QString& file);

}  // namespace gj::exchange
