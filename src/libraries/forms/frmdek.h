#pragma once
// The quota library window (定额库, Frmdek): the chapter tree, the quota grid,
// and below it the tabs 子目工料机, 章节说明, 子目说明, 附注说明 and 子目换算,
// with the tool bar of the managing modes. It shows a QuotaLibraryWindow and
// hands it every action. Modeless; closing it hides it (library, tree,
// grids and mode kept) until the program shuts down.
#include <QWidget>
#include <functional>
#include <memory>

#include "libraries/quota_library_window.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::grid {
class GridView;
}

namespace gj::libraries {

class ConversionTab;

class Frmdek : public QWidget {
    Q_OBJECT
public:
    Frmdek(const QString& programFolder, const LibraryLevels& levels, QWidget* owner = nullptr);
    ~Frmdek() override;

    QuotaLibraryWindow& engine() { return *m_engine; }

    // dkdek: opens the library and shows its tree.
    bool dkdek(const QString& file);
    bool chaptersempty() const;
    // Both grids down to their header rows.
    void emptylists();
    // Everything shown again from the engine.
    void refresh();
    // The tree node of a chapter (deSYB.id); nullptr none.
    QTreeWidgetItem* chapternode(qint64 id) const;
    // A node clicked or Enter pressed on it.
    void choosechapter(QTreeWidgetItem* item);
    // A material the picker hands over (kind 1 add, 2 replace); the row it
    // lands on becomes current without counting as the user entering the
    // grid, so the picker stays open.
    void bcjg(int kind, const PickedMaterial& m);

    // What the window asks of the main window.
    std::function<bool()> mainclosing;       // the program is shutting down
    std::function<void()> onhidden;          // closed: the project tools come back
    std::function<void(const QString& text)> onstatus;  // the status band's text
    // The picker on a material (its code and its chapter heading), and
    // hiding it when the composition grid is entered.
    std::function<void(const QString& cjid, const QString& heading)> openpicker;
    std::function<void()> hidepicker;

    QTreeWidget* tree() const { return m_tree; }
    grid::GridView* grid(int i) const { return m_grid[i]; }
    QTabWidget* tabs() const { return m_tabs; }
    QPlainTextEdit* note(int i) const { return m_note[i]; }
    ConversionTab* conversiontab() const { return m_conv; }
    QAction* tool(const QString& name) const;
    QComboBox* classcombo() const { return m_gclb; }
    QComboBox* searchbox() const { return m_find; }
    QLineEdit* mergebox(int i) const { return i == 0 ? m_hb1 : m_hbdeh; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildbar();
    void buildtree();
    void refreshtools();
    void refreshnotes();
    void wiregrid(int i);
    void run(const std::function<void()>& action);

    std::unique_ptr<QuotaLibraryWindow> m_engine;
    QToolBar* m_bar = nullptr;
    QToolBar* m_hbbar = nullptr;
    QComboBox* m_gclb = nullptr;
    QComboBox* m_find = nullptr;
    QLineEdit* m_hb1 = nullptr;
    QLineEdit* m_hbdeh = nullptr;
    QTreeWidget* m_tree = nullptr;
    grid::GridView* m_grid[2] = {};
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_note[3] = {};
    ConversionTab* m_conv = nullptr;
    QSplitter* m_split[2] = {};
    bool m_filling = false;
    bool m_busy = false;
};

}  // namespace gj::libraries
