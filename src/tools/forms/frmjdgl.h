#pragma once
// Frmjdgl, 项目进度管理: the progress window over one progress file (.vxjd,
// tools/progress/progress_file.h). A tree of the periods on the left; three
// tabs: the period's boxes, the grid of per-period quantities and the
// chart of running totals. Frmnewjd divides the project into periods,
// Frmjdtz adjusts a period's quantities by a factor.
#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class QChartView;

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
class GridView;
}  // namespace gj::grid

namespace gj::tools {

struct ProgressChart;

// What the window needs of the main window: opening a project file in a
// project window (工期修改) and showing a document (导出图表).
struct ProgressPorts {
    std::function<bool(const QString& path)> openproject;
    std::function<bool(const QString& path)> opendocument;
};

class Frmjdgl : public QWidget {
    Q_OBJECT
public:
    // The window works in the program folder `home`.
    Frmjdgl(const QString& home, ProgressPorts ports, QWidget* parent = nullptr);
    ~Frmjdgl() override;

    // The buttons by caption: 新建进度管理(&N), 打开进度管理(&O), ..., 工期划分,
    // 工期计算, 工期修改, 工期调整, 导出图表.
    QPushButton* button(const QString& caption) const;
    // The boxes of the information tab by the gcxx field they are bound to
    // ("mc", "zj", "jd", "gq", "bf", "fk", "sk", "kgrq", "wcrq", "jhcb",
    // "sjcb"), and the remarks (note).
    QLineEdit* box(const QString& field) const;
    QPlainTextEdit* remarks() const { return m_note; }
    QLineEdit* filebox() const { return m_file; }
    QTreeWidget* tree() const { return m_tree; }
    QTabWidget* tabs() const { return m_tabs; }
    grid::GridData& grid() const { return *m_grid; }
    grid::GridView* gridview() const { return m_view; }
    QRadioButton* option(int i) const { return m_options[size_t(i)]; }  // 0 按章节, 1 按所有子目, 2 按进度, 3 按成本
    QComboBox* charttype() const { return m_charttype; }
    QChartView* chartview() const { return m_chart; }
    db::Database* progress() const { return m_db.get(); }

    // The buttons' commands.
    void newprogressfile();
    void openprogressfile();
    // Opens a progress file (also from the open dialog); false with a
    // message when it is no progress file.
    bool openprogress(const QString& path);
    void newjd(const QString& startdate, const QString& enddate, int count, const QString& unit);
    void loadperiodtree(const QString& path);
    void loadprogressgrid(int mode);
    void selectnode(QTreeWidgetItem* item);
    void tzjd(int lb, const QString& factor);
    void periodproject(int mode);
    void drawprogresschart();
    // Saves the chart as 进度图表.bmp in the program folder and shows it;
    // the path, empty when it could not be written.
    QString exportchart();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* infopage();
    QWidget* gridpage();
    QWidget* chartpage();
    void closeprogress();
    void setperiodbuttons(bool on);
    void boxedited(const QString& field);
    void nameedited();
    void filenameedited();
    void griddedited(int row, int col, const QString& oldtext);
    void showperiod(const QString& period);
    QString selectedperiod() const;
    QList<qint64> rowids(int first, int last) const;

    QString m_home;
    ProgressPorts m_ports;
    std::unique_ptr<db::Database> m_db;
    QTreeWidget* m_tree = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_file = nullptr;
    QPlainTextEdit* m_note = nullptr;
    std::array<QRadioButton*, 4> m_options{};
    QComboBox* m_charttype = nullptr;
    QChartView* m_chart = nullptr;
    grid::GridData* m_grid = nullptr;
    grid::GridView* m_view = nullptr;
    int m_gridmode = 0;
    bool m_filling = false;
};

// 工期划分: number of periods, unit and start date.
class Frmnewjd : public QDialog {
    Q_OBJECT
public:
    Frmnewjd(Frmjdgl& owner, QWidget* parent = nullptr);
    QLineEdit* count() const { return m_count; }
    QComboBox* unit() const { return m_unit; }
    QLineEdit* date() const { return m_date; }
    void accept() override;

private:
    Frmjdgl& m_owner;
    QLineEdit* m_count = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_date = nullptr;
};

// 进度工程量调整: the factor and whether all rows or the selected ones.
class Frmjdtz : public QDialog {
    Q_OBJECT
public:
    Frmjdtz(Frmjdgl& owner, QWidget* parent = nullptr);
    QLineEdit* factor() const { return m_factor; }
    QRadioButton* selectedrows() const { return m_selected; }
    void accept() override;

private:
    Frmjdgl& m_owner;
    QLineEdit* m_factor = nullptr;
    QRadioButton* m_selected = nullptr;
};

// Shows the one progress window, maximised, owned by `owner`.
Frmjdgl* showfrmjdgl(QWidget* owner);
// Fills tools::commandhooks().frmjdgl (and frmgq, frmgq.h): the windows open
// over `owner` (the main window) with the main window's services.
void installprogress(QWidget* owner, ProgressPorts ports);

}  // namespace gj::tools
