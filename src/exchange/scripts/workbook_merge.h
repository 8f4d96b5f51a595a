#pragma once
// Gathering the workbooks an export wrote into a folder, one per report or
// sheet, into one workbook named after the project in 我的工程文件 of the
// program folder, then opening it.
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
//  - an earlier workbook of the result's name is replaced only when the
//    user says so; otherwise the result takes the next free name
//    ("<title>(2).xlsx" …), so no workbook is lost;
//  - the result is written beside its place and renamed over; the parts
//    are deleted only once it is saved;
//  - a part that cannot be read, or a result that cannot be written, is told
//    with its description: every part stays and nothing is opened.
#include <QString>
#include <QStringList>

namespace gj::exchange {

struct MergeResult {
    bool merged = false;  // a workbook was written (and opened)
    QString path;         // the result
    QStringList parts;    // the parts merged, in order
    QString error;        // the description told when it failed
};

// The result's path: programfolder/我的工程文件/<title of the project
// path><kind>.xlsx, the title made a plain file name (separators and ".."
// become "_"; an empty title is 未命名工程). `kind` tells the commands'
// workbooks apart: the report export's has none, the audit report's is
// kAuditWorkbook.
QString mergedworkbookpath(const QString& programfolder, const QString& projectpath, const QString& kind = {});
inline const QString kAuditWorkbook = QStringLiteral("(分析报告)");

// The question asked before an existing workbook is replaced.
QString replaceworkbookquestion(const QString& path);

// mergexls(folder, project path, kind): merges the .xlsx parts of the
// folder. No part: nothing is written or opened.
MergeResult mergexls(const QString& folder, const QString& projectpath, const QString& kind = {});

}  // namespace gj::exchange
