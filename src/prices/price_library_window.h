#pragma once
// The price library window (价格库, Frmjgk) as data: the price part of one
// quota library opened on the window's own connection: the material chapter
// tree (cjsyb), the materials of the chosen chapter or of a search (cjb) and
// the components (cjphb) of the current material when it is a mix or a
// composite machine. Behind the managing modes the user edits materials in
// place, adds supplementary materials (BCL codes), deletes materials and
// components, sets component amounts, recomputes a mix's prices from its
// components, takes components from the material picker, renames chapters
// and imports supplementary materials from another library. The form
// (prices/forms/frmjgk.h) shows this state and hands it every user action;
// nothing here touches a widget.
//
// Modes, by caption: "价格库" viewing; "价格库-系统管理" and "价格库-用户管理"
// after a log-in with one of the two access words (the quota library
// window's, see libraries/library_levels.h), "价格库-价格管理" while a chapter
// headed "补充材料" is chosen. Every tool that writes runs in one transaction;
// a refused write leaves the library as it was and the grids show what is
// stored. The components work table cljc lives on this connection only.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "libraries/library_levels.h"
#include "libraries/picked_material.h"
#include "platform/grid/grid_data.h"
#include "prices/material_listing.h"

namespace gj::db {
class Database;
}

namespace gj::prices {

inline const QString kPriceLibraryCaption = QStringLiteral("价格库");
inline const QString kPriceManageCaption = QStringLiteral("价格库-价格管理");

// Materials grid columns (column 0 is the fixed one).
enum MaterialColumn {
    kMatCode = 1, kMatName, kMatSpec, kMatMaker, kMatUnit, kMatQuotaPrice, kMatMarketPrice, kMatInternalPrice,
    kMatChapter, kMatSc, kMatXs, kMatClass, kMatScbh, kMatScxs
};
// Components grid columns.
enum ComponentColumn {
    kCompCode = 1, kCompName, kCompSpec, kCompUnit, kCompQuotaPrice, kCompMarketPrice, kCompInternalPrice,
    kCompAmount, kCompSum
};

class PriceLibraryWindow {
public:
    // programFolder holds 定额文件; levels are the access-word hashes.
    explicit PriceLibraryWindow(QString programFolder, libraries::LibraryLevels levels = {});
    ~PriceLibraryWindow();

    // ---- Services the form installs ------------------------------------
    // The log-in box (the typed word masked): the text, nullopt cancelled.
    std::function<std::optional<QString>(const QString& prompt, const QString& title)> inputbox;
    // The file chooser of 导入 (filedialog by default).
    std::function<QString()> choosesupplementfile;
    // Raised wherever the window makes itself the picker's target (3).
    std::function<void()> onpickertarget;
    // A log-in here names the level of the quota library window too.
    std::function<void(const QString& caption)> ondekcaption;
    // The main window's library combo (the title when the file has none).
    std::function<QString()> comdektext;

    // ---- Opening -------------------------------------------------------
    // dkdek: opens the library, builds the chapter tree and the class list.
    // A file that is no quota library keeps what the window shows; false.
    bool dkdek(const QString& path);
    bool isopen() const;
    QString path() const { return m_path; }
    db::Database* database() const { return m_db.get(); }
    const QList<MaterialChapter>& chapters() const { return m_chapters; }
    bool chaptersempty() const { return m_chapters.isEmpty(); }
    // "【" the library's file title "】".
    QString librarytitle() const { return m_title; }
    bool threematerials() const { return m_threemat; }
    // "first field<tab>second field|" per clspt row: the class drop-down.
    QString classlist() const { return m_classlist; }
    QString tag;  // the library name the window shows
    // The components grid down to its header row (another library chosen).
    void emptylist();

    // ---- Chapters and listings -------------------------------------------
    // A chapter node chosen (click or Enter): lists it, and a heading
    // containing "补充材料" enters price management; another chapter leaves it.
    void selectchapter(const QString& sybid);
    QString chosenchapter() const { return m_chosen; }
    // The sybid of the chapter listed; "" for a search.
    QString listedchapter() const {
        return m_query.kind == MaterialQuery::Chapter ? m_query.value.toString() : QString();
    }
    void listmaterials(const MaterialQuery& query);
    // A cell of the materials grid (0) or the components grid (1) was entered.
    void entercell(int grid, int row, int col);
    void showcomponents(int grid);
    QString focusgrid() const { return m_focusgrid; }
    QString statustext() const { return m_status; }
    // Whether the cell may be edited now (编辑 pressed in, colour rule).
    bool celleditable(int grid, int row, int col) const;
    // The components grid's column 1 shows its "..." button.
    bool materialbutton() const { return m_materialbutton; }
    // The code of the materials grid's current row; "" none.
    QString currentcode() const;
    // The heading of a material's chapter (for the picker).
    QString materialchapter(const QString& cjid) const;

    grid::GridData& materialgrid() { return *m_mat; }
    grid::GridData& componentgrid() { return *m_comp; }
    // The subtotal row of the components grid; -1 none.
    int subtotalrow() const { return m_subtotal; }
    QString matwidths, compwidths;
    void rememberwidths(int grid);

    // ---- Modes and tools ---------------------------------------------------
    QString caption() const { return m_caption; }
    bool managing() const { return m_caption.contains(QStringLiteral("管理")); }
    // 编辑 pressed in and a managing caption: what every change needs.
    bool editing() const { return m_editpressed && managing(); }
    bool editpressed() const { return m_editpressed; }
    bool insertenabled() const { return m_tools; }
    bool deleteenabled() const { return m_tools; }
    bool calcenabled() const { return m_tools; }
    bool importenabled() const { return m_import; }
    // The materials grid's background colour (a library colour value).
    int materialback() const { return m_back; }
    // 编辑: leaves a mode, or asks for an access word and enters its level.
    void toggleedit();
    // The quota library window's log-in names a level here.
    void setlevelcaption(const QString& caption);

    // Materials-grid edit (after the cell took the text): written to cjb.
    bool materialcelledited(int row, int col, const QString& oldtext);
    // Components-grid edit: the amount to cjphb.sl.
    bool componentcelledited(int row, int col, const QString& oldtext);
    void insert();        // 插入
    void remove();        // 删除
    void recalcmix();     // 计算
    void importsupplement();  // 导入
    // A material the picker hands over: lb 1 a new component, 2 in place of
    // the current one.
    void bcjg(int lb, const libraries::PickedMaterial& m);
    // Chapter rename (tree edit): false when refused.
    bool renamechapter(const QString& sybid, const QString& text);

    // ---- Search ----------------------------------------------------------
    void search(const QString& record, const QString& characters);
    const SearchLists& searchlists() const { return m_search; }

private:
    void setmode(const QString& caption, int back, bool edit);
    void showflagcolumns();
    void colourmaterials();
    void refill(const QString& keepcode = {});
    bool selectmaterial(const QString& code);
    QString nextbclcode();
    void writesubtotal();
    void showerror(const QString& text) const;

    QString m_home;
    libraries::LibraryLevels m_levels;
    std::unique_ptr<db::Database> m_db;
    QString m_path;
    QString m_title;
    bool m_threemat = false;
    QList<MaterialChapter> m_chapters;
    QString m_classlist;
    QString m_chosen;
    MaterialQuery m_query;
    std::unique_ptr<grid::GridData> m_mat, m_comp;
    int m_subtotal = -1;
    QString m_focusgrid = QStringLiteral("0");
    QString m_status;
    bool m_materialbutton = false;
    SearchLists m_search;
    QString m_caption = kPriceLibraryCaption;
    bool m_editpressed = false;
    bool m_tools = false;
    bool m_import = false;
    int m_back;
};

}  // namespace gj::prices
