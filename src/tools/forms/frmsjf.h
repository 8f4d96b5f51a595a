#pragma once
// Frmsjf, 勘察及设计费计算: the survey and design fee window over a
// DesignFeeSheet (tools/designfees/design_fees.h). It reads the fee tables
// from dl.sjk of the program folder, restores its state from the current
// project window's project and, when the user agrees on closing, writes it
// back together with the unit's 勘察费 and 设计费. Without an open project it
// only calculates.
#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::tools {

class DesignFeeSheet;

class Frmsjf : public QDialog {
    Q_OBJECT
public:
    // The window over the open design-fee database (it closes it when it
    // closes) and the current project window's session (nullptr: none).
    Frmsjf(std::unique_ptr<db::Database> feedb, project::ProjectSession* session, QWidget* parent = nullptr);
    ~Frmsjf() override;

    DesignFeeSheet& sheet() { return *m_sheet; }
    QComboBox* combo1() const { return m_type; }
    QComboBox* combo2() const { return m_class; }
    QLineEdit* text1(int i) const { return m_boxes[size_t(i)]; }
    QCheckBox* check1(int i) const { return m_ticks[size_t(i)]; }
    grid::GridView* grid1(int i) const { return m_grids[size_t(i)]; }
    QTabWidget* tabs() const { return m_tabs; }
    // The value shown beside a formula box (B1, B2, A1, A2, E, R, K, X, J).
    QString valuetext(int box) const;
    QString noticetext() const;

    // Shows everything the sheet holds.
    void refresh();

    void done(int result) override;

protected:
    // Enter takes the figure typed into a box and moves on to the next
    // field; it never closes the window (only 关闭 and Escape do), and
    // presses a button only when the keyboard is on it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* surveypage();
    QWidget* coefficientpage();
    QWidget* totalpage();
    QWidget* designpage();
    QLineEdit* box(int i);
    QLabel* valuelabel(int i);
    void wiregrids();
    void boxleft(int i);

    std::unique_ptr<db::Database> m_feedb;
    std::unique_ptr<DesignFeeSheet> m_sheet;
    project::ProjectSession* m_session = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_class = nullptr;
    QLabel* m_ratio = nullptr;
    QLabel* m_parts = nullptr;
    QLabel* m_notice = nullptr;
    QTabWidget* m_tabs = nullptr;
    std::array<QLineEdit*, 14> m_boxes{};
    std::array<QLabel*, 14> m_values{};
    std::array<QCheckBox*, 2> m_ticks{};
    std::array<grid::GridView*, 5> m_grids{};
    bool m_closing = false;
};

// Opens the window modally over `parent` for the current project window:
// without dl.sjk in the program folder it says so and opens nothing.
void showfrmsjf(QWidget* parent);
// Fills tools::commandhooks().frmsjf: the window opens over `owner` (the
// main window) from the menu and from the measure grid's 计算 button.
void installfrmsjf(QWidget* owner);

}  // namespace gj::tools
