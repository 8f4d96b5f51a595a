#pragma once
// The price library window (价格库, Frmjgk): the material chapter tree, the
// materials grid and below it the components grid, with the tool bar of the
// managing modes. It shows a PriceLibraryWindow and hands it every action.
// Modeless; closing it hides it (library, tree, grids and mode kept) until
// the program shuts down.
#include <QWidget>
#include <functional>
#include <memory>

#include "prices/price_library_window.h"

class QAction;
class QComboBox;
class QLabel;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::grid {
class GridView;
}

namespace gj::prices {

class Frmjgk : public QWidget {
    Q_OBJECT
public:
    Frmjgk(const QString& programFolder, const libraries::LibraryLevels& levels, QWidget* owner = nullptr);
    ~Frmjgk() override;

    PriceLibraryWindow& engine() { return *m_engine; }

    bool dkdek(const QString& file);
    bool chaptersempty() const { return m_engine->chaptersempty(); }
    void emptylist();
    // Everything shown again from the engine.
    void refresh();
    // The tree node of a chapter (cjsyb.sybid); nullptr none.
    QTreeWidgetItem* chapternode(const QString& sybid) const;
    // A node clicked or Enter pressed on it.
    void choosechapter(QTreeWidgetItem* item);
    // A component the picker hands over (lb 1 add, 2 replace).
    void bcjg(int lb, const libraries::PickedMaterial& m);
    // The quota library window's log-in names a level here.
    void setlevelcaption(const QString& caption);

    std::function<bool()> mainclosing;                  // the program is shutting down
    std::function<void()> onhidden;                     // closed: the project tools come back
    std::function<void(const QString& text)> onstatus;  // the status band's text
    // The picker on a component's chapter with its row current ("" when the
    // row has no material yet), shown modeless.
    std::function<void(const QString& cjid, const QString& heading)> openpicker;

    QTreeWidget* tree() const { return m_tree; }
    grid::GridView* grid(int i) const { return m_grid[i]; }
    QAction* tool(const QString& name) const;
    QComboBox* findbox(int i) const { return i == 0 ? m_findjg : m_findfh; }
    QLabel* librarylabel() const { return m_title; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildbar();
    void buildtree();
    void wiregrid(int i);
    void run(const std::function<void()>& action);

    std::unique_ptr<PriceLibraryWindow> m_engine;
    QToolBar* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QComboBox* m_findjg = nullptr;
    QComboBox* m_findfh = nullptr;
    QTreeWidget* m_tree = nullptr;
    grid::GridView* m_grid[2] = {};
    QSplitter* m_split[2] = {};
    bool m_filling = false;
    bool m_busy = false;
};

}  // namespace gj::prices
