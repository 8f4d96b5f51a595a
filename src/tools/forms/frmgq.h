#pragma once
// Frmgq, 设置子目所属工期: assigns the selected items of the current item
// sheet to a construction period (tools/progress/item_periods.h), or takes
// the periods away again (还原工期设置).
#include <QDialog>

class QCheckBox;
class QComboBox;

namespace gj::project {
class ProjectSession;
}

namespace gj::tools {

class Frmgq : public QDialog {
    Q_OBJECT
public:
    Frmgq(project::ProjectSession& session, QWidget* parent = nullptr);
    QComboBox* period() const { return m_period; }
    QCheckBox* labelitems() const { return m_items; }
    QCheckBox* labelresources() const { return m_resources; }
    // The buttons: 0 OK, 1 cancel, 2 还原工期设置.
    void press(int index);

private:
    project::ProjectSession& m_session;
    QComboBox* m_period = nullptr;
    QCheckBox* m_items = nullptr;
    QCheckBox* m_resources = nullptr;
};

// Opens the dialog modally over `parent` for the current project window;
// without one nothing opens.
void showfrmgq(QWidget* parent);

}  // namespace gj::tools
