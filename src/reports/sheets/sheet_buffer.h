#pragma once
// How the report sheets read and write the row buffer: row 0 holds the query's
// column names from column 1, rows 1 … the records. A column that is not
// found has position 0; column 0 never reaches the report, so a write there
// is dropped and a read gives the empty text.
#include <QString>
#include <QVariant>

namespace gj::grid {
class GridData;
}

namespace gj::reports::sheetbuffer {

// The column whose header is exactly `header` (the last such), 0 when none.
int column(const grid::GridData& buffer, const QString& header);
// The last column whose header contains `part`, 0 when none.
int columncontaining(const grid::GridData& buffer, const QString& part);

// A cell's text; empty for column 0 and for cells outside the buffer.
QString text(const grid::GridData& buffer, int row, int col);
// A cell read as a number: a text that is no number (and an empty cell)
// counts 0.
double number(const grid::GridData& buffer, int row, int col);
// Whether the cell holds a number (an empty cell does not).
bool isnumber(const grid::GridData& buffer, int row, int col, double* value = nullptr);

// Writes a data cell (rows 1 …, columns 1 …); anything else is dropped.
void settext(grid::GridData& buffer, int row, int col, const QString& text);
void setnumber(grid::GridData& buffer, int row, int col, double value);

// A database value as a cell shows it: empty for NULL, a number in its
// plain form.
QString valuetext(const QVariant& value);
// A database value as a number (NULL and texts that are no number: 0).
double valuenumber(const QVariant& value);

}  // namespace gj::reports::sheetbuffer
