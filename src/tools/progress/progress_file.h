#pragma once
// Project progress management without a window: the progress file (.vxjd,
// an SQLite file made from the template 进度管理.vxjd) tied to one project
// file, its construction periods (gcxx, one row each) and the table of
// per-period quantities (tjb: the project's rows with one Double column per
// period, named after the period).
//
// Period names become column names only quoted and checked against the
// table's columns; typed values are parsed as numbers and bound.
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::tools {

inline const QString kProgressTemplate = QStringLiteral("进度管理.vxjd");
inline const QString kNoProgressTemplate = QStringLiteral("没有发现工程进度管理模板！");
inline const QString kProgressExtension = QStringLiteral(".vxjd");
// The fixed fields of the quantity table, in order; the period columns follow.
inline const QStringList kProgressFixedFields = {
    QStringLiteral("bg"),  QStringLiteral("syid"), QStringLiteral("id"), QStringLiteral("zj"),
    QStringLiteral("lbid"), QStringLiteral("debh"), QStringLiteral("deh"), QStringLiteral("lb"),
    QStringLiteral("mc"),  QStringLiteral("dw"),   QStringLiteral("gcl")};

// The start of the first period read from a date text such as
// "2010年11月5日": the year is the text before "年" (only its last two
// digits count), the month the text between "年" and "月". Without "年" the
// year is `currentyear` and the month 1; without a month (or one outside
// 1 … 12) the month is 1.
struct PeriodStart {
    int year = 0;  // 0 … 99
    int month = 1;
};
PeriodStart readstartdate(const QString& date, int currentyear);

// A start date as the user types it into the period dialog, written as
// readstartdate reads it: "2026年3月1日", "2026年3月", "2026年" (the
// dialog's preset "年月日" with only the year filled in counts as that),
// "2026-3-1" or "2026/03/01" give "2026年3月1日". Nothing for a text that is
// no date: no year of two or four digits, a month outside 1 … 12, a day its
// month does not have, anything else around it.
std::optional<QString> startdatetext(const QString& typed);

// The names of `count` periods (at least 1) from the start date: unit "月"
// gives 10年11月, 10年12月, 11年1月 …; "季度" gives the quarter of the start
// month and the ones after it, 10年4季度, 11年1季度 …; any other unit the
// number and the unit, 1期, 2期 ….
QStringList periodnames(const QString& date, int count, const QString& unit, int currentyear);

// The project's total (工程造价) and direct cost (直接费): the sums of the
// units' calculated variables zzj and zjf; a project without calculated
// units gives its information values (gcxx) zzj and zjf; 0 when neither.
struct ProjectTotals {
    double total = 0;
    double direct = 0;
};
ProjectTotals projecttotals(db::Database& project);

// Where the progress file of a project is made: 我的工程文件 of the program
// folder, named after the project's file title; empty when the title cannot
// be a file name there.
QString progressfilefor(const QString& programfolder, const QString& projectpath);

// The project file the progress belongs to (xtb); empty when none.
QString progressproject(db::Database& progress);
// Names the project file (the row is added when the table is empty).
void setprogressproject(db::Database& progress, const QString& projectpath);

// Divides the project into periods (newjd): the period rows (gcxx) with the
// project's total and direct cost shared out evenly, "0.00", the quantity
// table with a column per period and a row per row of the project's tjb.
// The rows come unit by unit in the unit tree's order, each unit's sheets
// in their own order, and syid numbers them in that order through the
// whole project (not the project's own syid, which each sheet of each unit
// starts again): by sheet and syid, a unit's rows follow its own headings.
// An earlier division of the file is replaced. The project file is opened
// read-only; one that cannot be read leaves the totals 0 and the table
// without rows. One transaction: on a failure the file stays as it was
// (throws db::DbError).
void divideperiods(db::Database& progress, const QString& projectpath, const QString& date, int count,
                   const QString& unit, int currentyear);

// The period names in period order (gcxx).
QStringList periods(db::Database& progress);
// A field of a period's row as text (empty for NULL); nullopt when there is
// no such period or field.
std::optional<QString> periodfield(db::Database& progress, const QString& period, const QString& field);
// Writes a box's text into a field of a period's row: the amounts (zj, jd,
// gq, bf, fk, sk, jhcb, sjcb) only as numbers (an empty text clears them),
// kgrq and note as text. False, nothing written, for a text that is no
// number, an unknown field or period.
bool setperiodfield(db::Database& progress, const QString& period, const QString& field, const QString& text);
// Renames a period: its row and its quantity column. False, nothing
// changed, when the new name is empty, already a period or a field of the
// quantity table.
bool renameperiod(db::Database& progress, const QString& from, const QString& to);

// 完成比例(%) = 工期造价 × 100 / 计划造价 and 应收款 = 工期造价 − 已收款, as
// the boxes show them ("0.00"); nullopt when a value is no number or the
// planned value is 0.
std::optional<QString> completiontext(const QString& gq, const QString& jd);
std::optional<QString> receivabletext(const QString& gq, const QString& fk);

}  // namespace gj::tools
