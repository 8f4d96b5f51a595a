#pragma once
// The handbook windows of the tool menu: 预算手册速查 (Frmys, the budget
// handbook's pages, editable; hidden rather than closed) and 五金手册速查
// (Frmwj, the hardware handbook's product tables searched by their
// parameters). Engines: libraries/handbooks.h.
#include <QDialog>
#include <array>
#include <memory>

#include "libraries/handbooks.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"

class QCheckBox;
class QLineEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::grid {
class GridView;
}

namespace gj::libraries {

class Frmys : public QDialog {
public:
    Frmys(const QString& programfolder, QWidget* parent = nullptr);
    // DBOpen: the contents of the formula library at `path`.
    void dbopen(const QString& path);
    QTreeWidget* tree() const { return m_tree; }
    grid::GridData& page() { return m_page; }
    QLineEdit* search() const { return m_search; }
    QCheckBox* check(int n) const { return m_checks[size_t(n)]; }
    bool modified() const { return m_modified; }
    QString pageshown() const { return m_current; }
    void showpage(const QString& name);
    void find();
    void togglefixed();
    // The close of the window: asks about a modified page, then hides.
    void closepage();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    db::Database m_book;
    QTreeWidget* m_tree = nullptr;
    grid::GridData m_page{2, kHandbookColumns, 1, 1};
    grid::GridView* m_view = nullptr;
    QLineEdit* m_search = nullptr;
    std::array<QCheckBox*, 2> m_checks{};
    QString m_current;
    bool m_modified = false;
};

class Frmwj : public QDialog {
public:
    Frmwj(QWidget* parent = nullptr);
    // False with the message shown when the handbook is missing.
    bool load(const QString& programfolder);
    QTreeWidget* tree() const { return m_tree; }
    grid::GridData& query() { return m_query; }
    grid::GridData& table() { return m_table; }
    void nodeclicked(const QString& caption);
    // A value chosen in the query grid's row `row`.
    void valuechosen(int row, const QString& value);
    const HardwareView& view() const { return m_view; }

    // A click on a cell of the query grid: a value with a list of values
    // opens its editor with the list dropped down.
    void openvaluelist(int row, int col);

private:
    void showquery();

    db::Database m_book;
    grid::GridView* m_queryview = nullptr;
    QTreeWidget* m_tree = nullptr;
    grid::GridData m_query{1, 7, 1, 1};
    grid::GridData m_table{1, 1, 1, 1};
    HardwareView m_view;
};

// Fills libraries::commandhooks().frmys and .frmwj.
void installhandbookwindows(const QString& programfolder);

}  // namespace gj::libraries
