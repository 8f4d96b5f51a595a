#pragma once
// The grid rows of row ids while a takeoff import adds rows to a sheet.
// The rows asked for are the one just made (the current row, as a rule
// the last) and the parents rows go under, which stay where they were
// while rows go in below them: those are checked before the grid is
// searched, so finding a row costs nothing that grows with the sheet.
#include <QHash>
#include <QString>

#include "platform/grid/grid_data.h"

namespace gj::exchange {

class GridRows {
public:
    explicit GridRows(const grid::GridData& g) : m_g(g) {}
    // The row whose last column holds the id; -1 for none.
    int of(qint64 id) {
        const int idcol = m_g.colCount() - 1;
        if (id <= 0 || idcol < 0) return -1;
        const QString key = QString::number(id);
        const auto holds = [&](int row) {
            return row >= m_g.fixedRows() && row < m_g.rowCount() && m_g.text(row, idcol) == key;
        };
        int row = m_rows.value(id, -1);
        if (!holds(row)) row = m_g.currentRow();
        if (!holds(row)) row = m_g.rowCount() - 1;
        if (!holds(row)) row = m_g.findRow(key, m_g.fixedRows(), idcol);
        if (row >= 0) m_rows.insert(id, row);
        return row;
    }

private:
    const grid::GridData& m_g;
    QHash<qint64, int> m_rows;
};

}  // namespace gj::exchange
