#pragma once
// The quota library window (定额库, Frmdek): the chapter tree, the quota grid,
// and below it the tabs 子目工料机, 章节说明, 子目说明, 附注说明 and 子目换算,
// with the tool bar of the managing modes. It shows a QuotaLibraryWindow and
// hands it every action. Modeless; closing it hides it (library, tree,
// grids and mode kept) until the program shuts down.
#include <functional>
#include <memory>

#include "libraries/forms/library_window_frame.h"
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

class Frmdek : public LibraryWindowFrame {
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
    void refresh() override;
    // The tree node of a chapter (deSYB.id); nullptr none.
    QTreeWidgetItem* chapternode(qint64 id) const;
    void choosechapter(QTreeWidgetItem* item) override;
    // A material the picker hands over (kind 1 add, 2 replace); the row it
    // lands on becomes current without counting as the user entering the
    // grid, so the picker stays open.
    void bcjg(int kind, const PickedMaterial& m);

    // Hides the picker when the composition grid is entered.
    std::function<void()> hidepicker;

    QTabWidget* tabs() const { return m_tabs; }
    QPlainTextEdit* note(int i) const { return m_note[i]; }
    ConversionTab* conversiontab() const { return m_conv; }
    QComboBox* classcombo() const { return m_gclb; }
    QComboBox* searchbox() const { return m_find; }
    QLineEdit* mergebox(int i) const { return i == 0 ? m_hb1 : m_hbdeh; }

protected:
    QString librarytag() const override { return m_engine->tag; }
    void takepickertarget() override;
    void entercell(int grid, int row, int col) override;
    QString statustext() const override { return m_engine->statustext(); }
    bool celleditable(int grid, int row, int col) const override { return m_engine->celleditable(grid, row, col); }
    void celledited(int grid, int row, int col, const QString& oldtext) override;
    void rememberwidths(int grid) override { m_engine->rememberwidths(grid); }
    void cellbutton(int row, int col) override;
    // A new current item of the quota grid shows itself, as entering it does.
    void run(const std::function<void()>& action) override;

private:
    void buildbar();
    void buildtree();
    void refreshtools();
    void refreshnotes();

    std::unique_ptr<QuotaLibraryWindow> m_engine;
    QToolBar* m_hbbar = nullptr;
    QComboBox* m_gclb = nullptr;
    QComboBox* m_find = nullptr;
    QLineEdit* m_hb1 = nullptr;
    QLineEdit* m_hbdeh = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_note[3] = {};
    ConversionTab* m_conv = nullptr;
};

}  // namespace gj::libraries
