#pragma once
// Quantities of takeoff programs appended to item sheet 1 of a project
// window as quota items, through the row engine (inserted at the cursor,
// filled from the quota library as it has the quota, without the
// conversion and other dialogs of typing, the quantity written as if
// typed), so that prices, resources and fees follow; the sheet is shown
// again once, when the rows are in:
// - importtakeofftext: a .tkq text file, entries "code|quantity|";
// - importsteellist: a steel-bar list (.vxgj, entries "code\quantity")
//   through the mapping tables of 钢筋配置.gj, or a takeoff database through
//   the script <quota library>.sys of the program folder.
// Each import is one transaction: a failure leaves the project as it was.
#include <QList>
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

// The entries of a text read as comma-delimited values: an entry ends at a
// comma or at the end of a line; enclosing double quotes are removed (a
// quoted entry may hold commas). At most `most` entries; `unread`, when
// given, gets the number of entries after those that hold any text.
QStringList readtextentries(const QString& text, int most, qsizetype* unread = nullptr);
// A takeoff file's text: UTF-8, or GB18030 when it is not valid UTF-8.
QString readtakeofffile(const QString& path, bool* found = nullptr);

struct TakeoffLine {
    QString code;      // the project's quota code
    QString quantity;  // a number, in the takeoff's units
};

struct TakeoffReport {
    int added = 0;          // quota rows added
    QStringList skipped;    // "code: why" for entries that added nothing
    QString failed;         // the import was rolled back: why
};

// Appends one quota row per line to sheet 1, the cursor starting on the
// sheet's last row. byunit: the quantity is in natural units and is divided
// by the unit factor of the quota's unit (column 7 gets "(q*1)/f", column 8
// q/f); else column 8 gets the quantity as it is. Sheet 1 is rolled up when
// a line was read.
TakeoffReport appendquotarows(project::ProjectSession& session, const QList<TakeoffLine>& lines, bool byunit);

// A .tkq file into sheet 1 of the session's window. An entry without "|",
// or whose quantity is no number, adds nothing (listed in skipped). At most
// 2000 entries are read; the number of entries after them is the first
// line of skipped.
TakeoffReport importtakeofftext(project::ProjectSession& session, const QString& path);

inline const QString kSteelNotForLibrary = QStringLiteral("对不起!当前定额库不能导入钢筋文件!");

// importsteellist(path) on the session's window: a path holding "vxgj" is a
// steel-bar list, any other a takeoff database read through the library's
// .sys script (see the file comment).
TakeoffReport importsteellist(project::ProjectSession& session, const QString& programfolder, const QString& path);

}  // namespace gj::exchange
