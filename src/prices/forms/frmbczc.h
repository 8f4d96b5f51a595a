#pragma once
// The add dialog Frmbczc (增加主材 / 增加设备 with an empty tag, 插入材料 with
// tag "1"): code, type, name, unit, quantity, the two prices and the supply
// or equipment category, filled by the caller (prices/material_add.h); OK
// adds the resource, 保存到库 keeps it in the user's library.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

struct MaterialEntry;

class Frmbczc : public QDialog {
    Q_OBJECT
public:
    Frmbczc(project::ProjectSession& session, const MaterialEntry& entry, QWidget* parent = nullptr);

    // The boxes as they stand.
    MaterialEntry entry() const;
    // OK (cmdqd(0)): refused while a box is missing (the dialog stays),
    // else the row is added and the dialog closes.
    void ok();
    // 保存到库(&S) (cmdqd(2)): the dialog stays open.
    void savetolibrary();
    // The type chosen (also when the dialog loads).
    void typechosen(const QString& type);

private:
    project::ProjectSession& m_session;
    QString m_tag;
    QLineEdit* m_code = nullptr;     // Text1(0)
    QComboBox* m_type = nullptr;     // Combo1(0)
    QComboBox* m_name = nullptr;     // Combo1(3)
    QLineEdit* m_quota = nullptr;    // Text1(2)
    QLineEdit* m_market = nullptr;   // Text1(3)
    QLineEdit* m_quantity = nullptr; // Text1(4)
    QComboBox* m_unit = nullptr;     // Combo1(1)
    QComboBox* m_supply = nullptr;   // Combo1(2)
    QLabel* m_supplylabel = nullptr; // Label1(6)
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setentry(const MaterialEntry& e);
};

}  // namespace gj::prices
