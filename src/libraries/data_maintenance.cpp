/*
 * Shows one catalogue library as a tree of nodes and a grid of rows, and writes changes to either
 * straight into the SQLite file. A static table describes the kinds of library, and the SQL is
 * built from that description. loaddek comes first, because tree, listings and edits share the
 * connection it opens. A click on a leaf, or a search, fills the grid through showcatalogrows,
 * which leaves a Listing that leads from grid columns back to table columns; cell edits and row
 * deletion find their target through it. Grid row r matches entry r-1 of the listing's categories,
 * so code that adds or removes rows must keep the two in step.
 */
#include "libraries/data_maintenance.h"

#include "platform/db/recordset.h"
#include "platform/ui/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <array>

namespace gj::libraries {

namespace {

// Turns UTF-8 literals into fields and keeps their order, which becomes the order of the grid
// columns. An empty caption leaves the column under its own name.
std::vector<MaintainedField> fields(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<MaintainedField> out;
    for (const auto& [expr, caption] : list) out.push_back({QString::fromUtf8(expr), QString::fromUtf8(caption)});
    return out;
}

// Built once, on the first call. The place of an entry must equal its kind number, since
// cataloguekind indexes the table by that number. In each field list the row key comes first,
// because edits and deletion read it from grid column 1, and the first two fields are hidden from
// the user.
const std::array<CatalogueKind, 6>& kinds() {
    static const std::array<CatalogueKind, 6> table = [] {
        std::array<CatalogueKind, 6> k;
        k[0] = {0, QStringLiteral("组件库"), QStringLiteral("选择组件库"), QStringLiteral("组件库|*.BWZJK|"),
                {QStringLiteral("BWZJK")}, QStringLiteral("tblModelList"), QStringLiteral("Layer"),
                QStringLiteral("Name"), QString(), {}, QStringLiteral("id"), QString(), QStringLiteral("序号"),
                QStringLiteral("序号")};
        // The field dergf+declf+dejxf is a sum worked out by the query, not a column. Its plus
        // signs make isplaincolumn refuse it, so 基价 is shown but cannot be edited.
        k[1] = {1, QStringLiteral("定额文件"), QStringLiteral("选择定额库"), QStringLiteral("定额库|*.dlde|"),
                {QStringLiteral("DLDE")}, QStringLiteral("deSYB"), QStringLiteral("NodeId"), QStringLiteral("BTM"),
                QStringLiteral("deb"),
                fields({{"id", ""}, {"sybh", ""}, {"deh", "定额号"}, {"mc", "名称"}, {"dw", "单位"},
                        {"dergf+declf+dejxf", "基价"}, {"dergf", "人工费"}, {"declf", "材料费"},
                        {"dejxf", "机械费"}, {"zj", "章节号"}, {"gcflb", "增加费编号"}, {"跳跃", "计取跳跃"}}),
                QStringLiteral("id"), QStringLiteral("sybh"), QString(), QString()};
        // Category is not in this field list, yet a row is found by SortId within its Category;
        // selectlist therefore adds the category as an extra column.
        k[2] = {2, QStringLiteral("主材文件"), QStringLiteral("选择装材库"), QStringLiteral("装材库|*.bwclk;*.pwk|"),
                {QStringLiteral("BWCLK"), QStringLiteral("PWK")}, QStringLiteral("tblMaterialCatalog"),
                QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("tblMaterialList"),
                fields({{"SortId", ""}, {"Spec2", ""}, {"Code", "材料编号"}, {"Name", "名称"},
                        {"SPEC1", "型号规格"}, {"Unit", "单位"}, {"MktPrice", "原价"}, {"BgtPrice", "定额价"},
                        {"OrgPrice", "市场价"}, {"Weight", "单重"}, {"Type", "类型"}, {"SubType", "运输类别"},
                        {"Ullage", "损耗率"}}),
                QStringLiteral("SortId"), QStringLiteral("Category"), QString(), QStringLiteral("SortId")};
        const auto materials = fields({{"ID", ""}, {"Category", ""}, {"Code", "材料编号"}, {"Name", "名称"},
                                       {"Unit", "单位"}, {"MktPrice", "原价"}, {"BgtPrice", "定额价"},
                                       {"OrgPrice", "市场价"}, {"Weight", "单重"}});
        k[3] = {3, QStringLiteral("组合材料库"), QStringLiteral("选择组合材料库"),
                QStringLiteral("组合材料库|*.BWZCK|"), {QStringLiteral("BWZCK")}, QStringLiteral("tblList"),
                QStringLiteral("Layer"), QStringLiteral("材料类型"), QStringLiteral("tbl组合材料表"), materials,
                QStringLiteral("id"), QStringLiteral("Category"), QStringLiteral("sortid"), QStringLiteral("SortID")};
        // Wires take the nine material fields and append six of their own, so ID and Category stay
        // in the two hidden columns.
        auto wires = materials;
        for (const MaintainedField& f : fields({{"截面积", ""}, {"制造长度", ""}, {"Type", "类型"}, {"SubType", "运输类别"},
                                          {"Ullage", "损耗率"}, {"线材类型", ""}}))
            wires.push_back(f);
        k[4] = {4, QStringLiteral("线材库"), QStringLiteral("选择线材库"), QStringLiteral("线材库|*.XCK|"),
                {QStringLiteral("XCK")}, QStringLiteral("tblList"), QStringLiteral("Layer"),
                QStringLiteral("材料类型"), QStringLiteral("tbl线材表"), wires, QStringLiteral("id"),
                QStringLiteral("Category"), QStringLiteral("sortid"), QStringLiteral("SortID")};
        k[5] = {5, QStringLiteral("设备库"), QStringLiteral("选择设备库"), QStringLiteral("设备库|*.bwsbk|"),
                {QStringLiteral("BWSBK")}, QStringLiteral("tblEquipmentCatalog"), QStringLiteral("Layer"),
                QStringLiteral("Name"), QStringLiteral("tblEquipmentList"),
                fields({{"SortID", ""}, {"Category", ""}, {"Code", "设备编号"}, {"Name", "名称"}, {"Unit", "单位"},
                        {"MktPrice", "原价"}, {"BgtPrice", "定额价"}, {"OrgPrice", "市场价"}, {"Weight", "单重"},
                        {"TrafficPer", "运杂费率"}}),
                QStringLiteral("SortId"), QStringLiteral("Category"), QString(), QStringLiteral("SortID")};
        return k;
    }();
    return table;
}

// Tells a column name from an expression. Letters are meant in the Unicode sense, so 截面积 passes,
// while dergf+declf+dejxf fails at the plus sign and an empty text fails too.
bool isplaincolumn(const QString& expr) {
    for (const QChar c : expr)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return !expr.isEmpty();
}

// The parent of a node whose trimmed outline code is len characters long:
// the level (1 to 5) of that parent, 0 for a top node, -1 for no node.
int parentlevel(int len, bool power) {
    switch (len) {
    case 3:
    case 4:
        return 0;
    case 6:
    case 8:
        return 1;
    case 9:
        return 2;
    case 12:
        // Twelve characters are the one ambiguous length: three levels of four in kind 1, which
        // puts the parent on level 2, but four levels of three elsewhere, which puts it on level
        // 3.
        return power ? 2 : 3;
    case 16:
        return 3;
    case 15:
    case 20:
        return 4;
    default:
        // Other lengths, such as 5 or 24, belong to no level, and buildtree leaves such rows out
        // of the tree.
        return -1;
    }
}

}  // namespace

// The pointer leads into the static table, so it stays valid and the caller must not delete it.
const CatalogueKind* cataloguekind(int kind) {
    if (kind < 0 || kind > 5) return nullptr;
    return &kinds()[std::size_t(kind)];
}

// Only the part after the last dot counts, in upper case as the table holds it: a.b.pwk gives PWK
// and so kind 2.
int kindforfile(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toUpper();
    for (const CatalogueKind& k : kinds())
        if (k.extensions.contains(ext)) return k.kind;
    return -1;
}

// The clamp keeps cataloguekind from returning null, which is dereferenced here: -1 becomes kind 0
// and 9 becomes kind 5. The description is copied into the object.
CatalogueMaintenance::CatalogueMaintenance(int kind, QObject* parent)
    : QObject(parent), m_kind(*cataloguekind(std::clamp(kind, 0, 5))) {
    m_grid.setColCount(1);
    m_grid.setRowCount(1);
    m_grid.setFixedRows(1);
    m_grid.setFixedCols(1);
    m_grid.setEditable(true);
    // onbeforeedit gives its refusal back through a bool reference, so this connection has to call
    // the slot directly; a queued call could not answer in time.
    connect(&m_grid, &grid::GridData::beforeEdit, this, &CatalogueMaintenance::onbeforeedit);
    connect(&m_grid, &grid::GridData::afterEdit, this, &CatalogueMaintenance::onafteredit);
}

CatalogueMaintenance::~CatalogueMaintenance() = default;

// Tree, grid and path stay as they were. The public methods that list, search or edit test m_db
// first and then do nothing until a library is opened again.
void CatalogueMaintenance::closeconnection() { m_db.reset(); }

// ---------------------------------------------------------------------------
// Loading

bool CatalogueMaintenance::openlibraryconnection(const QString& path) {
    // SQLite libraries carry no password; a file that cannot be opened keeps
    // the connection the window had.
    if (!QFileInfo(path).isFile()) return false;
    try {
        // The new connection lives in a local pointer until it has proved usable. A failed open or
        // a missing tree table destroys only that one, and m_db still serves the library shown.
        auto db = std::make_unique<db::Database>();
        // A library the user may not write is shown; its edits are refused
        // as a permission fault.
        db->openWritableOrReadOnly(path);
        // The extension alone does not prove the kind; the file must also hold the tree table that
        // buildtree is going to read.
        if (!db->hasTable(m_kind.treetable)) return false;
        m_db = std::move(db);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void CatalogueMaintenance::loaddek(const QString& path) {
    // Both tests stand before the first assignment, so a refused file leaves path, tree, grid and
    // selection untouched.
    if (kindforfile(path) != m_kind.kind) return;
    if (!openlibraryconnection(path)) return;
    m_path = path;
    m_extword = QFileInfo(path).suffix();
    m_folder = QFileInfo(path).absolutePath();
    // Node ids belong to the file they were read from. Kept across a load, they could make addnode
    // or deletenode act on an unrelated node with the same number.
    m_node = 0;
    m_listnode = 0;
    // With an empty listing onbeforeedit cancels every cell and deleterow finds no table, so
    // nothing can be written until rows have been listed from the new file.
    m_listing = {};
    m_grid.setColCount(1);
    m_grid.setRowCount(1);
    buildtree();
    listfiles();
}

// Builds the tree in one pass over the rows in code order, in which a code comes before the longer
// codes that begin with it. last[n] holds the newest node on level n. For 001, 001002, 002 in a
// three-character kind, 001 goes into last[1], 001002 is hung under it and goes into last[2], then
// 002 replaces last[1] and clears last[2].
void CatalogueMaintenance::buildtree() {
    m_tree.empty();
    const bool power = m_kind.kind == 1;
    std::array<QStandardItem*, 6> last{};
    try {
        db::Recordset rs = m_db->query(QStringLiteral("select ID,%1,%2 from %3 order by %1")
                                           .arg(m_kind.codefield, db::quoteIdentifier(m_kind.captionfield),
                                                m_db->quotedTable(m_kind.treetable)));
        for (; !rs.eof(); rs.moveNext()) {
            const int len = int(rs.field(1).toString().trimmed().size());
            const int up = parentlevel(len, power);
            if (up < 0) continue;
            QStandardItem* parent = up == 0 ? nullptr : last[std::size_t(up)];
            // A row whose parent level is vacant is dropped, not moved up: 002005007 directly
            // after 002 needs last[2], which 002 has just cleared.
            if (up > 0 && !parent) continue;
            QStandardItem* node = m_tree.addNode(parent, QStringLiteral("i") + rs.field(0).toString(),
                                                 rs.field(2).toString().trimmed(), 2, 3);
            if (!node) continue;
            // parentlevel returns at most 4, so the slot written is at most 5, the last of the
            // six; slot 0 stays unused.
            last[std::size_t(up + 1)] = node;
            // Nodes deeper than the new one belong to an earlier branch and must not receive
            // children any more.
            for (std::size_t l = std::size_t(up + 2); l < last.size(); ++l) last[l] = nullptr;
        }
    } catch (const db::DbError&) {
        // the tree keeps what it holds so far
    }
}

void CatalogueMaintenance::listfiles() {
    m_files.clear();
    QDir dir(m_folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.") + m_extword}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names) m_files << n.left(n.size() - m_extword.size() - 1);
}

QString CatalogueMaintenance::loadedtitle() const {
    const QString n = QFileInfo(m_path).fileName();
    return m_extword.isEmpty() ? n : n.left(n.size() - m_extword.size() - 1);
}

// Rebuilds the path from a name as listfiles gives it, with the folder and extension of the loaded
// file. Before a first load the folder is empty and nothing happens.
void CatalogueMaintenance::choosefile(const QString& name) {
    if (name.isEmpty() || m_folder.isEmpty()) return;
    // The name has to be a bare file name, as it is joined to m_folder; one with a path separator
    // is refused.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QStringLiteral("..")) return;
    const QString path = QDir(m_folder).filePath(name + QLatin1Char('.') + m_extword);
    if (!QFileInfo(path).isFile()) return;
    // Loading again would throw away the selected node and the listing, so choosing the current
    // file ends here. Absolute paths are compared because m_path may have been given as a relative
    // one.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath()) return;
    loaddek(path);
}

// ---------------------------------------------------------------------------
// Listing

QString CatalogueMaintenance::nodetable(qint64 node) {
    if (!m_db) return {};
    const QString name =
        m_db->scalar(QStringLiteral("select Name from tblModelList where id=?"), {node}).toString().trimmed();
    // An empty result stands for a node without a table: showcatalogrows and addrow then stop, and
    // noderows counts zero.
    return name.isEmpty() ? QString() : m_db->tableName(name);
}

// In kind 1 the rows refer to a node by its syID and not by its id, so the id taken from the tree
// key must be translated first.
QVariant CatalogueMaintenance::nodesyid(qint64 node) {
    return m_db->scalar(QStringLiteral("select syID from deSYB where id=?"), {node});
}

// Uses m_db without a test of its own in the kinds above 0; callers must have made sure that a
// connection is open.
QString CatalogueMaintenance::listtable(qint64 node) {
    return m_kind.kind == 0 ? nodetable(node) : m_db->tableName(m_kind.listtable);
}

// The value that ties a row to its node in the category column. Listing, counting and adding rows
// must all take it from here to mean the same rows.
QVariant CatalogueMaintenance::categoryvalue(qint64 node) {
    return m_kind.kind == 1 ? nodesyid(node) : QVariant(node);
}

// Builds the select without any condition; the caller appends where and order. The captions become
// column aliases, and showcatalogrows later uses them to get back to the real columns. With all
// set, or without a field list, every column is taken under its own name.
QString CatalogueMaintenance::selectlist(const QString& table, bool all) const {
    QStringList cols;
    if (!all && !m_kind.fields.empty()) {
        for (const MaintainedField& f : m_kind.fields) {
            // A column the library lacks is left out, not the whole list.
            if (isplaincolumn(f.expr) && !m_db->hasColumn(table, f.expr)) continue;
            // Plain names are quoted, but a computed expression must go out as it stands, since
            // quotes would turn the whole sum into the name of one column.
            const QString expr = isplaincolumn(f.expr) ? db::quoteIdentifier(f.expr) : f.expr;
            cols << (f.caption.isEmpty() ? expr : expr + QStringLiteral(" as ") + db::quoteIdentifier(f.caption));
        }
    } else {
        cols << QStringLiteral("*");
    }
    // Kinds 2 and 5 find a row by its key within its category.
    if ((m_kind.kind == 2 || m_kind.kind == 5) && m_db->hasColumn(table, m_kind.categoryfield))
        cols << db::quoteIdentifier(m_kind.categoryfield) + QStringLiteral(" as \"__category\"");
    // The added __category column has to stay last: showcatalogrows recognises it by that place
    // and takes it off before filling the grid.
    return QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from ") +
           m_db->quotedTable(table);
}

// Each value is followed by a bar, so A and B give A|B|, the form handed to the grid as a combo
// list. If the query fails, the values read so far are returned, possibly none, and the listing
// goes on.
QString CatalogueMaintenance::transportlist() {
    const bool pwk = m_extword.compare(QStringLiteral("pwk"), Qt::CaseInsensitive) == 0;
    QStringList values;
    try {
        db::Recordset rs =
            pwk ? m_db->query(QStringLiteral("select MATTYPE from TBLTRANSSETTING order by MATERIALID"))
                : m_db->query(QStringLiteral("select 材料类型 from tbl工程运距设置 order by SortID"));
        for (; !rs.eof(); rs.moveNext()) values << rs.field(0).toString() + QLatin1Char('|');
    } catch (const db::DbError&) {
    }
    return values.join(QString());
}

void CatalogueMaintenance::nodeclick(const QString& key) {
    QStandardItem* item = m_tree.node(key);
    if (!item) return;
    // The key is the letter i and the id, so i12 gives 12. The node is remembered before the test
    // for children, which lets addnode work on a parent node as well.
    m_node = key.mid(1).toLongLong();
    // Only a leaf lists rows. For a parent the grid keeps just its header row, and the categories
    // are cleared with the rows they belonged to.
    if (item->hasChildren()) {
        m_grid.setRowCount(1);
        m_listing.category.clear();
        m_listnode = 0;
        return;
    }
    showcatalogrows(m_node, 0);
}

// A condition replaces the node's own filter, and params holds the values for its question marks.
// The query runs before the grid is touched, so a statement that fails leaves the old listing in
// place. The new Listing is collected in a local and taken over once the grid is filled.
void CatalogueMaintenance::showcatalogrows(qint64 node, int mode, const QString& condition,
                                           const QVariantList& params) {
    if (!m_db) return;
    try {
        const QString table = listtable(node);
        if (table.isEmpty()) return;
        // This looks at the search text and not at the condition, so in kind 2 a node clicked
        // while the text is still 全部 is also listed with every column.
        const bool all = m_kind.kind == 2 && m_findtext == kSearchAll;
        QString sql = selectlist(table, all);
        QVariantList values = params;
        if (!condition.isEmpty()) {
            sql += QStringLiteral(" where ") + condition;
        } else if (m_kind.kind == 0) {
            // A component node has a table to itself, so no category filter is needed; the order
            // is applied only if that table has the column.
            if (m_db->hasColumn(table, m_kind.orderfield)) sql += QStringLiteral(" order by \"序号\"");
        } else {
            // For node 17 in kind 3 this lists the rows whose Category is 17, ordered by SortID.
            // Kind 1 has no order field and leaves the order to the database.
            sql += QStringLiteral(" where %1=?").arg(db::quoteIdentifier(m_kind.categoryfield));
            values << categoryvalue(node);
            if (!m_kind.orderfield.isEmpty()) sql += QStringLiteral(" order by ") + m_kind.orderfield;
        }
        db::Recordset rs = m_db->query(sql, values);

        QStringList names = rs.fieldNames();
        const bool withcategory = !names.isEmpty() && names.last() == QLatin1String("__category");
        if (withcategory) names.removeLast();
        Listing listing;
        listing.table = table;
        QStringList available;
        for (const db::ColumnInfo& c : m_db->columns(table)) available << c.name;
        for (int i = 0; i < names.size(); ++i) {
            // Leads a caption back to its column: in kind 1 名称 becomes mc, while the computed 基价
            // becomes an empty string, which marks the grid column as not editable.
            QString column = names[i];
            if (!all && !m_kind.fields.empty()) {
                // The column behind a caption, when it is a plain column.
                for (const MaintainedField& f : m_kind.fields)
                    if ((f.caption.isEmpty() ? f.expr : f.caption) == names[i])
                        column = isplaincolumn(f.expr) ? f.expr : QString();
            }
            // A name the table does not have is emptied too, so an edit can never build an update
            // on it. Case is ignored, as SQLite does for column names.
            if (!column.isEmpty() && !available.contains(column, Qt::CaseInsensitive)) column.clear();
            listing.columns << column;
        }

        // While m_quiet is above zero onafteredit returns at once, so text the program puts into
        // cells is not written back as an edit.
        ++m_quiet;
        {
            grid::GridData::Rebuild rebuild(m_grid);
            m_grid.setRowCount(1);
            m_grid.setColCount(int(names.size()) + 1);
            m_grid.setFixedCols(1);
            m_grid.setColWidthTwips(0, 240);
            for (int c = 0; c <= names.size(); ++c) {
                m_grid.setText(0, c, c == 0 ? QString() : names[c - 1]);
                // Columns 1 and 2 are hidden but must stay in the grid: onafteredit and deleterow
                // read the row's key from column 1.
                m_grid.setColHidden(c, c == 1 || c == 2);
                m_grid.setColComboList(c, QString());
            }
            m_grid.setCellAlignment(grid::CellRange{0, 0, 0, int(names.size())}, Qt::AlignHCenter);
            for (; !rs.eof(); rs.moveNext()) {
                const int row = m_grid.appendRow();
                for (int c = 0; c < names.size(); ++c) m_grid.setText(row, c + 1, rs.field(c).toString());
                // An entry is added for each row even when there is no category, as a null,
                // because row r looks up entry r-1.
                listing.category.push_back(withcategory ? rs.field(int(names.size())) : QVariant());
            }
            for (int c = 1; c <= names.size(); ++c)
                if (names[c - 1] == QStringLiteral("运输类别") && m_grid.colComboList(c).isEmpty())
                    m_grid.setColComboList(c, transportlist());
        }
        if (mode == 0) {
            m_grid.autoSizeColumns(2, m_grid.colCount() - 1);
        } else {
            // After a search the widths are fixed instead of measured. In a complete field list
            // column 4 is 名称, which gets the widest share.
            for (int c = 3; c < m_grid.colCount(); ++c)
                m_grid.setColWidthTwips(c, c == 4 ? 5000 : c == 5 ? 800 : 1000);
        }
        // Row 1 is the first row below the header and column 3 the first one not hidden; the
        // minimum covers grids with fewer columns.
        if (m_grid.rowCount() > 1) m_grid.setCurrentCell(1, std::min(3, m_grid.colCount() - 1));
        --m_quiet;
        m_listing = std::move(listing);
        // A listing made by a condition belongs to no node. The 0 tells addrow to list the
        // selected node again before it adds a row.
        m_listnode = condition.isEmpty() ? node : 0;
        m_listmode = mode;
    } catch (const db::DbError&) {
        // a failing listing leaves the grid as it was
    }
}

// Searches the whole list table and ignores the selected node. Kind 0 is left out because its rows
// are spread over one table per node.
void CatalogueMaintenance::search() {
    if (!m_db || m_kind.kind == 0) return;
    const QString s = m_findtext;
    if (m_kind.kind == 2 && s == kSearchAll) {
        // 全部 lists every material of the catalogue.
        showcatalogrows(0, m_kind.kind, QStringLiteral("1=1"));
        return;
    }
    const int col = m_grid.currentCol();
    // The current grid column chooses the field: on 名称 the text is sought in the names, on another
    // column in the codes. It must be read before showcatalogrows refills the grid and moves the
    // current cell.
    const bool byname = col >= 0 && col < m_grid.colCount() && m_grid.text(0, col) == QStringLiteral("名称");
    QString field;
    if (m_kind.kind == 1)
        field = byname ? QStringLiteral("mc") : QStringLiteral("deh");
    else
        field = byname ? QStringLiteral("Name") : QStringLiteral("Code");
    // The text is bound, not pasted into the SQL. ESCAPE names the backslash as the escape
    // character for the pattern that likeContains builds.
    showcatalogrows(0, m_kind.kind, field + QStringLiteral(" like ? ESCAPE '\\'"), {db::likeContains(s)});
}

// ---------------------------------------------------------------------------
// Cell edits

void CatalogueMaintenance::onbeforeedit(int row, int col, bool& cancel) {
    // Only cells backed by a column of the listed table can be stored.
    const int field = col - 1;
    if (field < 0 || field >= m_listing.columns.size() || m_listing.columns[field].isEmpty()) cancel = true;
}

// Writes one edited cell to its row. The text is first converted to suit the column's type, then
// the row is located by its key, and after a refusal or a database error the cell gets its old
// text back.
void CatalogueMaintenance::onafteredit(int row, int col, const QString& oldText) {
    if (m_quiet > 0 || !m_db) return;
    const QString text = m_grid.text(row, col);
    if (text == oldText) return;
    const int field = col - 1;
    if (field < 0 || field >= m_listing.columns.size() || m_listing.columns[field].isEmpty()) return;
    const QString column = m_listing.columns[field];
    const QString table = m_listing.table;
    // m_quiet is raised around the write so that putting the old text back does not start a second
    // update.
    const auto restore = [&] {
        ++m_quiet;
        m_grid.setText(row, col, oldText);
        --m_quiet;
    };
    try {
        // The value a text takes in its field: an empty text is empty in a
        // text field and 0 in a number field; a 4-byte integer field keeps
        // what it held.
        db::ColumnKind kind = db::ColumnKind::Text;
        for (const db::ColumnInfo& c : m_db->columns(table))
            if (c.name.compare(column, Qt::CaseInsensitive) == 0) kind = c.kind;
        QVariant value = text;
        const bool textfield =
            kind == db::ColumnKind::Text || kind == db::ColumnKind::Memo || kind == db::ColumnKind::DateTime;
        if (!textfield) {
            if (text.trimmed().isEmpty()) {
                if (kind == db::ColumnKind::Long || kind == db::ColumnKind::AutoNumber) {
                    restore();
                    return;
                }
                value = 0;
            } else {
                bool ok = false;
                const double d = text.trimmed().toDouble(&ok);
                if (!ok) {
                    restore();
                    ui::tell(QStringLiteral("[") + text + QStringLiteral("]不是数字，没有保存!"),
                             ui::Style::Exclamation);
                    return;
                }
                value = d;
            }
        }
        // The row: by the key field (grid column 1), within its category in
        // kinds 2 and 5.
        const QString key = m_grid.text(0, 1);
        const QString keycolumn = m_listing.columns.value(0);
        if (keycolumn.isEmpty()) return;
        QString where = db::quoteIdentifier(keycolumn) + QStringLiteral("=?");
        // The order follows the question marks in the statement: new value, key, then the category
        // if one is added.
        QVariantList params{value, m_grid.text(row, 1)};
        // If column 1 is headed ID, which can occur when every column is listed, the key alone
        // finds the row and the category is not used.
        if ((m_kind.kind == 2 || m_kind.kind == 5) && key.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0) {
            const std::size_t r = std::size_t(row - 1);
            if (r < m_listing.category.size() && !m_listing.category[r].isNull()) {
                where += QStringLiteral(" and Category=?");
                params << m_listing.category[r];
            }
        }
        db::Transaction tx(*m_db);
        m_db->execute(QStringLiteral("update %1 set %2=? where %3")
                          .arg(m_db->quotedTable(table), m_db->quotedColumn(table, column), where),
                      params);
        tx.commit();
        // An emptied number field was stored as 0, so the cell is made to show 0 as well.
        if (value.typeId() != QMetaType::QString && text.trimmed().isEmpty()) {
            ++m_quiet;
            m_grid.setText(row, col, QStringLiteral("0"));
            --m_quiet;
        }
    } catch (const db::DbError& e) {
        restore();
        ui::tellfailure(e);
    }
}

// ---------------------------------------------------------------------------
// Catalogue nodes

QStandardItem* CatalogueMaintenance::addnode(const QString& name) {
    // Adds a child below the selected node, never a top node, since without a selection it returns
    // at once. Its code is the parent's code followed by a zero-padded position.
    if (!m_db || name.isEmpty() || m_node == 0) return nullptr;
    QStandardItem* parentitem = m_tree.node(QStringLiteral("i") + QString::number(m_node));
    try {
        const QString table = m_db->quotedTable(m_kind.treetable);
        const QString codecol = db::quoteIdentifier(m_kind.codefield);
        const QVariant parentcode =
            m_db->scalar(QStringLiteral("select %1 from %2 where id=?").arg(codecol, table), {m_node});
        // A null code can mean a missing row or a row without a code. The count separates them: a
        // missing parent ends the call, an empty code goes on as an empty prefix.
        if (parentcode.isNull() && !m_db->scalar(QStringLiteral("select count(*) from %1 where id=?").arg(table),
                                                 {m_node}).toInt())
            return nullptr;
        const QString code = parentcode.toString().trimmed();
        // The next free position among the parent's children: one past the
        // largest, or the first gap when the positions are used up.
        const int width = m_kind.codewidth();
        // One more than the highest position: 1000 for codes of three characters a level, 10000
        // for four.
        int limit = 1;
        for (int i = 0; i < width; ++i) limit *= 10;
        QSet<int> used;
        db::Recordset kids = m_db->query(
            QStringLiteral("select %1 from %2 where %1 like ? ESCAPE '\\'").arg(codecol, table),
            {db::likeStartsWith(code)});
        int largest = 0;
        for (; !kids.eof(); kids.moveNext()) {
            const QString c = kids.field(0).toString().trimmed();
            // The pattern also matches the parent itself and deeper descendants; only codes
            // exactly one level longer are direct children.
            if (c.size() != code.size() + width) continue;
            const int n = c.mid(code.size()).toInt();
            used.insert(n);
            largest = std::max(largest, n);
        }
        // With children 001, 002 and 005 the new one becomes 006 and the gap at 003 stays. Only
        // when 999 is taken does the search start again from 1, and then 003 is used.
        int position = largest + 1;
        if (position >= limit) {
            position = 1;
            while (position < limit && used.contains(position)) ++position;
            // Each position is taken, so nothing is added and no message appears.
            if (position >= limit) return nullptr;
        }
        const QString childcode = code + QStringLiteral("%1").arg(position, width, 10, QLatin1Char('0'));

        db::Transaction tx(*m_db);
        // The id is one past the largest in the whole tree table, read inside the transaction that
        // inserts it.
        const qint64 id = m_db->scalar(QStringLiteral("select max(id) from ") + table).toLongLong() + 1;
        QString columns = QStringLiteral("ID,%1,%2").arg(codecol, db::quoteIdentifier(m_kind.captionfield));
        QVariantList values{id, childcode, name};
        // A new kind 1 node gets its own id as syID; without it nodesyid would find no value to
        // tie rows to the node.
        if (m_kind.kind == 1) {
            columns += QStringLiteral(",syID");
            values << id;
        }
        m_db->execute(QStringLiteral("insert into %1 (%2) values (?,?,?%3)")
                          .arg(table, columns, m_kind.kind == 1 ? QStringLiteral(",?") : QString()),
                      values);
        tx.commit();
        // The node enters the tree only after the commit, so the tree shows nothing that the file
        // did not take.
        return m_tree.addNode(parentitem, QStringLiteral("i") + QString::number(id), name, 2, 3);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return nullptr;
    }
}

// Counts in the library itself. A component table belongs to one node and is counted whole; in the
// other kinds the category picks out the node's rows.
int CatalogueMaintenance::noderows(qint64 node) {
    const QString table = listtable(node);
    if (table.isEmpty()) return 0;
    if (m_kind.kind == 0)
        return m_db->scalar(QStringLiteral("select count(*) from ") + m_db->quotedTable(table)).toInt();
    return m_db
        ->scalar(QStringLiteral("select count(*) from %1 where %2=?")
                     .arg(m_db->quotedTable(table), db::quoteIdentifier(m_kind.categoryfield)),
                 {categoryvalue(node)})
        .toInt();
}

// Deletes only an empty leaf: children or rows stop it with a message. For a component node just
// the tree entry goes, and the table it names is left in the library.
void CatalogueMaintenance::deletenode() {
    if (!m_db || m_node == 0) return;
    const QString key = QStringLiteral("i") + QString::number(m_node);
    QStandardItem* item = m_tree.node(key);
    if (!item) return;
    if (item->hasChildren()) {
        ui::tell(kNoDeleteOnParent);
        return;
    }
    try {
        // The node's own rows are counted in its table, whatever the grid shows.
        if (noderows(m_node) > 0) {
            ui::tell(kNodeHasRows);
            return;
        }
        db::Transaction tx(*m_db);
        m_db->execute(QStringLiteral("delete from %1 where id=?").arg(m_db->quotedTable(m_kind.treetable)), {m_node});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return;
    }
    m_tree.removeNode(key);
    // The grid is emptied only if it lists the deleted node; the result of a search stays.
    if (m_listnode == m_node) {
        m_grid.setRowCount(1);
        m_listing.category.clear();
        m_listnode = 0;
    }
    // The id no longer names a node, so addnode, addrow and a second delete do nothing until
    // another node is clicked.
    m_node = 0;
}

// ---------------------------------------------------------------------------
// List rows

void CatalogueMaintenance::addrow() {
    // Inserts a row holding little more than its key and category, to be completed by cell edits.
    // If the grid shows a search or another node, the selected node is listed first, so that the
    // new line joins its own rows.
    if (!m_db || m_node == 0) return;
    try {
        const QString table = listtable(m_node);
        if (table.isEmpty()) return;
        const QString quoted = m_db->quotedTable(table);
        // The listing this row joins: the node's own.
        if (m_listnode != m_node) showcatalogrows(m_node, 0);
        const QString keycol = m_db->quotedColumn(table, m_kind.keyfield);
        db::Transaction tx(*m_db);
        // The largest key of the whole table is taken, not of this node alone. An empty table
        // gives null, which reads as 0, so the first key is 1.
        const qint64 key = m_db->scalar(QStringLiteral("select max(%1) from %2").arg(keycol, quoted)).toLongLong() + 1;
        QStringList cols{keycol};
        QVariantList values{key};
        if (!m_kind.categoryfield.isEmpty()) {
            cols << m_db->quotedColumn(table, m_kind.categoryfield);
            values << categoryvalue(m_node);
        }
        if (!m_kind.sequencefield.isEmpty() && m_db->hasColumn(table, m_kind.sequencefield)) {
            cols << m_db->quotedColumn(table, m_kind.sequencefield);
            // The header counts as a row: with four rows listed rowCount is 5, the number of the
            // new fifth row.
            values << m_grid.rowCount();
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        m_db->execute(QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(quoted, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      values);
        tx.commit();
        const int row = m_grid.appendRow();
        m_grid.setText(row, 1, QString::number(key));
        // From kind 3 on, the second field is Category, so the hidden column 2 gets the node's id;
        // in kind 2 that place belongs to Spec2.
        if (m_kind.kind >= 3 && m_grid.colCount() > 2) m_grid.setText(row, 2, QString::number(m_node));
        // The entry must be added even where it is null, or the categories would fall behind the
        // grid rows.
        m_listing.category.push_back(m_kind.kind == 1 ? QVariant() : QVariant(m_node));
        m_grid.setCurrentCell(row, std::min(3, m_grid.colCount() - 1));
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

// Takes the row to delete from the grid's current row and finds it in the table by the hidden key,
// within its category in kinds 2 and 5. It works on search results too, because the table comes
// from the listing and not from the selected node.
void CatalogueMaintenance::deleterow() {
    if (!m_db || m_grid.rowCount() < 2) return;
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount()) return;
    if (ui::ask(kDeleteRowQuestion, ui::Style::QuestionInformation) != ui::Answer::Yes) return;
    try {
        const QString table = m_listing.table;
        const QString keycolumn = m_listing.columns.value(0);
        if (table.isEmpty() || keycolumn.isEmpty()) return;
        QString where = db::quoteIdentifier(keycolumn) + QStringLiteral("=?");
        QVariantList params{m_grid.text(row, 1)};
        const std::size_t r = std::size_t(row - 1);
        if ((m_kind.kind == 2 || m_kind.kind == 5) && r < m_listing.category.size() &&
            !m_listing.category[r].isNull()) {
            where += QStringLiteral(" and Category=?");
            params << m_listing.category[r];
        }
        db::Transaction tx(*m_db);
        m_db->execute(QStringLiteral("delete from %1 where %2").arg(m_db->quotedTable(table), where), params);
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return;
    }
    // Grid row and category entry go together, and only after the commit. Deleting row 2 erases
    // entry 1, so the former row 3 moves up and still meets its own category; otherwise later
    // edits would search in a neighbour's.
    m_grid.removeRows(row);
    if (std::size_t(row - 1) < m_listing.category.size())
        m_listing.category.erase(m_listing.category.begin() + (row - 1));
}

}  // namespace gj::libraries
