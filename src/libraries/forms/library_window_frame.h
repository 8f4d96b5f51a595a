#pragma once
// What the quota library window (Frmdek) and the price library window
// (Frmjgk) share: a modeless window that closing only hides until the
// program shuts down, the main window's hooks, the material picker taking
// the window as its target when the window is entered or activated, the
// status band naming the library, the tool bar whose actions run through
// the window's action wrapper, the chapter tree and the two grids handing
// their moves, edits and column widths to the window's engine.
#include <QWidget>
#include <functional>

class QAction;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::grid {
class GridData;
class GridView;
}  // namespace gj::grid

namespace gj::libraries {

class LibraryWindowFrame : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the main window.
    std::function<bool()> mainclosing;                  // the program is shutting down
    std::function<void()> onhidden;                     // closed: the project tools come back
    std::function<void(const QString& text)> onstatus;  // the status band's text
    // The picker on a material (its code and its chapter heading).
    std::function<void(const QString& cjid, const QString& heading)> openpicker;

    QTreeWidget* tree() const { return m_tree; }
    grid::GridView* grid(int i) const { return m_grid[i]; }
    QAction* tool(const QString& name) const;
    // Everything shown again from the engine.
    virtual void refresh() = 0;
    // A node clicked or Enter pressed on it.
    virtual void choosechapter(QTreeWidgetItem* item) = 0;

protected:
    explicit LibraryWindowFrame(QWidget* owner);

    // The engine's side of the frame.
    virtual QString librarytag() const = 0;
    virtual void takepickertarget() = 0;
    virtual void entercell(int grid, int row, int col) = 0;
    virtual QString statustext() const = 0;
    virtual bool celleditable(int grid, int row, int col) const = 0;
    virtual void celledited(int grid, int row, int col, const QString& oldtext) = 0;
    virtual void rememberwidths(int grid) = 0;
    // The "..." button of a cell of grid 1 (the composition).
    virtual void cellbutton(int row, int col) = 0;

    // Runs a tool bar or tree action, then refreshes; moves the engine makes
    // meanwhile do not count as the user entering a cell.
    virtual void run(const std::function<void()>& action);

    // The tool bar (made by the constructor) and an action on it.
    QAction* addtool(const char* name, const QString& caption, const QString& tip,
                     const std::function<void()>& action);
    // The chapter tree, editable in place; a click or Enter chooses a node.
    void buildchaptertree(int minimumwidth);
    // A grid view on data of the engine, wired to it as grid i.
    void addgrid(int i, grid::GridData& data);
    // The splitters: grid 0 above `below`, the tree left of them.
    void buildsplitters(QWidget* below);

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QToolBar* m_bar = nullptr;
    QTreeWidget* m_tree = nullptr;
    grid::GridView* m_grid[2] = {};
    QSplitter* m_split[2] = {};
    bool m_filling = false;
    bool m_busy = false;
};

}  // namespace gj::libraries
