#pragma once
// 统一配合比换算: every mix of the project made with one aggregate becomes
// its variant made with another (batch_conversions.h); the aggregate used
// last is offered again.
#include <QDialog>

class QComboBox;

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// 统一配合比换算: the aggregate to replace and the one to use.
class Frmjl : public QDialog {
    Q_OBJECT
public:
    explicit Frmjl(project::ProjectSession& session, QWidget* parent = nullptr);
    QComboBox* box(int i) const { return m_boxes[i]; }
    // OK: asks, checks the choice (the dialog stays after a No or a
    // message), replaces and closes.
    void ok();

private:
    project::ProjectSession& m_session;
    QComboBox* m_boxes[2] = {};
};

}  // namespace gj::conversions
