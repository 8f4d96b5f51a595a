#pragma once
// 导入工程项目 (Frmdrxm): the unit tree of another project file with a tick
// at each node; OK adds the ticked units to the session's unit tree, filled
// from that file (exchange/project_import.h). The dialog lives for one use.
#include <QDialog>

#include "project/password.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::project {
class ProjectSession;
}
namespace gj::ui {
class StoppableRun;
}

namespace gj::exchange {

class Frmdrxm : public QDialog {
    Q_OBJECT
public:
    Frmdrxm(project::ProjectSession& session, QWidget* parent = nullptr);
    // Load: the file asked for in `folder` ("导入工程文件"); a cancel leaves
    // the tree empty. False when the user cancelled at the chosen file's
    // password: there is nothing to show, and the dialog is not shown.
    bool load(const QString& folder);
    // The tree of `file` (the dialog's tag); empty when it cannot be read.
    // False when the user cancelled at the file's password.
    bool showfile(const QString& file);
    QTreeWidget* tree2() const { return m_tree; }
    QPushButton* cmdex(int i) const { return i == 1 ? m_ok : m_cancel; }
    QString file() const { return m_file; }
    // OK: the ticked nodes added; the number of units and groups added.
    // While they go in, the main window's bar shows the rows copied, and
    // 取消, Esc or closing the dialog stops the import with the project as
    // it was.
    int ok();

protected:
    void reject() override;

private:
    project::ProjectSession& m_session;
    QString m_file;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    ui::StoppableRun* m_run = nullptr;  // the import running, if any
    // The password of a locked file, asked for when its tree is read, is
    // not asked again when its units are added.
    project::PasswordsGiven m_given;
};

}  // namespace gj::exchange
