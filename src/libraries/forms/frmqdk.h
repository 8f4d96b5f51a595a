#pragma once
// 清单规则库 (Frmqdk): the bill rule library window, a modeless child of the
// main window. It shows what BillLibraryWindow holds — the chapter tree, the
// four grids and the rule text — and passes the user's clicks, edits and
// tools to it. The window exists once; closing it releases its databases.
#include "libraries/bill_library_window.h"

#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QTreeView;

namespace gj::grid {
class GridView;
}

namespace gj::libraries {

class Frmqdk : public QWidget {
    Q_OBJECT
public:
    explicit Frmqdk(QWidget* parent = nullptr);
    ~Frmqdk() override;

    BillLibraryWindow& engine() { return m_window; }
    void dkdek(const QString& billname, const QString& quotaname);

    QTreeView* tree1() const { return m_tree; }
    grid::GridView* msjg(int i) const { return m_views[std::size_t(i)]; }
    QPlainTextEdit* text1() const { return m_text; }
    QLineEdit* findjg() const { return m_find; }
    QAction* tool(const QString& name) const;

    // Runs when the window takes the focus or the mouse: the status-band
    // library combos then act on this window.
    std::function<void()> activated;
    // The 增加定额 prompt; an input box unless replaced.
    std::function<QString(const QString& prompt)> askquotas;

    // The tool bar.
    void toolclick(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshtools();

    BillLibraryWindow m_window;
    QToolBar* m_bar = nullptr;
    QTreeView* m_tree = nullptr;
    std::array<grid::GridView*, 4> m_views{};
    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_find = nullptr;
    bool m_showing = false;  // the rule text is being replaced, not typed
};

}  // namespace gj::libraries
