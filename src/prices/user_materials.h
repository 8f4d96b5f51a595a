#pragma once
// The user's supplementary-materials library 用户补充/用户补充材料.clk: the
// materials no quota library has, kept by chapter and shared by every
// project. The library is the program's supplementdb (open from the main
// window's load to the shutdown); every procedure here takes it as an
// argument, so a closed or missing library is a null pointer that changes
// nothing.
//
// Tables: cjsyb (id, sybid, NodeId, btm, lb), chapters in table order, and
// cjb (id, cjid, mc, xhgg, dw, dedj, scdj, cj, cjlb, sybh), the materials.
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

// The library the program keeps open; nullptr when there is none.
db::Database* usermaterials();

// One node of the chapter tree. Level-1 rows are roots, a level-2 row is a
// child of the last level-1 row above it, a level-3 row of the last level-2
// row; rows of another level, or without such a parent, get no node.
struct UserChapter {
    int position = 0;  // 1, 2, 3 … in table order (cjsyb.id)
    QString sybid;     // chapter code, cjb.sybh of its materials
    int level = 1;
    QString title;     // btm, also the node's key
    int cls = 2;       // class given to materials added in the chapter
    int parent = -1;   // index of the parent node in the returned list
};
std::vector<UserChapter> userchapters(db::Database* lib);

// One material as the window's grid shows it (columns 0 … 9).
struct UserMaterial {
    qint64 id = 0;
    QString code, name, size, unit;
    double quotaprice = 0, marketprice = 0;
    QString maker;
    int cls = 2;
    QString chapter;  // sybh
};
inline constexpr int kUserMaterialColumns = 10;
// The field of grid column 0 … 9 (id, cjid, mc, xhgg, dw, dedj, scdj, cj,
// cjlb, sybh).
QString usermaterialfield(int column);

// The materials of one chapter (sybh), all materials for an empty text, in
// the order they were added.
std::vector<UserMaterial> usermaterialsof(db::Database* lib, const QString& chapter);
// The first material of that code in code order (the add dialog's Enter).
std::optional<UserMaterial> findusermaterial(db::Database* lib, const QString& code);

// The code 增加材料 gives a new material of the chapter: "B", the chapter's
// code and one more than the largest number after them among the chapter's
// codes, two digits at least ("B0201" … "B0210"), so a code never repeats
// after a deletion.
QString newusermaterialcode(db::Database* lib, const QString& chapter);
// 增加材料: appends a material of the chapter with that code and the
// chapter's class; the other fields are filled in the grid. Its id, or 0
// when nothing was added (no library, no chapter, a failure).
qint64 addusermaterial(db::Database* lib, const UserChapter& chapter);
// 删除材料: the material goes at once.
bool deleteusermaterial(db::Database* lib, qint64 id);
// A grid edit: column 1 … 8 of material `id` takes the text; prices and
// class as numbers (a text that is no number is refused). False when
// nothing was written.
// The code (column 1) is refused when empty or held by another material of
// the library: one code names one material.
bool setusermaterialfield(db::Database* lib, qint64 id, int column, const QString& text);
// Whether another material than `id` of the library has the code.
bool usermaterialcodetaken(db::Database* lib, qint64 id, const QString& code);
// What the grid tells of a code another material has.
QString usermaterialcodetakenmessage(const QString& code);

// 插入材料 (mode kPutAdd) and 替换材料 (kPutReplace): the material goes into
// the current item through putresource. Only when putresource changed the
// item is the code entered in the project's price list, and only when the
// list lacks it (a listed code keeps its prices: prices change through
// savescdj). A material without a code does nothing. Returns what
// putresource returned.
bool putusermaterial(project::ProjectSession& session, const UserMaterial& material, int mode);

// 提取材料: the composition grid's current row (columns 0 … 5: code, name,
// size, unit, quota price, market price) goes into chapter `chapter`; its
// class is that of the first project resource record of the code, 2 when
// none has it. A code the library has already is updated in place and
// keeps its chapter. The id written, 0 when nothing was (no code, no
// library).
qint64 extractusermaterial(project::ProjectSession& session, db::Database* lib, const QString& chapter);

// The add dialog's 保存到库: the material of that code is updated, or added
// in chapter "000" + class, with name, unit, prices and class. False when
// nothing was saved (no library or a failure), so the dialog never reports
// a save that did not happen.
bool saveusermaterial(db::Database* lib, const QString& code, const QString& name, const QString& unit,
                      double quotaprice, double marketprice, int cls);

// The units the grid's unit column offers after the cell's own text.
const QString& userunitlist();

}  // namespace gj::prices
