/*
 * Presents a GridData to Qt views as a flat table. The grid holds the data and announces its
 * changes; the constructor turns those signals into the model's begin and end calls, which keeps
 * the views in step. Reads ask the grid afresh for each role, and nothing is cached here. Writes
 * go to the grid's own editing calls, and dataChanged is raised only from the grid's signals, not
 * by setData().
 */
#include "platform/grid/grid_item_model.h"

#include <QBrush>
#include <QFont>
#include <QTextDocument>

namespace gj::grid {

GridItemModel::GridItemModel(GridData* grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {
    // A grid that goes away leaves an empty model behind.
    connect(grid, &QObject::destroyed, this, [this] {
        // The QPointer is already null when destroyed() is emitted, so rowCount() and
        // columnCount() give 0 when the views ask again.
        beginResetModel();
        endResetModel();
    });
    connect(grid, &GridData::aboutToReset, this, [this] { beginResetModel(); });
    connect(grid, &GridData::resetDone, this, [this] { endResetModel(); });
    // Qt needs the begin call before the rows change and its end call after, so each pair of grid
    // signals must stay matched. The empty parent is the root.
    connect(grid, &GridData::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(grid, &GridData::rowsInserted, this, [this] { endInsertRows(); });
    connect(grid, &GridData::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(grid, &GridData::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(grid, &GridData::colsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertColumns({}, first, last); });
    connect(grid, &GridData::colsInserted, this, [this] { endInsertColumns(); });
    connect(grid, &GridData::colsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveColumns({}, first, last); });
    connect(grid, &GridData::colsRemoved, this, [this] { endRemoveColumns(); });
    connect(grid, &GridData::cellsChanged, this,
            [this](int r1, int c1, int r2, int c2) { emit dataChanged(index(r1, c1), index(r2, c2)); });
    // Makes the views read a whole column again: with 5 rows, column 2 goes out as (0,2) to (4,2).
    // The guard keeps invalid indexes out when the grid has no rows or the column is outside it.
    auto wholeColumn = [this](int col) {
        if (m_grid->rowCount() > 0 && col >= 0 && col < m_grid->colCount())
            emit dataChanged(index(0, col), index(m_grid->rowCount() - 1, col));
    };
    connect(grid, &GridData::columnLayoutChanged, this, wholeColumn);
    connect(grid, &GridData::outlineChanged, this,
            [this, wholeColumn] { wholeColumn(m_grid->outlineCol()); });
}

int GridItemModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows; Qt expects this of a table.
    return parent.isValid() || !m_grid ? 0 : m_grid->rowCount();
}

int GridItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_grid ? 0 : m_grid->colCount();
}

QString GridItemModel::plainToolTip(const QString& text) {
    if (text.isEmpty()) return {};
    // For example, "<b>5</b>" would show as a bold 5; converted, its tags are shown as typed.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QVariant GridItemModel::data(const QModelIndex& index, int role) const {
    if (!m_grid || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int r = index.row(), c = index.column();
    const GridData& g = *m_grid;
    switch (role) {
        case Qt::DisplayRole:
            return g.displayText(r, c);
        // The editor opens on the cell's own text, not on the formatted display text.
        case Qt::EditRole:
        case RawTextRole:
            return g.text(r, c);
        case Qt::CheckStateRole: {
            const CheckState s = g.effectiveCheck(r, c);
            // An empty value means no tick box at all, which differs from an unticked one.
            if (s == CheckState::None) return {};
            return s == CheckState::Ticked ? Qt::Checked : Qt::Unchecked;
        }
        case Qt::BackgroundRole: {
            const QColor col = g.backColor(r, c);
            return col.isValid() ? QVariant(QBrush(col)) : QVariant();
        }
        case Qt::ForegroundRole: {
            const QColor col = g.foreColor(r, c);
            return col.isValid() ? QVariant(QBrush(col)) : QVariant();
        }
        case Qt::FontRole:
            // Plain cells return no font, so the view's own applies; GridView::headerTextWidth()
            // relies on this too.
            if (g.isBold(r, c) || g.isUnderlined(r, c)) {
                QFont f;
                f.setBold(g.isBold(r, c));
                f.setUnderline(g.isUnderlined(r, c));
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            return int(g.effectiveAlignment(r, c).toInt());
        case Qt::DecorationRole: {
            const QImage img = g.picture(r, c);
            return img.isNull() ? QVariant() : QVariant(img);
        }
        case Qt::ToolTipRole: {
            const QString tip = g.cellToolTip(r, c);
            // The cell's own tip comes before the grid's general one.
            const QString shownTip = plainToolTip(tip.isEmpty() ? g.toolTip() : tip);
            return shownTip.isEmpty() ? QVariant() : QVariant(shownTip);
        }
        case IsFixedRole:
            return g.isFixed(r, c);
        case OutlineLevelRole:
            return g.isNode(r) ? QVariant(g.outlineLevel(r)) : QVariant();
        case IsNodeRole:
            return g.isNode(r);
        case CanCollapseRole:
            return g.isNode(r) && g.canCollapse(r);
        case CollapsedRole:
            return g.isCollapsed(r);
        case ComboListRole:
            // A list set for the whole grid takes precedence over the column's list.
            return g.comboList().isEmpty() ? g.colComboList(c) : g.comboList();
        default:
            return {};
    }
}

bool GridItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_grid || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    GridData& g = *m_grid;
    const int r = index.row(), c = index.column();
    const bool editingHere = g.isEditing() && g.editRow() == r && g.editCol() == c;
    if (role == Qt::EditRole) {
        // Text for the cell under edit finishes that edit. This has to happen before the editor
        // closes, because GridView::closeEditor() cancels an edit still open.
        if (editingHere) {
            g.commitEdit(value.toString());
            return true;
        }
        return g.editCell(r, c, value.toString());
    }
    if (role == Qt::CheckStateRole) {
        if (g.effectiveCheck(r, c) == CheckState::None) return false;
        // A partly checked value counts as cleared.
        const CheckState state =
            Qt::CheckState(value.toInt()) == Qt::Checked ? CheckState::Ticked : CheckState::Cleared;
        // commitCheck() is given no cell, so an edit must be open on this one first. If the grid
        // refuses the edit, the tick is not committed.
        if (!editingHere) {
            g.setCurrentCell(r, c);
            if (!g.beginEdit(r, c)) return false;
        }
        g.commitCheck(state);
        return true;
    }
    return false;
}

Qt::ItemFlags GridItemModel::flags(const QModelIndex& index) const {
    if (!m_grid || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A tick box in a cell that cannot be edited is shown but cannot be clicked.
    // GridView::keyPressEvent() also reads the checkable flag to decide whether a space ticks or
    // opens the editor.
    if (m_grid->canEdit(index.row(), index.column())) {
        f |= Qt::ItemIsEditable;
        if (m_grid->effectiveCheck(index.row(), index.column()) != CheckState::None)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

QVariant GridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections count from 0 like the grid's own rows and columns; Qt's default would count from 1.
    if (role == Qt::DisplayRole) return section;
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace gj::grid
