#pragma once
// The import dialog Frmgcl, in two uses told apart by its tag:
// - "1" (导入工程数据): the units of the project file it holds
//   (exchange/project_import.h) as a tree. Taking data over is not built
//   yet: OK says so and changes nothing.
// - "0" (导入工程计算表, the quantity panel's 引用公式): the options 分部分项
//   and 措施项目 choose the sheet whose items of the current unit with
//   calculation lines it lists; OK appends the chosen item's lines to the
//   current item (exchange/calculation_sheet_import.h).
// The dialog is hidden after use and keeps its file.
#include <QDialog>

class QLabel;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

class Frmgcl : public QDialog {
    Q_OBJECT
public:
    explicit Frmgcl(QWidget* parent = nullptr);
    QTreeWidget* tree() const { return m_tree; }
    QTreeWidget* items() const { return m_items; }
    QRadioButton* option(int i) const { return m_option[i]; }
    QString tag() const { return m_tag; }
    // Tag "1": fills the tree from what the import holds.
    void showsource();
    // Tag "0": the calculation sheets of the session's current unit, the
    // option of its current sheet chosen. The session is used until the
    // dialog is shown again.
    void showcalculationsheets(project::ProjectSession& session);
    void ok();

    // The program's one dialog, made on first use.
    static Frmgcl* instance(QWidget* parent);

private:
    void settag(const QString& tag);
    void listitems();

    QString m_tag;
    QLabel* m_file = nullptr;
    QTreeWidget* m_tree = nullptr;
    QWidget* m_sheetframe = nullptr;
    QRadioButton* m_option[2] = {};
    QTreeWidget* m_items = nullptr;
    project::ProjectSession* m_session = nullptr;
};

}  // namespace gj::exchange
