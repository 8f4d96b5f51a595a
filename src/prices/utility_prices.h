#pragma once
// Electricity, compressed air and water priced by the project itself, as
// the dialog Frmdfs keeps them. Each utility (the settings rows 电, 风, 水
// name its resource code) has a small sheet of rows (fdjs, keyed by that
// code) evaluated like a fee table; a row with a link code (st) takes the
// total of the machines linked to it (fsjsb), each priced from its
// composition (cjphb) at the price list's market prices. Closing the dialog
// makes each sheet's result row (hj) the price of its resource.
//
// Edits are written at once. Machines come from the material picker, which
// hands each chosen one to addjx while the dialog is its target (9).
#include <QString>
#include <array>
#include <memory>

#include "platform/grid/grid_data.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

class UtilityCalculator {
public:
    explicit UtilityCalculator(project::ProjectSession& session);
    ~UtilityCalculator();

    // mstj(0) the sheet of the selected utility, mstj(1) the machines of
    // the link shown.
    grid::GridData& sheet() { return *m_sheet; }
    grid::GridData& machines() { return *m_machines; }
    static constexpr int kValueColumn = 4;  // 数量 (je)
    static constexpr int kLinkColumn = 7;   // st, hidden

    // The tab (1 电价, 2 风价, 3 水价), the codes of the three utilities by
    // tab (index 0 unused), the link whose machines are shown (the form's
    // tag) and the label over the machines (the link and "列表").
    int tab() const { return m_tab; }
    const std::array<QString, 4>& utilitycodes() const { return m_codes; }
    QString tag() const { return m_tag; }
    QString label() const { return m_label; }

    // Load: the codes, the 电 sheet, markmachinerows, recalcutility.
    void load();
    // A tab click: that utility's sheet, markmachinerows.
    void tabclick(int tab);
    // The value column tinted, linked rows coloured, the machines of the
    // first linked row shown.
    void markmachinerows();
    // The machines of link st (nothing when it is shown already).
    void showmachines(const QString& st);
    // A click on the sheet grid: the machines of the current row's link.
    void sheetclick();
    // After an edit of (row, col) of grid k (0 sheet, 1 machines) whose
    // text was oldtext: stored; a machine's capacity, price, quantity or
    // amount runs recalcutility, a sheet row's value or formula evaluates
    // the sheet again (jfjs "fdjs") and refreshfeeamounts.
    void afteredit(int k, int row, int col, const QString& oldtext);
    // The sheet grid's values read again from fdjs.
    void refreshfeeamounts();
    // Every machine priced from its composition, then the shown link's
    // amounts and total into its sheet rows; the machine grid reloaded.
    void recalcutility();

    enum class Added { Added, Exists, NotFound, NotMachine, NoLink };
    // addjx(cjid): the machine appended to the shown link ("添加的机械已存在!",
    // "添加数据有误,请添加机械!"), listed in the price list with its
    // composition (addtopricelist); LayerID the machine grid's row count at
    // that moment in three digits. Nothing without a link shown.
    Added addjx(const QString& cjid);
    // 删除: the current machine, then recalcutility.
    void deletemachine();
    // Closing: each result row's value becomes the quota price of its
    // resource (savescdj "dedj") where it differs, then under a material
    // formula its market price; the summary grid shown again.
    void close();

    // "001" … : a row count in three digits.
    static QString layerid(int rowcount);

private:
    void fillsheet();
    void fillmachines();

    project::ProjectSession& m_session;
    std::unique_ptr<grid::GridData> m_sheet;
    std::unique_ptr<grid::GridData> m_machines;
    std::array<QString, 4> m_codes;
    int m_tab = 1;
    QString m_tag;
    QString m_label;
};

}  // namespace gj::prices
