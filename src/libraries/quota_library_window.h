#pragma once
// The quota library window (定额库, Frmdek) as data: one quota library opened
// on the window's own connection, apart from any project; its chapter tree,
// the quota grid and the composition grid, the three notes, the search, and
// the managing modes in which a maintainer changes the library. The form
// (libraries/forms/frmdek.h) shows this state and hands every user action to
// it; nothing here touches a widget.
//
// Chapters are keyed by deSYB.id, so a deSYB row that gets no node never
// shifts the chapters after it. Every tool that writes runs in one
// transaction of the library; a refused write leaves the library as it was
// and the grids show what is stored.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "libraries/library_levels.h"
#include "libraries/library_state.h"
#include "libraries/picked_material.h"
#include "platform/grid/grid_data.h"

namespace gj::libraries {

// Colours of the window's grids (the library windows' own values).
inline constexpr int kCellReadOnly = 16777215;   // white
inline constexpr int kCellEditable = 16775408;   // pale blue
inline constexpr int kSystemLevelBack = 13172735;  // pale yellow
// A colour value of the libraries' kind (blue, green, red bytes) as a QColor.
QColor librarycolour(int value);
// The library windows' rule for editing a cell: 编辑 pressed in, and the
// cell coloured editable, or of no colour of its own in a managing mode.
bool colourruleeditable(const grid::GridData& g, int row, int col, bool editpressed, bool managing);
// Money in the window's grids: thousands grouped, always two decimals, so
// that a column reads alike from top to bottom ("5,142.00", "62.60").
QString librarymoney(double value);

inline const QString kDekCaption = QStringLiteral("定额库");
inline const QString kDekManageCaption = QStringLiteral("定额库-定额管理");
inline const QString kUnitList = QStringLiteral(
    "|100m3|10m3|m3|100m2|10m2|m2|100m|10m|延长米|樘|吨|千克|项|宗|台|台班|套|组|座|工日|米|元|扇|个|件|只|回路|付|支|"
    "片|mm|m|kg");

// One node of the chapter tree.
struct DekChapter {
    qint64 id = 0;    // deSYB.id: the chapter's key
    QString syid;     // deSYB.syID, matched by deb.sybh
    QString text;     // BTM
    int parent = -1;  // index of the parent node in chapters(); -1 top level
};

// What the quota grid lists: a chapter's items, or a search.
struct QuotaQuery {
    enum Kind { None, Chapter, CodeLike, NameLike } kind = None;
    QVariant value;
};

class QuotaLibraryWindow {
public:
    // programFolder holds 定额文件; levels are the access-word hashes.
    explicit QuotaLibraryWindow(QString programFolder, LibraryLevels levels = {});
    ~QuotaLibraryWindow();

    // ---- Services the form installs ------------------------------------
    // An input box: the typed text, nullopt when cancelled.
    std::function<std::optional<QString>(const QString& prompt, const QString& title)> inputbox;
    // The file chooser of 导入 (filedialog by default).
    std::function<QString()> choosesupplementfile;
    // Raised wherever the window makes itself the picker's target.
    std::function<void()> onpickertarget;
    // Raised when a level is entered: the price library window's caption.
    std::function<void(const QString& caption)> onpricecaption;

    // ---- Opening and showing -------------------------------------------
    // dkdek: opens the library file, builds the chapter tree and the class
    // list. A file that cannot be opened leaves an empty tree and grids and
    // gives false.
    bool dkdek(const QString& path);
    bool isopen() const;
    QString path() const { return m_path; }
    db::Database* database() const;
    const LibraryState& library() const { return m_lib; }
    const QList<DekChapter>& chapters() const { return m_chapters; }
    // Index of the chapter with that deSYB.id in chapters(); -1 none.
    int chapterindex(qint64 id) const;

    // The management classes (comgclb) and the current one.
    QStringList classes() const { return m_classes; }
    bool classesenabled() const { return m_classesenabled; }
    QString gclb() const { return m_gclb; }
    void setgclb(const QString& text) { m_gclb = text; }
    // The management-fee column of the current class.
    QString feecolumn() const;

    // showchapter: the chapter's note, current chapter, quota grid.
    void showchapter(qint64 chapterid);
    void fillquotagrid(const QuotaQuery& query);
    void showquota(const QString& code);
    // The code in column 1 of the quota grid's current row.
    QString currentcode() const;
    // Empties both grids to their header rows (another library chosen).
    void emptylists();

    // The search (查找); the box's list grows by new texts.
    void search(const QString& text);
    QStringList searchlist() const { return m_searchlist; }

    // Notes: 0 章节说明, 1 子目说明, 2 附注说明; every key release saves.
    QString note(int box) const { return m_notes[box]; }
    void savenote(int box, const QString& text);

    // A cell of the quota grid (0) or the composition grid (1) was entered.
    void entercell(int grid, int row, int col);
    QString focusgrid() const { return m_focusgrid; }
    QString statustext() const { return m_status; }
    // Whether the cell may be edited now (编辑 pressed in, colour rule).
    bool celleditable(int grid, int row, int col) const;
    // The unit drop-down of the quota grid's current cell ("" none).
    QString unitlist() const { return m_unitlist; }
    // The composition grid's column 1 shows its "..." button.
    bool materialbutton() const { return m_materialbutton; }

    grid::GridData& quotagrid() { return *m_quota; }
    grid::GridData& compgrid() { return *m_comp; }
    // Remembered column widths (each followed by "\").
    QString quotawidths, compwidths;
    void rememberwidths(int grid);

    QString curchapter() const { return m_curchapter; }
    bool hascurchapter() const { return m_hascurchapter; }
    QString tag;  // the library name the window shows
    // The deb.id whose conversion rules tab 4 shows, and whether that tab
    // is the shown one (showquota then reloads it through onconversion).
    bool conversionshown = false;
    std::function<void(const QString& code)> onconversion;

    // ---- Modes and tools --------------------------------------------------
    QString caption() const { return m_caption; }
    bool managing() const { return m_caption.contains(QStringLiteral("管理")); }
    bool editpressed() const { return m_editpressed; }
    bool insertenabled() const { return m_insert; }
    bool deleteenabled() const { return m_delete; }
    bool calcenabled() const { return m_calc; }
    bool importenabled() const { return m_import; }
    int quotaback() const { return m_quotaback; }
    // 编辑: leaves a mode, or asks for an access word and enters its level.
    void toggleedit();
    // The price library window's own log-in names a level here.
    void setlevelcaption(const QString& caption);

    // Quota-grid edit (after the cell took the text): written to deb.
    bool quotacelledited(int row, int col, const QString& oldtext);
    // Composition-grid edit: 消耗量 to decjb.sl.
    bool compcelledited(int row, int col, const QString& oldtext);
    void insert();                     // 插入
    void remove();                     // 删除
    void recalcquota();                // 计算
    void merge(const QString& expression, const QString& newcode);  // 合成
    void importsupplement();           // 导入
    void bcjg(int kind, const PickedMaterial& m);
    // Chapter rename (tree edit): false when refused.
    bool renamechapter(qint64 chapterid, const QString& text);
    // The chapter heading of a material's chapter (cjsyb.BTM of cjb.sybh).
    QString materialchapter(const QString& cjid) const;

private:
    void setmode(const QString& caption, int back, bool edit);
    void settools(bool on);
    void colourquotagrid();
    void refill();
    QVariant storedamount(double value) const;
    QString codeat(int row) const;
    bool selectquotarow(const QString& prefix, bool byname = false);
    qint64 nextdebid();
    void showerror(const QString& text) const;
    void writesums(const QString& code);

    QString m_home;
    LibraryLevels m_levels;
    QString m_path;
    LibraryState m_lib;  // the window's own connection and the library's facts
    QList<DekChapter> m_chapters;
    QStringList m_classes{QStringLiteral("一类"), QStringLiteral("二类"), QStringLiteral("三类")};
    bool m_classesenabled = true;
    QString m_gclb = QStringLiteral("一类");
    std::unique_ptr<grid::GridData> m_quota, m_comp;
    QuotaQuery m_query;
    QStringList m_searchlist;
    QString m_notes[3];
    QString m_curchapter;
    bool m_hascurchapter = false;
    QString m_focusgrid;
    QString m_status;
    QString m_unitlist;
    bool m_materialbutton = false;
    QString m_caption = kDekCaption;
    bool m_editpressed = false;
    bool m_insert = false, m_delete = false, m_calc = false, m_import = false;
    int m_quotaback = kCellReadOnly;
};

}  // namespace gj::libraries
