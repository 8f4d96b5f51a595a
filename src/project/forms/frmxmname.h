#pragma once
// 项目属性: the properties of the selected node of the unit tree, eight
// boxes bound to gcgl fields (unit_properties.h), OK and Cancel.
#include <QDialog>
#include <QList>

class QLineEdit;

namespace gj::project {

class ProjectSession;

class Frmxmname : public QDialog {
    Q_OBJECT
public:
    explicit Frmxmname(ProjectSession& session, QWidget* parent = nullptr);

    // Box i (from the top: 项目序号 … 标段名称), objectName "Text1(i)".
    QLineEdit* box(int i) const { return m_boxes.value(i); }
    // OK: writes the boxes and closes; a vanished row just closes.
    void ok();

private:
    ProjectSession& m_session;
    QList<QLineEdit*> m_boxes;
};

}  // namespace gj::project
