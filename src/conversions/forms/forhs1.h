#pragma once
// "子目换算" (Forhs1): the rule-driven conversion dialog of one quota item
// of the waterway data set, over the plain state of
// conversions/rule_conversion.h. Tab 0 the conditions grid, coefficient
// boxes and entry list; tab 1 the rule grid of step rules and dredging
// inputs; tab 2 the semi-finished product chain. OK applies everything
// (confirmruleconversion); Cancel writes nothing.
//
// "半成品智能换算" (Frmjl1): the mixing method of every semi-finished
// product of the project at once.
#include <QDialog>
#include <QString>
#include <array>
#include <vector>

#include "conversions/rule_conversion.h"
#include "platform/grid/grid_data.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QVBoxLayout;

namespace gj::grid {
class GridView;
}

namespace gj::conversions {

class Forhs1 : public QDialog {
public:
    Forhs1(project::ProjectSession& session, RuleDialog state, QWidget* parent = nullptr);

    RuleDialog& state() { return m_state; }
    grid::GridData& conditionsgrid() { return m_conditions; }  // mstj(7)
    grid::GridData& rulegrid() { return m_rules; }              // VGrid1
    QTabWidget* tabs() const { return m_tabs; }
    QListWidget* entrylist() const { return m_entries; }
    QLineEdit* coefficientbox(int i) const { return m_boxes[size_t(i)]; }  // Texhs(1..4) as 0..3
    QLabel* contentlabel() const { return m_content; }
    QCheckBox* specialcheck() const { return m_check1; }
    // The option buttons of the product chain: level -1 the types, 0-3 the
    // dimensions.
    QButtonGroup* productgroup(int level) const;

    void accept() override;

private:
    void build();
    void filltab0();
    void fillrules();
    void fillproduct();
    void conditionclicked(int row, int col);
    void readcontrols();

    project::ProjectSession& m_session;
    RuleDialog m_state;
    grid::GridData m_conditions;
    grid::GridData m_rules;
    QTabWidget* m_tabs = nullptr;
    std::array<QLineEdit*, 4> m_boxes{};
    QGroupBox* m_coefficientframe = nullptr;
    QGroupBox* m_entryframe = nullptr;
    QListWidget* m_entries = nullptr;
    QCheckBox* m_check6 = nullptr;
    QLabel* m_content = nullptr;
    QCheckBox* m_check1 = nullptr;
    QCheckBox* m_check2 = nullptr;
    QGroupBox* m_productframe = nullptr;
    std::array<QGroupBox*, 5> m_levelframes{};  // types, then levels 1-4
    std::array<QButtonGroup*, 5> m_levelgroups{};
    std::array<QVBoxLayout*, 5> m_levellayouts{};
    QLabel* m_chosen = nullptr;
    bool m_filling = false;
};

// Opens Forhs1 for the current row of the current sheet of `session`; a
// quota with nothing to convert ends with "本子目没有相关换算!".
void showforhs1(project::ProjectSession& session);

class Frmjl1 : public QDialog {
public:
    explicit Frmjl1(project::ProjectSession& session, QWidget* parent = nullptr);
    QButtonGroup* typegroup() const { return m_types; }
    QButtonGroup* methodgroup() const { return m_methods; }
    QCheckBox* box(int i) const { return m_boxes[size_t(i)]; }  // Check1(0), Check1(1)
    int exchanged() const { return m_exchanged; }
    void accept() override;

private:
    void fillmethods();
    project::ProjectSession& m_session;
    ProductChain m_chain;
    QButtonGroup* m_types = nullptr;
    QButtonGroup* m_methods = nullptr;
    QVBoxLayout* m_methodlayout = nullptr;
    QGroupBox* m_methodframe = nullptr;
    std::array<QCheckBox*, 2> m_boxes{};
    int m_exchanged = 0;
};

// Fills the hooks of 子目标准换算 (region "5"), 统一调整商品砼<->普通砼 and
// the conversion dialog of code entry.
void installruleconversiondialogs();

}  // namespace gj::conversions
