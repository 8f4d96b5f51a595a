#pragma once
// Qt item model over a GridData, for GridView: one model row and column per
// grid row and column, fixed rows and columns included. Qt Core and Gui only.
#include <QAbstractTableModel>
#include <QPointer>

#include "platform/grid/grid_data.h"

namespace gj::grid {

class GridItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        IsFixedRole = Qt::UserRole + 1,  // bool
        OutlineLevelRole,                // int, on outline nodes
        IsNodeRole,                      // bool
        CanCollapseRole,                 // bool: the node has rows to fold
        CollapsedRole,                   // bool
        ComboListRole,                   // QString: the list the cell's editor offers
        RawTextRole,                     // QString: the cell's own text (display may be formatted)
    };

    explicit GridItemModel(GridData* grid, QObject* parent = nullptr);

    GridData* grid() const { return m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A tooltip from data as the view must be given it: text that Qt would
    // take for rich text is converted so it shows literally.
    static QString plainToolTip(const QString& text);

private:
    QPointer<GridData> m_grid;
    int m_resetDepth = 0;
};

}  // namespace gj::grid
