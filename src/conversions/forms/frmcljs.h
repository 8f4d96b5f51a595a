#pragma once
// Frmcljs, 材料二次搬运费: the handling quota items of the window's quota
// library with the materials each carries (density and loss), edited in
// place; 计算(&J) sets the quantities of the handling items of the current
// unit and closes the dialog.
#include <QDialog>
#include <memory>

#include "conversions/secondary_handling.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

class Frmcljs : public QDialog {
public:
    Frmcljs(project::ProjectSession& session, QWidget* parent);
    ~Frmcljs() override;

    // cmdqd(0) 计算(&J), (1) Cancel, (2) 增加, (3) 删除, (4) 创建.
    QPushButton* button(int index) const;
    // List1(0) quota items, List1(1) materials of the selected item.
    QListWidget* list(int index) const;
    // Text1(0) 材料比重, (1) 定额编号, (2) 材机编号, (3) 关联编号, (4) 材料损耗.
    QLineEdit* box(int index) const;
    QComboBox* variants() const { return m_combo; }
    HandlingLibrary& library() { return *m_library; }

    // The handlers, also what the controls call.
    void clicklist(int index);
    void keyreleased(int box, int key);
    void cmdqd(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadlists();
    void setactive(int index);

    project::ProjectSession& m_session;
    std::unique_ptr<HandlingLibrary> m_library;
    QListWidget* m_lists[2] = {};
    QLineEdit* m_boxes[5] = {};
    QPushButton* m_buttons[5] = {};
    QComboBox* m_combo = nullptr;
    CodedName m_quota;   // the current handling quota
    QString m_material;  // the current material code
};

// The edit menu's 材料二次搬运费: Frmcljs over the current project window.
void installfrmcljs();

}  // namespace gj::conversions
