#pragma once
// The small modal dialogs of fees and texts: 费率信息 (Frmflsm), 选择费率
// (Frmfl), 系统宏变量 (Frmgcbl), 宏变量说明 (Frmblsm), 新建取费文件
// (Frmnewjf), 选择文件类别 (Frmjjlb) and 符号 (Frmfh). Each works on the
// current project window; the engines are libraries/fee_dialogs.h and
// libraries/symbols.h.
#include <QDialog>
#include <array>

#include "platform/grid/grid_data.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

// 费率信息: the fee-rate notes of the window's quota library.
class Frmflsm : public QDialog {
public:
    Frmflsm(project::ProjectSession& session, QWidget* parent = nullptr);
    // False when the library has no notes (the message was shown).
    bool load();
    QTreeWidget* tree() const { return m_tree; }
    QPlainTextEdit* text() const { return m_text; }
    void nodeclicked(QTreeWidgetItem* item);

private:
    project::ProjectSession& m_session;
    QTreeWidget* m_tree = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

// 选择费率.
class Frmfl : public QDialog {
public:
    Frmfl(project::ProjectSession& session, const QString& caption, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    // Confirmation: false keeps the dialog open (no number in the entry).
    bool ok();

private:
    project::ProjectSession& m_session;
    QListWidget* m_list = nullptr;
};

// 系统宏变量.
class Frmgcbl : public QDialog {
public:
    Frmgcbl(project::ProjectSession& session, QWidget* parent = nullptr);
    void loadbl();
    grid::GridData& grid() { return m_grid; }
    bool ok();

private:
    project::ProjectSession& m_session;
    grid::GridData m_grid{1, 4, 1, 0};
    grid::GridView* m_view = nullptr;
};

// 宏变量说明.
class Frmblsm : public QDialog {
public:
    Frmblsm(QWidget* parent = nullptr);
    bool load(const QString& programfolder);
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

// 新建取费文件.
class Frmnewjf : public QDialog {
public:
    Frmnewjf(project::ProjectSession& session, QWidget* parent = nullptr);
    QLineEdit* box(int n) const { return m_boxes[size_t(n)]; }
    void choosetemplate();
    bool ok();

private:
    project::ProjectSession& m_session;
    std::array<QLineEdit*, 3> m_boxes{};
};

// 选择文件类别.
class Frmjjlb : public QDialog {
public:
    Frmjjlb(project::ProjectSession& session, QWidget* parent = nullptr);
    QRadioButton* option(int n) const { return m_options[size_t(n)]; }
    QLabel* description(int n) const { return m_notes[size_t(n)]; }
    void select(int n);
    void ok();

private:
    project::ProjectSession& m_session;
    std::array<QRadioButton*, 3> m_options{};
    std::array<QLabel*, 3> m_notes{};
};

// 符号: hidden, not unloaded, between uses.
class Frmfh : public QDialog {
public:
    Frmfh(QWidget* parent = nullptr);
    grid::GridData& grid() { return m_grid; }
    QComboBox* subsets() const { return m_subsets; }
    void subsetchosen(int subset);
    void cellentered(int row);
    // The symbol of the current cell to the clipboard and the current cell
    // of the current project window (session null: none). False keeps the
    // dialog open.
    bool ok(project::ProjectSession* session);

private:
    grid::GridData m_grid{1, 16, 0, 1};
    grid::GridView* m_view = nullptr;
    QComboBox* m_subsets = nullptr;
    QTabBar* m_tabs = nullptr;
};

// Fills libraries::commandhooks() with frmgcbl, frmfl, frmjjlb, frmnewjf
// and frmfh (on the current project window of project::windowslots()).
void installfeedialogs();

// 费率信息 and 宏变量说明 for the project window's panel buttons.
void showfrmflsm(project::ProjectSession& session, QWidget* parent);
void showfrmblsm(QWidget* parent);

}  // namespace gj::libraries
