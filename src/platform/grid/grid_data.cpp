#include "platform/grid/grid_data.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/numbers/numbers.h"

namespace gj::grid {

namespace {

// A yes/no value of a cell: a number (non-zero is yes) or True/False.
bool yesno(const QString& text, bool* on) {
    double value = 0;
    if (num::isNumeric(text, &value)) {
        *on = value != 0;
        return true;
    }
    const bool yes = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (!yes && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0) return false;
    *on = yes;
    return true;
}


constexpr quint8 kHasBack = 1;
constexpr quint8 kHasFore = 2;
constexpr quint8 kBold = 4;
constexpr quint8 kUnderline = 8;

// Width of one half-width character of the grid font and the cell padding,
// in twips, for widths given as character counts (header format strings).
constexpr int kCharTwips = 105;
constexpr int kPaddingTwips = 120;

bool isWide(QChar ch) {
    const char16_t u = ch.unicode();
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6);
}

int displayUnits(const QString& text) {
    int n = 0;
    for (QChar ch : text) n += isWide(ch) ? 2 : 1;
    return n;
}

}  // namespace

int twipsToPixels(int twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }
int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// ---- CellRange -------------------------------------------------------------

CellRange CellRange::normalized() const {
    return {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
}

bool CellRange::contains(int row, int col) const {
    const CellRange n = normalized();
    return row >= n.row1 && row <= n.row2 && col >= n.col1 && col <= n.col2;
}

// ---- ComboList -------------------------------------------------------------

ComboList ComboList::parse(const QString& text) {
    ComboList list;
    if (text.isEmpty()) return list;
    if (text == QLatin1String("...")) {
        list.button = true;
        return list;
    }
    QString body = text;
    if (body.startsWith(QLatin1Char('|'))) {
        list.editable = true;
        body.remove(0, 1);
    }
    const QStringList parts = body.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size(); ++i) {
        // "a|b|" ends with an empty piece that is no item.
        if (parts[i].isEmpty() && i == parts.size() - 1) continue;
        list.items.append(parts[i].split(QLatin1Char('\t')));
    }
    return list;
}

int ComboList::columnCount() const {
    int n = 0;
    for (const QStringList& item : items) n = std::max(n, int(item.size()));
    return n;
}

QString ComboList::cellText(int index) const {
    if (index < 0 || index >= items.size() || items[index].isEmpty()) return {};
    return items[index].first();
}

int ComboList::indexOf(const QString& text) const {
    for (int i = 0; i < items.size(); ++i)
        if (!items[i].isEmpty() && items[i].first() == text) return i;
    return -1;
}

// ---- GridData: shape -------------------------------------------------------

GridData::GridData(QObject* parent) : QObject(parent) {}

GridData::GridData(int rows, int cols, int fixedRows, int fixedCols, QObject* parent) : QObject(parent) {
    m_colCount = std::max(cols, 0);
    m_cols.resize(m_colCount);
    m_rows.resize(std::max(rows, 0));
    for (Row& r : m_rows) r.cells.resize(m_colCount);
    m_fixedRows = std::clamp(fixedRows, 0, rowCount());
    m_fixedCols = std::clamp(fixedCols, 0, m_colCount);
    clampCurrent();
}

GridData::~GridData() = default;

bool GridData::isValidCell(int row, int col) const {
    return row >= 0 && row < rowCount() && col >= 0 && col < m_colCount;
}

GridData::Cell* GridData::cellAt(int row, int col) {
    return isValidCell(row, col) ? &m_rows[row].cells[col] : nullptr;
}

const GridData::Cell* GridData::cellAt(int row, int col) const {
    return isValidCell(row, col) ? &m_rows[row].cells[col] : nullptr;
}

void GridData::clampCurrent() {
    if (rowCount() == 0 || m_colCount == 0) {
        m_curRow = m_curCol = m_selRow = m_selCol = -1;
        return;
    }
    if (m_curRow < 0 || m_curCol < 0) {
        m_curRow = std::min(m_fixedRows, rowCount() - 1);
        m_curCol = std::min(m_fixedCols, m_colCount - 1);
        m_selRow = m_curRow;
        m_selCol = m_curCol;
    }
    m_curRow = std::clamp(m_curRow, 0, rowCount() - 1);
    m_selRow = std::clamp(m_selRow, 0, rowCount() - 1);
    m_curCol = std::clamp(m_curCol, 0, m_colCount - 1);
    m_selCol = std::clamp(m_selCol, 0, m_colCount - 1);
}

void GridData::setRowCount(int rows) {
    rows = std::max(rows, 0);
    const int old = rowCount();
    if (rows == old) return;
    if (rows < m_fixedRows) {
        emit aboutToReset();
        m_rows.resize(rows);
        m_fixedRows = rows;
        m_editRow = m_editCol = -1;
        clampCurrent();
        emit resetDone();
        emit selectionChanged();
        return;
    }
    if (rows > old) {
        emit rowsAboutToBeInserted(old, rows - 1);
        m_rows.resize(rows);
        for (int r = old; r < rows; ++r) m_rows[r].cells.resize(m_colCount);
        clampCurrent();
        emit rowsInserted(old, rows - 1);
    } else {
        removeRows(rows, old - rows);
    }
}

void GridData::setColCount(int cols) {
    cols = std::max(cols, 0);
    const int old = m_colCount;
    if (cols == old) return;
    const bool reset = cols < m_fixedCols;
    if (reset)
        emit aboutToReset();
    else if (cols > old)
        emit colsAboutToBeInserted(old, cols - 1);
    else
        emit colsAboutToBeRemoved(cols, old - 1);
    m_colCount = cols;
    m_cols.resize(cols);
    for (Row& r : m_rows) r.cells.resize(cols);
    if (m_fixedCols > cols) m_fixedCols = cols;
    if (m_editCol >= cols) m_editRow = m_editCol = -1;
    clampCurrent();
    if (reset)
        emit resetDone();
    else if (cols > old)
        emit colsInserted(old, cols - 1);
    else
        emit colsRemoved(cols, old - 1);
    emit selectionChanged();
}

void GridData::setFixedRows(int rows) {
    rows = std::max(rows, 0);
    if (rows == m_fixedRows) return;
    if (rows > rowCount()) setRowCount(rows);
    emit aboutToReset();
    m_fixedRows = rows;
    emit resetDone();
}

void GridData::setFixedCols(int cols) {
    cols = std::max(cols, 0);
    if (cols == m_fixedCols) return;
    if (cols > m_colCount) setColCount(cols);
    emit aboutToReset();
    m_fixedCols = cols;
    emit resetDone();
}

int GridData::insertRows(int pos, int count) {
    pos = std::clamp(pos, 0, rowCount());
    if (count <= 0) return pos;
    emit rowsAboutToBeInserted(pos, pos + count - 1);
    Row blank;
    blank.cells.resize(m_colCount);
    m_rows.insert(m_rows.begin() + pos, size_t(count), blank);
    if (pos < m_fixedRows) m_fixedRows += count;  // a row inserted among the fixed rows is fixed
    if (m_curRow >= pos) m_curRow += count;
    if (m_selRow >= pos) m_selRow += count;
    if (m_editRow >= pos) m_editRow += count;
    clampCurrent();
    emit rowsInserted(pos, pos + count - 1);
    return pos;
}

void GridData::removeRows(int pos, int count) {
    if (pos < 0 || pos >= rowCount() || count <= 0) return;
    count = std::min(count, rowCount() - pos);
    const int last = pos + count - 1;
    emit rowsAboutToBeRemoved(pos, last);
    m_rows.erase(m_rows.begin() + pos, m_rows.begin() + pos + count);
    if (pos < m_fixedRows) m_fixedRows -= std::min(count, m_fixedRows - pos);
    auto shift = [&](int& r) {
        if (r > last)
            r -= count;
        else if (r >= pos)
            r = std::min(pos, rowCount() - 1);
    };
    if (m_editRow >= pos && m_editRow <= last) m_editRow = m_editCol = -1;
    if (m_editRow > last) m_editRow -= count;
    shift(m_curRow);
    shift(m_selRow);
    clampCurrent();
    emit rowsRemoved(pos, last);
    emit selectionChanged();
}

void GridData::moveRows(int first, int count, int dest) {
    const int rows = rowCount();
    if (count <= 0 || first < m_fixedRows || first + count > rows || dest < m_fixedRows || dest > rows) return;
    if (dest >= first && dest <= first + count) return;  // inside the block or just after it: no move
    // Where each old row goes, so row indexes held here follow their rows.
    auto follow = [&](int r) {
        if (r < 0) return r;
        if (r >= first && r < first + count) return dest < first ? dest + (r - first) : dest - count + (r - first);
        if (dest < first && r >= dest && r < first) return r + count;
        if (dest > first && r >= first + count && r < dest) return r - count;
        return r;
    };
    emit aboutToReset();
    const auto b = m_rows.begin();
    if (dest < first)
        std::rotate(b + dest, b + first, b + first + count);
    else
        std::rotate(b + first, b + first + count, b + dest);
    m_curRow = follow(m_curRow);
    m_selRow = follow(m_selRow);
    m_editRow = follow(m_editRow);
    emit resetDone();
    emit outlineChanged();
    emit selectionChanged();
}

// ---- Cells -----------------------------------------------------------------

bool GridData::clampRange(const CellRange& in, CellRange& out) const {
    out = in.normalized();
    out.row1 = std::max(out.row1, 0);
    out.col1 = std::max(out.col1, 0);
    out.row2 = std::min(out.row2, rowCount() - 1);
    out.col2 = std::min(out.col2, m_colCount - 1);
    return out.row1 <= out.row2 && out.col1 <= out.col2;
}

template <typename F>
void GridData::forRange(const CellRange& range, F&& f) {
    CellRange r;
    if (!clampRange(range, r)) return;
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) f(m_rows[row].cells[col]);
    emitCells(r);
}

void GridData::emitCells(const CellRange& r) { emit cellsChanged(r.row1, r.col1, r.row2, r.col2); }

QString GridData::text(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c ? c->text : QString();
}

bool GridData::setText(int row, int col, const QString& text) {
    Cell* c = cellAt(row, col);
    if (!c || c->text == text) return false;
    c->text = text;
    emit cellsChanged(row, col, row, col);
    return true;
}

void GridData::setText(const CellRange& range, const QString& text) {
    CellRange r;
    if (!clampRange(range, r)) return;
    bool changed = false;
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
            Cell& c = m_rows[row].cells[col];
            if (c.text != text) {
                c.text = text;
                changed = true;
            }
        }
    if (changed) emitCells(r);
}

void GridData::setRowTexts(int row, int firstCol, const QStringList& texts) {
    if (row < 0 || row >= rowCount()) return;
    int lo = -1, hi = -1;
    for (int i = 0; i < texts.size(); ++i) {
        const int col = firstCol + i;
        if (col < 0 || col >= m_colCount) continue;
        Cell& c = m_rows[row].cells[col];
        if (c.text == texts[i]) continue;
        c.text = texts[i];
        if (lo < 0) lo = col;
        hi = col;
    }
    if (lo >= 0) emit cellsChanged(row, lo, row, hi);
}

QString GridData::displayText(int row, int col) const {
    const Cell* c = cellAt(row, col);
    if (!c) return {};
    if (row < m_fixedRows || c->text.isEmpty()) return c->text;
    bool on = false;
    if (m_cols[col].checkBox && yesno(c->text, &on)) return {};  // shown as the box
    const QString& fmt = m_cols[col].format;
    double value = 0;
    if (fmt.isEmpty() || !num::isNumeric(c->text, &value)) return c->text;
    return num::format(value, fmt);
}

CheckState GridData::check(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c ? c->check : CheckState::None;
}

void GridData::setCheck(const CellRange& range, CheckState state) {
    forRange(range, [&](Cell& c) { c.check = state; });
}

CheckState GridData::effectiveCheck(int row, int col) const {
    const Cell* c = cellAt(row, col);
    if (!c) return CheckState::None;
    if (c->check != CheckState::None) return c->check;
    if (row >= m_fixedRows && m_cols[col].checkBox) {
        bool on = false;
        return yesno(c->text, &on) && on ? CheckState::Ticked : CheckState::Cleared;
    }
    return CheckState::None;
}

QColor GridData::backColor(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c && (c->flags & kHasBack) ? QColor::fromRgba(c->back) : QColor();
}

void GridData::setBackColor(const CellRange& range, const QColor& color) {
    forRange(range, [&](Cell& c) {
        if (color.isValid()) {
            c.back = color.rgba();
            c.flags |= kHasBack;
        } else {
            c.flags &= ~kHasBack;
        }
    });
}

QColor GridData::foreColor(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c && (c->flags & kHasFore) ? QColor::fromRgba(c->fore) : QColor();
}

void GridData::setForeColor(const CellRange& range, const QColor& color) {
    forRange(range, [&](Cell& c) {
        if (color.isValid()) {
            c.fore = color.rgba();
            c.flags |= kHasFore;
        } else {
            c.flags &= ~kHasFore;
        }
    });
}

bool GridData::isBold(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c && (c->flags & kBold);
}

void GridData::setBold(const CellRange& range, bool bold) {
    forRange(range, [&](Cell& c) {
        if (bold)
            c.flags |= kBold;
        else
            c.flags &= ~kBold;
    });
}

bool GridData::isUnderlined(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c && (c->flags & kUnderline);
}

void GridData::setUnderlined(const CellRange& range, bool underlined) {
    forRange(range, [&](Cell& c) {
        if (underlined)
            c.flags |= kUnderline;
        else
            c.flags &= ~kUnderline;
    });
}

Qt::Alignment GridData::cellAlignment(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c ? Qt::Alignment(c->align) : Qt::Alignment();
}

void GridData::setCellAlignment(const CellRange& range, Qt::Alignment alignment) {
    forRange(range, [&](Cell& c) { c.align = quint16(alignment.toInt()); });
}

Qt::Alignment GridData::effectiveAlignment(int row, int col) const {
    Qt::Alignment a = cellAlignment(row, col);
    if (!a && row >= 0 && row < m_fixedRows) a = Qt::AlignCenter;
    if (!a && col >= 0 && col < m_colCount) a = m_cols[col].align;
    if (!(a & Qt::AlignHorizontal_Mask)) a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
    return a;
}

QImage GridData::picture(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c && c->extra ? c->extra->picture : QImage();
}

void GridData::setPicture(const CellRange& range, const QImage& picture) {
    forRange(range, [&](Cell& c) {
        auto e = std::make_shared<Extra>(c.extra ? *c.extra : Extra{});
        e->picture = picture;
        c.extra = std::move(e);
    });
}

QString GridData::cellToolTip(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c && c->extra ? c->extra->toolTip : QString();
}

void GridData::setCellToolTip(const CellRange& range, const QString& tip) {
    forRange(range, [&](Cell& c) {
        auto e = std::make_shared<Extra>(c.extra ? *c.extra : Extra{});
        e->toolTip = tip;
        c.extra = std::move(e);
    });
}

void GridData::setToolTip(const QString& tip) { m_toolTip = tip; }

void GridData::clearCells(const CellRange& range) {
    forRange(range, [&](Cell& c) { c = Cell{}; });
}

// ---- Columns and rows --------------------------------------------------------

bool GridData::isColHidden(int col) const { return col >= 0 && col < m_colCount && m_cols[col].hidden; }

void GridData::setColHidden(int col, bool hidden) {
    if (col < 0 || col >= m_colCount || m_cols[col].hidden == hidden) return;
    m_cols[col].hidden = hidden;
    emit columnLayoutChanged(col);
}

int GridData::colWidthTwips(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].widthTwips : -1;
}

void GridData::setColWidthTwips(int col, int twips) {
    if (col < 0 || col >= m_colCount) return;
    twips = std::max(twips, -1);
    if (m_cols[col].widthTwips == twips) return;
    m_cols[col].widthTwips = twips;
    emit columnLayoutChanged(col);
}

Qt::Alignment GridData::colAlignment(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].align : Qt::Alignment();
}

void GridData::setColAlignment(int col, Qt::Alignment alignment) {
    if (col < 0 || col >= m_colCount || m_cols[col].align == alignment) return;
    m_cols[col].align = alignment;
    emit columnLayoutChanged(col);
}

QString GridData::colFormat(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].format : QString();
}

void GridData::setColFormat(int col, const QString& format) {
    if (col < 0 || col >= m_colCount || m_cols[col].format == format) return;
    m_cols[col].format = format;
    emit columnLayoutChanged(col);
}

bool GridData::isCheckBoxCol(int col) const { return col >= 0 && col < m_colCount && m_cols[col].checkBox; }

void GridData::setCheckBoxCol(int col, bool on) {
    if (col < 0 || col >= m_colCount || m_cols[col].checkBox == on) return;
    m_cols[col].checkBox = on;
    emit columnLayoutChanged(col);
}

QString GridData::colComboList(int col) const {
    return col >= 0 && col < m_colCount ? m_cols[col].comboList : QString();
}

void GridData::setColComboList(int col, const QString& list) {
    if (col < 0 || col >= m_colCount || m_cols[col].comboList == list) return;
    m_cols[col].comboList = list;
    emit editSettingsChanged();
}

bool GridData::colMerge(int col) const { return col >= 0 && col < m_colCount && m_cols[col].merge; }

void GridData::setColMerge(int col, bool on) {
    if (col < 0 || col >= m_colCount || m_cols[col].merge == on) return;
    m_cols[col].merge = on;
    emit mergesChanged();
}

void GridData::autoSizeColumns(int firstCol, int lastCol) {
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, m_colCount - 1);
    if (firstCol <= lastCol) emit autoSizeRequested(firstCol, lastCol);
}

void GridData::fillColumn(int col, int marginTwips) {
    if (col >= 0 && col < m_colCount) emit fillColumnRequested(col, marginTwips);
}

bool GridData::isRowHidden(int row) const { return row >= 0 && row < rowCount() && m_rows[row].hidden; }

void GridData::setRowHidden(int row, bool hidden) {
    if (row < 0 || row >= rowCount() || m_rows[row].hidden == hidden) return;
    m_rows[row].hidden = hidden;
    emit rowLayoutChanged(row);
}

int GridData::rowHeightTwips(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[row].heightTwips : -1;
}

void GridData::setRowHeightTwips(int row, int twips) {
    if (row < 0 || row >= rowCount()) return;
    twips = std::max(twips, -1);
    if (m_rows[row].heightTwips == twips) return;
    m_rows[row].heightTwips = twips;
    emit rowLayoutChanged(row);
}

void GridData::setDefaultRowHeightTwips(int twips) {
    twips = std::max(twips, -1);
    if (twips == m_defaultRowHeight) return;
    m_defaultRowHeight = twips;
    emit defaultRowHeightChanged();
}

bool GridData::rowMerge(int row) const { return row >= 0 && row < rowCount() && m_rows[row].merge; }

void GridData::setRowMerge(int row, bool on) {
    if (row < 0 || row >= rowCount() || m_rows[row].merge == on) return;
    m_rows[row].merge = on;
    emit mergesChanged();
}

QList<CellRange> GridData::mergedRanges() const {
    QList<CellRange> out;
    const int rows = m_fixedRows;
    if (rows == 0 || m_colCount == 0) return out;
    std::vector<char> covered(size_t(rows) * size_t(m_colCount), 0);
    auto cov = [&](int r, int c) -> char& { return covered[size_t(r) * size_t(m_colCount) + size_t(c)]; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_colCount; ++c) {
            if (cov(r, c)) continue;
            const QString& t = m_rows[r].cells[c].text;
            if (t.isEmpty()) continue;
            int c2 = c;
            if (m_rows[r].merge)
                while (c2 + 1 < m_colCount && !cov(r, c2 + 1) && m_rows[r].cells[c2 + 1].text == t) ++c2;
            // Grow downwards while every column of the run merges and the
            // cells below hold the same text.
            int r2 = r;
            for (;;) {
                const int next = r2 + 1;
                if (next >= rows) break;
                bool ok = true;
                for (int k = c; k <= c2 && ok; ++k)
                    ok = m_cols[k].merge && !cov(next, k) && m_rows[next].cells[k].text == t;
                if (!ok) break;
                r2 = next;
            }
            for (int rr = r; rr <= r2; ++rr)
                for (int k = c; k <= c2; ++k) cov(rr, k) = 1;
            if (r2 > r || c2 > c) out.append({r, c, r2, c2});
            c = c2;
        }
    }
    return out;
}

void GridData::applyFormatString(const QString& format) {
    const QStringList segments = format.split(QLatin1Char('|'));
    if (segments.size() > m_colCount) setColCount(int(segments.size()));
    if (rowCount() == 0) setRowCount(1);
    for (int i = 0; i < segments.size(); ++i) {
        QString seg = segments[i];
        Qt::Alignment align;
        if (!seg.isEmpty()) {
            const QChar mark = seg.front();
            if (mark == QLatin1Char('<')) align = Qt::AlignLeft;
            if (mark == QLatin1Char('^')) align = Qt::AlignHCenter;
            if (mark == QLatin1Char('>')) align = Qt::AlignRight;
            if (align) seg.remove(0, 1);
        }
        if (align) setColAlignment(i, align);
        setText(0, i, seg.trimmed());
        if (!seg.isEmpty()) setColWidthTwips(i, displayUnits(seg) * kCharTwips + kPaddingTwips);
    }
}

// ---- Bulk rebuild --------------------------------------------------------------

GridData::Rebuild::Rebuild(GridData& grid) : m_grid(grid) {
    emit m_grid.aboutToReset();
    m_wasBlocked = m_grid.blockSignals(true);
}

GridData::Rebuild::~Rebuild() {
    m_grid.blockSignals(m_wasBlocked);
    emit m_grid.resetDone();
}

// ---- Outline -----------------------------------------------------------------

bool GridData::isNode(int row) const { return row >= m_fixedRows && row < rowCount() && m_rows[row].node; }

int GridData::outlineLevel(int row) const { return row >= 0 && row < rowCount() ? m_rows[row].level : 0; }

void GridData::setNode(int row, bool node, int level) {
    if (row < 0 || row >= rowCount()) return;
    level = std::max(level, 0);
    Row& r = m_rows[row];
    if (r.node == node && r.level == level) return;
    r.node = node;
    r.level = level;
    if (!node) r.collapsed = false;
    emit outlineChanged();
}

void GridData::setOutlineLevel(int row, int level) {
    if (row < 0 || row >= rowCount()) return;
    level = std::max(level, 0);
    if (m_rows[row].level == level) return;
    m_rows[row].level = level;
    emit outlineChanged();
}

void GridData::setOutlineBar(bool on) {
    if (m_outlineBar == on) return;
    m_outlineBar = on;
    emit outlineChanged();
}

void GridData::setOutlineCol(int col) {
    col = std::max(col, 0);
    if (m_outlineCol == col) return;
    m_outlineCol = col;
    emit outlineChanged();
}

int GridData::nodeOf(int row) const {
    if (row < m_fixedRows || row >= rowCount()) return -1;
    for (int r = row; r >= m_fixedRows; --r)
        if (m_rows[r].node) return r;
    return -1;
}

int GridData::subtreeEnd(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level;
    const int rows = rowCount();
    for (int r = n + 1; r < rows; ++r)
        if (m_rows[r].node && m_rows[r].level <= level) return r - 1;
    return rows - 1;
}

int GridData::parentNode(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level;
    for (int r = n - 1; r >= m_fixedRows; --r)
        if (m_rows[r].node && m_rows[r].level < level) return r;
    return -1;
}

QList<int> GridData::childNodes(int row) const {
    QList<int> out;
    const int n = nodeOf(row);
    if (n < 0) return out;
    const int end = subtreeEnd(n);
    for (int r = n + 1; r <= end;) {
        if (m_rows[r].node) {
            out.append(r);
            r = subtreeEnd(r) + 1;
        } else {
            ++r;
        }
    }
    return out;
}

bool GridData::canCollapse(int row) const {
    const int n = nodeOf(row);
    return n >= 0 && subtreeEnd(n) > n;
}

int GridData::firstChild(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int end = subtreeEnd(n);
    for (int r = n + 1; r <= end; ++r)
        if (m_rows[r].node) return r;
    return -1;
}

int GridData::lastChild(int row) const {
    const QList<int> children = childNodes(row);
    return children.isEmpty() ? -1 : children.last();
}

int GridData::nextSibling(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int next = subtreeEnd(n) + 1;
    if (next >= rowCount() || !m_rows[next].node) return -1;
    const int parent = parentNode(n);
    const int parentLevel = parent < 0 ? -1 : m_rows[parent].level;
    return m_rows[next].level > parentLevel ? next : -1;
}

int GridData::previousSibling(int row) const {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int parent = parentNode(n);
    int r = parent < 0 ? nodeOf(m_fixedRows) : firstChild(parent);
    if (parent < 0 && r < 0) {
        for (r = m_fixedRows; r < rowCount() && !m_rows[r].node; ++r) {
        }
    }
    int prev = -1;
    while (r >= 0 && r < n) {
        prev = r;
        r = subtreeEnd(r) + 1;
        while (r < n && !m_rows[r].node) ++r;
    }
    return r == n ? prev : -1;
}

int GridData::addNextSibling(int row) {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level;
    const int pos = insertRows(subtreeEnd(n) + 1, 1);
    setNode(pos, true, level);
    return pos;
}

int GridData::addLastChild(int row) {
    const int n = nodeOf(row);
    if (n < 0) return -1;
    const int level = m_rows[n].level + 1;
    const int pos = insertRows(subtreeEnd(n) + 1, 1);
    setNode(pos, true, level);
    return pos;
}

bool GridData::isCollapsed(int row) const { return isNode(row) && m_rows[row].collapsed; }

void GridData::setCollapsed(int row, bool collapsed) {
    if (!isNode(row) || m_rows[row].collapsed == collapsed) return;
    m_rows[row].collapsed = collapsed;
    emit outlineChanged();
}

void GridData::foldToLevel(int level) {
    bool changed = false;
    for (int r = m_fixedRows; r < rowCount(); ++r) {
        Row& row = m_rows[r];
        if (!row.node) continue;
        const bool c = row.level > level;
        if (row.collapsed != c) {
            row.collapsed = c;
            changed = true;
        }
    }
    if (changed) emit outlineChanged();
}

void GridData::expandAll() { foldToLevel(std::numeric_limits<int>::max()); }

void GridData::showRow(int row) {
    if (row < m_fixedRows || row >= rowCount()) return;
    bool changed = false;
    for (int a = m_rows[row].node ? parentNode(row) : nodeOf(row); a >= 0; a = parentNode(a)) {
        if (m_rows[a].collapsed) {
            m_rows[a].collapsed = false;
            changed = true;
        }
    }
    if (changed) emit outlineChanged();
}

bool GridData::isHiddenByOutline(int row) const {
    if (row < m_fixedRows || row >= rowCount()) return false;
    for (int a = m_rows[row].node ? parentNode(row) : nodeOf(row); a >= 0; a = parentNode(a))
        if (m_rows[a].collapsed) return true;
    return false;
}

QVector<bool> GridData::outlineHiddenRows() const {
    QVector<bool> hidden(rowCount(), false);
    // Open nodes above the row, with how many of them are collapsed.
    struct Open {
        int level;
        bool collapsed;
    };
    std::vector<Open> stack;
    int collapsedOpen = 0;
    for (int r = m_fixedRows; r < rowCount(); ++r) {
        const Row& row = m_rows[r];
        if (row.node) {
            while (!stack.empty() && stack.back().level >= row.level) {
                if (stack.back().collapsed) --collapsedOpen;
                stack.pop_back();
            }
            hidden[r] = collapsedOpen > 0;
            stack.push_back({row.level, row.collapsed});
            if (row.collapsed) ++collapsedOpen;
        } else {
            hidden[r] = collapsedOpen > 0;
        }
    }
    return hidden;
}

// ---- Find, sum, clipboard ------------------------------------------------------

int GridData::findRow(const QString& text, int startRow, int col, Qt::CaseSensitivity cs) const {
    if (col < 0 || col >= m_colCount) return -1;
    for (int r = std::max(startRow, 0); r < rowCount(); ++r)
        if (m_rows[r].cells[col].text.compare(text, cs) == 0) return r;
    return -1;
}

double GridData::sum(const CellRange& range) const {
    CellRange r;
    if (!clampRange(range, r)) return 0;
    double total = 0;
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
            double v = 0;
            if (num::isNumeric(m_rows[row].cells[col].text, &v)) total += v;
        }
    return total;
}

QString GridData::clipText(const CellRange& range) const {
    CellRange r;
    if (!clampRange(range, r)) return {};
    QStringList lines;
    for (int row = r.row1; row <= r.row2; ++row) {
        QStringList cells;
        for (int col = r.col1; col <= r.col2; ++col) cells << m_rows[row].cells[col].text;
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void GridData::setClipText(const CellRange& range, const QString& text) {
    const CellRange n = range.normalized();
    if (!isValidCell(n.row1, n.col1)) return;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    const bool single = n.row1 == n.row2 && n.col1 == n.col2;
    const int lastRow = single ? rowCount() - 1 : std::min(n.row2, rowCount() - 1);
    const int lastCol = single ? m_colCount - 1 : std::min(n.col2, m_colCount - 1);
    int hiRow = -1, hiCol = -1;
    for (int i = 0; i < lines.size() && n.row1 + i <= lastRow; ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size() && n.col1 + j <= lastCol; ++j) {
            Cell& c = m_rows[n.row1 + i].cells[n.col1 + j];
            if (c.text == cells[j]) continue;
            c.text = cells[j];
            hiRow = std::max(hiRow, n.row1 + i);
            hiCol = std::max(hiCol, n.col1 + j);
        }
    }
    if (hiRow >= 0) emit cellsChanged(n.row1, n.col1, hiRow, hiCol);
}

// ---- Editing -------------------------------------------------------------------

void GridData::setComboList(const QString& list) {
    if (m_comboList == list) return;
    m_comboList = list;
    emit editSettingsChanged();
}

ComboList GridData::comboListAt(int row, int col) const {
    if (!isValidCell(row, col)) return {};
    return ComboList::parse(m_comboList.isEmpty() ? m_cols[col].comboList : m_comboList);
}

bool GridData::canEdit(int row, int col) const {
    return m_editable && isValidCell(row, col) && !isFixed(row, col);
}

void GridData::setCurrentCell(int row, int col) {
    if (!isValidCell(row, col)) return;
    const int oldRow = m_curRow, oldCol = m_curCol;
    const bool selectionMoves = m_selRow != row || m_selCol != col;
    m_curRow = m_selRow = row;
    m_curCol = m_selCol = col;
    if (oldRow != row || oldCol != col || selectionMoves) emit selectionChanged();
    if (oldRow != row || oldCol != col) emit currentCellChanged(row, col, oldRow, oldCol);
}

void GridData::setSelectionEnd(int row, int col) {
    if (!isValidCell(row, col) || (m_selRow == row && m_selCol == col)) return;
    m_selRow = row;
    m_selCol = col;
    emit selectionChanged();
}

bool GridData::beginEdit(int row, int col) {
    if (!canEdit(row, col)) return false;
    bool cancel = false;
    emit beforeEdit(row, col, cancel);
    if (cancel) return false;
    m_editRow = row;
    m_editCol = col;
    m_editOldText = text(row, col);
    return true;
}

void GridData::pickComboEntry(int index) {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const ComboList list = comboListAt(row, col);
    if (index < 0 || index >= list.items.size()) return;
    setText(row, col, list.cellText(index));
    emit comboPicked(row, col, index, list.items[index]);
}

void GridData::commitEdit(const QString& newText) {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const QString old = m_editOldText;
    m_editRow = m_editCol = -1;
    m_editOldText.clear();
    setText(row, col, newText);
    emit afterEdit(row, col, old);
}

void GridData::commitCheck(CheckState state) {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const QString old = m_editOldText;
    m_editRow = m_editCol = -1;
    m_editOldText.clear();
    setCheck(CellRange::cell(row, col), state);
    // A yes/no text follows its box.
    bool on = false;
    if (row >= m_fixedRows && m_cols[col].checkBox && yesno(old, &on)) {
        const bool word = !num::isNumeric(old);
        const bool ticked = state == CheckState::Ticked;
        setText(row, col, word ? (ticked ? QStringLiteral("True") : QStringLiteral("False"))
                               : (ticked ? QStringLiteral("-1") : QStringLiteral("0")));
    }
    emit afterEdit(row, col, old);
}

void GridData::cancelEdit() {
    if (!isEditing()) return;
    const int row = m_editRow, col = m_editCol;
    const QString old = m_editOldText;
    m_editRow = m_editCol = -1;
    m_editOldText.clear();
    setText(row, col, old);  // undoes a pick made during the edit
}

bool GridData::editCell(int row, int col, const QString& newText) {
    if (!isValidCell(row, col)) return false;
    setCurrentCell(row, col);
    if (!beginEdit(row, col)) return false;
    commitEdit(newText);
    return true;
}

bool GridData::pickCell(int row, int col, int comboIndex) {
    if (!isValidCell(row, col)) return false;
    const ComboList list = comboListAt(row, col);
    if (comboIndex < 0 || comboIndex >= list.items.size()) return false;
    setCurrentCell(row, col);
    if (!beginEdit(row, col)) return false;
    pickComboEntry(comboIndex);
    commitEdit(text(row, col));
    return true;
}

bool GridData::toggleCheck(int row, int col) {
    const CheckState state = effectiveCheck(row, col);
    if (state == CheckState::None) return false;
    setCurrentCell(row, col);
    if (!beginEdit(row, col)) return false;
    commitCheck(state == CheckState::Ticked ? CheckState::Cleared : CheckState::Ticked);
    return true;
}

void GridData::startEdit(int row, int col) {
    if (!canEdit(row, col)) return;
    setCurrentCell(row, col);
    emit editRequested(row, col);
}

bool GridData::userKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    bool handled = false;
    emit keyDown(key, modifiers, handled);
    return handled;
}

bool GridData::userKeyInEditor(int key) {
    bool handled = false;
    const int row = isEditing() ? m_editRow : m_curRow;
    const int col = isEditing() ? m_editCol : m_curCol;
    emit keyInEditor(row, col, key, handled);
    return handled;
}

void GridData::userDoubleClick(int row, int col) { emit doubleClicked(row, col); }

void GridData::userMouseUp(int row, int col, Qt::MouseButton button) { emit mouseUp(row, col, button); }

void GridData::userCellButton(int row, int col) {
    if (isValidCell(row, col)) emit cellButtonClicked(row, col);
}

void GridData::userResizeColumn(int col, int twips) {
    if (col < 0 || col >= m_colCount) return;
    setColWidthTwips(col, twips);
    emit columnResized(col);
}

// ---- Whole-grid copy --------------------------------------------------------------

GridData::Content GridData::content() const {
    Content c;
    c.cols = m_colCount;
    c.fixedRows = m_fixedRows;
    c.fixedCols = m_fixedCols;
    c.outlineBar = m_outlineBar;
    c.outlineCol = m_outlineCol;
    c.columns.reserve(m_colCount);
    for (const Column& col : m_cols) c.columns.append({col.widthTwips, col.hidden});
    c.rows.reserve(rowCount());
    for (const Row& row : m_rows) {
        Content::Row out;
        out.cells.reserve(int(row.cells.size()));
        for (const Cell& cell : row.cells) out.cells.append(cell.text);
        out.node = row.node;
        out.level = row.level;
        out.hidden = row.hidden;
        c.rows.append(std::move(out));
    }
    return c;
}

void GridData::setContent(const Content& content, bool keepColumns) {
    emit aboutToReset();
    const int cols = std::max(content.cols, keepColumns ? m_colCount : 0);
    m_colCount = cols;
    m_cols.resize(cols);
    for (int c = 0; c < content.columns.size() && c < cols; ++c) {
        m_cols[c].widthTwips = content.columns[c].widthTwips;
        m_cols[c].hidden = content.columns[c].hidden;
    }
    m_rows.clear();
    m_rows.resize(content.rows.size());
    for (int r = 0; r < content.rows.size(); ++r) {
        const Content::Row& in = content.rows[r];
        Row& row = m_rows[r];
        row.cells.resize(cols);
        for (int c = 0; c < in.cells.size() && c < cols; ++c) row.cells[c].text = in.cells[c];
        row.node = in.node;
        row.level = std::max(in.level, 0);
        row.hidden = in.hidden;
    }
    m_fixedRows = std::clamp(content.fixedRows, 0, rowCount());
    m_fixedCols = std::clamp(content.fixedCols, 0, cols);
    m_outlineBar = content.outlineBar;
    m_outlineCol = std::max(content.outlineCol, 0);
    m_editRow = m_editCol = -1;
    m_curRow = m_curCol = m_selRow = m_selCol = -1;
    clampCurrent();
    emit resetDone();
    emit outlineChanged();
    emit selectionChanged();
}

void GridData::copyFrom(const GridData& other, bool keepColumns) {
    if (&other == this) return;
    setContent(other.content(), keepColumns);
}

QString columnwidths(const GridData& g) {
    QString t;
    for (int c = 0; c < g.colCount(); ++c) t += QString::number(g.colWidthTwips(c)) + QLatin1Char('\\');
    return t;
}

void restorecolumnwidths(GridData& g, const QString& widths) {
    if (widths.isEmpty()) return;
    const QStringList parts = widths.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (int c = 0; c < parts.size() && c < g.colCount(); ++c) {
        bool ok = false;
        const int w = parts[c].toInt(&ok);
        if (ok) g.setColWidthTwips(c, w);
    }
}

}  // namespace gj::grid
