#pragma once
// Folder exchange/: imports of other programs' files and template scripts.
// Calls calc/, sheet/ and project/; the export and import dialogs are
// reached through command_hooks.h. exchange/foreign/ holds the imports of
// other programs' cost files — .BWEPC files (bwepc_import.h) and .prj files
// of two layouts (prj_import.h) — and what every such import shares: the
// account told at the end (import_report.h), the new project built beside
// its target in one transaction (import_target.h), the check of translated
// fee formulas (formula_check.h), the evaluation order of fee rows
// (fee_row_order.h) and the shipped interface databases
// (interface_database.h); their files are read through
// platform/db/table_source.h. Quantity take-off files are imported by
// takeoff/.
