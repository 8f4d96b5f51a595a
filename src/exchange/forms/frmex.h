#pragma once
// The import form Frmex "导入Excel、dbf、mdb数据->清单或分项": opens a
// workbook, text file, dBASE table or Access database, shows the chosen
// sheet or table in the import grid, lets the user say what each column
// holds (the 设置 row), arranges the rows into kinds and levels, corrects
// them with the row tools and imports them into the current item sheet of
// the current project window (exchange/spreadsheet/).
//
// The form is made when first shown and stays: Cancel hides it and the
// next show finds the grid as it was left. The automatic import of a V1.0
// worksheet unloads it, and so does the closing of the last project window.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "exchange/spreadsheet/import_sources.h"
#include "platform/grid/grid_data.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace gj::grid {
class GridView;
}
namespace gj::project {
class ProjectSession;
}
namespace gj::ui {
class StoppableRun;
}

namespace gj::exchange {

inline const QString kFrmexCaption = QStringLiteral("导入Excel、dbf、mdb数据->清单或分项");
inline const QString kWorkbookFailed = QStringLiteral(
    "导入Excel失败!请将导入的数据复制并到粘贴新的文件或检查一下EXCEL是否打开,如打开请关闭它！");

class Frmex : public QDialog {
    Q_OBJECT
public:
    explicit Frmex(QWidget* parent = nullptr);
    ~Frmex() override;

    // cmdex(0) 排列, (1) OK, (2) Cancel, (3) 打开, (4) 上一级, (5) 下一级,
    // (6) 下移, (7) 上移, (8) 删除, (9) 插入.
    QPushButton* cmdex(int index) const { return m_cmdex.at(size_t(index)); }
    QComboBox* combo1() const { return m_combo; }
    QCheckBox* check1(int index) const { return m_check.at(size_t(index)); }
    grid::GridData& msex() { return m_grid; }
    grid::GridView* msexview() const { return m_view; }
    QLabel* banner() const { return m_banner; }

    // 打开: the file dialog "导入外部数据", then openfile.
    void open();
    // Loads the file by its lower-cased ending; other endings load nothing.
    // A text, dBASE or Access table shows its reading on the main window's
    // bar, and 取消 or Esc stops it with the form as it was (the same for a
    // table picked in the source box and a query typed there). Memory
    // running out while a file is read is told, never the end of the
    // program (the same for the pick, the query and the import).
    void openfile(const QString& path);
    // A click on the source box's entry `index`.
    void sourceclicked(int index);
    // Enter in the source box: its text as a table or query.
    void sourceentered();
    // 排列.
    void arrange();
    // OK: the import into the current project window. It shows its rows
    // on the main window's progress bar and keeps the form answering, so
    // 取消 or Esc stops it: the project stays as it was.
    void ok();
    // Cancel (and Esc): stops a running import, else hides the form.
    void cancel();
    // An import or an opening is running (取消 stops it).
    bool importing() const { return m_run != nullptr; }
    void reject() override { cancel(); }

    // The program's one form, made on first use; unload deletes it.
    static Frmex* instance(QWidget* parent);
    static Frmex* loaded();
    static void unload();

private:
    // The open of a file, past the choice of its kind.
    void readfile(const QString& path);
    void openworkbook(const QString& path);
    // A step that reads `file` into the form (opening it, picking a sheet
    // or table, a typed query): memory running out in it is told as the
    // file not read, the project untouched; a grid the step had begun to
    // fill is emptied, since half a table is no table to import.
    void reading(const QString& file, const std::function<void()>& step);
    // A read table into the grid, as a worksheet's cells or a table's
    // records.
    void fillgrid(const DataTable& table, bool worksheet);
    // false when the user stopped the read: nothing changed.
    bool loadtable(const QString& table);
    // The source box's pick and Enter, past their reading guard.
    void pick(int index);
    void enter();
    void guess();
    void settoolsenabled(bool on);
    void fixfirstcolumn();
    // The source box showing `text` again, its list's entry of that text
    // current (none for a typed text).
    void showsource(const QString& text);
    void showgrid();
    // A table read (or typed query run) with its progress on the main
    // window's bar; 取消 or Esc stops it (nullopt, kReadCancelled told by
    // `read`).
    std::optional<DataTable> watchedread(const std::function<std::optional<DataTable>(const db::ReadWatch&)>& read);
    // Runs `pass` with only 取消 enabled, which then stops `run`.
    void locked(ui::StoppableRun& run, const std::function<void()>& pass);

    grid::GridData m_grid;
    grid::GridView* m_view = nullptr;
    std::array<QPushButton*, 10> m_cmdex{};
    std::array<QCheckBox*, 3> m_check{};
    QComboBox* m_combo = nullptr;
    QLabel* m_banner = nullptr;
    std::unique_ptr<DataSource> m_source;
    QString m_lastpath;  // the file last opened as a workbook or Access database
    QString m_connect;   // the Access connect string of the last open
    // The source box's text as its last read left it: a pick from its list
    // shows the pick before the read, and a stopped read puts this back.
    QString m_shown;
    ui::StoppableRun* m_run = nullptr;  // the import or opening running
    bool m_filling = false;             // a reading step has begun to fill the grid
};

// The upper tabs that take an import (the item sheets 1, 10 and 19 on tabs
// 1, 2 and 8) and the sheet each shows (0 for any other tab).
bool importtab(int tab);
int sheetoftab(int tab);
// 确定 on another tab: the question names the tab showing and the shown
// tabs that take an import, and offers them two at a time ([是] the first,
// [否] the second; with a third shown, [否] asks again over the second and
// the third; one tab: 是 imports into it); nullopt when the user imports
// nothing.
std::optional<int> chooseimporttab(const project::ProjectSession& session);
// Only an item sheet takes the rows: on another tab the user picks one
// (chooseimporttab), which the window then shows and the session's
// cursheet names. False when the user imports nothing.
bool taketargettab(project::ProjectSession& session);

// What a workbook that cannot be read is refused with: the reader's reason,
// which names the file; the plain kWorkbookFailed when it gave none.
QString workbookfailed(const QString& why);

// Fills the main window's 导入Excel/dbf/mdb command: the form, modal, owned
// by the active window.
void installspreadsheetimport();

}  // namespace gj::exchange
