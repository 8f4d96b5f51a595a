#pragma once
// Gathering the workbooks an export wrote into a folder of the program's
// own, one per report or sheet, into one workbook.
//
// Workbooks are .xlsx here (the parts are written by the report engine's
// libxlsxwriter writer and read back with QuaZip): each part's sheets keep
// their values and cells' looks (number formats, fonts, borders,
// alignment), column widths, row heights and merged ranges.
//
// Promises:
//  - only files of the given folder are taken, in alphabetical order, and
//    their sheets in their order; sheet names are made unique (at most 31
//    characters);
//  - the result is written beside its place and renamed over; the parts
//    are deleted only once it is saved; nothing else is written or deleted;
//  - a part that cannot be read, or a result that cannot be written, comes
//    back with its description: every part stays and no result is written.
// Opening the result and telling the user are the caller's.
#include <QString>
#include <QStringList>

namespace gj::exchange {

struct MergeResult {
    bool merged = false;  // a workbook was written
    QString path;         // the result
    QStringList parts;    // the parts merged, in order
    QString error;        // the description when it failed
};

// The merged workbook's place in 我的工程文件 of the program folder:
// programfolder/我的工程文件/<title of the project path><kind>.xlsx, the
// title made a plain file name (separators and ".." become "_"; an empty
// title is 未命名工程). `kind` tells the commands' workbooks apart: the
// report export's has none, the audit report's is kAuditWorkbook.
QString mergedworkbookpath(const QString& programfolder, const QString& projectpath, const QString& kind = {});
inline const QString kAuditWorkbook = QStringLiteral("(分析报告)");

// The question asked before an existing workbook there is replaced.
QString replaceworkbookquestion(const QString& path);

// Where a workbook of 我的工程文件 goes: `path` itself when no file is there
// or the user lets it be replaced (replaceworkbookquestion); else the first
// free "<name>(n).xlsx" beside it, so no workbook is lost.
QString freeworkbookpath(const QString& path);

// mergexls(folder, result): merges the .xlsx parts of the folder into the
// workbook `result`, replacing a file of that name (the caller has asked),
// and deletes the parts. No part: nothing is written.
MergeResult mergexls(const QString& folder, const QString& result);

}  // namespace gj::exchange
