#pragma once
// The two reference handbooks of the folder 定额文件: the budget handbook
// (table yssc of 澄枫公式.gsk: one page a record, the page a tab-separated
// table with its column widths) and the hardware handbook 五金手册.wjk
// (product tables searched by their parameters, described by tabStructure
// and fieldtable). Both are SQLite files found inside 定额文件 only; the
// hardware handbook is opened read-only, its table and field names used
// only when the file has them and always quoted, search values bound.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace gj::db {
class Database;
}
namespace gj::grid {
class GridData;
}

namespace gj::libraries {

inline const QString kBudgetHandbookName = QStringLiteral("澄枫公式.gsk");
inline const QString kHardwareHandbookName = QStringLiteral("五金手册.wjk");
inline const QString kNoHardwareHandbook = QStringLiteral("没有找到五金库!");
inline const QString kSaveHandbookQuestion = QStringLiteral("是否保存[预算手册]修改！");

// The path of a handbook inside 定额文件 of the program folder, when it exists.
std::optional<QString> handbookfile(const QString& programfolder, const QString& name);

// ---- budget handbook ----

// A node of the contents tree: the page's name and its parent node (-1 top).
struct HandbookNode {
    QString name;
    int parent = -1;
};
// The contents from yssc in table order, placed by the length of syid (4
// characters a top node, 8 under the last top node, 12 under the last
// second-level node, any other length under the last third-level node); a
// second page of the same name gets no node.
std::vector<HandbookNode> handbookcontents(db::Database& book);

constexpr int kHandbookColumns = 21;
// The page grid's design: 21 columns, column 0 the row headers, headers
// "名称1" … "名称20" in row 0, sized to `rows` rows.
void resethandbookgrid(grid::GridData& page, int rows);
// Shows page `name`: the text pasted from row 0, the widths of cc, the
// columns with an empty or design header hidden; row 1 current. The grid
// is sized to the page. False (the grid cleared) when there is no such page.
bool showhandbookpage(db::Database& book, grid::GridData& page, const QString& name);
// savehandbookpage: writes the whole grid (headers included) and the widths
// of all columns back into page `name`.
void savehandbookpage(db::Database& book, const grid::GridData& page, const QString& name);
// Searches column `col` from the row after `from` down to the last row; the
// row found or -1. Case compared only with `matchcase`; `wholeword` wants
// the whole cell.
int findinhandbook(const grid::GridData& page, int col, int from, const QString& text, bool matchcase,
                   bool wholeword);
inline QString handbooknotfound(const QString& text) {
    return QStringLiteral("没有找到[") + text + QStringLiteral("]数据！");
}

// ---- hardware handbook ----

struct HardwareNode {
    QString caption;  // Describe
    int parent = -1;
};
// Three levels of tabStructure by ordNo.
std::vector<HardwareNode> hardwarecontents(db::Database& book);
// The product table of a node caption: TableName and TableID, when it has one.
struct HardwareTable {
    QString name;
    QString id;
};
std::optional<HardwareTable> hardwaretableof(db::Database& book, const QString& caption);

// One row of the query grid.
struct HardwareField {
    QString caption;    // FieldDescribe
    QString field;      // FieldName
    bool result = false;  // LResult: ticked, shows the value found
    QString value;      // the search value, or the value found
    QStringList choices;  // what a search row offers
    bool text = false;  // the field holds text
};
struct HardwareView {
    QString table;
    std::vector<HardwareField> fields;
    QStringList headers;       // the table view's FieldDescribe
    QStringList viewfields;    // their FieldName
    std::vector<QStringList> rows;
};
// showhardwaretable: the query rows and the table view of a product table.
HardwareView showhardwaretable(db::Database& book, const QString& table, const QString& tableid);
// After the search value of row `edited` (0-based among the fields) was
// chosen: the result rows show the first matching record (or are cleared),
// the search rows below get the values that go with the row above them.
void searchhardware(db::Database& book, HardwareView& view, int edited);

}  // namespace gj::libraries
