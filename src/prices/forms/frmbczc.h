#pragma once
// The add dialog Frmbczc (增加主材 / 增加设备): code, type, name, unit,
// quantity and the two prices, filled by the caller (prices/material_add.h);
// OK adds the material or equipment as a row of its own below the cursor.
#include <QDialog>

class QComboBox;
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
};

}  // namespace gj::prices
