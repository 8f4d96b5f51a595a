#pragma once
// Quantities and quantity formulas of item-sheet rows. A quota row under a
// bill keeps its quantity as a multiple of the bill's ("20*0.25"), so a new
// bill quantity carries down to it; rows that follow another row (tjb.tz)
// take over its quantity; a row whose unit has a leading factor ("100m3")
// keeps its typed formula as "(X)/100". Works on the grids of the session
// (mstj(1), mstj(10), mstj(19)) and the project database, without a window.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

// Number text for an expression: plain, no exponent, "0" before a leading
// point (0.25, 12.5, 3).
QString quantitytext(double value);

// The quantity a quantity text of an item sheet stands for: a number, or a
// number over a unit factor of 10, 100, … ("(302.5)/100", a typed quantity
// or the sum of the lines), to every place it has; any other expression to
// four decimals (a tie away from zero), which a ratio of six decimals to
// the bill gives back without noise: arithmetic as the calculator works
// it (labels left out), else as the sheets evaluate (named values,
// lookups).
// Every road that gives a row its quantity from a text uses it: typed,
// carried down from the bill, followed, restored by 撤消, summed from the
// lines. nullopt when the text cannot be worked out: empty, a syntax
// error, a division by zero; a name the evaluator does not know counts 0
// (the roll-up's rule quantities are worked out there).
std::optional<double> sheetquantity(project::ProjectSession& session, const QString& text);
// A computed quantity to those places.
double sheetround(double value);

// The value of a quantity line's formula, evaluated as the sheets evaluate
// (labels, named values, lookups) to five decimals, where F1, F2, … name
// the lines above it by their numbers (`above`: their values in order), as
// the rows of a fee table name each other. nullopt when the formula cannot
// be worked out (empty, a syntax error, a division by zero).
std::optional<double> linevalue(project::ProjectSession& session, const QList<double>& above,
                                const QString& formula);
// The values of the lines shown above grid row `row` of the line grid.
QList<double> linesabove(const grid::GridData& lines, int row);

// True for a typed quantity text that must be refused rather than stored
// as 0: one that is not empty, is no formula item ("{…}") and cannot be
// worked out.
bool unworkablequantity(project::ProjectSession& session, const QString& text);

// The unit-factor wrapper of a formula: "(" X ")/" f where the opening
// bracket closes just before "/f". unwrapquantity gives X when the text is
// exactly that for this factor, else nullopt; wrapquantity adds the wrapper
// unless the text already carries it (or f is 1).
std::optional<QString> unwrapquantity(const QString& text, double f);
QString wrapquantity(const QString& text, double f);

// The expression a quota-like row `id` keeps for its quantity q, in its
// unit of factor f, when it stands under a bill of a quantity other than
// 0 (its parent, else the bill of its bill number on the current sheet):
// a multiple of the bill's quantity b, "b*r" or "(b*(f*r))/f" with r =
// q / b to 6 decimals, as setrowquantity writes a typed quantity. With
// `exact`, where that multiple would not give q itself, "b*q/b" or
// "(b*(f*q)/b)/f". A new quantity of the bill carries down through either.
// nullopt for a row without such a bill.
std::optional<QString> billmultiple(project::ProjectSession& session, qint64 id, double q, double f, bool exact = false);

// setrowquantity(text, column): after a quantity (column 8) or a quantity
// expression (column 7) was typed into the current row of `sheetgrid` (the
// grid of session.cursheet). Stores expression and quantity, reprices the
// row, carries the quantity to the rows that follow it and, for a bill or
// quota with rows below, to their 子目 rows; adjusts the stored amounts of
// other rows; rolls the sheet up. One transaction: a database failure
// rolls back and the db::DbError is thrown on.
void setrowquantity(project::ProjectSession& session, grid::GridData& sheetgrid, const QString& text,
                    int column);

// carryquantity(row, id, q, f): the quota-like row `id`, shown in row `row`
// of `sheetgrid` (the grid of session.cursheet), has taken the quantity q
// in its unit of factor f: it is priced again and its quantity is carried
// to the rows that follow it (autogcl), as after a typed quantity.
// cursheet is kept.
void carryquantity(project::ProjectSession& session, grid::GridData& sheetgrid, int row, qint64 id, double q,
                   double f);

// storequantityline(id, text): keeps the single quantity line (table gcl) of
// row id in step with its expression: a row without lines gets line 1, a row
// with one line has it rewritten, a row with more keeps them and nothing is
// given back. The line holds the text without the row's unit-factor
// wrapper; the result is its value (sheetquantity, 0 when it cannot be
// worked out).
std::optional<double> storequantityline(project::ProjectSession& session, qint64 id, const QString& text);

// jsgcl: the quantity of the current row of the current sheet from the
// quantity lines shown in `linegrid` (mstj(9), values in column 2).
void jsgcl(project::ProjectSession& session, grid::GridData& sheetgrid, grid::GridData& linegrid);

// autogcl(code, quantity, f): the rows following row `code` (tz = code, in
// the current unit) take over its new quantity in their "*" expressions,
// and so do the rows following them, each row once. Rows not shown in their
// sheet's grid (sheet 1 in mstj(1), others in mstj(10)) are skipped. Sheets
// 1 and 10 are rolled up when a row of theirs changed; cursheet is kept.
void autogcl(project::ProjectSession& session, qint64 code, double quantity, double f);

}  // namespace gj::sheet
