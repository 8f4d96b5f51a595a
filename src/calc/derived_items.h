#pragma once
// Rows priced from other rows of the same unit: percentage items (hzlb1 =
// 999), rule quantities (a jsgs naming a gclgl rule) and formula items (a
// jsgs in braces). The sums behind them are restricted to the items around
// a row; that neighbourhood and the item filters are structured values
// turned into SQL with bound parameters only, never pasted condition text.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// The rows a sum is restricted to: the whole unit (sheet 10), or the
// children of the listed parents. invalid: the row's parent is missing, so
// there is nothing to sum.
struct ItemNeighbourhood {
    bool valid = false;
    bool wholeUnit = false;
    std::vector<qint64> parents;
};

// The neighbourhood of a row whose parent is dwxs on the current sheet:
// sheet 10 the whole unit; else the parent's children, or, when the parent
// is a content row (内容), the children of every child of the grandparent.
ItemNeighbourhood sumcondition(project::ProjectSession& session, qint64 dwxs);

// A comparison of a numeric field taken from a project's rule table: only
// =, <>, <, >, <=, >= and in, with one number or (for in) a list.
struct NumberFilter {
    QString op;  // one of the accepted operators, "in" lower-cased
    QVariantList values;
};
// Parses gclgl.fh and gclgl.ZMLB; none when either does not fit.
std::optional<NumberFilter> parseNumberFilter(const QString& fh, const QString& zmlb);

// Which items a sum counts: always delb >= 3, within the unit.
struct ItemFilter {
    std::optional<int> bg;              // this sheet only
    std::optional<NumberFilter> hzlb1;  // category
    std::optional<double> hzlb2;        // class
    bool excludeContent = true;         // lb <> '内容'
};

// The sums of the expressions over the items of the filter in the
// neighbourhood of a row whose parent is dwxs, limited to the current unit.
// The expressions are the program's own constants (a fixed list is
// accepted, anything else sums to empty). An empty sum is kNull; a missing
// parent gives kNull for all.
std::vector<double> sumcolumns(project::ProjectSession& session, qint64 dwxs, const QStringList& exprs,
                               const ItemFilter& filter);
// One expression; 0 when there is nothing to sum.
double sumcolumn(project::ProjectSession& session, qint64 dwxs, const QString& expr, const ItemFilter& filter);

// The rule quantities: 0 unless gclgl has a row whose GCLBDS is jsgs; then
// the sum of grs, rgf*gcl or (rgf+jxf)*gcl over the items whose hzlb1 fits
// the rule, divided by unitfactor(dw). A rule row that does not fit gives 0
// and a warning in *warnings.
double ruleqtyworkdays(project::ProjectSession& session, qint64 dwxs, const QString& dw, const QString& jsgs,
                       QStringList* warnings = nullptr);
double ruleqtylabour(project::ProjectSession& session, qint64 dwxs, const QString& dw, const QString& jsgs,
                     QStringList* warnings = nullptr);
double ruleqtylabmach(project::ProjectSession& session, qint64 dwxs, const QString& dw, const QString& jsgs,
                      QStringList* warnings = nullptr);

// Prices the percentage items (hzlb1 = 999) of the current sheet and unit
// from the labour, material and machine of their base items.
void pricepercentitems(project::ProjectSession& session);

// Prices the formula items of the current unit (jsgs "{...}"), or only row
// id. Sets cursheet to 10 when there are any, registers the sheet-1 bill
// sums in the window's parser and evaluates each formula; without an id it
// rolls sheet 10 up again (rollupsheet(6)). Always returns an empty text.
QString priceformulaitems(project::ProjectSession& session, std::optional<qint64> id = std::nullopt);

}  // namespace gj::calc
