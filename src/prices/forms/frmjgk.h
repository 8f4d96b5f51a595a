#pragma once
// The price library window (价格库, Frmjgk): the material chapter tree, the
// materials grid and below it the components grid, with the tool bar of the
// managing modes. It shows a PriceLibraryWindow and hands it every action.
// Modeless; closing it hides it (library, tree, grids and mode kept) until
// the program shuts down.
#include <functional>
#include <memory>

#include "libraries/forms/library_window_frame.h"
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

class Frmjgk : public libraries::LibraryWindowFrame {
    Q_OBJECT
public:
    Frmjgk(const QString& programFolder, const libraries::LibraryLevels& levels, QWidget* owner = nullptr);
    ~Frmjgk() override;

    PriceLibraryWindow& engine() { return *m_engine; }

    bool dkdek(const QString& file);
    bool chaptersempty() const { return m_engine->chaptersempty(); }
    void emptylist();
    void refresh() override;
    // The tree node of a chapter (cjsyb.sybid); nullptr none.
    QTreeWidgetItem* chapternode(const QString& sybid) const;
    void choosechapter(QTreeWidgetItem* item) override;
    // A component the picker hands over (lb 1 add, 2 replace).
    void bcjg(int lb, const libraries::PickedMaterial& m);
    // The quota library window's log-in names a level here.
    void setlevelcaption(const QString& caption);

    QComboBox* findbox(int i) const { return i == 0 ? m_findjg : m_findfh; }
    QLabel* librarylabel() const { return m_title; }

protected:
    QString librarytag() const override { return m_engine->tag; }
    void takepickertarget() override;
    void entercell(int grid, int row, int col) override { m_engine->entercell(grid, row, col); }
    QString statustext() const override { return m_engine->statustext(); }
    bool celleditable(int grid, int row, int col) const override { return m_engine->celleditable(grid, row, col); }
    void celledited(int grid, int row, int col, const QString& oldtext) override;
    void rememberwidths(int grid) override { m_engine->rememberwidths(grid); }
    // The picker on a component's chapter with its row current ("" when the
    // row has no material yet), shown modeless.
    void cellbutton(int row, int col) override;

private:
    void buildbar();
    void buildtree();

    std::unique_ptr<PriceLibraryWindow> m_engine;
    QLabel* m_title = nullptr;
    QComboBox* m_findjg = nullptr;
    QComboBox* m_findfh = nullptr;
};

}  // namespace gj::prices
