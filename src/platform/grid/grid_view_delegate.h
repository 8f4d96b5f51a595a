#pragma once
// Painting and editors of GridView's cells: the outline column's indent and
// expand/collapse boxes, the cell button of a "..." list, header shading, and
// the editors (a line, a drop-down of one or several columns, editable or
// not, or a line with a cell button).
#include <QPointer>
#include <QStyledItemDelegate>

#include "platform/grid/grid_data.h"

namespace gj::grid {

class GridViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridViewDelegate(GridData* grid, QObject* parent = nullptr);

    // Pixels of indent per outline level and the size of the box.
    static constexpr int kIndent = 14;
    static constexpr int kBox = 9;

    // Where the expand/collapse box of an outline cell is drawn (empty when
    // the cell shows none).
    QRect outlineBoxRect(const QModelIndex& index, const QRect& cellRect) const;
    // Where a "..." cell shows its button (empty when it shows none).
    QRect cellButtonRect(const QModelIndex& index, const QRect& cellRect) const;
    bool showsCellButton(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // An editor whose text is being written is kept until the writing ends.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    // Per column, the pixels the widest figure or code painted so far needs
    // (kept by the view's main delegate; its columns are never narrower).
    QVector<int> tokenWidths;

signals:
    // A figure or code painted in a cell narrower than it needs (a data
    // cell of its own column): `width` pixels would show it whole.
    void cutOff(int col, int width) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    int outlineIndent(const QModelIndex& index) const;
    bool isOutlineCell(const QModelIndex& index) const;
    // Writes the editor's text (Enter, a pick from its list) and closes it.
    void commitAndClose(QWidget* editor);

    QPointer<GridData> m_grid;
    // The editor whose text is being written, and whether the view let it
    // go meanwhile (its deletion waits for the end of the writing).
    QPointer<QWidget> m_committing;
    mutable bool m_released = false;
};

}  // namespace gj::grid
