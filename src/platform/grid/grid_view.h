#pragma once
// A QTableView over a GridData. Fixed rows and columns stay frozen while the
// rest scrolls (three overlay views over the corner, the top rows and the
// left columns, sharing the model and the selection); the header merges,
// outline column, check boxes, colours, pictures, hidden rows and columns,
// drop-downs and cell buttons come from the data. Every user action goes to
// the GridData, which raises the events by role, so handlers are the same
// with or without a window.
#include <QPointer>
#include <QTableView>
#include <QVector>

#include "platform/grid/grid_data.h"

namespace gj::grid {

class GridItemModel;
class GridViewDelegate;

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(GridData* grid, QWidget* parent = nullptr);
    ~GridView() override;

    GridData* grid() const { return m_grid; }
    GridItemModel* gridModel() const { return m_model; }
    QModelIndex cellIndex(int row, int col) const;

    // The rectangles, in viewport coordinates, of a cell's expand/collapse
    // box and cell button (empty when the cell shows none).
    QRect outlineBoxRect(int row, int col) const;
    QRect cellButtonRect(int row, int col) const;
    // Height of the frozen rows and width of the frozen columns, in pixels.
    int frozenHeight() const;
    int frozenWidth() const;
    // The overlay that shows the frozen rows.
    QTableView* frozenRowsView() const { return m_top; }
    // The overlay that shows the frozen columns.
    QTableView* frozenColumnsView() const { return m_left; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QTableView* makeOverlay();
    QList<QTableView*> allViews() const;
    void applyAll();
    void applyColumns();
    void applyColumn(int col);
    // Pixels the column's own header texts need to be read whole.
    int headerTextWidth(int col) const;
    void applyRows();
    void applyRow(int row);
    void applySpans();
    void applyOutline();
    void applySelectionFromGrid();
    void updateOverlays();
    void autoSize(int firstCol, int lastCol);
    void fillColumn(int col, int marginTwips);
    // Shared mouse handling of the main view and the overlays: true when the
    // press was taken (an outline box, a cell button or a column border).
    bool handlePress(QTableView* view, QMouseEvent* event);
    int columnBorderAt(QTableView* view, const QPoint& pos) const;

    QPointer<GridData> m_grid;
    GridItemModel* m_model = nullptr;
    GridViewDelegate* m_delegate = nullptr;
    QTableView* m_top = nullptr;
    QTableView* m_left = nullptr;
    QTableView* m_corner = nullptr;
    QVector<bool> m_rowHidden;  // what the views were last told
    bool m_syncing = false;
    int m_resizeCol = -1;  // column whose border is being dragged
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
    int m_viewportHeight = 0;  // the viewport's height at the last resize
};

}  // namespace gj::grid
