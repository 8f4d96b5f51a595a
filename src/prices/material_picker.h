#pragma once
// The material picker (Frmjg) as data: the materials and machines of a quota
// library, listed by chapter or by search, and the hand-over of the chosen
// one to the window the picker target names (pickertarget):
//   0 (and any value not below) the current item of the project window,
//     through `project` (add when the caption is "增加材料", else replace);
//   1 the quota library window, 3 the price library window (kind 1 add as a
//     component, 2 replace the current component);
//   2 the bill library window: nothing;
//   8 the batch conversion dialog (conversions::commandhooks().frmhspick);
//   9 the utility price calculator (prices::commandhooks().frmdfsaddjx).
// A receiver not registered yet takes nothing. Nothing is handed over
// without a data row. The picker writes nothing into the library.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "libraries/picked_material.h"
#include "platform/grid/grid_data.h"
#include "prices/material_listing.h"

namespace gj::db {
class Database;
}

namespace gj::prices {

inline const QString kPickerCaption = QStringLiteral("价格库");
inline const QString kAddMaterialCaption = QStringLiteral("增加材料");
inline const QString kReplaceMaterialCaption = QStringLiteral("替换材料");
inline const QString kAddMachineCaption = QStringLiteral("添加机械");

// The windows a picked material goes to, by picker target.
struct PickReceivers {
    // 0: putresource of the current item; mode 1 add, 2 replace.
    std::function<void(int mode, const libraries::PickedMaterial& m)> project;
    // 1 and 3: bcjg of the quota / the price library window; lb 1 add, 2 replace.
    std::function<void(int lb, const libraries::PickedMaterial& m)> quotalibrary;
    std::function<void(int lb, const libraries::PickedMaterial& m)> pricelibrary;
};

class MaterialPicker {
public:
    MaterialPicker();
    ~MaterialPicker();

    // dkdek: opens the library (read only), builds its chapter tree without
    // the chapters headed "目录", shows "【title】" and the eight-column
    // header with no rows. A file that is no quota library leaves the
    // library shown before and gives false.
    bool dkdek(const QString& path);
    QString path() const { return m_path; }
    bool chaptersempty() const { return m_chapters.isEmpty(); }
    const QList<MaterialChapter>& chapters() const { return m_chapters; }
    QString librarytitle() const { return m_title; }

    // xzjg: lists the materials the query names under the seven-column
    // header; no match leaves the header row only.
    void xzjg(const MaterialQuery& query);
    // xz(1, heading): the first chapter with that heading; any other kind,
    // or a heading without chapter, lists nothing.
    void xz(int kind, const QString& heading);
    // A chapter node chosen (click or Enter): its own chapter.
    void showchapter(const QString& sybid);
    // Makes the first row whose code begins with code current.
    bool selectcode(const QString& code);
    // The sybid of the chapter listed; "" for any other listing.
    QString listedchapter() const { return m_listed; }

    // What the callers prepare before showing the picker. The project
    // window's buttons and the batch conversion: caption "增加材料" or
    // "替换材料", codes beginning like code less its last two characters.
    void prepareresource(const QString& caption, const QString& code);
    // The utility calculator: "添加机械", the machines (cjlb 3), no tree.
    void preparemachines();
    // The two library windows: the chapter of a component, its row current;
    // the caption stays.
    void preparechapter(const QString& heading, const QString& cjid);
    bool treeshown() const { return m_treeshown; }

    // The caption callers set ("价格库" until then); it decides whether
    // 插入 adds or replaces in the project window.
    QString caption = kPickerCaption;

    // 插入 (and a double click on a data row): dispatchpick; 替换.
    void dispatchpick(int target);
    void replacepick(int target);
    PickReceivers receivers;
    // The material of a data row; an empty code outside the data rows.
    libraries::PickedMaterial picked(int row) const;

    grid::GridData& list() { return *m_list; }
    // A current-cell change: "共n行,r行,c列".
    void entercell(int row, int col);
    QString statustext() const { return m_status; }

    // 查找 with the texts of 记录 and 字符.
    void search(const QString& record, const QString& characters);
    const SearchLists& searchlists() const { return m_search; }

    // Column widths, kept after the user resizes one and restored after
    // every listing.
    QString widths;
    void rememberwidths() { widths = grid::columnwidths(*m_list); }

private:
    void handover(int target, bool replace);
    void setheader(bool internalprice);

    std::unique_ptr<db::Database> m_db;
    QString m_path;
    QString m_title;
    QString m_listed;
    QList<MaterialChapter> m_chapters;
    std::unique_ptr<grid::GridData> m_list;
    SearchLists m_search;
    QString m_status;
    bool m_treeshown = true;
};

}  // namespace gj::prices
