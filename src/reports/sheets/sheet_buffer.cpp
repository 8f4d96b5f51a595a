/*
 * Turns header names into column positions and gives range-checked access to the cells at those
 * positions. Number reads pass through text and number writes through settext, so the range checks
 * stand in those two functions alone. That lets a sheet hand on a failed lookup without testing
 * it.
 */
#include "reports/sheets/sheet_buffer.h"

#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"

namespace gj::reports::sheetbuffer {

int column(const grid::GridData& buffer, const QString& header) {
    int found = 0;
    if (buffer.rowCount() < 1) return 0;
    // Runs to the end without a break, so of two equal headers the later one is taken.
    for (int c = 1; c < buffer.colCount(); ++c)
        if (buffer.text(0, c) == header) found = c;
    return found;
}

int columncontaining(const grid::GridData& buffer, const QString& part) {
    int found = 0;
    if (buffer.rowCount() < 1) return 0;
    for (int c = 1; c < buffer.colCount(); ++c)
        if (buffer.text(0, c).contains(part)) found = c;
    return found;
}

QString text(const grid::GridData& buffer, int row, int col) {
    // Row 0 may be read here, while settext refuses it: later lookups depend on unchanged headers.
    if (col < 1 || col >= buffer.colCount() || row < 0 || row >= buffer.rowCount()) return {};
    return buffer.text(row, col);
}

bool isnumber(const grid::GridData& buffer, int row, int col, double* value) {
    return num::isNumeric(text(buffer, row, col), value);
}

double number(const grid::GridData& buffer, int row, int col) {
    double v = 0;
    return isnumber(buffer, row, col, &v) ? v : 0.0;
}

void settext(grid::GridData& buffer, int row, int col, const QString& value) {
    if (col < 1 || col >= buffer.colCount() || row < 1 || row >= buffer.rowCount()) return;
    buffer.setText(row, col, value);
}

void setnumber(grid::GridData& buffer, int row, int col, double value) {
    settext(buffer, row, col, num::plainText(value));
}

QString valuetext(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    // QVariant's own text may give a large double an exponent.
    if (value.typeId() == QMetaType::Double) return num::plainText(value.toDouble());
    return value.toString();
}

double valuenumber(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::Int)
        return value.toDouble();
    double v = 0;
    return num::isNumeric(value.toString(), &v) ? v : 0.0;
}

}  // namespace gj::reports::sheetbuffer
