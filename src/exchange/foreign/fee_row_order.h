#pragma once
// The evaluation order of the rows of one fee file (zjb.dh1), which the
// imports of other programs' files write after a fee file is complete.
//
// A row's formula may name other rows of the same fee file as F<n> (a
// whole name: the F of RGF is none) or as a range F<a>:F<b>; each such row
// is a dependency. Rows without any come first, numbered in row order;
// then, pass after pass until nothing changes, every row whose
// dependencies are all numbered takes the next number; the unit-price and
// total rows without references (codes DJ and HJ, any case, which read the
// item's own hj) wait until all the rest is numbered, and rows that depend
// on them follow after. Numbers are 1, 2, … without gaps or repeats.
//
// What cannot be ordered is reported, never left silent: rows that refer
// to each other in a circle keep 0, and a reference to a row the fee file
// does not have is named (the row itself is still ordered after the rows
// it does find).
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::exchange {

struct FeeOrderRow {
    int row = 0;  // zjb.row
    QString gs;   // the translated formula
    QString dh;   // the row's code
};

struct FeeOrderResult {
    QMap<int, int> dh1;                      // row -> order; 0 for a row left in a circle
    QList<int> cyclic;                       // rows left unordered, in row order
    QList<std::pair<int, int>> missing;      // (row, referenced row that does not exist)
};

// The number of a row reference: a name that is F (either case) and
// digits only; none for any other name.
std::optional<int> rowreferencenumber(const QString& name);

// The rows a formula names: F<n> as whole names and ranges expanded, in
// the order written, each once. A range wider than 100 rows or reversed
// names its two ends only.
QList<int> feereferences(const QString& formula);

// The order of a set of rows (see the file comment).
FeeOrderResult feerowsorder(const QList<FeeOrderRow>& rows);

// orderfeerows: writes dh1 of every row of fee file `fy` of `unit` in
// `db` (values bound) and tells what could not be ordered, as texts ready
// for an import's account. Runs inside the caller's transaction; throws
// db::DbError.
QStringList orderfeerows(db::Database& db, qint64 unit, const QString& fy);

}  // namespace gj::exchange
