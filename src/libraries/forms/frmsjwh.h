#pragma once
// 数据维护 (Frmsjwh): the data-maintenance window of one catalogue kind, a
// modeless child of the main window. Tool bar (打开, the file list 选择, the
// search box and 查询), the catalogue tree, a bar that can be dragged and the
// list grid; pop-ups 目录管理 on the tree and 表格编辑 on the grid. It shows
// what CatalogueMaintenance holds and passes the user's actions to it.
#include "libraries/data_maintenance.h"

#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeView;

namespace gj::grid {
class GridView;
}

namespace gj::libraries {

class Frmsjwh : public QWidget {
    Q_OBJECT
public:
    explicit Frmsjwh(int kind, QWidget* parent = nullptr);
    ~Frmsjwh() override;

    CatalogueMaintenance& maintenance() { return m_engine; }
    void loaddek(const QString& path);

    QTreeView* tree1() const { return m_tree; }
    grid::GridView* list() const { return m_view; }
    QComboBox* mizy0() const { return m_files; }
    QLineEdit* mifind() const { return m_find; }
    QSplitter* bar() const { return m_split; }
    QMenu* popedit() const { return m_popedit; }
    QMenu* popadd() const { return m_popadd; }
    QAction* tool(const QString& name) const;

    // The name prompt of a new catalogue node (Frmnewg); empty: cancelled.
    std::function<QString(QWidget* parent)> askname;

    void toolclick(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshfiles();
    void selectnode(QStandardItem* item);

    CatalogueMaintenance m_engine;
    QToolBar* m_toolbar = nullptr;
    QComboBox* m_files = nullptr;
    QLineEdit* m_find = nullptr;
    QTreeView* m_tree = nullptr;
    grid::GridView* m_view = nullptr;
    QSplitter* m_split = nullptr;
    QMenu* m_popedit = nullptr;
    QMenu* m_popadd = nullptr;
    bool m_filling = false;
};

}  // namespace gj::libraries
