#pragma once
// 工程造价调整: the target-price adjustment of the current unit (engine:
// target_price.h). The grid shows the components with the amounts of the
// opening, the latest amounts, the editable target in yuan or percent, and
// after 开始调价 the change each amount made; a line below says the total
// reached and its difference from the target.
#include <QDialog>

#include "conversions/target_price.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

namespace gj::conversions {

class Frmtzzj : public QDialog {
    Q_OBJECT
public:
    // Recalculates the unit in full and fills the grid.
    Frmtzzj(project::ProjectSession& session, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    QLabel* latest() const { return m_latest; }
    QLabel* outcome() const { return m_outcome; }
    QPushButton* startbutton() const { return m_start; }
    // Options: 按单价调整 / 按系数调整 and 调整报价(元) / 调价系数(%).
    QRadioButton* byprice() const { return m_byprice; }
    QRadioButton* bycoefficient() const { return m_bycoefficient; }
    QRadioButton* yuan() const { return m_yuan; }
    QRadioButton* percent() const { return m_percent; }
    QCheckBox* check(int i) const;  // 0 主材设备, 1 甲供材, 2 还原单价, 3 还原系数

    // The user types text into cell (r, c) of the grid and leaves it.
    void type(int r, int c, const QString& text);
    void start();    // 开始调价
    void restore();  // 还原调价
    void backup();   // 备份工程

private:
    TargetOptions options() const;
    void showgrid();
    void celledited(QTableWidgetItem* item);
    void editablecolumn();

    project::ProjectSession& m_session;
    TargetGrid m_cells;
    std::array<QString, 9> m_change;  // column 5: what 开始调价 did to each amount
    QTableWidget* m_grid = nullptr;
    QLabel* m_latest = nullptr;
    QLabel* m_outcome = nullptr;
    QPushButton* m_start = nullptr;
    QRadioButton* m_byprice = nullptr;
    QRadioButton* m_bycoefficient = nullptr;
    QRadioButton* m_yuan = nullptr;
    QRadioButton* m_percent = nullptr;
    QCheckBox* m_checks[4] = {};
    bool m_filling = false;
};

}  // namespace gj::conversions
