#pragma once
// The import dialog Frmgcl, in two uses told apart by its tag:
// - "1" (导入工程数据): the file loadgc holds (exchange/project_import.h):
//   its unit tree Tree2 and, for the unit chosen and the sheet of the
//   options 分部分项 / 措施项目, the list VS1 of its rows with a tick each
//   (a tick spreads to the row's subtree). OK pastes the ticked rows, with
//   everything under them, into the current sheet at its cursor and stays
//   open; while they go in, the main window's bar shows them and 取消 or
//   Esc stops the paste with the sheet as it was. Closing gives the file
//   back.
// - "0" (导入工程计算表, the quantity panel's 引用公式): the options choose
//   the sheet whose items of the current unit with calculation lines it
//   lists; OK appends the chosen item's lines to the current item
//   (exchange/calculation_sheet_import.h).
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace gj::project {
class ProjectSession;
}
namespace gj::ui {
class StoppableRun;
}

namespace gj::exchange {

class Frmgcl : public QDialog {
    Q_OBJECT
public:
    explicit Frmgcl(QWidget* parent = nullptr);
    ~Frmgcl() override;
    QTreeWidget* tree() const { return m_tree; }
    QTreeWidget* vs1() const { return m_rows; }
    QTreeWidget* items() const { return m_items; }
    QRadioButton* option(int i) const { return m_option[i]; }
    QPushButton* cmdqd(int i) const { return m_cmd[i]; }
    QString tag() const { return m_tag; }
    // Tag "1": the file loadgc holds, for the session's window.
    void showsource(project::ProjectSession& session);
    // Tag "0": the calculation sheets of the session's current unit, the
    // option of its current sheet chosen. The session is used until the
    // dialog is shown again.
    void showcalculationsheets(project::ProjectSession& session);
    void ok();

    // The program's one dialog, made on first use.
    static Frmgcl* instance(QWidget* parent);
    // While rows go in, 取消, Esc and closing stop them instead.
    void reject() override;

protected:
    void done(int r) override;

private:
    void settag(const QString& tag);
    void listitems();
    void listrows();
    void spreadtick(QTreeWidgetItem* item);

    QString m_tag;
    QLabel* m_file = nullptr;
    QWidget* m_sourceframe = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_rows = nullptr;
    QRadioButton* m_option[2] = {};
    QTreeWidget* m_items = nullptr;
    QPushButton* m_cmd[2] = {};
    project::ProjectSession* m_session = nullptr;
    bool m_spreading = false;
    ui::StoppableRun* m_run = nullptr;  // the import running, if any
};

}  // namespace gj::exchange
