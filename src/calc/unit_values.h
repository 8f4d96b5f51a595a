#pragma once
// The named values the fee formulas of the current unit read: its stored
// variables (xtbl), seven summary variables kept up to date in xtbl, and
// the derived sums that live only in the window's parser (ticked items,
// earthwork and rockwork, each sub-item fee file, each division and
// chapter, provisional items and the fee bases zgcf…). Also the unit's
// price-difference and material variables, computed from its resource
// summary (rcj) into xtbl.
//
// The report copy sxtbl is not written here.
#include <QString>
#include <QVariantList>
#include <optional>

namespace gj::project {
class ProjectSession;
}
namespace gj::db {
class Database;
}

namespace gj::calc {

// loadunitvars: rebuilds the window's parser for the current unit.
//  1. every named value of the parser goes (PI too);
//  2. each xtbl row of the unit with a name and an amount is added, in table
//     order; added names keep their first value, so a stored value wins over
//     every derived one below;
//  3. the summary rows 0310…0316 (rgfhj … fsf) are made when the unit has no
//     rgfhj row;
//  4. rgfhj, clfhj, jxfhj, dezjfhj, js_dezjfhj, zjfhj are evaluated, replaced
//     in the parser and stored;
//  5. jzzj, azzj, xmzj from the numeric notes of the fee summaries whose
//     total is jzzj / azzj, else from zjf, jzjf, zjf+jzjf+sbf+jsbf (parser
//     only);
//  6. fsf, the risk fee of the top rows, stored and replaced;
//  7. jgc / jjgc, owner-supplied materials of sheets 1 / 10 at market price;
//  8. jzmj, the building area of the project information;
//  9. the tick families bqf / gjf / spt (tick columns check3 / check1 /
//     check2, only while the sheet layout has that column, featureflags
//     2 / 0 / 1);
// 10. tf… and sf…, earthwork (hzlb1 90) and rockwork (hzlb1 91) of sheet 1
//     once their quantity reaches the unit's threshold (earthqty /
//     earthqtyvalue; 0 switches them off);
// 11. fy<file>…, per sub-item fee file;
// 12. per division or top row with a code (the code, j before a numeric
//     one), else per division chapter number (j before a numeric one on
//     sheet 1, js on the other sheets); sheet-1 rows with a code also get
//     the tick families under their code (Abqf …). Rows are visited by
//     sheet, then id, so one project always defines the same names;
// 13. zd…, zbq_…, zqf_… of the provisional (估价) rows;
// 14. the fee bases zgcf, zgcf_rgf, zgcf_clf, zgcf_jxf, zgcf_zcf.
// Derived family values are rounded to cents, a tie away from zero; names
// the parser refuses (codes with dots, dashes, Chinese) are left out.
// The writes run in one transaction; a database failure rolls them back and
// throws db::DbError. Without an open project or unit nothing happens.
void loadunitvars(project::ProjectSession& session);
// Off: loadunitvars sums each sub-item fee file by a statement of its own
// instead of one pass over the unit's rows (tests compare the two).
void setfeefilesums(bool on);

// A statement over the sheet rows (tjb) of one unit that names the unit
// (glid = ?) and the kind of row (lb = ...) but not the sheet walks every
// index entry of the unit through the index on (glid, bg, lb) to find the
// few rows of that kind. Told the unit's sheets (bg IN (...)) it seeks
// straight to them: the same rows in the same order, so the same sums.
class UnitSheets {
public:
    // Finds the unit's sheet numbers by a seek each; none (every statement
    // left as it is) when a row of the unit has no sheet number or one that
    // is not a whole number.
    UnitSheets(db::Database& d, qint64 unit);
    struct Statement {
        QString sql;
        QVariantList params;
    };
    // `sql` (one WHERE) with the unit's sheets added to its conditions where
    // the plans show the narrowed statement reads the rows the statement
    // reads, in its order: the index's whole range of the unit read in
    // ascending sheet order becomes a seek per sheet into the same index.
    // Otherwise `sql` itself.
    Statement narrowed(const QString& sql, const QVariantList& params) const;

private:
    db::Database& m_d;
    std::optional<QVariantList> m_sheets;
};
// Off: UnitSheets leaves every statement as it is (tests compare the two).
void setunitsheetseeks(bool on);

// Whether a statement that looks at every sheet row (tjb) of a unit for a
// column no index holds reads them faster in one pass over the table, in
// rowid order, than through the unit's index entries with a seek into the
// table for each: when the unit has about a quarter of the table's rows or
// more. Such a statement orders its rows in full itself (a unique key last),
// so the way it reads them does not change what it gives.
bool unitrowsbyscan(db::Database& d, qint64 unit);

// calcpricediffvars: the unit's resource summary (rcj, only resources whose
// market price applies) into its xtbl variables: group 05 the quota and
// market values of main, owner-supplied (甲供材), bid-evaluation (评标材料)
// and provisional (暂定材料) materials (dezc/sczc, dejgc/scjgc, dezd/sczd,
// dezdc/sczdc); group 06 the price differences of labour, material and
// machines of sheets 1 and 10 (zzjc, zrgjc … jjxjc) and the work-days grs
// (empty when the unit has no labour in 工日 or 工时). Only rows the unit
// holds are written, unrounded; grs (0613), szcjc (0608) and jzcjc (0612)
// are made when missing. One transaction; a database failure rolls it back
// and throws db::DbError. Without rcj or xtbl nothing happens.
void calcpricediffvars(project::ProjectSession& session);

}  // namespace gj::calc
