#pragma once
// The dialogs that follow a new quota into the sheet: 关联相关子目
// (Frmglde), 子目制作 (Frmzmgl) and 选择相关定额 (Frmlist). Code entry
// hands them what it found (sheet::RowEngineDialogs); their OK buttons run
// libraries/related_items.
#include <QDialog>
#include <QPointer>
#include <array>
#include <vector>

#include "libraries/related_items.h"
#include "platform/grid/grid_data.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

class Frmglde : public QDialog {
public:
    Frmglde(project::ProjectSession& session, QWidget* parent = nullptr);
    // Key (quota id or material code), the caller's coefficient (may be
    // empty), the main quantity and the rows findrelatedquotas gave.
    void load(const QString& key, bool materialkey, const QString& coefficient, const QString& quantity,
              const std::vector<RelatedItem>& rows);
    void showrows(const std::vector<RelatedItem>& rows);
    std::vector<RelatedItem> rows() const;
    grid::GridData& grid() { return m_grid; }
    QLineEdit* quantity() const { return m_quantity; }
    QRadioButton* option(int n) const { return m_options[size_t(n)]; }
    QCheckBox* selectall() const { return m_selectall; }
    QPushButton* okbutton() const { return m_ok; }
    void specialtyclicked(int n);
    void selectallclicked(bool on);
    bool ok();

private:
    project::ProjectSession& m_session;
    QString m_key, m_coefficient;
    bool m_materialkey = false;
    grid::GridData m_grid{1, 6, 1, 0};
    grid::GridView* m_view = nullptr;
    QLineEdit* m_quantity = nullptr;
    std::array<QRadioButton*, 4> m_options{};
    std::vector<Specialty> m_specialties;
    QCheckBox* m_selectall = nullptr;
    QPushButton* m_ok = nullptr;
};

class Frmzmgl : public QDialog {
public:
    Frmzmgl(project::ProjectSession& session, QWidget* parent = nullptr);
    QLineEdit* item() const { return m_item; }
    QLineEdit* quantity() const { return m_quantity; }
    QString produced;  // the tag of Text1(0)
    bool ok();

private:
    project::ProjectSession& m_session;
    QLineEdit* m_item = nullptr;
    QLineEdit* m_quantity = nullptr;
};

// Hidden, not unloaded, between uses; it goes with its project window.
class Frmlist : public QDialog {
public:
    Frmlist(project::ProjectSession& session, QWidget* parent = nullptr);
    QComboBox* combo(int n) const { return m_combos[size_t(n)]; }
    QLineEdit* quantity() const { return m_quantity; }
    QString quotatag;  // the main quota's id (the tag of Text1)
    QString produced;  // the form's tag
    void refillitems();
    bool ok();

private:
    project::ProjectSession& m_session;
    std::array<QComboBox*, 4> m_combos{};
    QLineEdit* m_quantity = nullptr;
};

// The window's Frmlist, made on first use.
Frmlist& frmlistof(project::ProjectSession& session, QWidget* owner);

// Installs 关联相关子目, 子目制作 and 选择相关定额 into
// sheet::defaultrowenginedialogs().
void installrelateddialogs();

}  // namespace gj::libraries
