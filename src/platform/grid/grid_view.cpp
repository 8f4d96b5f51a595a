#include "platform/grid/grid_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "platform/grid/grid_item_model.h"
#include "platform/grid/grid_view_delegate.h"

namespace gj::grid {

namespace {
constexpr int kDefaultRowPixels = 20;
constexpr int kBorderGrip = 3;

// An overlay over the frozen rows or columns: it follows the main view's
// scroll bars only, never scrolling itself to the current cell.
class FrozenView : public QTableView {
public:
    using QTableView::QTableView;
    void scrollTo(const QModelIndex&, ScrollHint) override {}
};
}  // namespace

GridView::GridView(GridData* grid, QWidget* parent) : QTableView(parent), m_grid(grid) {
    m_model = new GridItemModel(grid, this);
    setModel(m_model);
    m_delegate = new GridViewDelegate(grid, this);
    setItemDelegate(m_delegate);
    // Queued: the column grows after the paint that found the cut.
    connect(m_delegate, &GridViewDelegate::cutOff, this, [this](int col, int width) {
        // A figure or code of `col` was cut off: the column grows to `width`.
        QVector<int>& widths = m_delegate->tokenWidths;
        if (!m_grid || col < 0 || col >= m_grid->colCount() || width <= widths.value(col)) return;
        if (widths.size() < m_grid->colCount()) widths.resize(m_grid->colCount());
        widths[col] = width;
        applyColumn(col);
        updateOverlays();
    },
            Qt::QueuedConnection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kDefaultRowPixels);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(ContiguousSelection);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setWordWrap(false);

    m_top = makeOverlay();
    m_left = makeOverlay();
    m_corner = makeOverlay();
    m_corner->raise();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_top->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_left->verticalScrollBar(),
            &QScrollBar::setValue);
    // An overlay lays its rows out later than the main view may scroll to
    // them: a row added at the foot of a sheet scrolled to its end is
    // scrolled to before the overlay's range has room for it, and the
    // value it was given was cut to its old end. Once its range follows,
    // it takes the main view's value again, so the frozen columns stay on
    // their rows.
    connect(m_left->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { m_left->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
    connect(m_top->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { m_top->horizontalScrollBar()->setValue(horizontalScrollBar()->value()); });

    connect(grid, &GridData::resetDone, this, [this] {
        m_delegate->tokenWidths.clear();
        applyAll();
    });
    connect(grid, &GridData::rowsInserted, this, [this](int first, int last) {
        m_rowHidden.insert(first, last - first + 1, false);
        for (int r = first; r <= last; ++r) applyRow(r);
        applyRows();
    });
    connect(grid, &GridData::rowsRemoved, this, [this](int first, int last) {
        m_rowHidden.remove(first, std::min(last - first + 1, int(m_rowHidden.size()) - first));
        applyRows();
        applySpans();
    });
    connect(grid, &GridData::colsInserted, this, [this] {
        m_delegate->tokenWidths.clear();
        applyColumns();
        applySpans();
    });
    connect(grid, &GridData::colsRemoved, this, [this] {
        m_delegate->tokenWidths.clear();
        applyColumns();
        applySpans();
    });
    connect(grid, &GridData::cellsChanged, this, [this](int r1, int c1, int r2, int c2) {
        if (std::min(r1, r2) >= m_grid->fixedRows()) return;
        applySpans();
        // A header text changed: its column may need more room.
        for (int c = std::max(0, std::min(c1, c2)); c <= std::max(c1, c2) && c < m_grid->colCount(); ++c)
            applyColumn(c);
        updateOverlays();
    });
    connect(grid, &GridData::columnLayoutChanged, this, [this](int col) {
        applyColumn(col);
        updateOverlays();
    });
    connect(grid, &GridData::rowLayoutChanged, this, [this](int row) {
        applyRow(row);
        applyRows();
    });
    connect(grid, &GridData::defaultRowHeightChanged, this, [this] {
        const int twips = m_grid->defaultRowHeightTwips();
        const int px = twips >= 0 ? twipsToPixels(twips) : kDefaultRowPixels;
        for (QTableView* v : allViews()) v->verticalHeader()->setDefaultSectionSize(px);
        for (int r = 0; r < m_grid->rowCount(); ++r)
            if (m_grid->rowHeightTwips(r) >= 0) applyRow(r);
        updateOverlays();
    });
    connect(grid, &GridData::mergesChanged, this, &GridView::applySpans);
    connect(grid, &GridData::outlineChanged, this, &GridView::applyOutline);
    connect(grid, &GridData::selectionChanged, this, &GridView::applySelectionFromGrid);
    connect(grid, &GridData::editSettingsChanged, viewport(), qOverload<>(&QWidget::update));
    // Queued: a handler may ask for an edit while the view is still closing
    // the previous editor (a pick restarting the edit of its cell).
    connect(
        grid, &GridData::editRequested, this,
        [this](int row, int col) {
            const QModelIndex idx = cellIndex(row, col);
            if (!idx.isValid()) return;
            applySelectionFromGrid();
            edit(idx);
        },
        Qt::QueuedConnection);
    connect(grid, &GridData::autoSizeRequested, this, &GridView::autoSize);
    connect(grid, &GridData::fillColumnRequested, this, &GridView::fillColumn);
    applyAll();
}

GridView::~GridView() = default;

QTableView* GridView::makeOverlay() {
    auto* v = new FrozenView(this);
    v->setModel(m_model);
    v->setAutoScroll(false);
    v->setSelectionModel(selectionModel());
    auto* delegate = new GridViewDelegate(m_grid, v);
    v->setItemDelegate(delegate);
    // Its cut figures are the main view's (the same columns).
    connect(delegate, &GridViewDelegate::cutOff, m_delegate, &GridViewDelegate::cutOff);
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->verticalHeader()->setMinimumSectionSize(1);
    v->horizontalHeader()->setMinimumSectionSize(1);
    v->verticalHeader()->setDefaultSectionSize(kDefaultRowPixels);
    v->setFrameShape(QFrame::NoFrame);
    v->setFocusPolicy(Qt::NoFocus);
    v->setEditTriggers(NoEditTriggers);
    v->setSelectionMode(ContiguousSelection);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setHorizontalScrollMode(ScrollPerPixel);
    v->setVerticalScrollMode(ScrollPerPixel);
    v->setWordWrap(false);
    v->viewport()->setMouseTracking(true);
    v->viewport()->installEventFilter(this);
    v->hide();
    return v;
}

QList<QTableView*> GridView::allViews() const {
    return {const_cast<GridView*>(this), m_top, m_left, m_corner};
}

QModelIndex GridView::cellIndex(int row, int col) const { return m_model->index(row, col); }

QRect GridView::outlineBoxRect(int row, int col) const {
    const QModelIndex idx = cellIndex(row, col);
    return idx.isValid() ? m_delegate->outlineBoxRect(idx, visualRect(idx)) : QRect();
}

QRect GridView::cellButtonRect(int row, int col) const {
    const QModelIndex idx = cellIndex(row, col);
    return idx.isValid() ? m_delegate->cellButtonRect(idx, visualRect(idx)) : QRect();
}

int GridView::frozenHeight() const {
    int h = 0;
    const int fixed = m_grid ? std::min(m_grid->fixedRows(), m_model->rowCount()) : 0;
    for (int r = 0; r < fixed; ++r) h += rowHeight(r);
    return h;
}

int GridView::frozenWidth() const {
    int w = 0;
    const int fixed = m_grid ? std::min(m_grid->fixedCols(), m_model->columnCount()) : 0;
    for (int c = 0; c < fixed; ++c) w += columnWidth(c);
    return w;
}

// ---- Applying the data to the views ---------------------------------------------

void GridView::applyAll() {
    if (!m_grid) return;
    const int twips = m_grid->defaultRowHeightTwips();
    const int px = twips >= 0 ? twipsToPixels(twips) : kDefaultRowPixels;
    for (QTableView* v : allViews()) v->verticalHeader()->setDefaultSectionSize(px);
    applyColumns();
    // A reset forgets hidden rows: tell every view every row again.
    m_rowHidden.fill(false, m_grid->rowCount());
    const QVector<bool> outline = m_grid->outlineHiddenRows();
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->rowHeightTwips(r) >= 0) applyRow(r);
        const bool hidden = m_grid->isRowHidden(r) || outline[r];
        m_rowHidden[r] = hidden;
        setRowHidden(r, hidden);
        m_left->setRowHidden(r, hidden);
        if (r < m_grid->fixedRows()) {
            m_top->setRowHidden(r, hidden);
            m_corner->setRowHidden(r, hidden);
        }
    }
    applySpans();
    // The scroll range follows the rows now, so the current cell the
    // selection brings into view can be scrolled to.
    executeDelayedItemsLayout();
    applySelectionFromGrid();
    updateOverlays();
}

void GridView::applyColumns() {
    if (!m_grid) return;
    for (int c = 0; c < m_grid->colCount(); ++c) applyColumn(c);
    updateOverlays();
}

int GridView::headerTextWidth(int col) const {
    // The cells of the column's header rows that stand alone (a caption
    // merged over several columns has their room together).
    const QList<CellRange> merged = m_grid->mergedRanges();
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    int width = 0;
    for (int r = 0; r < m_grid->fixedRows(); ++r) {
        const QString text = m_grid->text(r, col);
        if (text.isEmpty() || m_grid->isRowHidden(r)) continue;
        bool shared = false;
        for (const CellRange& m : merged)
            if (m.col1 != m.col2 && m.row1 <= r && r <= m.row2 && m.col1 <= col && col <= m.col2) shared = true;
        if (shared) continue;
        const QVariant f = m_model->index(r, col).data(Qt::FontRole);
        const QFontMetrics metrics(f.isValid() ? f.value<QFont>() : font());
        for (const QString& line : text.split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line) + margin);
    }
    return width;
}

void GridView::applyColumn(int col) {
    if (!m_grid || col < 0 || col >= m_grid->colCount()) return;
    const int twips = m_grid->colWidthTwips(col);
    // A column is never narrower than its header's text: a caption is read
    // whole, not cut off.
    // Nor narrower than its widest figure or code shown so far.
    const int header = m_grid->isColHidden(col) ? 0 : std::max(headerTextWidth(col), m_delegate->tokenWidths.value(col));
    for (QTableView* v : allViews()) {
        const int px = twips >= 0 ? twipsToPixels(twips) : v->horizontalHeader()->defaultSectionSize();
        v->horizontalHeader()->resizeSection(col, std::max(px, header));
        v->setColumnHidden(col, m_grid->isColHidden(col));
    }
}

void GridView::applyRow(int row) {
    if (!m_grid || row < 0 || row >= m_grid->rowCount()) return;
    const int twips =
        m_grid->rowHeightTwips(row) >= 0 ? m_grid->rowHeightTwips(row) : m_grid->defaultRowHeightTwips();
    const int px = twips >= 0 ? twipsToPixels(twips) : kDefaultRowPixels;
    const bool fixed = row < m_grid->fixedRows();
    for (QTableView* v : allViews())
        if (fixed || v == this || v == m_left) v->verticalHeader()->resizeSection(row, px);
}

void GridView::applyRows() {
    if (!m_grid) return;
    const int n = m_grid->rowCount();
    m_rowHidden.resize(n);
    const QVector<bool> outline = m_grid->outlineHiddenRows();
    const int fixed = m_grid->fixedRows();
    for (int r = 0; r < n; ++r) {
        const bool hidden = m_grid->isRowHidden(r) || outline[r];
        if (hidden == m_rowHidden[r]) continue;
        m_rowHidden[r] = hidden;
        setRowHidden(r, hidden);
        m_left->setRowHidden(r, hidden);
        if (r < fixed) {
            m_top->setRowHidden(r, hidden);
            m_corner->setRowHidden(r, hidden);
        }
    }
    updateOverlays();
}

void GridView::applyOutline() {
    applyRows();
    viewport()->update();
    m_left->viewport()->update();
}

void GridView::applySpans() {
    if (!m_grid) return;
    const QList<CellRange> merged = m_grid->mergedRanges();
    for (QTableView* v : allViews()) {
        v->clearSpans();
        for (const CellRange& r : merged) v->setSpan(r.row1, r.col1, r.rowCount(), r.colCount());
    }
}

void GridView::applySelectionFromGrid() {
    if (!m_grid || m_syncing) return;
    const QModelIndex current = cellIndex(m_grid->currentRow(), m_grid->currentCol());
    if (!current.isValid()) return;
    m_syncing = true;
    const CellRange sel = m_grid->selection().normalized();
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(cellIndex(sel.row1, sel.col1), cellIndex(sel.row2, sel.col2)),
                             QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    viewport()->update();
}

void GridView::updateOverlays() {
    if (!m_grid) return;
    const int fh = frozenHeight();
    const int fw = frozenWidth();
    const QRect vp = viewport()->geometry();
    m_top->setGeometry(vp.x(), vp.y(), vp.width(), std::min(fh, vp.height()));
    m_left->setGeometry(vp.x(), vp.y(), std::min(fw, vp.width()), vp.height());
    m_corner->setGeometry(vp.x(), vp.y(), std::min(fw, vp.width()), std::min(fh, vp.height()));
    m_top->setVisible(fh > 0);
    m_left->setVisible(fw > 0);
    m_corner->setVisible(fh > 0 && fw > 0);
    m_top->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_left->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void GridView::autoSize(int firstCol, int lastCol) {
    if (!m_grid) return;
    for (int c = firstCol; c <= lastCol && c < m_grid->colCount(); ++c) {
        if (m_grid->isColHidden(c)) continue;
        resizeColumnToContents(c);
        m_grid->setColWidthTwips(c, pixelsToTwips(columnWidth(c)));
        applyColumn(c);
    }
    updateOverlays();
}

void GridView::fillColumn(int col, int marginTwips) {
    if (!m_grid || col < 0 || col >= m_grid->colCount() || m_grid->isColHidden(col)) return;
    int left = 0;
    for (int c = 0; c < col; ++c)
        if (!isColumnHidden(c)) left += columnWidth(c);
    const int room = viewport()->width() - left - twipsToPixels(marginTwips);
    if (room <= columnWidth(col)) return;
    m_grid->setColWidthTwips(col, pixelsToTwips(room));
    applyColumn(col);
    updateOverlays();
}

// ---- Geometry and scrolling ----------------------------------------------------------

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The current row, shown before the grid grew shorter (a splitter
    // dragged, a pane below it opened), stays shown: the rows scroll up
    // under it instead of hiding it below the grid's new foot.
    const int height = viewport()->height();
    const int row = currentIndex().row();
    if (m_grid && height < m_viewportHeight && row >= m_grid->fixedRows() && !isRowHidden(row)) {
        const int top = rowViewportPosition(row), bottom = top + rowHeight(row);
        if (top >= frozenHeight() && top < m_viewportHeight && bottom > height)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + std::min(bottom - height, top - frozenHeight()));
    }
    m_viewportHeight = height;
    updateOverlays();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    if (m_top) updateOverlays();
}

void GridView::scrollTo(const QModelIndex& requested, ScrollHint hint) {
    // A cell of a hidden column brings its row into view, the columns left
    // as they are (the first column shown past the frozen ones stands in).
    QModelIndex index = requested;
    if (index.isValid() && isColumnHidden(index.column())) {
        const int shown = columnAt(frozenWidth());
        index = shown >= 0 ? index.sibling(index.row(), shown) : QModelIndex();
    }
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || !m_grid) return;
    // Keep the cell out from under the frozen rows and columns.
    const QRect r = visualRect(index);
    const int fh = frozenHeight(), fw = frozenWidth();
    if (index.row() >= m_grid->fixedRows() && r.top() < fh)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (fh - r.top()));
    if (index.column() >= m_grid->fixedCols() && r.left() < fw)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (fw - r.left()));
}

// ---- Current cell and selection --------------------------------------------------------

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!m_syncing && m_grid && current.isValid()) {
        m_syncing = true;
        m_grid->setCurrentCell(current.row(), current.column());
        m_syncing = false;
    }
    viewport()->update();  // the cell button moves with the current cell
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (m_syncing || !m_grid) return;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return;
    // The selection end is the corner of the selected block opposite the
    // current cell.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (!range.contains(cur)) continue;
        const int endRow = cur.row() == range.top() ? range.bottom() : range.top();
        const int endCol = cur.column() == range.left() ? range.right() : range.left();
        m_syncing = true;
        m_grid->setSelectionEnd(endRow, endCol);
        m_syncing = false;
        return;
    }
}

// ---- Editing and keys --------------------------------------------------------------------

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // An edit that ends without its text being written (Esc, or the editor
    // closed some other way) is cancelled in the data.
    if (m_grid && m_grid->isEditing()) m_grid->cancelEdit();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (m_grid && state() != EditingState && m_grid->userKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // A space never takes the place of what a cell holds: it opens the
    // cell's editor on its text, as F2 does (a tick box still ticks).
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        state() != EditingState && current.isValid() && !(model()->flags(current) & Qt::ItemIsUserCheckable) &&
        edit(current, EditKeyPressed, event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!m_grid) return QTableView::moveCursor(action, modifiers);
    const int rows = model()->rowCount(), cols = model()->columnCount();
    // The first shown column from `col` on (else before it), and the first
    // shown row from `row` on; -1 when there is none.
    const auto shownfrom = [&](int col, int first) {
        for (int c = std::max(col, first); c < cols; ++c)
            if (!isColumnHidden(c)) return c;
        for (int c = std::min(col, cols - 1); c >= first; --c)
            if (!isColumnHidden(c)) return c;
        return -1;
    };
    const auto shownrow = [&](int first) {
        for (int r = first; r < rows; ++r)
            if (!isRowHidden(r)) return r;
        return -1;
    };
    // A cursor the program left on a hidden column moves from the column
    // shown before it (else after it): from the hidden one every key would
    // be dead.
    const QModelIndex current = currentIndex();
    if (current.isValid() && isColumnHidden(current.column())) {
        int c = current.column();
        while (c >= m_grid->fixedCols() && isColumnHidden(c)) --c;
        if (c < m_grid->fixedCols()) c = shownfrom(current.column(), 0);
        if (c >= 0) {
            m_syncing = true;
            selectionModel()->setCurrentIndex(current.sibling(current.row(), c), QItemSelectionModel::NoUpdate);
            m_syncing = false;
        }
    }
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (!next.isValid()) return next;
    // The keys keep the cursor on the cells a person types into: off the
    // frozen heading rows and columns where the grid has others, and off a
    // hidden column (Home, Ctrl+Home and the arrows stop at the first
    // shown cell).
    int row = next.row(), col = next.column();
    if (row < m_grid->fixedRows())
        if (const int r = shownrow(m_grid->fixedRows()); r >= 0) row = r;
    if (col < m_grid->fixedCols() || isColumnHidden(col)) {
        int c = shownfrom(col, m_grid->fixedCols());
        if (c < 0) c = shownfrom(col, 0);
        if (c >= 0) col = c;
    }
    return next.sibling(row, col);
}

// ---- Mouse ----------------------------------------------------------------------------------

int GridView::columnBorderAt(QTableView* view, const QPoint& pos) const {
    if (!m_grid || pos.y() >= frozenHeight()) return -1;
    for (int c = 0; c < m_grid->colCount(); ++c) {
        if (view->isColumnHidden(c)) continue;
        const int right = view->columnViewportPosition(c) + view->columnWidth(c);
        if (std::abs(pos.x() - right) <= kBorderGrip) return c;
    }
    return -1;
}

bool GridView::handlePress(QTableView* view, QMouseEvent* event) {
    if (!m_grid || event->button() != Qt::LeftButton) return false;
    const QPoint pos = event->position().toPoint();
    if (view != this) {
        const int col = columnBorderAt(view, pos);
        if (col >= 0) {
            m_resizeCol = col;
            m_resizeStartX = int(event->globalPosition().x());
            m_resizeStartWidth = columnWidth(col);
            return true;
        }
    }
    const QModelIndex idx = view->indexAt(pos);
    if (!idx.isValid()) return false;
    auto* delegate = qobject_cast<GridViewDelegate*>(view->itemDelegate());
    if (!delegate) return false;
    const QRect cell = view->visualRect(idx);
    if (delegate->outlineBoxRect(idx, cell).contains(pos)) {
        m_grid->setCollapsed(idx.row(), !m_grid->isCollapsed(idx.row()));
        return true;
    }
    if (delegate->cellButtonRect(idx, cell).contains(pos)) {
        m_grid->userCellButton(idx.row(), idx.column());
        return true;
    }
    return false;
}

void GridView::mousePressEvent(QMouseEvent* event) {
    if (handlePress(this, event)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (m_resizeCol >= 0) return;
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (!m_grid) return;
    const QModelIndex idx = indexAt(event->position().toPoint());
    m_grid->userMouseUp(idx.isValid() ? idx.row() : -1, idx.isValid() ? idx.column() : -1, event->button());
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    if (m_grid && idx.isValid()) {
        const QRect cell = visualRect(idx);
        if (m_delegate->outlineBoxRect(idx, cell).contains(pos) ||
            m_delegate->cellButtonRect(idx, cell).contains(pos))
            return;  // the press already acted
        m_grid->userDoubleClick(idx.row(), idx.column());
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool GridView::eventFilter(QObject* object, QEvent* event) {
    QTableView* view = nullptr;
    for (QTableView* v : {m_top, m_left, m_corner})
        if (v && object == v->viewport()) view = v;
    if (!view || !m_grid) return QTableView::eventFilter(object, event);

    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return handlePress(view, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (m_resizeCol >= 0) {
                const int width =
                    std::max(4, m_resizeStartWidth + int(e->globalPosition().x()) - m_resizeStartX);
                for (QTableView* v : allViews()) v->horizontalHeader()->resizeSection(m_resizeCol, width);
                updateOverlays();
                return true;
            }
            const bool onBorder = columnBorderAt(view, e->position().toPoint()) >= 0;
            if (onBorder)
                view->viewport()->setCursor(Qt::SplitHCursor);
            else
                view->viewport()->unsetCursor();
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (m_resizeCol >= 0) {
                const int col = m_resizeCol;
                m_resizeCol = -1;
                m_grid->userResizeColumn(col, pixelsToTwips(columnWidth(col)));
                return true;
            }
            const QModelIndex idx = view->indexAt(e->position().toPoint());
            m_grid->userMouseUp(idx.isValid() ? idx.row() : -1, idx.isValid() ? idx.column() : -1,
                                e->button());
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex idx = view->indexAt(e->position().toPoint());
            if (idx.isValid()) m_grid->userDoubleClick(idx.row(), idx.column());
            return false;
        }
        default:
            return false;
    }
}

}  // namespace gj::grid
