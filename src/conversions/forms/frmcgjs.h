#pragma once
// 统一设置超高降效高度: one super-height category for all or the selected
// quota rows of sheet 1 (batch_conversions.h).
#include <QDialog>

class QListWidget;
class QRadioButton;

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

// 统一设置超高降效高度.
class Frmcgjs : public QDialog {
    Q_OBJECT
public:
    explicit Frmcgjs(project::ProjectSession& session, QWidget* parent = nullptr);
    QRadioButton* option(int i) const { return m_options[i]; }  // 0 所有子目, 1 选中子目
    QListWidget* list() const { return m_list; }
    void ok();

private:
    project::ProjectSession& m_session;
    QRadioButton* m_options[2] = {};
    QListWidget* m_list = nullptr;
};

}  // namespace gj::conversions
