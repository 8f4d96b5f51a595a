#pragma once
// The import dialog Frmgcl (导入工程数据): the units of the project file
// it holds (exchange/project_import.h) as a tree. Taking data over is not
// built yet: OK says so and changes nothing. The dialog is hidden after
// use and keeps its file.
#include <QDialog>

class QTreeWidget;

namespace gj::exchange {

class Frmgcl : public QDialog {
    Q_OBJECT
public:
    explicit Frmgcl(QWidget* parent = nullptr);
    QTreeWidget* tree() const { return m_tree; }
    // Fills the tree from what the import holds.
    void showsource();
    void ok();

    // The program's one dialog, made on first use.
    static Frmgcl* instance(QWidget* parent);

private:
    QTreeWidget* m_tree = nullptr;
};

}  // namespace gj::exchange
