#pragma once
// Frmvs, 文件审核比较器: the file audit comparer's window over a Comparer
// (tools/comparer/comparer.h). The submitted file on the left, the approved
// one on the right, each with its path, browse button and unit box; the two
// lower grids show the resources of the selected items on the item-sheet
// tabs; the tool bar holds 分析对比 and 分析报告, the tab bar at the bottom
// the eight tabs. Shown modeless and maximised by the main window's tool.
#include <QWidget>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace gj::grid {
class GridView;
}

namespace gj::tools {

class Comparer;

class Frmvs : public QWidget {
    Q_OBJECT
public:
    explicit Frmvs(QWidget* parent = nullptr);
    ~Frmvs() override;

    Comparer& comparer() { return *m_comparer; }
    // Opens a file as side index and shows its units.
    void loadfile(int index, const QString& file);

    QToolBar* abar1(int i) const { return i == 0 ? m_tools : m_tabs; }
    QAction* tool(const QString& name) const;      // "but1", "but2" of the tool bar
    QAction* tabtool(int tab) const;               // "but1" … "but8" of the tab bar
    QPushButton* command1(int i) const { return m_browse[size_t(i)]; }
    QLineEdit* text1(int i) const { return m_paths[size_t(i)]; }
    QComboBox* combo1(int i) const { return m_units[size_t(i)]; }
    grid::GridView* mstj(int i) const { return m_views[size_t(i)]; }

    // Places the controls for the current tab.
    void arrange();
    void browse(int index);
    void unitclicked(int index);
    void tabclicked(int tab);
    // Checks the tab tool of the comparer's current tab and lays the window out.
    void showcurrenttab();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void showunits(int index);
    void showtabs();
    // Widens the code columns (编号, 编码) of the four grids to their widest
    // code, once the grids have been filled.
    void fitcodecolumns();

    std::unique_ptr<Comparer> m_comparer;
    QToolBar* m_tools = nullptr;
    QToolBar* m_tabs = nullptr;
    std::array<QAction*, 2> m_toolactions{};
    std::array<QAction*, 9> m_tabactions{};
    std::array<QPushButton*, 2> m_browse{};
    std::array<QLineEdit*, 2> m_paths{};
    std::array<QComboBox*, 2> m_units{};
    std::array<grid::GridView*, 4> m_views{};
    int m_lowerheight = 150;
    bool m_fitpending = false;
};

// Fills the slot of the main window's 文件审核 tool: the window (one
// instance) loads the chosen file as the submitted side and shows itself
// maximised, owned by owner.
void installfrmvs(QWidget* owner);

}  // namespace gj::tools
