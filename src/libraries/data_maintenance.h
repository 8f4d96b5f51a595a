#pragma once
// What the data-maintenance window (Frmsjwh, 数据维护) does, without the
// window: it edits one catalogue library of a kind in place — the catalogue
// tree (new and deleted nodes) and the rows of a node (cell edits, new and
// deleted rows), with a search across the whole list. Every change reaches
// the file at once, one statement or transaction each; there is no undo.
//
// Kinds, each with its folder, files and tables (CatalogueKind):
//   0 component library (组件库, .BWZJK)   3 combined materials (.BWZCK)
//   1 power quota library (.dlde)          4 wire library (.XCK)
//   2 material catalogue (.bwclk, .pwk)    5 equipment catalogue (.bwsbk)
// The window's kind decides which files it takes: a file is judged by its
// own extension, and a file of another kind is not loaded.
//
// Values are bound; the table that holds a component node's rows is named
// by the library and used only when the library has it; field names come
// from the listing's own columns, checked against the table.
#include "libraries/library_tree.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace gj::libraries {

inline const QString kNoDeleteOnParent = QStringLiteral("不能在上层节点进行删除操作!");
inline const QString kNodeHasRows = QStringLiteral("当前节点有相关数据,不能删除本节点!");
inline const QString kDeleteRowQuestion = QStringLiteral("是否删除当前数据!");
inline const QString kSearchAll = QStringLiteral("全部");

// A column of a kind's list: an expression of the list table and the caption
// it is shown under (empty: the expression is a plain column and its name).
struct MaintainedField {
    QString expr;
    QString caption;
};

struct CatalogueKind {
    int kind = 0;
    QString folder;        // under the program folder
    QString dialogtitle;   // "选择装材库" …
    QString filter;        // "装材库|*.bwclk;*.pwk|"
    QStringList extensions;  // upper case
    QString treetable;     // tblMaterialCatalog …
    QString codefield;     // Layer, or NodeId (four characters a level)
    QString captionfield;  // Name, BTM, 材料类型
    QString listtable;     // empty for kind 0 (each node names its table)
    std::vector<MaintainedField> fields;  // empty: every column of the table
    QString keyfield;
    QString categoryfield;  // Category, sybh (kind 1); empty for kind 0
    QString sequencefield;  // 序号, sortid; empty when none
    QString orderfield;     // the listing's order
    int codewidth() const { return kind == 1 ? 4 : 3; }
};

// The kind's description; nullptr for a number that names no kind.
const CatalogueKind* cataloguekind(int kind);
// The kind whose files carry the extension of path (any case); -1 none.
int kindforfile(const QString& path);

class CatalogueMaintenance : public QObject {
    Q_OBJECT
public:
    explicit CatalogueMaintenance(int kind, QObject* parent = nullptr);
    ~CatalogueMaintenance() override;

    int kind() const { return m_kind.kind; }
    const CatalogueKind& kindinfo() const { return m_kind; }
    LibraryTree& tree() { return m_tree; }
    grid::GridData& grid() { return m_grid; }
    db::Database* connection() { return m_db.get(); }

    // loaddek: opens the file on the window's connection, builds the tree
    // and the file list. A file of another kind, or one that cannot be
    // opened, changes nothing.
    void loaddek(const QString& path);
    bool openlibraryconnection(const QString& path);
    QString loadedpath() const { return m_path; }  // Tree1.Tag
    QString folder() const { return m_folder; }    // the tool bar's tag
    QString extword() const { return m_extword; }
    // mizy0: the library files of the folder (names less extension) and the
    // one loaded.
    QStringList files() const { return m_files; }
    QString loadedtitle() const;
    // Choosing a file of mizy0; the file already loaded is left as it is.
    void choosefile(const QString& name);

    // Tree events.
    void nodeclick(const QString& key);
    qint64 selectednode() const { return m_node; }
    // showcatalogrows: node 0 with a search condition lists across the whole
    // list; mode 0 after a node click, the kind after a search.
    void showcatalogrows(qint64 node, int mode, const QString& condition = {}, const QVariantList& params = {});
    qint64 listednode() const { return m_listnode; }

    // The search box (mifind) and 查询.
    void setfindtext(const QString& text) { m_findtext = text; }
    QString findtext() const { return m_findtext; }
    void search();

    // 目录管理: a new child of the selected node (the new node, nullptr when
    // nothing was added); deleting the selected node.
    QStandardItem* addnode(const QString& name);
    void deletenode();
    // 表格编辑: a new row for the selected node; deleting the current row
    // (after asking).
    void addrow();
    void deleterow();

    // Releases the connection (the window closes).
    void closeconnection();

private:
    struct Listing {
        QString table;                 // the table the rows come from
        QStringList columns;           // the table column of each field; empty: computed
        std::vector<QVariant> category;  // each data row's category (kinds 2 and 5)
    };
    void buildtree();
    void listfiles();
    void onbeforeedit(int row, int col, bool& cancel);
    void onafteredit(int row, int col, const QString& oldText);
    QString nodetable(qint64 node);  // kind 0: the table a node's rows are in
    QVariant nodesyid(qint64 node);  // kind 1: the syID of a node
    QString listtable(qint64 node);
    QVariant categoryvalue(qint64 node);
    int noderows(qint64 node);
    QString transportlist();
    QString selectlist(const QString& table, bool all) const;

    CatalogueKind m_kind;
    std::unique_ptr<db::Database> m_db;
    LibraryTree m_tree;
    grid::GridData m_grid;
    QString m_path;
    QString m_folder;
    QString m_extword;
    QStringList m_files;
    QString m_findtext;
    qint64 m_node = 0;      // the node selected last
    qint64 m_listnode = 0;  // the node whose rows the grid lists; 0 a search
    int m_listmode = 0;
    Listing m_listing;
    int m_quiet = 0;
};

}  // namespace gj::libraries
