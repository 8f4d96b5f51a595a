#pragma once
// The material picker window (Frmjg): a quota library's material chapters
// and the materials of the chosen chapter or search; 插入 (or a double click
// on a material) and 替换 hand the current row to the window the picker
// target names (prices/material_picker.h). A tool window with a fixed
// border; closing it hides it (library, tree, listing, caption and search
// lists kept) until the program shuts down.
#include <QWidget>
#include <functional>

#include "prices/material_picker.h"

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

class Frmjg : public QWidget {
    Q_OBJECT
public:
    explicit Frmjg(QWidget* owner = nullptr);
    ~Frmjg() override;

    MaterialPicker& picker() { return m_picker; }
    bool dkdek(const QString& file);
    bool chaptersempty() const { return m_picker.chaptersempty(); }
    // The callers' preparations (material_picker.h), shown at once.
    void prepareresource(const QString& caption, const QString& code);
    void preparemachines();
    void preparechapter(const QString& heading, const QString& cjid);
    // Everything shown again from the engine.
    void refresh();

    // The picker target (pickertarget) a hand-over goes by.
    std::function<int()> target;
    std::function<bool()> mainclosing;                  // the program is shutting down
    std::function<void(const QString& text)> onstatus;  // the status band's text

    QTreeWidget* tree() const { return m_tree; }
    grid::GridView* grid() const { return m_grid; }
    QAction* tool(const QString& name) const;
    QComboBox* findbox(int i) const { return i == 0 ? m_findjg : m_findfh; }
    QLabel* librarylabel() const { return m_title; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildtree();
    void pick(bool replace);

    MaterialPicker m_picker;
    QToolBar* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QComboBox* m_findjg = nullptr;
    QComboBox* m_findfh = nullptr;
    QTreeWidget* m_tree = nullptr;
    grid::GridView* m_grid = nullptr;
    QSplitter* m_split = nullptr;
};

}  // namespace gj::prices
