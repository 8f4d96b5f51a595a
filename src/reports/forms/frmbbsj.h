#pragma once
// frmbbsj "报表设计": the designer of a report definition (report_template.h)
// held by the window's report object. It edits the title, the record
// fields, the detail grid's columns (field, title, width, shown), the boxes
// of every band and, through dialogs of its own, the page (页面设置), the
// merged title cells (表格标题) and the number formats (数据格式) of the
// columns. Its buttons (Cmdqd):
//   0 确定, 1 取消, 2 打开报表 (a template of 报表文件 replaces the design),
//   3 保存报表 (the design into the selected report's bb row), 4 另存报表
//   (the design as a template file the user names), 5 页面设置, 6 表格标题,
//   7 数据格式, 8 分项设置 (Frmfxset; shown for reports over tjb only; the
//   new query waits in the button's tag until the design is saved),
//   9 表尾信息 (Frmsetym).
// Every edit sets the change flag. Closing asks "退出！是否保存当前报表文件？"
// (Yes saves, Cancel stays) when the row selection was changed, or, unless
// 取消 was pressed, when the design has unsaved changes; the page counter
// is set to 1 on every close.
#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class Report;
struct Band;
struct DetailGrid;
struct PageSetup;

class Frmbbsj : public QDialog {
    Q_OBJECT
public:
    Frmbbsj(project::ProjectSession& session, Report& report, QWidget* parent = nullptr);

    QPushButton* cmdqd(int n) const { return m_buttons.at(size_t(n)); }
    QLineEdit* title() const { return m_title; }
    QTableWidget* columns() const { return m_columns; }  // 名称, 字段, 标题, 宽度, 显示
    QTableWidget* fields() const { return m_fields; }    // 名称, 类型
    QComboBox* bands() const { return m_bands; }
    QTableWidget* controls() const { return m_controls; }  // the boxes of the band shown

    bool changed() const { return m_changed; }
    // Button 8's tag: the rewritten query, empty while the selection stands.
    QString selectiontag() const { return m_selectiontag; }

    // Runs the designer's sub-dialogs (exec by default; tests drive them).
    std::function<int(QDialog&)> rundialog;

    void addcolumn();
    void removecolumn();
    void movecolumn(int step);
    void addcontrol();
    void removecontrol();
    void openreport();    // 2
    bool savereport();    // 3
    void saveas();        // 4
    void pagesetup();     // 5
    void tabletitles();   // 6
    void dataformats();   // 7
    void rowselection();  // 8
    void footer();        // 9
    // The edits of the tables into the report object.
    void post();

protected:
    void done(int result) override;

private:
    void refill();
    void fillband();
    void postband();
    void touch();
    int execsub(QDialog& dialog);
    Band* bandat(int index);

    project::ProjectSession& m_session;
    Report& m_report;
    std::array<QPushButton*, 10> m_buttons{};
    QLineEdit* m_title = nullptr;
    QTableWidget* m_columns = nullptr;
    QTableWidget* m_fields = nullptr;
    QComboBox* m_bands = nullptr;
    QDoubleSpinBox* m_bandheight = nullptr;
    QTableWidget* m_controls = nullptr;
    QPlainTextEdit* m_query = nullptr;
    int m_bandshown = -1;
    bool m_filling = false;
    bool m_changed = false;
    QString m_tag;  // "1" after 取消
    QString m_selectiontag;
};

// 页面设置: paper, orientation and margins.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(PageSetup& page, QWidget* parent = nullptr);
    void apply();

private:
    PageSetup& m_page;
    QComboBox* m_size = nullptr;
    QComboBox* m_orientation = nullptr;
    std::array<QDoubleSpinBox*, 4> m_margins{};
};

// 表格标题: the merged title cells over the columns, the title row height
// and the title font.
class TitleCellsDialog : public QDialog {
    Q_OBJECT
public:
    TitleCellsDialog(DetailGrid& grid, QWidget* parent = nullptr);
    QTableWidget* cells() const { return m_cells; }  // 名称, 文字, 行, 起始栏, 结束栏, 显示
    void addcell();
    void apply();

private:
    DetailGrid& m_grid;
    QTableWidget* m_cells = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QDoubleSpinBox* m_fontsize = nullptr;
};

// 数据格式: each column's number pattern and alignment, the row height and
// the detail font.
class DataFormatDialog : public QDialog {
    Q_OBJECT
public:
    DataFormatDialog(DetailGrid& grid, QWidget* parent = nullptr);
    QTableWidget* formats() const { return m_formats; }  // 栏目, 格式, 对齐
    void apply();

private:
    DetailGrid& m_grid;
    QTableWidget* m_formats = nullptr;
    QDoubleSpinBox* m_rowheight = nullptr;
    QDoubleSpinBox* m_fontsize = nullptr;
};

// The report bar's 报表设计: the selected report's definition (its stored
// design, else its template file) into the window's report object, the
// designer modal over the window (`run` drives it in tests; exec by
// default), then the report loaded into the report tab again (mode 1).
void showfrmbbsj(project::ProjectSession& session, const std::function<void(Frmbbsj&)>& run = {});

}  // namespace gj::reports
