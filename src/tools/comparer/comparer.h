#pragma once
// The file audit comparer's engine: the submitted project file (side 0,
// left grid) and the approved one (side 1, right grid), each opened
// read-only by the comparer itself, shown unit by unit and tab by tab, and
// compared row by row into a comparison sheet with the approved figures,
// the differences (approved minus submitted) and a remark per row. The
// window (tools/forms/frmvs) shows these grids; everything here runs
// without one.
//
// Tabs: 1 item sheet 1, 2 item sheet 10, 3 measure items, 4 resources,
// 5 fee summary, 6 other items, 7 project summary, 8 item sheet 19.
//
// Files written, all in 备份文件 of the program folder: the right grid of a
// compared or loaded tab as its comparison file "<title><tab>(对比).vxbg"
// (our grid file with the bold cells beside it), and the sheet of a
// comparison as "<tab>.xlsx" through the report engine's workbook writer.
// The audit files themselves are never written.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <future>
#include <memory>

#include "platform/grid/grid_data.h"

namespace gj::db {
class Database;
}

namespace gj::tools {

inline constexpr int kComparerTabs = 8;

class Comparer {
public:
    // backupfolder: where comparison files and sheets go (created when
    // missing); empty: 备份文件 of the program folder.
    explicit Comparer(const QString& backupfolder = {});
    ~Comparer();
    Comparer(const Comparer&) = delete;
    Comparer& operator=(const Comparer&) = delete;

    // The information box (empty: the program's message box).
    std::function<void(const QString&)> inform;
    // Called when the comparer itself puts another tab into the grids (分析
    // 报告 comparing tab after tab), so that the window marks it.
    std::function<void()> tabshown;

    // ---- Sides --------------------------------------------------------
    // Opens file as side index (0 submitted, 1 approved): lists its units,
    // chooses the first, lays out and loads the current tab. Side 0 also
    // reads the tab bar, drops every comparison file and resets side 1.
    void loadfile(int index, const QString& file);
    bool sideloaded(int side) const { return m_loaded[size_t(side)]; }
    QString sidepath(int side) const { return m_paths[size_t(side)]; }
    int sideunit(int side) const { return m_units[size_t(side)]; }
    // The unit box's items: stid, a blank when stid <= 9, "|", mc.
    QStringList unitlist(int side) const { return m_unitlists[size_t(side)]; }
    QString lefttitle() const { return m_lefttitle; }
    db::Database* sidedb(int side) const { return m_dbs[size_t(side)].get(); }

    // Tab bar: caption and visibility of tool "but"k (k from 1).
    QString tabcaption(int tab) const;
    // The name of tab's sheet in the audit report: the tab's caption; the
    // measure fee table's (tab 3) as the project's fee-table bar names it
    // ("措施项目费" unless its settings say otherwise).
    QString sheetcaption(int tab) const;
    bool tabvisible(int tab) const;
    int curtab() const { return m_curtab; }
    // A tab bar click: any number outside 1 … 8 hides the lower grids and
    // loads nothing.
    void choosetab(int tab);
    // Whether the lower (resource) grids show on the current tab.
    bool lowergridsshown() const { return m_curtab == 1 || m_curtab == 2 || m_curtab == 8; }

    // A pick in a unit box: the text's number before "|" becomes the unit,
    // the current tab's comparison file goes, and that side reloads.
    void chooseunit(int index, const QString& text);

    // mode -1: lay out and load both sides of the current tab; 0 / 1: that
    // side only (side 1 from its comparison file when there is one).
    void loadtab(int mode);
    void setcolumns(int side, int layout);
    void fillside(int side, int grid, const QString& rows, const QString& order);
    void showresources(int side);
    // The grid's row changed: the other grid moves to the matching row and
    // both lower grids show their rows' resources.
    void rowchanged(int index);

    // ---- Comparison -----------------------------------------------------
    void comparetab(int tab);
    // The tools 分析对比 ("but1") and 分析报告 ("but2"); false (and the
    // message told) when no approved file is chosen.
    bool toolclick(const QString& tool);
    // 分析报告: every visible tab compared, the sheets merged into one
    // workbook, 我的工程文件/<submitted file's title>(分析报告).xlsx (an
    // earlier one replaced only when the user says so); sheets of one
    // caption become one sheet. The workbook is opened with the desktop
    // (ui::opendocument) and told by its path, and that no program showed
    // it when none did.
    // Returns its path, empty when nothing was merged.
    QString report();

    // Deletes every comparison file; closes both sides.
    void close();
    void delete_file();
    // The path of tab's comparison file, once any write of one has ended.
    QString comparisonfile(int tab) const;
    QString sheetfile(int tab) const;
    // Once any write of a comparison file has ended.
    QString backupfolder() const {
        waitforwrite();
        return m_backup;
    }

    // mstj(0..3): left, right, left resources, right resources.
    grid::GridData& mstj(int i) { return *m_grids[size_t(i)]; }
    grid::GridData& vsgrid1() { return *m_sheet; }

    // The last error of a file that could not be opened or written.
    QString lasterror() const { return m_error; }

    // Saves / loads a grid with its bold cells as a comparison file.
    static bool savecomparison(const grid::GridData& g, const QString& path, QString* error = nullptr);
    static bool loadcomparison(grid::GridData& g, const QString& path, QString* error = nullptr);

    // The select-list expression of a layout field: the text itself when it
    // is a column of table or an expression of such columns, numbers,
    // operators and the database's functions; empty otherwise.
    static QString safeexpression(const db::Database& d, const QString& table, const QString& gs);

private:
    struct Tab {
        int layout;
        QString table;
        QString rows;   // with %1 for the unit
        QString order;
    };
    static Tab tabinfo(int tab);
    void tell(const QString& text);
    // `meanwhile` runs while the workbook is packed (see
    // reports::writexlsxblock).
    bool writesheet(int tab, const QString& path, const std::function<void()>& meanwhile = {});
    void preparesheet(int tab);

    std::array<std::unique_ptr<db::Database>, 2> m_dbs;
    std::array<bool, 2> m_loaded{};
    std::array<QString, 2> m_paths;
    std::array<int, 2> m_units{3, 3};
    std::array<QStringList, 2> m_unitlists;
    std::array<std::unique_ptr<grid::GridData>, 4> m_grids;
    std::unique_ptr<grid::GridData> m_sheet;
    QString m_lefttitle;
    QString m_backup;
    QString m_error;
    // A comparison file written on another thread: whatever reads, writes
    // or removes comparison files (comparisonfile, delete_file) waits for it
    // first.
    mutable std::future<void> m_writing;
    void waitforwrite() const;
    // The left grid's last fill, put back when the same fill comes again
    // (see fillside).
    struct LeftFill;
    std::unique_ptr<LeftFill> m_leftfill;
    QString m_sheetdir;   // where comparetab writes its sheet
    QStringList m_tags;   // the side grids' select list (one item, or none)
    int m_curtab = 1;
    std::array<QString, 20> m_captions;
    QString m_measurecaption = QStringLiteral("措施项目费");
    std::array<bool, 20> m_visible{};
};

}  // namespace gj::tools
